#include "map_entry_text.h"

#include "device/library_handle.h"
#include "port_map/map_grammar.h"
#include "text/bounded_text.h"

namespace {

std::string ReadLimit(uint32_t ms) {
    return ms == kNoReadTimeout ? "no read_timeout_ms: a read waits for every byte it asks for"
                                : "a read ends after " + std::to_string(ms) + " ms";
}

} // namespace

std::string DescribeMapEntry(const std::string &url) {
    const MapGrammar *grammar = GrammarOfEntry(url.c_str());
    MapEntryFacts facts;
    if (grammar == NULL) return "a mapped port of a kind this checker does not know";
    if (!grammar->parse(url.c_str(), &facts, NULL)) return "";
    char said[1024];
    BoundedText text = TextIn(said, sizeof said);
    grammar->words.describe(url.c_str(), &text);
    return std::string(said) + "; " + ReadLimit(facts.readTimeoutMs);
}

std::string MapRefusalText(const MapEntryJudgement &judgement) {
    if (judgement.refusal == NULL) return "";
    return std::string(judgement.refusal) +
           (judgement.reason.text[0] != '\0' ? std::string(": ") + judgement.reason.text : "");
}

bool IsLibraryMadeHandle(int32_t handle) { return IsLibraryHandle(handle); }

bool OpensMachinesOwnPort(const std::string &entry) {
    const MapGrammar *grammar = GrammarOfEntry(entry.c_str());
    return grammar != NULL && grammar->words.machinesOwnPort;
}

std::string HandleWordOf(const std::string &entry) {
    const MapGrammar *grammar = GrammarOfEntry(entry.c_str());
    return grammar != NULL ? grammar->words.handleWord : "library's own";
}
