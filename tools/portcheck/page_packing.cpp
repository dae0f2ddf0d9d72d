#include "page_packing.h"

namespace {

const uint32_t kWindow = 32768;
const uint32_t kMinMatch = 3;
const uint32_t kMaxMatch = 258;
// Enough to find a trace's repeats; more only slows a 64 MB page down.
const int kChainLimit = 24;
const int kHashBits = 16;

const uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                    33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

struct BitWriter {
    std::vector<uint8_t> *out;
    uint64_t bits = 0;
    int count = 0;
    // Values go in from their lowest bit, as the format reads them.
    void Put(uint32_t value, int n) {
        bits |= static_cast<uint64_t>(value) << count;
        count += n;
        while (count >= 8) {
            out->push_back(static_cast<uint8_t>(bits));
            bits >>= 8;
            count -= 8;
        }
    }
    // Huffman codes go in from their highest bit.
    void PutCode(uint32_t code, int n) {
        uint32_t reversed = 0;
        for (int i = 0; i < n; ++i) reversed |= ((code >> i) & 1u) << (n - 1 - i);
        Put(reversed, n);
    }
    void Flush() {
        if (count > 0) out->push_back(static_cast<uint8_t>(bits));
        bits = 0;
        count = 0;
    }
};

// The fixed literal/length code of symbol 0..287.
void PutSymbol(BitWriter *w, uint32_t symbol) {
    if (symbol < 144)
        w->PutCode(0x30 + symbol, 8);
    else if (symbol < 256)
        w->PutCode(0x190 + symbol - 144, 9);
    else if (symbol < 280)
        w->PutCode(symbol - 256, 7);
    else
        w->PutCode(0xc0 + symbol - 280, 8);
}

void PutMatch(BitWriter *w, uint32_t length, uint32_t distance) {
    int l = 28;
    while (kLengthBase[l] > length) --l;
    PutSymbol(w, 257 + static_cast<uint32_t>(l));
    w->Put(length - kLengthBase[l], kLengthExtra[l]);
    int d = 29;
    while (kDistanceBase[d] > distance) --d;
    w->PutCode(static_cast<uint32_t>(d), 5);
    w->Put(distance - kDistanceBase[d], kDistanceExtra[d]);
}

uint32_t Hash(const uint8_t *p) {
    const uint32_t v =
        static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
    return (v * 2654435761u) >> (32 - kHashBits);
}

// One part's symbols: its literals, and its repeats of earlier bytes of it.
void DeflatePart(BitWriter *w, const uint8_t *bytes, size_t size) {
    std::vector<int64_t> head(size_t(1) << kHashBits, -1);
    std::vector<int64_t> previous(kWindow, -1);
    size_t at = 0;
    while (at < size) {
        uint32_t bestLength = 0, bestDistance = 0;
        if (at + kMinMatch <= size) {
            const uint32_t h = Hash(bytes + at);
            const size_t most = size - at < kMaxMatch ? size - at : kMaxMatch;
            int64_t candidate = head[h];
            for (int chain = 0; candidate >= 0 && chain < kChainLimit; ++chain) {
                const size_t from = static_cast<size_t>(candidate);
                if (at - from > kWindow - 1) break;
                if (bytes[from + bestLength] == bytes[at + bestLength]) {
                    size_t n = 0;
                    while (n < most && bytes[from + n] == bytes[at + n]) ++n;
                    if (n > bestLength) {
                        bestLength = static_cast<uint32_t>(n);
                        bestDistance = static_cast<uint32_t>(at - from);
                        if (n == most) break;
                    }
                }
                candidate = previous[from % kWindow];
            }
        }
        const size_t taken = bestLength >= kMinMatch ? bestLength : 1;
        if (taken == 1)
            PutSymbol(w, bytes[at]);
        else
            PutMatch(w, bestLength, bestDistance);
        for (size_t end = at + taken; at < end; ++at) {
            if (at + kMinMatch > size) continue;
            const uint32_t h = Hash(bytes + at);
            previous[at % kWindow] = head[h];
            head[h] = static_cast<int64_t>(at);
        }
    }
}

} // namespace

std::vector<uint8_t> Deflated(const std::vector<PackedPart> &parts) {
    size_t total = 0;
    for (const PackedPart &part : parts) total += part.size;
    std::vector<uint8_t> out;
    out.reserve(total / 8 + 64);
    BitWriter w;
    w.out = &out;
    w.Put(1, 1); // the last block
    w.Put(1, 2); // of fixed codes
    for (const PackedPart &part : parts) DeflatePart(&w, part.bytes, part.size);
    PutSymbol(&w, 256);
    w.Flush();
    return out;
}

std::string Base64(const uint8_t *bytes, size_t size) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((size + 2) / 3 * 4);
    for (size_t i = 0; i < size; i += 3) {
        const uint32_t n = static_cast<uint32_t>(bytes[i]) << 16 | (i + 1 < size ? bytes[i + 1] << 8 : 0) |
                           (i + 2 < size ? bytes[i + 2] : 0);
        text += kDigits[n >> 18];
        text += kDigits[(n >> 12) & 63];
        text += i + 1 < size ? kDigits[(n >> 6) & 63] : '=';
        text += i + 2 < size ? kDigits[n & 63] : '=';
    }
    return text;
}
