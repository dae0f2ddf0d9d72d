// A device server inside the test, behind the fake network link: it reads
// what the library sends with a Telnet parser of its own (not the
// library's), answers the option requests and the setting requests as the
// test configures it, and keeps what arrived: the data bytes unescaped and
// every setting asked for. What it sends is built here too, escaped by its
// own rules.
#ifndef SEVRINPORT_TESTS_NATIVE_SUPPORT_SCRIPTED_SERVER_H
#define SEVRINPORT_TESTS_NATIVE_SUPPORT_SCRIPTED_SERVER_H

#include <stdint.h>

#include <string>
#include <vector>

struct ServerScript {
    bool acceptComPort = true; // DO COM-PORT to the client's WILL, or DONT
    bool answerOptions = true; // answer option requests at all
    bool confirmSettings = true;
    uint8_t confirmCodes = 0x1e; // bit n: setting code n is confirmed (when confirmSettings)
    // A confirmation with this value instead of the one asked (0: as asked),
    // by setting code 1..4.
    uint32_t confirmOverride[5] = {0, 0, 0, 0, 0};
    // What a request with value 0 (the current value, please) is told, by
    // setting code 1..4.
    uint32_t current[5] = {0, 9600, 8, 1, 1};
    bool answerQuestions = true; // answer requests for the current value at all
    bool echo = false;           // send every byte back instead, as a loopback plug behind a raw port
};

struct ReceivedOption {
    uint8_t command;
    uint8_t option;
};

struct ReceivedSetting {
    uint8_t command;
    std::vector<uint8_t> value; // unescaped
};

class ScriptedServer {
public:
    // Installs itself as the fake link's peer, with this script.
    void Start(const ServerScript &script);

    // Data bytes, escaped as a Telnet server escapes them.
    static std::string Data(const std::string &bytes);
    // IAC SB COM-PORT code value IAC SE, the value escaped.
    static std::string Subnegotiation(uint8_t code, const std::string &value);
    void Send(const std::string &raw);

    std::string data;                      // data bytes the client sent
    std::vector<ReceivedOption> options;   // WILL, WONT, DO, DONT the client sent
    std::vector<ReceivedSetting> settings; // COM-PORT subnegotiations the client sent

private:
    static void Peer(const uint8_t *bytes, uint32_t count);
    void Take(uint8_t byte);

    ServerScript script_;
    int state_ = 0;
    uint8_t command_ = 0;
    std::vector<uint8_t> sub_;
};

#endif
