// portcheck: drives Sevrinport.dll on a serial port with a loopback plug or
// a null-modem cable and says whether the line and the library work.
#include "exchange.h"
#include "map_entry_show.h"
#include "mapped_port.h"
#include "options.h"
#include "platform_text.h"
#include "port_list.h"
#include "port_state.h"
#include "recording_summary.h"
#include "recording_view.h"
#include "settings_file_check.h"
#include "settings_location.h"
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
    if (options.mode == CheckMode::List) return ListPorts(options);
    if (options.mode == CheckMode::Show) {
        // The map is read before any port is opened: a mapped number never
        // opens the machine's own port.
        const MappedPort mapped = FindMappedPortIn(SettingsFileFor(options), options.port);
        return mapped.named ? ShowMappedPort(options, mapped) : ShowPortState(options.port);
    }
    if (options.mode == CheckMode::Settings) return CheckSettingsFile(options);
    if (options.mode == CheckMode::Replay) return SummariseRecording(options);
    if (options.mode == CheckMode::View) return ViewRecording(options);

    SevrinportLibrary library;
    if (!library.Load(options.dllPath)) {
        fprintf(stderr, "portcheck: %s\n", LoadFailureText(library, options.dllPath).c_str());
        return 3;
    }
    DialogWatcher dialogs;
    if (!dialogs.Start(!options.leaveDialogs))
        fprintf(stderr, "portcheck: cannot watch for dialogs; any dialog will wait for you\n");
    const int status = RunPortCheck(library.calls(), options, FindMappedPort(library.module(), options.port), dialogs);
    dialogs.Stop();
    return status;
}
