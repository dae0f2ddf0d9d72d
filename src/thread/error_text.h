// The platform's own one-line message for an error code, as a technician
// reads it beside the code in the trace and the log.
//
// error_text_win32.cpp in the DLL, error_text_fake.cpp in the native tests.
#ifndef SEVRINPORT_THREAD_ERROR_TEXT_H
#define SEVRINPORT_THREAD_ERROR_TEXT_H

#include <stddef.h>
#include <stdint.h>

// "" when the platform has none. The thread's last error is not kept.
void PlatformErrorText(uint32_t code, char *text, size_t size);

#endif
