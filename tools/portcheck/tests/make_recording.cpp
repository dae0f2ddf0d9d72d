// The checker's tests' large recordings, made on the spot:
//   make_recording long PATH        one session, 64 MB
//   make_recording short PATH [MB]  sessions of one exchange each, 64 MB or MB
// Prints the bytes and the sessions made.
#include "oracles/full_size_recording.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char **argv) {
    if (argc < 3 || (strcmp(argv[1], "long") != 0 && strcmp(argv[1], "short") != 0)) {
        fprintf(stderr, "usage: make_recording long|short PATH [MB]\n");
        return 2;
    }
    const std::string request = "READ CHANNEL 3\r\n";
    const std::string answer = "CH3 +0001234.5678 mV OK\r\n";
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
