#include "pattern.h"

#include <vector>

std::string MakePattern(int count, int dataBits, int round) {
    std::vector<char> alphabet;
    if (dataBits >= 7) {
        // Printable ASCII: seven bits are enough, and a row can show it.
        for (int c = '!'; c <= '~'; ++c) alphabet.push_back(static_cast<char>(c));
    } else {
        for (int c = 1; c < (1 << dataBits); ++c)
            if (c != 0x11 && c != 0x13) alphabet.push_back(static_cast<char>(c));
    }
    std::string pattern;
    const size_t start = static_cast<size_t>(round) * 7u;
    for (int i = 0; i < count; ++i) pattern += alphabet[(start + static_cast<size_t>(i)) % alphabet.size()];
    return pattern;
}

int BitsPerCharacter(int dataBits, char parity, int stopBits) {
    return 1 + dataBits + (parity == 'n' ? 0 : 1) + stopBits;
}
