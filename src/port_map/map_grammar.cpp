#include "map_grammar.h"

#include "../loop/loop_entry.h"
#include "../network/port_url.h"
#include "../replay/replay_entry.h"
#include "../text/c_string.h"
#include "../usb/adapter_text.h"
#include "../usb/usb_entry.h"

#include <string.h>

namespace {

bool ParseNetwork(const char *entry, MapEntryFacts *facts, EntryReason *reason) {
    PortUrl url;
    if (!ParsePortUrl(entry, &url, reason)) return false;
    facts->readTimeoutMs = url.readTimeoutMs;
    return true;
}

bool ParseLoop(const char *entry, MapEntryFacts *facts, EntryReason *reason) {
    LoopEntry loop;
    if (!ParseLoopEntry(entry, &loop, reason)) return false;
    facts->readTimeoutMs = loop.readTimeoutMs;
    return true;
}

bool ParseReplay(const char *entry, MapEntryFacts *facts, EntryReason *reason) {
    char path[kReplayPathSize];
    ReplayOptions options;
    if (!ParseReplayEntry(entry, path, sizeof path, &options, reason)) return false;
    facts->readTimeoutMs = options.readTimeoutMs;
    return true;
}

// The machine's own port reads as its driver's time-outs have it.
bool ParseUsb(const char *entry, MapEntryFacts *facts, EntryReason *reason) {
    facts->readTimeoutMs = kNoReadTimeout;
    UsbEntry usb;
    return ParseUsbEntry(entry, &usb, reason);
}

bool ParseRenumbered(const char *entry, MapEntryFacts *facts, EntryReason *reason) {
    facts->readTimeoutMs = kNoReadTimeout;
    int32_t number = 0;
    return ParseRenumberEntry(entry, &number, reason);
}

// Both open the machine's own port, whose handle the checker treats as any
// local port's.
const char kMachinePortSettings[] = "the machine's own port took the settings, as its driver does";
const char kMachinePortShow[] = "the machine's own port's: portcheck show of the number it opens reads its driver";

const char kServerReadEnds[] = " or the connection drops";
const char kServerReadLimit[] = "before the connection ended";

} // namespace

// Every row with a scheme comes before the rows without one.
const MapGrammar kMapGrammars[] = {
    {"rfc2217://",
     NULL,
     ParseNetwork,
     &kPortUrlOptions,
     "network",
     {"network", ", sent to the server", NULL, kServerReadEnds, kServerReadLimit, NULL, DescribeNetworkEntry, false,
      false}},
    {"socket://",
     NULL,
     ParseNetwork,
     &kPortUrlOptions,
     "network",
     {"network", NULL,
      "socket:// keeps the line settings on the server: SetCommState32 sent nothing, and the bytes cross at "
      "whatever the server is set to",
      kServerReadEnds, kServerReadLimit,
      "nothing to ask: on socket:// the line settings are the server's, and a raw TCP port cannot tell them",
      DescribeNetworkEntry, true, false}},
    {kLoopScheme,
     NULL,
     ParseLoop,
     &kLoopOptions,
     "loop",
     {"loopback", ", a plug inside the library",
      "loop:// is a plug inside the library: SetCommState32 takes every setting, and nothing crosses a wire", "",
      "with no time-out", "nothing to ask: loop:// is a plug inside the library, which takes every setting",
      DescribeLoopEntry, false, false}},
    {kReplayScheme,
     NULL,
     ParseReplay,
     &kReplayOptions,
     "replay",
     {"replay", ", answered from the recording",
      "replay:// answers as the recorded device did: what SetCommState32 returns is the recording's, and no wire "
      "is there",
      "", "with no time-out", "nothing to ask: replay:// answers as the recorded device did, and no wire is there",
      DescribeReplayEntry, false, false}},
    {kUsbScheme,
     NULL,
     ParseUsb,
     &kUsbOptions,
     "usb",
     {"the machine's own", ", on the adapter the entry finds", kMachinePortSettings, "", "with no time-out",
      kMachinePortShow, DescribeUsbEntry, false, true}},
    {NULL,
     IsRenumberEntry,
     ParseRenumbered,
     NULL,
     "renumbered",
     {"the machine's own", ", the machine's own port", kMachinePortSettings, "", "with no time-out", kMachinePortShow,
      DescribeRenumberedEntry, false, true}},
};
const size_t kMapGrammarCount = sizeof kMapGrammars / sizeof kMapGrammars[0];

namespace {

// An entry no row claims: which schemes there are, and whether the entry
// gave one of its own, so that a misspelt "lop://" is told as such.
bool RefuseUnclaimed(const char *entry, EntryReason *reason) {
    char why[kEntryReasonSize];
    BoundedText text = TextIn(why, sizeof why);
    const size_t name = strcspn(entry, ":/?&[]@ ");
    const bool schemed = name > 0 && entry[name] == ':' && entry[name + 1] == '/' && entry[name + 2] == '/';
    TextAppend(&text, schemed ? "an unknown scheme (" : "no scheme at its start (");
    size_t schemes = 0;
    for (size_t i = 0; i < kMapGrammarCount; ++i) schemes += kMapGrammars[i].scheme != NULL ? 1 : 0;
    size_t listed = 0;
    for (size_t i = 0; i < kMapGrammarCount; ++i) {
        if (kMapGrammars[i].scheme == NULL) continue;
        if (listed > 0) TextAppend(&text, listed + 1 == schemes ? " and " : ", ");
        TextAppend(&text, kMapGrammars[i].scheme);
        ++listed;
    }
    TextAppend(&text, " are known)");
    return RefuseEntry(reason, why);
}

} // namespace

const MapGrammar *GrammarOfEntry(const char *entry) {
    for (size_t i = 0; i < kMapGrammarCount; ++i)
        if (kMapGrammars[i].scheme != NULL && StartsWithIgnoringCase(entry, kMapGrammars[i].scheme))
            return &kMapGrammars[i];
    for (size_t i = 0; i < kMapGrammarCount; ++i)
        if (kMapGrammars[i].scheme == NULL && kMapGrammars[i].claims(entry)) return &kMapGrammars[i];
    return NULL;
}

bool ParseMapEntry(const char *entry, MapEntryFacts *facts, EntryReason *reason) {
    facts->readTimeoutMs = kNoReadTimeout;
    const MapGrammar *grammar = GrammarOfEntry(entry);
    if (grammar == NULL) return RefuseUnclaimed(entry, reason);
    return grammar->parse(entry, facts, reason);
}
