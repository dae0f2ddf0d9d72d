#include "server_settings_query.h"

#include "../device/device_errors.h"
#include "../thread/last_error.h"
#include "com_port_handshake.h"
#include "network_connection.h"

int32_t QueryServerSettings(DeviceHandle handle, ComPortSettings *current) {
    Connection *c = FindConnection(handle);
    if (c == NULL || c->url.kind != kPortRfc2217) {
        SetThreadLastError(kErrorInvalidHandle);
        return 0;
    }
    const uint32_t failure = AskCurrentSettings(c, current);
    if (failure == 0) return 1;
    SetThreadLastError(failure);
    return 0;
}
