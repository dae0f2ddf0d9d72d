// SetCommState32: the platform parses a mode string; only its four line
// settings are carried into the port's current settings, so flow control
// and special characters stay as the port held them.
#include "sevrinport.h"

#include "../device/serial_device.h"
#include "../diag/log_entry.h"
#include "../frame/port_context.h"
#include "../trace/trace.h"
#include "parity.h"

#include <string.h>

template <typename Outcome> static int32_t ApplyLineSettings(CommStateParams *params, Outcome *outcome) {
    if (params == NULL) return 0;
    PortContext &ctx = g_portContext;
    outcome->Reached(ctx.handle);

    params->status = 0;
    const int32_t parity = NormaliseParity(static_cast<uint32_t>(params->parity));
    params->parity = parity;

    const char *mode = FillMessageBuffer("COM%d: baud=%d parity=%c data=%d stop=%d", ctx.portNumber, params->baudRate,
                                         ParityLetter(parity), params->dataBits, params->stopBits);

    DeviceSettings requested;
    memset(&requested, 0, sizeof requested);
    SetThreadLastError(0);
    DeviceParseMode(mode, &requested);
    const uint32_t parseError = ThreadLastError();
    if (parseError != 0) {
        outcome->Failed(parseError);
        WriteLogEntry(FillMessageBuffer("  SetCommState32 Bad! error = 0x%0x:%d\n", parseError,
                                        static_cast<int32_t>(parseError)));
        // What a rejected parse leaves is of unknown origin: keep the port as it is.
        return 0;
    }

    DeviceSettings current;
    memset(&current, 0, sizeof current);
    current.length = kDeviceSettingsLength; // as the platform asks of a record it fills
    // Without the port's own settings there is nothing safe to apply.
    if (DeviceReadSettings(ctx.handle, &current) == 0) {
        outcome->FailedWithLastError();
        return 0;
    }

    current.baudRate = requested.baudRate;
    current.parity = requested.parity;
    current.byteSize = requested.byteSize;
    current.stopBits = requested.stopBits;
    current.length = kDeviceSettingsLength;

    SetThreadLastError(0);
    const int32_t applied = DeviceApplySettings(ctx.handle, &current);
    if (applied == 0) outcome->FailedWithLastError();
    return applied;
}

extern "C" int32_t SEVRINPORT_CALL SetCommState32(CommStateParams *params) {
    if (g_traceOn) return TraceSetCommState32(params, ApplyLineSettings<CallOutcome>);
    UntracedOutcome untraced;
    return ApplyLineSettings(params, &untraced);
}
