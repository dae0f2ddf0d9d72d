/*
 * Turns the script's one-step answers into blocking device calls that several threads can share. A
 * call that plays the script enters through Inside, takes its step under the lock, leaves, and
 * only then hands the outcome to Report. A read repeats its step, waiting in between, until it is
 * done, out of time or the port is closed. Opening must succeed before any other call, and closing
 * comes last, since it ends the wait and the script the others use.
 */
#include "replay_port.h"

#include "../device/device_errors.h"
#include "../device/refusal_memo.h"
#include "../device/starting_settings.h"
#include "../diag/log_entry.h"
#include "../text/bounded_text.h"
#include "../thread/wait_clock.h"

#include <string.h>

namespace {

// A call inside the port: under its lock, counted, so that a close knows
// when the last one has left; on leaving, the entry the script left is
// written, outside the lock.
class Inside {
public:
    explicit Inside(ReplayPort *port) : port_(port) {
        ThreadWaitLock(&port_->wait);
        ++port_->calls;
    }
    ~Inside() {
        char notice[kReplayNoticeSize];
        // Copied out while the lock is held, as another call could replace the script's notice
        // once it is released.
        const bool noted = ReplayScriptTakeNotice(&port_->script, notice, sizeof notice);
        // Only the last call out of a closed port wakes the close. This comes before the unlock:
        // afterwards the closing thread may end the wait, so nothing below touches the port.
        if (--port_->calls == 0 && port_->closed) ThreadWaitWakeAll(&port_->wait);
        ThreadWaitUnlock(&port_->wait);
        if (noted) WriteLogEntry(notice);
    }
    Inside(const Inside &) = delete;
    Inside &operator=(const Inside &) = delete;

private:
    ReplayPort *port_;
};

// The outcome as the device operations report it, the caller's last error
// kept on success.
int32_t Report(const ReplayStep &step) {
    if (!step.failed) return 1;
    // Callers reach this after their LastErrorKept has gone out of scope; inside that scope the
    // code set here would be undone.
    SetThreadLastError(step.error);
    return 0;
}

void LogRefusal(const char *path, const ReplayRefusal &refusal) {
    char entry[kReplayPathSize * 4 + kRefusalSize + 64];
    BoundedText text = TextIn(entry, sizeof entry);
    TextAppend(&text, "  Replay of ");
    TextAppendQuoted(&text, reinterpret_cast<const unsigned char *>(path), strlen(path));
    TextAppend(&text, " refused");
    if (refusal.line != 0) {
        TextAppend(&text, " at line ");
        TextAppendUnsigned(&text, refusal.line);
    }
    TextAppend(&text, ": ");
    TextAppend(&text, refusal.why);
    TextAppend(&text, "\n");
    if (RefusalIsNews(path, entry)) WriteLogEntry(entry);
}

} // namespace

uint32_t ReplayPortOpen(ReplayPort *port, const char *path, const ReplayOptions &options, int32_t portNumber) {
    const LastErrorKept kept;
    ReplayRefusal refusal;
    const uint32_t error = ReplayScriptOpen(&port->script, path, options, portNumber, &refusal);
    if (error != 0) {
        LogRefusal(path, refusal);
        return error;
    }
    // Reached only when the script opened: a refused port has no wait started and its file is
    // already closed, so it must not be given to ReplayPortClose.
    ThreadWaitStart(&port->wait);
    port->settings = StartingDeviceSettings();
    port->closed = false;
    port->calls = 0;
    return 0;
}

void ReplayPortClose(ReplayPort *port) {
    {
        const LastErrorKept kept;
        // Takes the lock directly, not through Inside: counted among the calls, the close would
        // wait for itself.
        ThreadWaitLock(&port->wait);
        port->closed = true;
        ThreadWaitWakeAll(&port->wait);
        while (port->calls > 0) ThreadWaitFor(&port->wait, kWaitForever);
        ThreadWaitUnlock(&port->wait);
        ThreadWaitEnd(&port->wait);
    }
    ReplayScriptClose(&port->script);
}

int32_t ReplayPortReadSettings(ReplayPort *port, DeviceSettings *settings) {
    const LastErrorKept kept;
    const Inside inside(port);
    *settings = port->settings;
    return 1;
}

int32_t ReplayPortApplySettings(ReplayPort *port, const DeviceSettings *settings) {
    ReplayStep step;
    {
        const LastErrorKept kept;
        const Inside inside(port);
        step = ReplayScriptApplySettings(&port->script);
        // A refused apply leaves the old settings for ReplayPortReadSettings to report.
        if (!step.failed) port->settings = *settings;
    }
    return Report(step);
}

int32_t ReplayPortWrite(ReplayPort *port, const void *bytes, uint32_t count, uint32_t *written) {
    ReplayStep step;
    {
        const LastErrorKept kept;
        const Inside inside(port);
        step = ReplayScriptWrite(&port->script, static_cast<const uint8_t *>(bytes), count);
        // A read waiting for these bytes may now be due.
        if (step.count > 0) ThreadWaitWakeAll(&port->wait);
    }
    *written = step.count;
    return Report(step);
}

int32_t ReplayPortRead(ReplayPort *port, void *bytes, uint32_t count, uint32_t *received) {
    ReplayStep step;
    {
        const LastErrorKept kept;
        // Fixed before the lock is taken, so time spent waiting for other calls counts against the
        // time-out too.
        const WaitDeadline deadline = DeadlineAfterMs(port->script.options.readTimeoutMs);
        const Inside inside(port);
        for (;;) {
            // Looked at again after every wait, which is how a close gets a waiting read to leave.
            if (port->closed) {
                step = ReplayStep{kStepDone, 0, true, kErrorInvalidHandle, 0};
                break;
            }
            const uint64_t now = WaitClockUs();
            step = ReplayScriptRead(&port->script, static_cast<uint8_t *>(bytes), count, now);
            if (step.kind == kStepDone) break;
            uint64_t waitUs = DeadlineLeftUs(deadline, now);
            // The script was asked first, so bytes already due are still handed out at the
            // deadline. With none, the read succeeds with a count of 0.
            if (waitUs == 0) {
                step = ReplayStep{kStepDone, 0, false, 0, 0};
                break;
            }
            // Sleeps until the nearer of the two times: with now at 1000, untilUs at 4000 and
            // 10000 left, waitUs becomes 3000. The subtraction cannot wrap, as the script gives
            // this step only while now is before untilUs.
            if (step.kind == kStepWaitUntil && step.untilUs - now < waitUs) waitUs = step.untilUs - now;
            ThreadWaitFor(&port->wait, WaitMsFor(waitUs));
        }
    }
    *received = step.count;
    return Report(step);
}

int32_t ReplayPortCloseAsRecorded(ReplayPort *port) {
    ReplayStep step;
    {
        const LastErrorKept kept;
        const Inside inside(port);
        // Does not mark the port closed, so calls go on working if the recorded close failed.
        step = ReplayScriptClosePort(&port->script);
    }
    return Report(step);
}

int32_t ReplayPortQueryLineStatus(ReplayPort *port, LineStatus *status) {
    ReplayStep step;
    {
        const LastErrorKept kept;
        const Inside inside(port);
        step = ReplayScriptQuery(&port->script, WaitClockUs(), status);
    }
    return Report(step);
}
