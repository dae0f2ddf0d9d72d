#include "error_text.h"

#include <windows.h>

void PlatformErrorText(uint32_t code, char *text, size_t size) {
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, code, 0, text,
                                  static_cast<DWORD>(size), NULL);
    if (length >= size) length = 0;
    // The system's texts end in a line break; the trace and the log want one line.
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == ' ')) --length;
    text[length] = '\0';
}
