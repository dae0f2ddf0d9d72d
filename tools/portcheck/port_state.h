// portcheck show N: what the driver of one port holds, read and not
// changed: its settings record, time-outs, properties, modem lines and
// queues. Returns the exit status: 0 shown, 1 the port would not open.
#ifndef PORTCHECK_PORT_STATE_H
#define PORTCHECK_PORT_STATE_H

int ShowPortState(int number);

#endif
