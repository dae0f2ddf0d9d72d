// The checker's tests' large recordings, made on the spot:
//   make_recording long PATH        one session, 64 MB
//   make_recording short PATH [MB]  sessions of one exchange each, 64 MB or MB
//   make_recording processes PATH N N processes, each one exchange on COM7
// Prints the bytes and the sessions made.
#include "oracles/full_size_recording.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// A morning of an application started anew for every reading.
bool WriteProcesses(const char *path, int processes, const std::string &request, const std::string &answer) {
    std::string text;
    for (int i = 0; i < processes; ++i) {
        oracle::Recording r(static_cast<uint32_t>(1000 + i));
        r.At(1000 + 100000ull * static_cast<uint64_t>(i)).Open(7, 96).Write(request).Read(answer).Close(96);
        text += r.Text();
    }
    FILE *f = fopen(path, "wb");
    if (f == NULL) return false;
    const bool whole = fwrite(text.data(), 1, text.size(), f) == text.size();
    return fclose(f) == 0 && whole;
}

} // namespace

int main(int argc, char **argv) {
    const std::string request = "READ CHANNEL 3\r\n";
    const std::string answer = "CH3 +0001234.5678 mV OK\r\n";
    if (argc == 4 && strcmp(argv[1], "processes") == 0) {
        if (WriteProcesses(argv[2], atoi(argv[3]), request, answer)) return 0;
        fprintf(stderr, "make_recording: cannot write %s\n", argv[2]);
        return 1;
    }
    if (argc < 3 || (strcmp(argv[1], "long") != 0 && strcmp(argv[1], "short") != 0)) {
        fprintf(stderr, "usage: make_recording long|short PATH [MB], or processes PATH N\n");
        return 2;
    }
    oracle::FullSizeRecording made;
    const uint64_t limit = argc > 3 ? strtoull(argv[3], NULL, 10) << 20 : oracle::kTraceRotationLimit;
    const bool whole = strcmp(argv[1], "long") == 0
                           ? oracle::WriteFullSizeRecording(argv[2], 7, request, answer, &made)
                           : oracle::WriteShortSessionsRecording(argv[2], 7, request, answer, limit, &made);
    if (!whole) {
        fprintf(stderr, "make_recording: cannot write %s\n", argv[2]);
        return 1;
    }
    printf("%llu bytes, %llu sessions, %llu calls\n", static_cast<unsigned long long>(made.bytes),
           static_cast<unsigned long long>(made.sessions), static_cast<unsigned long long>(made.Calls()));
    return 0;
}
