// GetCommError32: reads and clears the line errors of the context's port
// and reports the input queue.
#include "sevrinport.h"

#include "../device/serial_device.h"
#include "../diag/error_dialog.h"
#include "../diag/log_entry.h"
#include "../frame/port_context.h"
#include "../trace/trace.h"

template <typename Outcome> static int32_t QueryLineErrors(CommErrorParams *params, Outcome *outcome) {
    if (params == NULL) return 0;
    PortContext &ctx = g_portContext;

    uint32_t mask = 0;
    SetThreadLastError(0);
    LineStatus status = {0, 0};
    const int32_t ok = DeviceQueryLineStatus(ctx.handle, &status);
    if (ok) {
        mask = status.errors;
    } else {
        mask = ThreadLastError();
        status.inQueue = 0; // a failed query fills no status
        outcome->Failed(mask);
        if (mask != 0) {
            const char *entry = FillMessageBuffer("  GetCommError error = 0x%0x:%d; ID=%d:%d\n", mask,
                                                  static_cast<int32_t>(mask), params->id, ctx.handle);
            // On disk before the dialog holds the thread.
            WriteLogEntry(entry);
            ShowErrorDialog("GetCommError32 Error", entry);
        }
    }

    params->errors = static_cast<int32_t>(mask);
    params->ok = ok;
    params->inQueue = static_cast<int32_t>(status.inQueue);
    return ok;
}

extern "C" int32_t SEVRINPORT_CALL GetCommError32(CommErrorParams *params) {
    if (g_traceOn) return TraceGetCommError32(params, QueryLineErrors<CallOutcome>);
    UntracedOutcome untraced;
    return QueryLineErrors(params, &untraced);
}
