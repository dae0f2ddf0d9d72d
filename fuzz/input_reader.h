// Reads a fuzzer's input as a stream of small fields. Past the end every
// field reads as zero, so any input, however short, decodes to something.
#ifndef SEVRINPORT_FUZZ_INPUT_READER_H
#define SEVRINPORT_FUZZ_INPUT_READER_H

#include "sevrinport.h"

#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

class InputReader {
public:
    InputReader(const uint8_t *data, size_t size) : data_(data), size_(size), pos_(0) {}

    bool AtEnd() const { return pos_ >= size_; }

    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }

    uint16_t Word() {
        uint16_t lo = Byte();
        return static_cast<uint16_t>(lo | (Byte() << 8));
    }

    uint32_t Unsigned() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
        return v;
    }

    int32_t Signed() {
        const uint32_t u = Unsigned();
        int32_t v;
        memcpy(&v, &u, sizeof v);
        return v;
    }

    // One byte picks a value that sits on an edge of some slot's range;
    // the selector 0xFF reads four raw bytes instead.
    int32_t SlotValue() {
        // clang-format off
        static const int32_t kEdges[] = {
            0, 1, 2, 3, 4, 5, -1, -2, 7, 9, 10, 255, 256,
            SEVRINPORT_BUFFER_SIZE - 1, SEVRINPORT_BUFFER_SIZE, SEVRINPORT_BUFFER_SIZE + 1, 2 * SEVRINPORT_BUFFER_SIZE,
            'E', 'e', 'N', 'o', 'M', 's', 0x100 + 'E',
            INT_MAX, INT_MIN, INT_MIN + 1, 0x7FFF0000, 'n', 'O', 'm', 'S'};
        // clang-format on
        const uint8_t pick = Byte();
        if (pick == 0xFF || pick >= sizeof kEdges / sizeof kEdges[0]) return Signed();
        return kEdges[pick];
    }

    // Copies up to n bytes; the rest reads as zero. In one piece: strings
    // and device data are the bulk of an input.
    void Bytes(void *to, size_t n) {
        const size_t left = pos_ < size_ ? size_ - pos_ : 0;
        const size_t taken = n < left ? n : left;
        if (taken > 0) memcpy(to, data_ + pos_, taken);
        if (n > taken) memset(static_cast<uint8_t *>(to) + taken, 0, n - taken);
        pos_ += taken;
    }

private:
    const uint8_t *data_;
    size_t size_;
    size_t pos_;
};

#endif
