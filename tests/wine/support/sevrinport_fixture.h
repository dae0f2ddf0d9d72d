// Every Wine test starts from a fresh load of the DLL (a new port context,
// write-failure count 0), in an empty current directory, with the dialog
// watcher hooked and the platform spy installed, so no test depends on
// the order the tests run in.
#ifndef SEVRINPORT_WINE_SUPPORT_SEVRINPORT_FIXTURE_H
#define SEVRINPORT_WINE_SUPPORT_SEVRINPORT_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/export_table.h"
#include "support/platform_spy.h"
#include "support/scratch_directory.h"
#include "winsupport/dialog_watcher.h"
#include "winsupport/serial_line.h"
#include "winsupport/sevrinport_binding.h"
#include "winsupport/wine_ports.h"

// Fills slots the call must leave alone.
const int32_t kSentinel = 0x5A5A5A5A;

class SevrinportTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const SevrinportCalls &dll() const { return library_.calls(); }

    // Unloads and loads the DLL again, spy reinstalled: a new context.
    void Reload();

    // OpenComm32 through the library, then the line put in its known state.
    // Returns the handle the library handed back (checked to be above 0).
    int32_t OpenThroughLibrary(int port);
    // CloseComm32 through the library; returns its result.
    int32_t CloseThroughLibrary(int32_t handle);

    // The log file in the current directory; empty when there is none.
    std::string LogContent() const;

    ScratchDirectory scratch_;
    DialogWatcher dialogs_;
    SevrinportLibrary library_;

private:
    std::vector<int32_t> opened_; // handles to close if a test stops early
};

#endif
