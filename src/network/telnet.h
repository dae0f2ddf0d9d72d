// Telnet as a device server speaks it: the command bytes, the options this
// library negotiates, and the escaping of byte 255 in data.
#ifndef SEVRINPORT_NETWORK_TELNET_H
#define SEVRINPORT_NETWORK_TELNET_H

#include <stdint.h>

const uint8_t kTelnetSe = 240; // end of subnegotiation
const uint8_t kTelnetSb = 250; // start of subnegotiation
const uint8_t kTelnetWill = 251;
const uint8_t kTelnetWont = 252;
const uint8_t kTelnetDo = 253;
const uint8_t kTelnetDont = 254;
const uint8_t kTelnetIac = 255; // interpret as command; doubled, a data byte 255

const uint8_t kOptionBinary = 0;
const uint8_t kOptionSuppressGoAhead = 3;
const uint8_t kOptionComPort = 44; // the serial port control option

// Escapes up to count data bytes into out (room for size bytes), doubling
// every 255; stops before a byte whose escape would not fit. Returns the
// data bytes taken; *used is the bytes written to out.
uint32_t TelnetEscape(const uint8_t *data, uint32_t count, uint8_t *out, uint32_t size, uint32_t *used);

#endif
