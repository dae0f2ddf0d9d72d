#include "settings_check.h"

namespace {

std::string ParityWord(int code) {
    static const char *const kWords[] = {"none", "odd", "even", "mark", "space"};
    return code >= 0 && code < 5 ? kWords[code] : "code " + std::to_string(code) + " (none the platform defines)";
}

int ParityCode(char letter) {
    static const char kLetters[] = "noems";
    for (int code = 0; code < 5; ++code)
        if (kLetters[code] == letter) return code;
    return 0;
}

std::string StopBitsText(int code) {
    static const char *const kWords[] = {"1 stop bit", "1.5 stop bits", "2 stop bits"};
    return code >= 0 && code < 3 ? kWords[code] : "stop bits code " + std::to_string(code);
}

void AddDifference(std::string *held, std::string *wanted, const std::string &heldText, const std::string &wantedText,
                   int *count) {
    if ((*count)++ > 0) {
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
    int differences = 0;
    if (dcb.BaudRate != static_cast<DWORD>(asked.baud))
        AddDifference(&held, &wanted, std::to_string(dcb.BaudRate) + " baud", std::to_string(asked.baud) + " baud",
                      &differences);
    if (dcb.ByteSize != asked.dataBits)
        AddDifference(&held, &wanted, std::to_string(dcb.ByteSize) + " data bits",
                      std::to_string(asked.dataBits) + " data bits", &differences);
    if (dcb.Parity != ParityCode(asked.parity))
        AddDifference(&held, &wanted, "parity " + ParityWord(dcb.Parity),
                      "parity " + ParityWord(ParityCode(asked.parity)), &differences);
    const int stopCode = asked.stopBits == 2 ? TWOSTOPBITS : ONESTOPBIT;
    if (dcb.StopBits != stopCode)
        AddDifference(&held, &wanted, StopBitsText(dcb.StopBits), StopBitsText(stopCode), &differences);
    if (held.empty()) return "";
    return "SetCommState32 reported success, yet the driver holds " + held + " where " + wanted +
           (differences == 1 ? " was" : " were") + " asked for";
}
