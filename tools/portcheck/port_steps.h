// Every call the check makes, one step each: the call on its record, its
// row, and, when it goes wrong, how, where and why in the step's result.
// The library's port is opened, set, prepared and closed here; between
// those, each exchange sends, receives and queries the line through it.
#ifndef PORTCHECK_PORT_STEPS_H
#define PORTCHECK_PORT_STEPS_H

#include "mapped_port.h"
#include "options.h"
#include "rows.h"
#include "step_result.h"
#include "winsupport/dialog_watcher.h"
#include "winsupport/sevrinport_binding.h"

#include <windows.h>

#include <stdint.h>
#include <string>

class PortSteps {
public:
    // mapped: the map's entry for the port, if any; farEnd: the pair's far
    // end, opened by the checker; unused in loopback.
    PortSteps(const SevrinportCalls &calls, const CheckOptions &options, const MappedPort &mapped,
              DialogWatcher &dialogs, HANDLE farEnd);

    // Before the exchanges; each false with the failure filled in.
    bool OpenPort(RowLog &rows, StepResult *failure);
    bool SetLine(RowLog &rows, StepResult *failure);
    bool PreparePort(RowLog &rows, StepResult *failure);
    // After PreparePort: the settings the driver holds otherwise than
    // asked, as a sentence, or "" when it holds them all.
    const std::string &settingsNotTaken() const { return notTaken_; }
    // After them, whenever the port is open.
    bool portOpen() const { return handle_ > 0; }
    // Whether the line settings asked for reached no one: the server's.
    bool lineLeftToServer() const { return LineLeftToServer(mapped_, handle_); }
    bool ClosePort(RowLog &rows, StepResult *failure);

    // The parts of one exchange.
    void SendThroughLibrary(const std::string &pattern, RowLog &rows, StepResult *result);
    void ReceiveThroughLibrary(const std::string &expected, RowLog &rows, StepResult *result);
    void ReceiveAtFarEnd(const std::string &expected, RowLog &rows, StepResult *result);
    void SendFromFarEnd(const std::string &pattern, RowLog &rows, StepResult *result);
    void QueryLine(RowLog &rows, StepResult *result);

private:
    const SevrinportCalls &calls_;
    const CheckOptions &options_;
    const MappedPort &mapped_;
    DialogWatcher &dialogs_;
    HANDLE farEnd_;
    int32_t handle_ = -1;
    std::string notTaken_;
    std::string readLimit_; // how long a read waits, as the failure rows say it
};

#endif
