#include "mapped_port.h"

#include "loop/loop_entry.h"
#include "map_entry_text.h"
#include "network/map_entry.h"
#include "device/library_handle.h"
#include "network_ports.h"
#include "replay/replay_entry.h"
#include "settings/settings_keys.h"
#include "settings_view.h"

namespace {

// The entry by its kind's own grammar: whether it parses, and its read
// time-out.
void ParseByKind(MappedPort *mapped) {
    const char *url = mapped->url.c_str();
    if (HasUrlScheme(url, kLoopScheme)) {
        mapped->kind = kMappedLoop;
        LoopEntry entry;
        mapped->parses = ParseLoopEntry(url, &entry);
        mapped->readTimeoutMs = entry.readTimeoutMs;
    } else if (HasUrlScheme(url, kReplayScheme)) {
        mapped->kind = kMappedReplay;
        char path[kReplayPathSize];
        ReplayOptions options;
        const char *reason = NULL;
        mapped->parses = ParseReplayEntry(url, path, sizeof path, &options, &reason);
        mapped->readTimeoutMs = options.readTimeoutMs;
    } else {
        mapped->parses = ParsePortUrl(url, &mapped->parsed);
        mapped->readTimeoutMs = mapped->parsed.readTimeoutMs;
    }
}

} // namespace

bool IsLibraryMadeHandle(int32_t handle) {
    return IsLibraryHandleOf(handle, kNetworkHandleTag) || IsLibraryHandleOf(handle, kLoopHandleTag) ||
           IsLibraryHandleOf(handle, kReplayHandleTag);
}

const char *LibraryHandleKind(int32_t handle) {
    if (IsLibraryHandleOf(handle, kLoopHandleTag)) return "loopback";
    if (IsLibraryHandleOf(handle, kReplayHandleTag)) return "replay";
    return "network";
}

MappedPort FindMappedPortIn(const std::string &settingsFile, int number) {
    MappedPort mapped;
    mapped.settingsFile = settingsFile;
    const std::string key = PortName(number);
    // The library looks up only the keys its own rule gives a number.
    if (PortsKeyNumber(key.data(), key.size()) <= 0) return mapped;
    const SettingFound found = FindInView(ReadSettingsView(settingsFile), kPortsSection, key.c_str());
    const MapEntryJudgement judgement = JudgeMapEntry(found);
    mapped.named = judgement.use != kMapNotNamed;
    mapped.whole = found.state == kSettingPresent;
    if (mapped.whole) mapped.url.assign(found.value, found.length);
    mapped.line = found.line;
    mapped.refusal = MapRefusalText(judgement);
    if (judgement.use == kMapUsed) ParseByKind(&mapped);
    return mapped;
}

MappedPort FindMappedPort(HMODULE library, int number) { return FindMappedPortIn(SettingsFileOf(library), number); }

namespace {

bool MappedSocket(const MappedPort &mapped) { return mapped.parses && mapped.parsed.kind == kPortSocket; }

} // namespace

std::string StartRefusal(const MappedPort &mapped, const CheckOptions &options) {
    if (!MappedSocket(mapped) || mapped.parsed.readTimeoutMs != kNoReadTimeout) return "";
    const std::string option = (mapped.url.find('?') == std::string::npos ? "?" : "&") +
                               std::string("read_timeout_ms=") + std::to_string(options.timeoutMs);
    return PortName(options.port) + " = " + mapped.url + " sets no read_timeout_ms, so a read that meets silence " +
           "would wait for ever: add " + option + " to the entry in " + mapped.settingsFile;
}

std::string PlannedLineText(const MappedPort &mapped, const CheckOptions &options) {
    const std::string line = LineSummary(options);
    if (!mapped.parses) return "at " + line;
    if (MappedSocket(mapped)) return "= " + mapped.url;
    if (mapped.kind == kMappedLoop) return "= " + mapped.url + " at " + line + ", a plug inside the library";
    if (mapped.kind == kMappedReplay) return "= " + mapped.url + " at " + line + ", answered from the recording";
    return "= " + mapped.url + " at " + line + ", sent to the server";
}

std::string PlannedReadText(const MappedPort &mapped, const CheckOptions &options) {
    if (!mapped.parses) return "reads wait " + std::to_string(options.timeoutMs) + " ms beyond the line time";
    std::string reads = mapped.readTimeoutMs == kNoReadTimeout
                            ? "reads wait for every byte they ask for (the map sets no read_timeout_ms)"
                            : "reads end after the map's read_timeout_ms=" + std::to_string(mapped.readTimeoutMs);
    if (MappedSocket(mapped))
        reads += "; on socket:// the line settings are the server's; " + LineSummary(options) + " is not set";
    return reads;
}

bool LineLeftToServer(const MappedPort &mapped, int32_t handle) {
    return IsLibraryHandleOf(handle, kNetworkHandleTag) && MappedSocket(mapped);
}

std::string LineNotSetText(const CheckOptions &options) {
    return "on socket:// the line settings are the server's; " + LineSummary(options) + " was not set";
}

std::vector<std::string> MappedPortNotes(const MappedPort &mapped, const CheckOptions &options, int32_t handle) {
    const std::string port = PortName(options.port);
    std::vector<std::string> notes;
    if (!IsLibraryMadeHandle(handle)) {
        if (!mapped.url.empty())
            notes.push_back(port + " is mapped to " + mapped.url + " in " + mapped.settingsFile + ", but handle " +
                            std::to_string(handle) + " is a local port's: this library does not read the map");
        return notes;
    }
    const std::string kind = LibraryHandleKind(handle);
    notes.push_back("handle " + std::to_string(handle) + " is the library's " + kind + " handle for " + port + " = " +
                    (mapped.url.empty() ? "(no longer in " + mapped.settingsFile + ")" : mapped.url) +
                    ": no SetCommTimeouts, PurgeComm or GetCommState on it, which only a kernel handle takes");
    if (!mapped.parses)
        notes.push_back("the map's entry does not read as a " + kind + " port here: its read time-out is not known");
    else if (mapped.readTimeoutMs == kNoReadTimeout)
        notes.push_back("the map sets no read_timeout_ms: each read waits until every byte it asked for has come" +
                        std::string(mapped.kind == kMappedNetwork ? " or the connection drops" : "") +
                        ", and --timeout does not apply");
    else
        notes.push_back("reads end after the map's read_timeout_ms=" + std::to_string(mapped.readTimeoutMs) +
                        " instead of --timeout");
    if (mapped.kind == kMappedLoop)
        notes.push_back("loop:// is a plug inside the library: SetCommState32 takes every setting, and nothing "
                        "crosses a wire");
    else if (mapped.kind == kMappedReplay)
        notes.push_back("replay:// answers as the recorded device did: what SetCommState32 returns is the "
                        "recording's, and no wire is there");
    else if (MappedSocket(mapped))
        notes.push_back("socket:// keeps the line settings on the server: SetCommState32 sent nothing, and the "
                        "bytes cross at whatever the server is set to");
    else
        notes.push_back("the server confirmed " + LineSummary(options) +
                        " when SetCommState32 returned nonzero; the line's state is the server's, not read here");
    return notes;
}

std::string ReadLimitText(const MappedPort &mapped, const CheckOptions &options, int32_t handle) {
    if (!IsLibraryMadeHandle(handle)) return "within " + std::to_string(options.timeoutMs) + " ms";
    if (!mapped.parses) return "within the map's read time-out";
    if (mapped.readTimeoutMs == kNoReadTimeout)
        return mapped.kind == kMappedNetwork ? "before the connection ended" : "with no time-out";
    return "within the map's read_timeout_ms=" + std::to_string(mapped.readTimeoutMs);
}
