#include "settings_check.h"

#include "port/line_words.h"
#include "port_setup.h"

namespace {

std::string ParityText(int code) {
    const char *word = ParityWord(code);
    return word != NULL ? word : "code " + std::to_string(code) + " (none the platform defines)";
}

std::string StopBitsText(int code) {
    const char *words = StopBitsWords(code);
    return words != NULL ? words : "stop bits code " + std::to_string(code);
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
        AddDifference(&held, &wanted, "parity " + ParityText(dcb.Parity), "parity " + ParityText(line.parity),
                      &differences);
    if (dcb.StopBits != line.stopBits)
        AddDifference(&held, &wanted, StopBitsText(dcb.StopBits), StopBitsText(line.stopBits), &differences);
    if (held.empty()) return "";
    return "SetCommState32 reported success, yet the driver holds " + held + " where " + wanted +
           (differences == 1 ? " was" : " were") + " asked for";
}
