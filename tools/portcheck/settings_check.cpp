#include "settings_check.h"

namespace {

const char *ParityWord(int code) {
    static const char *const kWords[] = {"none", "odd", "even", "mark", "space"};
    return code >= 0 && code < 5 ? kWords[code] : "unknown";
}

int ParityCode(char letter) {
    static const char kLetters[] = "noems";
    for (int code = 0; code < 5; ++code)
        if (kLetters[code] == letter) return code;
    return 0;
}

const char *StopWord(int code) {
    static const char *const kWords[] = {"1", "1.5", "2"};
    return code >= 0 && code < 3 ? kWords[code] : "unknown";
}

void AddDifference(std::string *held, std::string *wanted, const std::string &heldText, const std::string &wantedText) {
    if (!held->empty()) {
        *held += ", ";
        *wanted += ", ";
    }
    *held += heldText;
    *wanted += wantedText;
}

} // namespace

std::string SettingsNotTaken(HANDLE port, const CheckOptions &asked) {
    DCB dcb = {};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(port, &dcb)) return "";
    std::string held, wanted;
    if (dcb.BaudRate != static_cast<DWORD>(asked.baud))
        AddDifference(&held, &wanted, std::to_string(dcb.BaudRate) + " baud", std::to_string(asked.baud) + " baud");
    if (dcb.ByteSize != asked.dataBits)
        AddDifference(&held, &wanted, std::to_string(dcb.ByteSize) + " data bits",
                      std::to_string(asked.dataBits) + " data bits");
    if (dcb.Parity != ParityCode(asked.parity))
        AddDifference(&held, &wanted, std::string("parity ") + ParityWord(dcb.Parity),
                      std::string("parity ") + ParityWord(ParityCode(asked.parity)));
    const int stopCode = asked.stopBits == 2 ? TWOSTOPBITS : ONESTOPBIT;
    if (dcb.StopBits != stopCode)
        AddDifference(&held, &wanted, std::string(StopWord(dcb.StopBits)) + " stop bits",
                      std::string(StopWord(stopCode)) + " stop bits");
    if (held.empty()) return "";
    return "SetCommState32 reported success, yet the driver holds " + held + " where " + wanted + " were asked for";
}
