// Recordings as large as the trace grows before it rotates (64 MB), made
// at test time and never kept: one long session of COM`port`, or many
// short ones, the same request and answer over and over, written in chunks
// so that the maker holds no more than one chunk.
#ifndef SEVRINPORT_TESTS_ORACLES_FULL_SIZE_RECORDING_H
#define SEVRINPORT_TESTS_ORACLES_FULL_SIZE_RECORDING_H

#include "oracles/recording.h"

#include <stdint.h>
#include <stdio.h>

#include <string>

namespace oracle {

const uint64_t kTraceRotationLimit = 64ull << 20;

struct FullSizeRecording {
    uint64_t bytes = 0;
    uint64_t exchanges = 0; // each a write of the request and a read of the answer
    uint64_t sessions = 1;
    uint64_t Calls() const { return exchanges * 2 + 2 * sessions; } // with the opens and the closes
};

// Writes `head`, then chunks of a hundred of what `repeat` adds until the
// file is within 64 KB of `limit` (room left for the end), then what `end`
// adds. Only one chunk is held at a time. False when the file cannot be
// written; `bytes` is the file's size, `repeats` how many were added.
template <class Repeat, class End>
inline bool WriteRepeated(const std::string &path, const Recording &head, uint64_t limit, Repeat repeat, End end,
                          uint64_t *bytes, uint64_t *repeats) {
    FILE *f = fopen(path.c_str(), "wb");
    if (f == NULL) return false;
    bool whole = fwrite(head.Text().data(), 1, head.Text().size(), f) == head.Text().size();
    *bytes = head.Text().size();
    *repeats = 0;
    uint64_t next = head.NextStart();
    while (whole && *bytes + 64 * 1024 < limit) {
        Recording chunk = Recording::Continued(4100, next);
        for (int i = 0; i < 100; ++i) repeat(chunk);
        *repeats += 100;
        next = chunk.NextStart();
        *bytes += chunk.Text().size();
        whole = fwrite(chunk.Text().data(), 1, chunk.Text().size(), f) == chunk.Text().size();
    }
    Recording tail = Recording::Continued(4100, next);
    end(tail);
    whole = whole && fwrite(tail.Text().data(), 1, tail.Text().size(), f) == tail.Text().size();
    *bytes += tail.Text().size();
    return fclose(f) == 0 && whole;
}

// False when the file cannot be written.
inline bool WriteFullSizeRecording(const std::string &path, int32_t port, const std::string &request,
                                   const std::string &answer, FullSizeRecording *made) {
    Recording head;
    head.Open(port, 96);
    return WriteRepeated(
        path, head, kTraceRotationLimit, [&](Recording &r) { r.Write(request).Read(answer); },
        [](Recording &r) { r.Close(96); }, &made->bytes, &made->exchanges);
}

// Sessions of one exchange each (open, request, answer, close) until the
// file holds `limit` bytes: the trace of an application that opens the
// port for every reading. The file ends with the process's unload.
inline bool WriteShortSessionsRecording(const std::string &path, int32_t port, const std::string &request,
                                        const std::string &answer, uint64_t limit, FullSizeRecording *made) {
    const bool whole = WriteRepeated(
        path, Recording(), limit, [&](Recording &r) { r.Open(port, 96).Write(request).Read(answer).Close(96); },
        [](Recording &r) { r.Unloaded(); }, &made->bytes, &made->exchanges);
    made->sessions = made->exchanges;
    return whole;
}

} // namespace oracle

#endif
