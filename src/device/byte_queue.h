// Bytes waiting to be read, in a fixed ring of a driver's input queue's
// size: what a network port has received and a loopback port was written.
// Nothing here allocates.
#ifndef SEVRINPORT_DEVICE_BYTE_QUEUE_H
#define SEVRINPORT_DEVICE_BYTE_QUEUE_H

#include <stdint.h>

const uint32_t kByteQueueSize = 4096;

struct ByteQueue {
    uint32_t head;
    uint32_t count;
    uint8_t bytes[kByteQueueSize];
};

inline uint32_t ByteQueueRoom(const ByteQueue &q) { return kByteQueueSize - q.count; }

// Takes what fits of count bytes; returns how many.
inline uint32_t ByteQueuePut(ByteQueue *q, const uint8_t *from, uint32_t count) {
    const uint32_t n = count < ByteQueueRoom(*q) ? count : ByteQueueRoom(*q);
    for (uint32_t i = 0; i < n; ++i) q->bytes[(q->head + q->count + i) % kByteQueueSize] = from[i];
    q->count += n;
    return n;
}

// Up to count bytes out, oldest first; returns how many.
inline uint32_t ByteQueueTake(ByteQueue *q, uint8_t *to, uint32_t count) {
    const uint32_t n = count < q->count ? count : q->count;
    for (uint32_t i = 0; i < n; ++i) to[i] = q->bytes[(q->head + i) % kByteQueueSize];
    q->head = (q->head + n) % kByteQueueSize;
    q->count -= n;
    return n;
}

#endif
