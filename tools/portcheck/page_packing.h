// Bytes packed for a page that unpacks them itself: raw deflate (RFC 1951,
// fixed codes, which every browser's DecompressionStream("deflate-raw")
// reads), then base64, which holds no character that could end a script
// element or begin markup.
#ifndef PORTCHECK_PAGE_PACKING_H
#define PORTCHECK_PAGE_PACKING_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

struct PackedPart {
    const uint8_t *bytes;
    size_t size;
};

// Compresses the parts, one after the other, as one stream, matching
// repeats up to 32 KiB back within a part: a trace's lines differ little
// from one call to the next. Parts let a large block be packed where it
// lies, without first being copied beside the rest.
std::vector<uint8_t> Deflated(const std::vector<PackedPart> &parts);

std::string Base64(const uint8_t *bytes, size_t size);

#endif
