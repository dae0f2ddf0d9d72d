#include "server_settings_query.h"

#include "../device/device_errors.h"
#include "../thread/last_error.h"
#include "com_port_handshake.h"
#include "network_connect.h"
#include "network_connection.h"
#include "../text/c_string.h"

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

uint32_t AskServerSettingsAt(const char *url, ComPortSettings *current) {
    const uint64_t start = WaitClockUs();
    PortUrl parsed;
    if (!ParsePortUrl(url, &parsed, NULL) || parsed.kind != kPortRfc2217) return kErrorBadPathname;
    Connection *c = FreeConnection();
    if (c == NULL) return kErrorTooManyOpen;
    const LastErrorKept kept;
    c->url = parsed;
    CopyBounded(c->urlText, url, sizeof c->urlText);
    uint32_t failure = ConnectToServer(c, DeadlineFrom(start, parsed.connectTimeoutMs));
    if (failure == 0 && QueryServerSettings(NameConnection(c), current) == 0) failure = ThreadLastError();
    ReleaseConnection(c);
    return failure;
}
