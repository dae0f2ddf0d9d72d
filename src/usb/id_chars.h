// The characters of device ids and map entries, which the platform and a
// technician write in either case: the room's one reading of them.
#ifndef SEVRINPORT_USB_ID_CHARS_H
#define SEVRINPORT_USB_ID_CHARS_H

inline char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (UpperAscii(c) >= 'A' && UpperAscii(c) <= 'F'); }

// Of a hex digit.
inline int HexValue(char c) { return c <= '9' ? c - '0' : UpperAscii(c) - 'A' + 10; }

#endif
