#include "mapped_port.h"

#include "map_entry_text.h"
#include "port_map/map_entry.h"
#include "settings/settings_keys.h"
#include "settings_location.h"
#include "settings_view.h"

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
    if (judgement.use != kMapUsed) return mapped;
    mapped.grammar = GrammarOfEntry(mapped.url.c_str());
    mapped.parses = ParseMapEntry(mapped.url.c_str(), &mapped.facts, NULL);
    return mapped;
}

MappedPort FindMappedPort(HMODULE library, int number) { return FindMappedPortIn(SettingsFileOf(library), number); }

namespace {

// The kind's words, once the entry parses; NULL before.
const MapKindWords *WordsOf(const MappedPort &mapped) { return mapped.parses ? &mapped.grammar->words : NULL; }

// The line settings are the server's alone: a raw TCP port.
bool LineIsServers(const MappedPort &mapped) { return mapped.parses && mapped.grammar->words.plannedLine == NULL; }

// "on socket:// the line settings are the server's", by the kind's scheme,
// or its label for a kind that has none.
std::string LineIsServersText(const MappedPort &mapped) {
    const char *kind = mapped.grammar->scheme != NULL ? mapped.grammar->scheme : mapped.grammar->label;
    return "on " + std::string(kind) + " the line settings are the server's";
}

} // namespace

std::string StartRefusal(const MappedPort &mapped, const CheckOptions &options) {
    if (!mapped.parses || !mapped.grammar->words.needsReadTimeout || mapped.facts.readTimeoutMs != kNoReadTimeout)
        return "";
    const std::string option = (mapped.url.find('?') == std::string::npos ? "?" : "&") +
                               std::string("read_timeout_ms=") + std::to_string(options.timeoutMs);
    return PortName(options.port) + " = " + mapped.url + " sets no read_timeout_ms, so a read that meets silence " +
           "would wait for ever: add " + option + " to the entry in " + mapped.settingsFile;
}

std::string PlannedLineText(const MappedPort &mapped, const CheckOptions &options) {
    const std::string line = LineSummary(options);
    if (!mapped.parses) return "at " + line;
    if (LineIsServers(mapped)) return "= " + mapped.url;
    return "= " + mapped.url + " at " + line + WordsOf(mapped)->plannedLine;
}

std::string PlannedReadText(const MappedPort &mapped, const CheckOptions &options) {
    if (!mapped.parses) return "reads wait " + std::to_string(options.timeoutMs) + " ms beyond the line time";
    std::string reads = mapped.facts.readTimeoutMs == kNoReadTimeout
                            ? "reads wait for every byte they ask for (the map sets no read_timeout_ms)"
                            : "reads end after the map's read_timeout_ms=" + std::to_string(mapped.facts.readTimeoutMs);
    if (LineIsServers(mapped)) reads += "; " + LineIsServersText(mapped) + "; " + LineSummary(options) + " is not set";
    return reads;
}

bool LineLeftToServer(const MappedPort &mapped, int32_t handle) {
    return IsLibraryMadeHandle(handle) && LineIsServers(mapped);
}

std::string LineNotSetText(const CheckOptions &options) {
    return "on socket:// the line settings are the server's; " + LineSummary(options) + " was not set";
}

std::vector<std::string> MappedPortNotes(const MappedPort &mapped, const CheckOptions &options, int32_t handle) {
    const std::string port = PortName(options.port);
    std::vector<std::string> notes;
    if (!IsLibraryMadeHandle(handle)) {
        if (mapped.parses && mapped.grammar->words.machinesOwnPort) {
            notes.push_back(port + " = " + mapped.url + " opened the machine's own port: handle " +
                            std::to_string(handle) + " is its kernel handle, set up as any local port's");
        } else if (!mapped.url.empty()) {
            notes.push_back(port + " is mapped to " + mapped.url + " in " + mapped.settingsFile + ", but handle " +
                            std::to_string(handle) + " is a local port's: this library does not read the map");
        }
        return notes;
    }
    const std::string kind = HandleWordOf(mapped.url);
    notes.push_back("handle " + std::to_string(handle) + " is the library's " + kind + " handle for " + port + " = " +
                    (mapped.url.empty() ? "(no longer in " + mapped.settingsFile + ")" : mapped.url) +
                    ": no SetCommTimeouts, PurgeComm or GetCommState on it, which only a kernel handle takes");
    if (!mapped.parses) {
        notes.push_back("the map's entry does not read as a " + kind + " port here: its read time-out is not known");
        return notes;
    }
    const MapKindWords &words = *WordsOf(mapped);
    if (mapped.facts.readTimeoutMs == kNoReadTimeout)
        notes.push_back("the map sets no read_timeout_ms: each read waits until every byte it asked for has come" +
                        std::string(words.readEndsToo) + ", and --timeout does not apply");
    else
        notes.push_back("reads end after the map's read_timeout_ms=" + std::to_string(mapped.facts.readTimeoutMs) +
                        " instead of --timeout");
    if (words.settingsNote != NULL)
        notes.push_back(words.settingsNote);
    else
        notes.push_back("the server confirmed " + LineSummary(options) +
                        " when SetCommState32 returned nonzero; the line's state is the server's, not read here");
    return notes;
}

std::string ReadLimitText(const MappedPort &mapped, const CheckOptions &options, int32_t handle) {
    if (!IsLibraryMadeHandle(handle)) return "within " + std::to_string(options.timeoutMs) + " ms";
    if (!mapped.parses) return "within the map's read time-out";
    if (mapped.facts.readTimeoutMs == kNoReadTimeout) return WordsOf(mapped)->readLimitNone;
    return "within the map's read_timeout_ms=" + std::to_string(mapped.facts.readTimeoutMs);
}
