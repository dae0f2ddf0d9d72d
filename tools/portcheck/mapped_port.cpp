#include "mapped_port.h"

#include "loop/loop_entry.h"
#include "loop/loop_handle.h"
#include "network/network_handle.h"
#include "network_ports.h"
#include "replay/replay_handle.h"
#include "replay/replay_options.h"

#include <string.h>

namespace {

// A replay entry's options, after the recording's path.
bool ParseReplayEntry(const std::string &url, uint32_t *readTimeoutMs) {
    const std::string::size_type query = url.find('?');
    ReplayOptions options;
    ReplayRefusal refusal;
    if (!ParseReplayOptions(query == std::string::npos ? NULL : url.c_str() + query + 1, &options, &refusal))
        return false;
    *readTimeoutMs = options.readTimeoutMs;
    return true;
}

} // namespace

bool IsLibraryMadeHandle(int32_t handle) {
    return IsNetworkHandle(handle) || IsLoopHandle(handle) || IsReplayHandle(handle);
}

const char *LibraryHandleKind(int32_t handle) {
    if (IsLoopHandle(handle)) return "loopback";
    if (IsReplayHandle(handle)) return "replay";
    return "network";
}

MappedPort FindMappedPort(HMODULE library, int number) {
    MappedPort mapped;
    mapped.settingsFile = SettingsFileOf(library);
    mapped.url = MappedUrlOf(mapped.settingsFile, number);
    if (mapped.url.empty()) return mapped;
    const char *url = mapped.url.c_str();
    if (HasUrlScheme(url, kLoopScheme)) {
        mapped.kind = kMappedLoop;
        LoopEntry entry;
        mapped.parses = ParseLoopEntry(url, &entry);
        mapped.readTimeoutMs = entry.readTimeoutMs;
    } else if (HasUrlScheme(url, "replay://")) {
        mapped.kind = kMappedReplay;
        mapped.parses = ParseReplayEntry(mapped.url, &mapped.readTimeoutMs);
    } else {
        mapped.parses = ParsePortUrl(url, &mapped.parsed);
        mapped.readTimeoutMs = mapped.parsed.readTimeoutMs;
    }
    return mapped;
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
    else if (mapped.parses && mapped.parsed.kind == kPortSocket)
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
