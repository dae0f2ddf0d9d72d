#include "settings_check.h"

#include "port_setup.h"

namespace {

std::string ParityWord(int code) {
    static const char *const kWords[] = {"none", "odd", "even", "mark", "space"};
    return code >= 0 && code < 5 ? kWords[code] : "code " + std::to_string(code) + " (none the platform defines)";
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
    const LineSettings line = AskedLine(asked);
    std::string held, wanted;
    int differences = 0;
    if (dcb.BaudRate != line.baudRate)
        AddDifference(&held, &wanted, std::to_string(dcb.BaudRate) + " baud", std::to_string(line.baudRate) + " baud",
                      &differences);
    if (dcb.ByteSize != line.dataBits)
        AddDifference(&held, &wanted, std::to_string(dcb.ByteSize) + " data bits",
                      std::to_string(line.dataBits) + " data bits", &differences);
    if (dcb.Parity != line.parity)
        AddDifference(&held, &wanted, "parity " + ParityWord(dcb.Parity), "parity " + ParityWord(line.parity),
                      &differences);
    if (dcb.StopBits != line.stopBits)
        AddDifference(&held, &wanted, StopBitsText(dcb.StopBits), StopBitsText(line.stopBits), &differences);
    if (held.empty()) return "";
    return "SetCommState32 reported success, yet the driver holds " + held + " where " + wanted +
           (differences == 1 ? " was" : " were") + " asked for";
}
