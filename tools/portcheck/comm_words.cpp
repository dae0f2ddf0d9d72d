#include "comm_words.h"

#include "port/line_words.h"

#include <windows.h>

#include <stdio.h>

namespace {

struct Bit {
    uint32_t bit;
    const char *word;
};

template <size_t N> std::string BitWords(uint32_t mask, const Bit (&bits)[N]) {
    std::string words;
    uint32_t named = 0;
    for (const Bit &b : bits) {
        if ((mask & b.bit) == 0) continue;
        words += (words.empty() ? "" : ", ") + std::string(b.word);
        named |= b.bit;
    }
    char hex[32];
    snprintf(hex, sizeof hex, "0x%lx", static_cast<unsigned long>(mask));
    if (mask & ~named) {
        char rest[40];
        snprintf(rest, sizeof rest, "%sother bits 0x%lx", words.empty() ? "" : ", ",
                 static_cast<unsigned long>(mask & ~named));
        words += rest;
    }
    return std::string(hex) + (words.empty() ? " (none)" : " (" + words + ")");
}

// "2 even"; word is NULL for a code the platform does not define.
std::string Coded(unsigned code, const char *word) {
    return std::to_string(code) + " " + (word != NULL ? word : "(not a known code)");
}

template <size_t N> const char *NameOf(unsigned code, const char *const (&names)[N]) {
    return code < N ? names[code] : NULL;
}

} // namespace

// A record's byte is never beyond what int32_t holds.
std::string ParityName(unsigned code) { return Coded(code, ParityWord(static_cast<int32_t>(code))); }

std::string StopBitsName(unsigned code) {
    const char *words = StopBitsWords(static_cast<int32_t>(code));
    return words != NULL ? std::to_string(code) + " (" + words + ")" : Coded(code, NULL);
}

std::string DtrControlName(unsigned code) {
    static const char *const kNames[] = {"DTR_CONTROL_DISABLE", "DTR_CONTROL_ENABLE", "DTR_CONTROL_HANDSHAKE"};
    return Coded(code, NameOf(code, kNames));
}

std::string RtsControlName(unsigned code) {
    static const char *const kNames[] = {"RTS_CONTROL_DISABLE", "RTS_CONTROL_ENABLE", "RTS_CONTROL_HANDSHAKE",
                                         "RTS_CONTROL_TOGGLE"};
    return Coded(code, NameOf(code, kNames));
}

std::string CharName(int c) {
    static const char *const kControl[] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",   "HT",  "LF",
                                           "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "XON", "DC2", "XOFF", "DC4", "NAK",
                                           "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",   "US"};
    const unsigned char byte = static_cast<unsigned char>(c);
    char text[32];
    if (byte < 0x20)
        snprintf(text, sizeof text, "0x%02x (%s)", byte, kControl[byte]);
    else if (byte < 0x7f)
        snprintf(text, sizeof text, "0x%02x ('%c')", byte, byte);
    else
        snprintf(text, sizeof text, "0x%02x", byte);
    return text;
}

namespace {

// The rates of COMMPROP's baud masks, each its own bit; BAUD_USER last.
const Bit kRates[] = {
    {BAUD_075, "75"},      {BAUD_110, "110"},       {BAUD_134_5, "134.5"}, {BAUD_150, "150"},
    {BAUD_300, "300"},     {BAUD_600, "600"},       {BAUD_1200, "1200"},   {BAUD_1800, "1800"},
    {BAUD_2400, "2400"},   {BAUD_4800, "4800"},     {BAUD_7200, "7200"},   {BAUD_9600, "9600"},
    {BAUD_14400, "14400"}, {BAUD_19200, "19200"},   {BAUD_38400, "38400"}, {BAUD_56K, "56000"},
    {BAUD_57600, "57600"}, {BAUD_115200, "115200"}, {BAUD_128K, "128000"}, {BAUD_USER, "any other rate"}};

} // namespace

std::string MaxBaudName(uint32_t code) {
    if (code == BAUD_USER) return "BAUD_USER (any rate the driver takes)";
    for (const Bit &rate : kRates)
        if (rate.bit == code) return std::string(rate.word) + " baud";
    return BitWords(code, kRates);
}

std::string SettableBaudWords(uint32_t mask) { return BitWords(mask, kRates); }

std::string SettableParamsWords(uint32_t mask) {
    static const Bit kParams[] = {{SP_PARITY, "parity"},
                                  {SP_BAUD, "baud rate"},
                                  {SP_DATABITS, "data bits"},
                                  {SP_STOPBITS, "stop bits"},
                                  {SP_HANDSHAKING, "handshaking"},
                                  {SP_PARITY_CHECK, "parity check"},
                                  {SP_RLSD, "carrier detect (RLSD)"}};
    return BitWords(mask, kParams);
}

std::string SettableDataWords(uint32_t mask) {
    static const Bit kData[] = {{DATABITS_5, "5"}, {DATABITS_6, "6"},   {DATABITS_7, "7"},
                                {DATABITS_8, "8"}, {DATABITS_16, "16"}, {DATABITS_16X, "16 (wide path)"}};
    return BitWords(mask, kData);
}

std::string SettableStopParityWords(uint32_t mask) {
    static const Bit kStopParity[] = {{STOPBITS_10, "1 stop bit"},  {STOPBITS_15, "1.5 stop bits"},
                                      {STOPBITS_20, "2 stop bits"}, {PARITY_NONE, "parity none"},
                                      {PARITY_ODD, "odd"},          {PARITY_EVEN, "even"},
                                      {PARITY_MARK, "mark"},        {PARITY_SPACE, "space"}};
    return BitWords(mask, kStopParity);
}

std::string ProviderSubTypeName(uint32_t code) {
    static const Bit kTypes[] = {{PST_UNSPECIFIED, "unspecified"},
                                 {PST_RS232, "RS-232 serial port"},
                                 {PST_PARALLELPORT, "parallel port"},
                                 {PST_RS422, "RS-422 port"},
                                 {PST_RS423, "RS-423 port"},
                                 {PST_RS449, "RS-449 port"},
                                 {PST_MODEM, "modem"},
                                 {PST_FAX, "fax"},
                                 {PST_SCANNER, "scanner"},
                                 {PST_NETWORK_BRIDGE, "network bridge"},
                                 {PST_LAT, "LAT protocol"},
                                 {PST_TCPIP_TELNET, "TCP/IP Telnet"},
                                 {PST_X25, "X.25"}};
    char hex[16];
    snprintf(hex, sizeof hex, "0x%lx", static_cast<unsigned long>(code));
    for (const Bit &type : kTypes)
        if (type.bit == code) return std::string(hex) + " (" + type.word + ")";
    return std::string(hex) + " (not a known type)";
}

std::string ProviderCapabilitiesWords(uint32_t mask) {
    static const Bit kCaps[] = {{PCF_DTRDSR, "DTR/DSR"},
                                {PCF_RTSCTS, "RTS/CTS"},
                                {PCF_RLSD, "carrier detect (RLSD)"},
                                {PCF_PARITY_CHECK, "parity check"},
                                {PCF_XONXOFF, "XON/XOFF"},
                                {PCF_SETXCHAR, "settable XON/XOFF characters"},
                                {PCF_TOTALTIMEOUTS, "total time-outs"},
                                {PCF_INTTIMEOUTS, "interval time-outs"},
                                {PCF_SPECIALCHARS, "special characters"},
                                {PCF_16BITMODE, "16-bit mode"}};
    return BitWords(mask, kCaps);
}

std::string LineErrorWords(uint32_t mask) {
    static const Bit kErrors[] = {{CE_RXOVER, "input buffer overflow"},
                                  {CE_OVERRUN, "overrun"},
                                  {CE_RXPARITY, "parity"},
                                  {CE_FRAME, "framing"},
                                  {CE_BREAK, "break"}};
    return BitWords(mask, kErrors);
}
