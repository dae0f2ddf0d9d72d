#include "scripted_server.h"

#include "network/socket_link_fake.h"

namespace {

const uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
const uint8_t COM_PORT = 44;

ScriptedServer *g_server;

enum { kData, kIac, kOption, kSub, kSubIac };

} // namespace

void ScriptedServer::Start(const ServerScript &script) {
    script_ = script;
    g_server = this;
    g_fakeLink.peer = &ScriptedServer::Peer;
}

std::string ScriptedServer::Data(const std::string &bytes) {
    std::string out;
    for (char c : bytes) {
        out += c;
        if (static_cast<uint8_t>(c) == IAC) out += c;
    }
    return out;
}

std::string ScriptedServer::Subnegotiation(uint8_t code, const std::string &value) {
    return std::string{static_cast<char>(IAC), static_cast<char>(SB), static_cast<char>(COM_PORT),
                       static_cast<char>(code)} +
           Data(value) + std::string{static_cast<char>(IAC), static_cast<char>(SE)};
}

void ScriptedServer::Send(const std::string &raw) { FakeLinkPeerSends(raw.data(), static_cast<uint32_t>(raw.size())); }

void ScriptedServer::Peer(const uint8_t *bytes, uint32_t count) {
    if (g_server->script_.echo) {
        FakeLinkPeerSends(bytes, count);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) g_server->Take(bytes[i]);
}

void ScriptedServer::Take(uint8_t byte) {
    switch (state_) {
    case kData:
        if (byte == IAC) {
            state_ = kIac;
        } else {
            data += static_cast<char>(byte);
        }
        return;
    case kIac:
        if (byte == IAC) {
            data += static_cast<char>(byte);
            state_ = kData;
        } else if (byte == SB) {
            sub_.clear();
            state_ = kSub;
        } else if (byte >= WILL && byte <= DONT) {
            command_ = byte;
            state_ = kOption;
        } else {
            state_ = kData;
        }
        return;
    case kOption: {
        state_ = kData;
        options.push_back(ReceivedOption{command_, byte});
        if (!script_.answerOptions) return;
        uint8_t answer = 0;
        if (command_ == WILL) answer = byte == COM_PORT && !script_.acceptComPort ? DONT : DO;
        if (command_ == DO) answer = byte == COM_PORT ? WONT : WILL;
        if (answer != 0) Send(std::string{static_cast<char>(IAC), static_cast<char>(answer), static_cast<char>(byte)});
        return;
    }
    case kSub:
        if (byte == IAC) {
            state_ = kSubIac;
        } else {
            sub_.push_back(byte);
        }
        return;
    default:
        if (byte == IAC) {
            sub_.push_back(byte);
            state_ = kSub;
            return;
        }
        state_ = kData;
        if (sub_.size() < 2 || sub_[0] != COM_PORT) return;
        settings.push_back(ReceivedSetting{sub_[1], std::vector<uint8_t>(sub_.begin() + 2, sub_.end())});
        const uint8_t code = sub_[1];
        if (code < 1 || code > 4) return;
        std::string value(sub_.begin() + 2, sub_.end());
        const bool question = value.find_first_not_of('\0') == std::string::npos;
        if (question ? !script_.answerQuestions : !script_.confirmSettings || !(script_.confirmCodes & (1u << code)))
            return;
        const uint32_t override = question ? script_.current[code] : script_.confirmOverride[code];
        if (override != 0) {
            if (code == 1) {
                value = std::string{static_cast<char>(override >> 24), static_cast<char>(override >> 16),
                                    static_cast<char>(override >> 8), static_cast<char>(override)};
            } else {
                value = std::string(1, static_cast<char>(override));
            }
        }
        Send(Subnegotiation(static_cast<uint8_t>(code + 100), value));
    }
}
