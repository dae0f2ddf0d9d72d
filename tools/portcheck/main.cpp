// portcheck: drives Sevrinport.dll on a serial port with a loopback plug or
// a null-modem cable and says whether the line and the library work.
#include "exchange.h"
#include "options.h"
#include "platform_text.h"
#include "winsupport/dialog_watcher.h"
#include "winsupport/sevrinport_binding.h"

#include <stdio.h>

int main(int argc, char **argv) {
    CheckOptions options;
    std::string problem;
    switch (ParseCheckOptions(argc, argv, &options, &problem)) {
    case ParseOutcome::Help: PrintUsage(stdout, true); return 0;
    case ParseOutcome::Invalid:
        // Nothing has been loaded or opened yet.
        fprintf(stderr, "portcheck: %s\n\n", problem.c_str());
        PrintUsage(stderr, false);
        return 2;
    case ParseOutcome::Run: break;
    }

    SevrinportLibrary library;
    if (!library.Load(options.dllPath)) {
        problem = library.load_error() != 0
                      ? "cannot load " + options.dllPath + ": " + ErrorCodeText(library.load_error())
                      : library.error();
        fprintf(stderr, "portcheck: %s\n", problem.c_str());
        return 3;
    }
    DialogWatcher dialogs;
    if (!dialogs.Start(!options.leaveDialogs))
        fprintf(stderr, "portcheck: cannot watch for dialogs; any dialog will wait for you\n");
    const int status = RunPortCheck(library.calls(), options, dialogs);
    dialogs.Stop();
    return status;
}
