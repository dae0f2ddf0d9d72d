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

// False when the file cannot be written.
inline bool WriteFullSizeRecording(const std::string &path, int32_t port, const std::string &request,
                                   const std::string &answer, FullSizeRecording *made) {
    FILE *f = fopen(path.c_str(), "wb");
    if (f == NULL) return false;
    Recording head;
    head.Open(port, 96);
    bool whole = fwrite(head.Text().data(), 1, head.Text().size(), f) == head.Text().size();
    made->bytes = head.Text().size();
    made->exchanges = 0;
    uint64_t next = head.NextStart();
    // Room left for the close, under the limit.
    while (whole && made->bytes < kTraceRotationLimit - 64 * 1024) {
        Recording chunk = Recording::Continued(4100, next);
        for (int i = 0; i < 100; ++i) chunk.Write(request).Read(answer);
        made->exchanges += 100;
        next = chunk.NextStart();
        made->bytes += chunk.Text().size();
        whole = fwrite(chunk.Text().data(), 1, chunk.Text().size(), f) == chunk.Text().size();
    }
    Recording tail = Recording::Continued(4100, next);
    tail.Close(96);
    whole = whole && fwrite(tail.Text().data(), 1, tail.Text().size(), f) == tail.Text().size();
    made->bytes += tail.Text().size();
    return fclose(f) == 0 && whole;
}

// Sessions of one exchange each (open, request, answer, close) until the
// file holds `limit` bytes: the trace of an application that opens the
// port for every reading. The file ends with the process's unload.
inline bool WriteShortSessionsRecording(const std::string &path, int32_t port, const std::string &request,
                                        const std::string &answer, uint64_t limit, FullSizeRecording *made) {
    FILE *f = fopen(path.c_str(), "wb");
    if (f == NULL) return false;
    Recording head;
    bool whole = fwrite(head.Text().data(), 1, head.Text().size(), f) == head.Text().size();
    made->bytes = head.Text().size();
    made->exchanges = 0;
    made->sessions = 0;
    uint64_t next = head.NextStart();
    while (whole && made->bytes + 64 * 1024 < limit) {
        Recording chunk = Recording::Continued(4100, next);
        for (int i = 0; i < 100; ++i) chunk.Open(port, 96).Write(request).Read(answer).Close(96);
        made->exchanges += 100;
        made->sessions += 100;
        next = chunk.NextStart();
        made->bytes += chunk.Text().size();
        whole = fwrite(chunk.Text().data(), 1, chunk.Text().size(), f) == chunk.Text().size();
    }
    Recording tail = Recording::Continued(4100, next);
    tail.Unloaded();
    whole = whole && fwrite(tail.Text().data(), 1, tail.Text().size(), f) == tail.Text().size();
    made->bytes += tail.Text().size();
    return fclose(f) == 0 && whole;
}

} // namespace oracle

#endif
