#include "platform_text.h"

#include "winsupport/sevrinport_binding.h"

#include <windows.h>

#include <stdio.h>

std::string ErrorCodeText(uint32_t code) {
    char head[48];
    snprintf(head, sizeof head, "error %lu (0x%lx)", static_cast<unsigned long>(code),
             static_cast<unsigned long>(code));
    char message[512] = "";
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, code,
                                        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), message, sizeof message, NULL);
    std::string text(message, length);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
    if (text.empty()) text = "no message for this code";
    return std::string(head) + ": " + text;
}

std::string EscapedBytes(const char *bytes, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

std::string QuotedBytes(const char *bytes, size_t length, size_t maxShown) {
    const size_t shown = length < maxShown ? length : maxShown;
    return "\"" + EscapedBytes(bytes, shown) + "\"" + (shown < length ? "..." : "");
}

std::string LoadFailureText(const SevrinportLibrary &library, const std::string &path) {
    return library.load_error() != 0 ? "cannot load " + path + ": " + ErrorCodeText(library.load_error())
                                     : library.error();
}
