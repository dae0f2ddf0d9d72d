// The one module-wide state shared by all eight calls.
#ifndef SEVRINPORT_FRAME_PORT_CONTEXT_H
#define SEVRINPORT_FRAME_PORT_CONTEXT_H

#include "../device/serial_device.h"
#include "sevrinport.h"

#include <stdint.h>

const int kMessageBufferSize = 256;

struct PortContext {
    DeviceHandle handle; // the open port, or -1
    int32_t portNumber;  // the number last asked of OpenComm32, opened or not
    unsigned char readBuffer[SEVRINPORT_BUFFER_SIZE];
    unsigned char writeBuffer[SEVRINPORT_BUFFER_SIZE];
    char messageBuffer[kMessageBufferSize];
    int32_t writeFailures; // write failures reported so far; never reset
    // Every byte of the write buffer from this count on is zero, so a
    // shorter string clears only what a longer one may have left.
    uint32_t writeBufferUsed;
    // Likewise for the read buffer: from this count on, every byte is zero.
    uint32_t readBufferUsed;
};

extern PortContext g_portContext;

// Puts the context back as it is at load: no port, zeroed buffers.
void ResetPortContext();

// Formats into the context's message buffer, bounded and always terminated,
// and returns that buffer: the one scratch text every call formats over.
const char *FillMessageBuffer(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

#endif
