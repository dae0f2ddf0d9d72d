// The network ports' protocol pieces on their own: the port map's URLs,
// Telnet decoding cut at every byte, escaping, and the option negotiation.
#include <gtest/gtest.h>

#include "network/port_url.h"
#include "network/telnet.h"
#include "network/telnet_decoder.h"
#include "network/telnet_negotiation.h"

#include <string.h>

#include <string>
#include <vector>

namespace {

TEST(PortUrlParse, TakesTheTwoSchemesWithTheirOptionsAndNothingElse) {
    const struct {
        const char *text;
        bool ok;
        PortKind kind;
        const char *host;
        uint16_t port;
        uint32_t connectMs;
        uint32_t readMs;
    } cases[] = {
        {"rfc2217://10.0.0.5:4001", true, kPortRfc2217, "10.0.0.5", 4001, 3000, kNoReadTimeout},
        {"socket://10.0.0.5:4002", true, kPortSocket, "10.0.0.5", 4002, 3000, kNoReadTimeout},
        {"RFC2217://server.plant:2217/", true, kPortRfc2217, "server.plant", 2217, 3000, kNoReadTimeout},
        {"rfc2217://[::1]:4001?read_timeout_ms=500", true, kPortRfc2217, "::1", 4001, 3000, 500},
        {"socket://h:1?connect_timeout_ms=250&read_timeout_ms=0", true, kPortSocket, "h", 1, 250, 0},
        {"rfc2217://h:65535?Read_Timeout_MS=86400000", true, kPortRfc2217, "h", 65535, 3000, 86400000},
        {"rfc2217://h:65536", false, kPortRfc2217, "", 0, 0, 0},
        {"rfc2217://h:0", false, kPortRfc2217, "", 0, 0, 0},
        {"rfc2217://h", false, kPortRfc2217, "", 0, 0, 0},
        {"rfc2217://:4001", false, kPortRfc2217, "", 0, 0, 0},
        {"rfc2217://[::1:4001", false, kPortRfc2217, "", 0, 0, 0},
        {"telnet://h:23", false, kPortRfc2217, "", 0, 0, 0},
        {"COM4", false, kPortRfc2217, "", 0, 0, 0},
        {"", false, kPortRfc2217, "", 0, 0, 0},
        {"rfc2217://h:1?timeout=3", false, kPortRfc2217, "", 0, 0, 0},
        {"rfc2217://h:1?read_timeout_ms=", false, kPortRfc2217, "", 0, 0, 0},
        {"rfc2217://h:1?read_timeout_ms=86400001", false, kPortRfc2217, "", 0, 0, 0},
        {"rfc2217://h:1?read_timeout_ms=99999999999999", false, kPortRfc2217, "", 0, 0, 0},
        {"rfc2217://h:1?read_timeout_ms=5&", false, kPortRfc2217, "", 0, 0, 0},
        {"rfc2217://h:1 extra", false, kPortRfc2217, "", 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        PortUrl url;
        ASSERT_EQ(c.ok, ParsePortUrl(c.text, &url));
        if (!c.ok) continue;
        EXPECT_EQ(c.kind, url.kind);
        EXPECT_STREQ(c.host, url.host);
        EXPECT_EQ(c.port, url.port);
        EXPECT_EQ(c.connectMs, url.connectTimeoutMs);
        EXPECT_EQ(c.readMs, url.readTimeoutMs);
    }
    PortUrl url;
    EXPECT_FALSE(ParsePortUrl(("rfc2217://" + std::string(256, 'h') + ":1").c_str(), &url));
    EXPECT_TRUE(ParsePortUrl(("rfc2217://" + std::string(255, 'h') + ":1").c_str(), &url));
}

// What a decoder makes of a stream, as text: data bytes as they are,
// events in brackets.
std::string Decoded(const std::string &stream) {
    TelnetDecoder d;
    TelnetDecoderReset(&d);
    std::string out;
    for (char c : stream) {
        const TelnetEvent e = TelnetDecode(&d, static_cast<uint8_t>(c));
        char text[64];
        switch (e.kind) {
        case kTelnetData: out += static_cast<char>(e.value); break;
        case kTelnetOption: snprintf(text, sizeof text, "[%u %u]", e.command, e.option), out += text; break;
        case kTelnetSubnegotiation:
            out += "[SB";
            for (uint32_t i = 0; i < d.length; ++i) snprintf(text, sizeof text, " %u", d.body[i]), out += text;
            out += "]";
            break;
        case kTelnetDropped: out += "[dropped]"; break;
        case kTelnetNone: break;
        }
    }
    return out;
}

std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

TEST(TelnetDecoding, SeparatesDataCommandsAndSubnegotiationsWithBoundedBodies) {
    const struct {
        const char *what;
        std::string stream;
        std::string decoded;
    } cases[] = {
        {"plain data", "abc", "abc"},
        {"doubled 255 is one data byte", Bytes({'a', 255, 255, 'b'}), Bytes({'a', 255, 'b'})},
        {"option request", Bytes({255, 253, 44, 'x'}), "[253 44]x"},
        {"one-byte commands are dropped", Bytes({255, 241, 'a', 255, 249, 'b'}), "ab"},
        {"line state with a doubled 255", Bytes({255, 250, 44, 106, 255, 255, 255, 240, 'z'}), "[SB 44 106 255]z"},
        {"oversized body is dropped whole", Bytes({255, 250, 44, 1}) + std::string(100, 7) + Bytes({255, 240, 'k'}),
         "[dropped]k"},
        {"body of exactly the bound is kept",
         Bytes({255, 250}) + std::string(kMaxSubnegotiation, 1) + Bytes({255, 240}),
         "[SB 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1]"},
        {"body one over the bound is dropped whole",
         Bytes({255, 250}) + std::string(kMaxSubnegotiation + 1, 1) + Bytes({255, 240, 'k'}), "[dropped]k"},
        {"body cut by an option request", Bytes({255, 250, 44, 101, 0, 255, 251, 3, 'q'}), "[dropped][251 3]q"},
        {"body cut by a one-byte command", Bytes({255, 250, 44, 101, 255, 241, 'q'}), "[dropped]q"},
        {"empty body", Bytes({255, 250, 255, 240}), "[SB]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.decoded, Decoded(c.stream));
    }
}

TEST(TelnetEscaping, DoublesEvery255AndNeverSplitsOne) {
    const uint8_t data[] = {1, 255, 2, 255, 255};
    uint8_t out[16];
    uint32_t used = 0;
    EXPECT_EQ(5u, TelnetEscape(data, 5, out, sizeof out, &used));
    EXPECT_EQ(Bytes({1, 255, 255, 2, 255, 255, 255, 255}), std::string(reinterpret_cast<char *>(out), used));
    // Room for "1 255 255 2" and half an escape: the 255 waits for the next chunk.
    EXPECT_EQ(3u, TelnetEscape(data, 5, out, 5, &used));
    EXPECT_EQ(4u, used);
}

std::string Reply(TelnetNegotiation *n, uint8_t command, uint8_t option) {
    const TelnetReply r = TelnetNegotiate(n, command, option);
    if (!r.send) return "none";
    return std::to_string(r.command) + " " + std::to_string(r.option);
}

TEST(TelnetOptions, AnswersOnlyNewsAndRefusesWhatItDoesNotKnow) {
    TelnetNegotiation n;
    TelnetNegotiationReset(&n);
    uint8_t opening[32];
    const uint32_t length = TelnetOpeningRequests(&n, opening, sizeof opening);
    EXPECT_EQ(Bytes({255, 251, 0, 255, 253, 0, 255, 251, 3, 255, 253, 3, 255, 251, 44}),
              std::string(reinterpret_cast<char *>(opening), length));
    EXPECT_FALSE(TelnetComPortAccepted(&n));

    EXPECT_EQ("none", Reply(&n, kTelnetDo, kOptionBinary)); // the answer to our WILL
    EXPECT_EQ("none", Reply(&n, kTelnetDo, kOptionBinary)); // no news
    EXPECT_EQ("254 1", Reply(&n, kTelnetWill, 1));          // echo: refused
    EXPECT_EQ("252 24", Reply(&n, kTelnetDo, 24));          // terminal type: refused
    EXPECT_EQ("none", Reply(&n, kTelnetWont, 1));
    EXPECT_EQ("253 44", Reply(&n, kTelnetWill, kOptionComPort)); // the server's own offer, taken
    EXPECT_TRUE(TelnetComPortAccepted(&n));
    EXPECT_EQ("none", Reply(&n, kTelnetDo, kOptionComPort));
    EXPECT_EQ("252 0", Reply(&n, kTelnetDont, kOptionBinary)); // switched off later: confirmed

    TelnetNegotiationReset(&n);
    TelnetOpeningRequests(&n, opening, sizeof opening);
    EXPECT_EQ("none", Reply(&n, kTelnetDont, kOptionComPort));
    EXPECT_TRUE(n.comPortRefused);
    EXPECT_FALSE(TelnetComPortAccepted(&n));
}

} // namespace
