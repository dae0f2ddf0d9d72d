// The whole check: open, set the line, exchanges of a test pattern, close,
// and the verdict. Returns the exit status (0 passed, 1 failed).
#ifndef PORTCHECK_EXCHANGE_H
#define PORTCHECK_EXCHANGE_H

#include "mapped_port.h"
#include "options.h"
#include "winsupport/dialog_watcher.h"
#include "winsupport/sevrinport_binding.h"

// mapped: the map's entry for the port the library opens, if any.
int RunPortCheck(const SevrinportCalls &calls, const CheckOptions &options, const MappedPort &mapped,
                 DialogWatcher &dialogs);

#endif
