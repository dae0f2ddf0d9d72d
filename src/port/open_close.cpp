// OpenComm32 and CloseComm32.
#include "sevrinport.h"

#include "../device/serial_device.h"
#include "../diag/error_dialog.h"
#include "../frame/port_context.h"
#include "../trace/trace.h"

template <typename Outcome> static int32_t ClosePort(CloseCommParams *params, Outcome *outcome) {
    if (params == NULL) return 0;
    PortContext &ctx = g_portContext;
    const DeviceHandle handle = params->handle;

    SetThreadLastError(0);
    int32_t result = DeviceClose(handle);
    if (result == 0) {
        // Fetched as the platform discipline asks; the dialog shows no code.
        outcome->Failed(ThreadLastError());
        ShowErrorDialog("Close Error", FillMessageBuffer("Close COM%d", handle));
    }
    // The context forgets its port whatever was closed and however it went.
    ctx.handle = kNoDevice;
    return result;
}

extern "C" int32_t SEVRINPORT_CALL CloseComm32(CloseCommParams *params) {
    if (g_traceOn) return TraceCloseComm32(params, ClosePort<CallOutcome>);
    UntracedOutcome untraced;
    return ClosePort(params, &untraced);
}

template <typename Outcome> static int32_t OpenPort(OpenCommParams *params, Outcome *outcome) {
    if (params == NULL) return -1;
    PortContext &ctx = g_portContext;

    // One port at a time: the previous one goes first. A handle of 0 or
    // below is no port.
    if (ctx.handle > 0) {
        CloseCommParams previous;
        previous.handle = ctx.handle;
        // Part of this call, and traced with it, not as a close of its own:
        // its failure is this call's.
        const bool closed = ClosePort(&previous, outcome) != 0;
        outcome->ClosedBefore(previous.handle, closed);
        if (!closed) return -1;
    }

    const int32_t portNumber = params->portNumber;
    // The library's documented steps of an open clear the last error twice,
    // before the name is formatted and again before the device opens, so
    // that nothing the formatting left is taken for the open's own. Both
    // stay, however alike they look.
    SetThreadLastError(0);
    // The device namespace reaches COM10 and above, and keeps a number of
    // 0 or below from naming an ordinary file.
    const char *name = FillMessageBuffer("\\\\.\\COM%d", portNumber);

    SetThreadLastError(0);
    const DeviceHandle handle = DeviceOpen(name, outcome->OpenDescription());
    params->handle = handle;
    (void)ThreadLastError(); // an open failure is reported by the result alone
    outcome->Opened(name, handle);
    if (handle == kNoDevice) outcome->FailedWithLastError();

    ctx.handle = handle;
    ctx.portNumber = portNumber;
    return handle;
}

extern "C" int32_t SEVRINPORT_CALL OpenComm32(OpenCommParams *params) {
    if (g_traceOn) return TraceOpenComm32(params, OpenPort<CallOutcome>);
    UntracedOutcome untraced;
    return OpenPort(params, &untraced);
}
