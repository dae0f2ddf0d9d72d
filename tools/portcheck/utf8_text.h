// The checker's own texts (its command line, the paths it forms with the
// platform's ANSI calls) in the library's form, UTF-8, in which the
// library's readers open files and the settings' names are shown.
#ifndef PORTCHECK_UTF8_TEXT_H
#define PORTCHECK_UTF8_TEXT_H

#include <string>

// Text of the ANSI code page as UTF-8; as it is when it does not convert.
std::string AsUtf8(const std::string &ansi);

#endif
