// The whole check: open, set the line, exchanges of a test pattern, close,
// and the verdict. Returns the exit status (0 passed, 1 failed).
#ifndef PORTCHECK_EXCHANGE_H
#define PORTCHECK_EXCHANGE_H

#include "options.h"
#include "winsupport/dialog_watcher.h"
#include "winsupport/sevrinport_binding.h"

int RunPortCheck(const SevrinportCalls &calls, const CheckOptions &options, DialogWatcher &dialogs);

#endif
