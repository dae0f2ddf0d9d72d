#include "com_port_option.h"

#include "telnet.h"

bool ComPortSettingsFrom(uint32_t baudRate, uint8_t byteSize, uint8_t parity, uint8_t stopBits,
                         ComPortSettings *settings) {
    static const uint8_t kStopSizes[3] = {1, 3, 2};
    // Zero asks the server for its current value instead of setting one.
    if (baudRate == 0 || byteSize == 0 || parity > 4 || stopBits > 2) return false;
    settings->baudRate = baudRate;
    settings->dataSize = byteSize;
    settings->parity = static_cast<uint8_t>(parity + 1);
    settings->stopSize = kStopSizes[stopBits];
    return true;
}

uint32_t ComPortRequest(uint8_t command, const uint8_t *value, uint32_t length, uint8_t *out) {
    uint32_t n = 0;
    out[n++] = kTelnetIac;
    out[n++] = kTelnetSb;
    out[n++] = kOptionComPort;
    out[n++] = command;
    for (uint32_t i = 0; i < length && i < 4; ++i) {
        out[n++] = value[i];
        if (value[i] == kTelnetIac) out[n++] = kTelnetIac;
    }
    out[n++] = kTelnetIac;
    out[n++] = kTelnetSe;
    return n;
}

uint32_t ComPortSettingsRequest(const ComPortSettings *s, uint8_t *out, uint32_t size) {
    const uint8_t baud[4] = {static_cast<uint8_t>(s->baudRate >> 24), static_cast<uint8_t>(s->baudRate >> 16),
                             static_cast<uint8_t>(s->baudRate >> 8), static_cast<uint8_t>(s->baudRate)};
    if (size < 4 * 16) return 0;
    uint32_t n = ComPortRequest(kComSetBaudRate, baud, 4, out);
    n += ComPortRequest(kComSetDataSize, &s->dataSize, 1, out + n);
    n += ComPortRequest(kComSetParity, &s->parity, 1, out + n);
    n += ComPortRequest(kComSetStopSize, &s->stopSize, 1, out + n);
    return n;
}

bool ReadComPortReply(const uint8_t *body, uint32_t length, ComPortReply *reply) {
    if (length < 3 || body[0] != kOptionComPort || body[1] <= kComServerOffset) return false;
    const uint8_t command = static_cast<uint8_t>(body[1] - kComServerOffset);
    const uint32_t valueLength = length - 2;
    const uint8_t *value = body + 2;
    switch (command) {
    case kComSetBaudRate:
        if (valueLength != 4) return false;
        reply->value = (static_cast<uint32_t>(value[0]) << 24) | (static_cast<uint32_t>(value[1]) << 16) |
                       (static_cast<uint32_t>(value[2]) << 8) | value[3];
        break;
    case kComSetDataSize:
    case kComSetParity:
    case kComSetStopSize:
    case kComNotifyLineState:
    case kComNotifyModemState:
        if (valueLength != 1) return false;
        reply->value = value[0];
        break;
    default: return false;
    }
    reply->command = command;
    return true;
}

void AppendComPortSettings(BoundedText *text, const ComPortSettings &s) {
    static const char kParity[] = "?NOEMS";
    static const char *const kStop[] = {"?", "1", "2", "1.5"};
    TextAppendUnsigned(text, s.baudRate);
    TextAppend(text, " ");
    TextAppendUnsigned(text, s.dataSize);
    const char parity = kParity[s.parity < sizeof kParity - 1 ? s.parity : 0];
    TextAppendBytes(text, &parity, 1);
    TextAppend(text, kStop[s.stopSize < 4 ? s.stopSize : 0]);
}
