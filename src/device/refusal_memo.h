// What the log has been told of refused opens, so that a refusal is logged
// once per process, and again only when its reason changes: an application
// that retries a port whose recording is missing 10,000 times gets one
// entry, not 10,000, while a file that goes from missing to malformed is
// told again. Each kind writes its own entry; this holds the memory.
#ifndef SEVRINPORT_DEVICE_REFUSAL_MEMO_H
#define SEVRINPORT_DEVICE_REFUSAL_MEMO_H

#include "../text/bounded_text.h"

#include <stdint.h>

// Whether the entry is news for subject (what was refused: a recording's
// path, the table of a kind's ports): the first refusal of subject, or an
// entry other than the last told for it. Remembers it either way, from
// any thread. Past the subjects it keeps, the oldest is forgotten and told
// again at its next refusal: an entry may repeat, but is never lost.
bool RefusalIsNews(const char *subject, const char *entry);

// How every refused open of a mapped port begins, whatever refused it:
// "OpenComm32 of COM3 is refused with error 161, never the machine's own
// COM3". key is the port map's key (com_number.h, DeviceKey).
void AppendOpenRefused(BoundedText *text, const char *key, uint32_t code);

// Forgets every refusal told, as at load (the native tests run many
// "processes").
void ForgetRefusals();

#endif
