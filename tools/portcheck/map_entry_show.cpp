#include "map_entry_show.h"

#include "device/device_errors.h"
#include "map_entry_text.h"
#include "network/server_settings_query.h"
#include "network_ports.h"
#include "platform_text.h"
#include "winsupport/dialog_watcher.h"
#include "winsupport/sevrinport_binding.h"

#include <stdio.h>

namespace {

void Field(const char *name, const std::string &value) { printf("  %-28s %s\n", name, value.c_str()); }

// What the server holds of the line: the network room's own connect and
// query, each setting asked with the value 0, which changes nothing, over
// a connection of the checker's, since the library's are out of reach. A
// kind with no server to ask says so in its own words.
std::string LineText(const MappedPort &mapped) {
    if (!mapped.parses) return "not known: the entry does not read as its kind's here";
    if (mapped.grammar->words.showLine != NULL) return mapped.grammar->words.showLine;
    ComPortSettings current = {};
    const uint32_t failure = AskServerSettingsAt(mapped.url.c_str(), &current);
    if (failure != 0) return "not told: the server did not answer RFC 2217's query: " + ErrorCodeText(failure);
    char words[32];
    BoundedText text = TextIn(words, sizeof words);
    AppendComPortSettings(&text, current);
    return std::string(words) + ", as the server reports them now (asked with RFC 2217's query, which changes nothing)";
}

} // namespace

int ShowMappedPort(const CheckOptions &options, const MappedPort &mapped) {
    const std::string name = PortName(options.port);
    printf("portcheck: %s is mapped by [Ports] in %s: the library opens the entry, never the machine's own %s, "
           "whose driver is not read\n\n",
           name.c_str(), mapped.settingsFile.c_str(), name.c_str());
    Field("entry", mapped.whole ? "\"" + mapped.url + "\" (line " + std::to_string(mapped.line) + ")"
                                : "none the library can take whole");
    if (!mapped.refusal.empty()) {
        Field("the library", "refuses it: the entry " + mapped.refusal);
        Field("connects", "not tried: OpenComm32 of " + name + " is refused with error " +
                              std::to_string(kErrorBadPathname) + ", never the machine's own " + name);
        return 1;
    }
    Field("the library", DescribeMapEntry(mapped.url));
    fflush(stdout);

    SevrinportLibrary library;
    if (!library.Load(options.dllPath)) {
        Field("connects", "not tried: " + LoadFailureText(library, options.dllPath));
        return 3;
    }
    DialogWatcher dialogs;
    if (!dialogs.Start(!options.leaveDialogs))
        fprintf(stderr, "portcheck: cannot watch for dialogs; any dialog will wait for you\n");
    bool answered = false;
    Field("connects", AnswerThroughLibrary(library.calls(), dialogs, options.port, mapped.url, &answered));
    dialogs.Stop();
    if (answered) Field("line settings", LineText(mapped));
    return answered ? 0 : 1;
}
