// The platform's error codes that the library reports of its own accord,
// where no platform call failed to give one: the same numbers Win32 uses,
// so a caller reads them as it reads any other.
#ifndef SEVRINPORT_DEVICE_DEVICE_ERRORS_H
#define SEVRINPORT_DEVICE_DEVICE_ERRORS_H

#include "../thread/last_error.h"

#include <stdint.h>

const uint32_t kErrorTooManyOpen = 4;       // ERROR_TOO_MANY_OPEN_FILES
const uint32_t kErrorInvalidHandle = 6;     // ERROR_INVALID_HANDLE
const uint32_t kErrorNotSupported = 50;     // ERROR_NOT_SUPPORTED
const uint32_t kErrorBadNetResponse = 58;   // ERROR_BAD_NET_RESP: an rfc2217 peer that echoes
const uint32_t kErrorInvalidParameter = 87; // ERROR_INVALID_PARAMETER
const uint32_t kErrorBadPathname = 161;     // ERROR_BAD_PATHNAME

// How a device operation fails with code: the code as the thread's last
// error, and 0 as the operation's result.
inline int32_t DeviceFailure(uint32_t code) {
    SetThreadLastError(code);
    return 0;
}

#endif
