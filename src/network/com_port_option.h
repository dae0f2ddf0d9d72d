// The COM-PORT option's subnegotiations: the four line settings as the
// client asks for them, the server's replies (the client's code plus 100),
// and the line-state notification.
#ifndef SEVRINPORT_NETWORK_COM_PORT_OPTION_H
#define SEVRINPORT_NETWORK_COM_PORT_OPTION_H

#include "../text/bounded_text.h"

#include <stdint.h>

const uint8_t kComSetBaudRate = 1;
const uint8_t kComSetDataSize = 2;
const uint8_t kComSetParity = 3;
const uint8_t kComSetStopSize = 4;
const uint8_t kComNotifyLineState = 6;
const uint8_t kComNotifyModemState = 7;
const uint8_t kComSetLineStateMask = 10;
const uint8_t kComServerOffset = 100;

// The line-state bits that are errors: overrun, parity, framing, break.
// They sit where the platform's own line-error bits do (CE_OVERRUN,
// CE_RXPARITY, CE_FRAME, CE_BREAK), so they pass through unchanged.
const uint8_t kLineStateErrors = 0x1e;

// The four settings in the option's own coding.
struct ComPortSettings {
    uint32_t baudRate;
    uint8_t dataSize;
    uint8_t parity;   // 1 none, 2 odd, 3 even, 4 mark, 5 space
    uint8_t stopSize; // 1 one, 2 two, 3 one and a half
};

// From the platform's settings record values (parity 0..4, stop bits 0
// one, 1 one and a half, 2 two); false for a value the option cannot say.
bool ComPortSettingsFrom(uint32_t baudRate, uint8_t byteSize, uint8_t parity, uint8_t stopBits,
                         ComPortSettings *settings);

// The four settings as a technician writes them, "9600 8N1": the trace's
// and the port checker's one wording. A value the option has no letter
// for shows as '?'.
void AppendComPortSettings(BoundedText *text, const ComPortSettings &s);

// IAC SB COM-PORT command value IAC SE, the value's 255s doubled; returns
// the bytes written (at most 16).
uint32_t ComPortRequest(uint8_t command, const uint8_t *value, uint32_t length, uint8_t *out);
// The four setting requests in the order the server answers them.
uint32_t ComPortSettingsRequest(const ComPortSettings *settings, uint8_t *out, uint32_t size);

// What a subnegotiation from the server says, when it is one this
// library reads: body is option, command, value.
struct ComPortReply {
    uint8_t command; // the client's code it answers (1..4), or kComNotifyLineState, ...
    uint32_t value;
};
bool ReadComPortReply(const uint8_t *body, uint32_t length, ComPortReply *reply);

#endif
