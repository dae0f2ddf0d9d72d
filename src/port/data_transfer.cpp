// WriteBuff32, WriteComm32, ReadComm32, ReadBuff32: data passes through the
// two 1024-byte staging buffers, never straight between caller and port.
#include "sevrinport.h"

#include "../device/device_errors.h"
#include "../device/serial_device.h"
#include "../diag/error_dialog.h"
#include "../diag/log_entry.h"
#include "../frame/port_context.h"
#include "../trace/trace.h"

#include <string.h>

// Write failures shown and logged while the library stays loaded.
static const int32_t kReportedWriteFailures = 3;

// A count beyond the staging buffer is cut to it; a negative one is refused.
static bool StagedCount(int32_t count, uint32_t *staged) {
    if (count < 0) return false;
    *staged = count > SEVRINPORT_BUFFER_SIZE ? SEVRINPORT_BUFFER_SIZE : static_cast<uint32_t>(count);
    return true;
}

template <typename Outcome> static int32_t StageForWriting(const char *source, Outcome *outcome) {
    if (source == NULL) return 0;
    PortContext &ctx = g_portContext;
    // What strncpy leaves, but the zeros behind the string are written only
    // where an earlier, longer string may still have bytes.
    const void *end = memchr(source, '\0', SEVRINPORT_BUFFER_SIZE);
    const uint32_t length = end != NULL ? static_cast<uint32_t>(static_cast<const char *>(end) - source)
                                        : static_cast<uint32_t>(SEVRINPORT_BUFFER_SIZE);
    memcpy(ctx.writeBuffer, source, length);
    if (ctx.writeBufferUsed > length) memset(ctx.writeBuffer + length, 0, ctx.writeBufferUsed - length);
    ctx.writeBufferUsed = length;
    outcome->Moved(ctx.writeBuffer, length);
    return 0;
}

extern "C" int32_t SEVRINPORT_CALL WriteBuff32(const char *source) {
    if (g_traceOn) return TraceWriteBuff32(source, StageForWriting<CallOutcome>);
    UntracedOutcome untraced;
    return StageForWriting(source, &untraced);
}

template <typename Outcome> static int32_t SendStaged(CommIoParams *params, Outcome *outcome) {
    if (params == NULL) return -1;
    PortContext &ctx = g_portContext;
    const int32_t count = params->count;

    params->transferred = 0;
    SetThreadLastError(0);

    uint32_t error = kErrorInvalidParameter;
    uint32_t staged = 0;
    if (StagedCount(count, &staged)) {
        uint32_t written = 0;
        const int32_t ok = DeviceWrite(ctx.handle, ctx.writeBuffer, staged, &written);
        params->transferred = static_cast<int32_t>(written);
        error = ThreadLastError();
        outcome->Moved(ctx.writeBuffer, written < staged ? written : staged);
        if (ok && error == 0) return params->transferred;
    }

    if (ctx.writeFailures >= kReportedWriteFailures) {
        // The record keeps no code: the caller has only the thread's last
        // error to go by.
        outcome->FailedWithLastError();
        return -1;
    }
    ShowErrorDialog("Write Error", FillMessageBuffer("Write %d bytes", count));
    WriteLogEntry(FillMessageBuffer("  WriteFile error = 0x%0x:%d\n", error, static_cast<int32_t>(error)));
    params->error = static_cast<int32_t>(error);
    outcome->Failed(error);
    ++ctx.writeFailures;
    return -1;
}

extern "C" int32_t SEVRINPORT_CALL WriteComm32(CommIoParams *params) {
    if (g_traceOn) return TraceWriteComm32(params, SendStaged<CallOutcome>);
    UntracedOutcome untraced;
    return SendStaged(params, &untraced);
}

template <typename Outcome> static int32_t ReceiveIntoStaging(CommIoParams *params, Outcome *outcome) {
    if (params == NULL) return -1;
    PortContext &ctx = g_portContext;
    const int32_t count = params->count;

    params->transferred = 0;
    // The whole buffer reads as zero afterwards; only the bytes an earlier
    // read may have filled need the clearing.
    memset(ctx.readBuffer, 0, ctx.readBufferUsed);
    ctx.readBufferUsed = 0;
    SetThreadLastError(0);

    uint32_t error = kErrorInvalidParameter;
    uint32_t staged = 0;
    if (StagedCount(count, &staged)) {
        uint32_t received = 0;
        const int32_t ok = DeviceRead(params->handle, ctx.readBuffer, staged, &received);
        params->transferred = static_cast<int32_t>(received);
        error = ThreadLastError();
        // A successful read filled exactly what it reports; a failed one may
        // have left bytes anywhere it was given.
        const bool exact = ok && error == 0 && received <= staged;
        ctx.readBufferUsed = exact ? received : staged;
        outcome->Moved(ctx.readBuffer, received < staged ? received : staged);
        if (ok && error == 0) return params->transferred;
    }

    ShowErrorDialog("Read Error", FillMessageBuffer("Read %d bytes", count));
    params->error = static_cast<int32_t>(error);
    outcome->Failed(error);
    return -1;
}

extern "C" int32_t SEVRINPORT_CALL ReadComm32(CommIoParams *params) {
    if (g_traceOn) return TraceReadComm32(params, ReceiveIntoStaging<CallOutcome>);
    UntracedOutcome untraced;
    return ReceiveIntoStaging(params, &untraced);
}

template <typename Outcome> static int32_t HandOutReceived(char *destination, Outcome *outcome) {
    if (destination == NULL) return 0;
    strncpy(destination, reinterpret_cast<const char *>(g_portContext.readBuffer), SEVRINPORT_READBUFF_SIZE);
    outcome->Moved(reinterpret_cast<const unsigned char *>(destination), SEVRINPORT_READBUFF_SIZE);
    return 0;
}

extern "C" int32_t SEVRINPORT_CALL ReadBuff32(char *destination) {
    if (g_traceOn) return TraceReadBuff32(destination, HandOutReceived<CallOutcome>);
    UntracedOutcome untraced;
    return HandOutReceived(destination, &untraced);
}
