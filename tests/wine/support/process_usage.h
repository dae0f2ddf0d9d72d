// What the test program holds of the system: open handles and private
// memory, for checks that many calls or a long run leave nothing behind.
#ifndef SEVRINPORT_WINE_SUPPORT_PROCESS_USAGE_H
#define SEVRINPORT_WINE_SUPPORT_PROCESS_USAGE_H

#include <stdint.h>

struct ProcessUsage {
    int handles;
    uint64_t privateBytes;
};

// Open handles of the process. Wine's GetProcessHandleCount answers 0, so
// every value is asked after in turn (handles are multiples of 4, handed
// out from the lowest free one); a long run of closed values ends the count.
int CountOpenHandles();

// The process's private committed memory (its commit charge), in bytes.
uint64_t PrivateBytes();

ProcessUsage MeasureProcessUsage();

#endif
