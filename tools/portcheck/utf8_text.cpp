#include "utf8_text.h"

#include "files/wide_path.h"

#include <vector>

std::string AsUtf8(const std::string &ansi) {
    std::vector<char> text(ansi.size() * 3 + 1);
    size_t written = 0;
    return Utf8FromAnsi(ansi.data(), ansi.size(), text.data(), text.size(), &written)
               ? std::string(text.data(), written)
               : ansi;
}
