#include "port_context.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

PortContext g_portContext = {kNoDevice, -1, {0}, {0}, {0}, 0, 0, 0};

void ResetPortContext() {
    memset(&g_portContext, 0, sizeof g_portContext);
    g_portContext.handle = kNoDevice;
    g_portContext.portNumber = -1;
}

const char *FillMessageBuffer(const char *format, ...) {
    va_list args;
    va_start(args, format);
    int n = vsnprintf(g_portContext.messageBuffer, sizeof g_portContext.messageBuffer, format, args);
    va_end(args);
    // Never taken: no text the calls format comes near the buffer's size,
    // nor can it hold an encoding error. It stays for a runtime whose
    // vsnprintf answers -1 on a cut text and leaves the buffer undefined.
    if (n < 0) g_portContext.messageBuffer[0] = '\0';
    g_portContext.messageBuffer[sizeof g_portContext.messageBuffer - 1] = '\0';
    return g_portContext.messageBuffer;
}
