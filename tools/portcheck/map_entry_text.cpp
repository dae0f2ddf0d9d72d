#include "map_entry_text.h"

#include "loop/loop_entry.h"
#include "network/port_url.h"
#include "replay/replay_entry.h"

#include <ctype.h>
#include <string.h>

// The checker reads every kind's "no time-out" as the one of network ports.
static_assert(kLoopNoReadTimeout == kNoReadTimeout && kReplayNoReadTimeout == kNoReadTimeout,
              "one value for no read time-out");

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

std::string ReadLimit(uint32_t ms) {
    return ms == kNoReadTimeout ? "no read_timeout_ms: a read waits for every byte it asks for"
                                : "a read ends after " + Milliseconds(ms);
}

std::string DescribeLoopPort(const std::string &text) {
    LoopEntry entry;
    if (!ParseLoopEntry(text.c_str(), &entry)) return "";
    return "loopback plug inside the library: every byte written comes back, 4096 bytes queued at most; " +
           ReadLimit(entry.readTimeoutMs);
}

std::string DescribeReplayPort(const std::string &text) {
    char path[kReplayPathSize];
    ReplayOptions o;
    const char *reason = NULL;
    if (!ParseReplayEntry(text.c_str(), path, sizeof path, &o, &reason)) return "";
    std::string said = "replay of the recording \"" + std::string(path) + "\" (relative to the DLL's folder " +
                       "unless whole); " + (o.recordedTiming ? "recorded timing" : "as fast as the order allows") +
                       "; " + (o.failOnDivergence ? "calls fail on a divergence" : "silent on a divergence") + "; ";
    said += o.process != 0 ? "process " + std::to_string(o.process) : std::string("the first process");
    said += ", session " + std::to_string(o.session != 0 ? o.session : 1);
    said += o.port != 0 ? " of COM" + std::to_string(o.port) : std::string(" of the number opened");
    return said + "; " + ReadLimit(o.readTimeoutMs);
}

struct Describer {
    const char *scheme; // as the entry begins, in lower case
    std::string (*describe)(const std::string &url);
};

const Describer kDescribers[] = {
    {"rfc2217://", DescribeNetworkPort},
    {"socket://", DescribeNetworkPort},
    {"loop://", DescribeLoopPort},
    {"replay://", DescribeReplayPort},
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
