#include "telnet.h"

uint32_t TelnetEscape(const uint8_t *data, uint32_t count, uint8_t *out, uint32_t size, uint32_t *used) {
    uint32_t taken = 0;
    uint32_t n = 0;
    while (taken < count) {
        const uint32_t need = data[taken] == kTelnetIac ? 2 : 1;
        if (n + need > size) break;
        out[n++] = data[taken];
        if (need == 2) out[n++] = kTelnetIac;
        ++taken;
    }
    *used = n;
    return taken;
}
