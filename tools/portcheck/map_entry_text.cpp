#include "map_entry_text.h"

#include "network/port_url.h"

#include <ctype.h>
#include <string.h>

namespace {

std::string Milliseconds(uint32_t ms) { return std::to_string(ms) + " ms"; }

std::string DescribeNetworkPort(const std::string &text) {
    PortUrl url;
    if (!ParsePortUrl(text.c_str(), &url)) return "";
    std::string said = url.kind == kPortRfc2217
                           ? "network port, RFC 2217 (line settings sent to the server)"
                           : "network port, raw TCP (the line settings are the server's; nothing is sent)";
    said += ": server " + std::string(url.host) + ", TCP port " + std::to_string(url.port) + "; connect time-out " +
            Milliseconds(url.connectTimeoutMs) +
            (url.connectTimeoutMs == kDefaultConnectTimeoutMs ? " (the default)" : "") + "; ";
    said += url.readTimeoutMs == kNoReadTimeout ? "no read_timeout_ms: a read waits for every byte it asks for"
                                                : "a read ends after " + Milliseconds(url.readTimeoutMs);
    return said;
}

struct Describer {
    const char *scheme; // as the entry begins, in lower case
    std::string (*describe)(const std::string &url);
};

const Describer kDescribers[] = {
    {"rfc2217://", DescribeNetworkPort},
    {"socket://", DescribeNetworkPort},
};

std::string Lower(const std::string &text) {
    std::string lower;
    for (char c : text) lower += static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return lower;
}

} // namespace

std::string DescribeMapEntry(const std::string &url) {
    const std::string lower = Lower(url);
    for (const Describer &d : kDescribers)
        if (lower.compare(0, strlen(d.scheme), d.scheme) == 0) return d.describe(url);
    return "a mapped port of a kind this checker does not know";
}

std::string MapRefusalText(const MapEntryJudgement &judgement) {
    if (judgement.refusal == NULL) return "";
    return std::string(judgement.refusal) + (judgement.reason != NULL ? std::string(": ") + judgement.reason : "");
}
