// The library's log lines, formatted here from their documented texts and
// not from the library's code. Each *Entry is the entry as the file holds
// it, its line feed written as carriage return and line feed.
#ifndef SEVRINPORT_TESTS_ORACLES_LOG_ENTRIES_H
#define SEVRINPORT_TESTS_ORACLES_LOG_ENTRIES_H

#include <stdint.h>
#include <stdio.h>

#include <string>

namespace oracle {

// An entry's text as the file holds it: every line feed as CR LF.
inline std::string AsFileText(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// A code as the entries show it: hexadecimal, then as a signed number.
inline std::string CodePair(uint32_t code) {
    char text[32];
    snprintf(text, sizeof text, "0x%x:%d", static_cast<unsigned>(code), static_cast<int>(static_cast<int32_t>(code)));
    return text;
}

inline std::string WriteEntry(uint32_t code) { return "  WriteFile error = " + CodePair(code) + "\r\n"; }

inline std::string SettingsEntry(uint32_t code) { return "  SetCommState32 Bad! error = " + CodePair(code) + "\r\n"; }

// The entry the first network open of a process leaves where the platform
// refuses the retransmission limit (TCP_MAXRT): Wine 8 does, with 10042.
inline std::string RetransmitLimitEntry(uint32_t code) {
    return "  OpenComm32 TCP_MAXRT error = " + CodePair(code) +
           ", a write to a dead path waits out the system's retransmissions\r\n";
}

// A log as the calls themselves wrote it: without that entry, which only
// says what the platform lacks.
inline std::string WithoutRetransmitLimitEntry(std::string log) {
    const std::string note = RetransmitLimitEntry(10042);
    const size_t at = log.find(note);
    if (at != std::string::npos) log.erase(at, note.size());
    return log;
}

// The failed line query's text, as its dialog's title shows it.
inline std::string LineQueryText(uint32_t code, int32_t id, int32_t handle) {
    return "  GetCommError error = " + CodePair(code) + "; ID=" + std::to_string(id) + ":" + std::to_string(handle) +
           "\n";
}

inline std::string LineQueryEntry(uint32_t code, int32_t id, int32_t handle) {
    return AsFileText(LineQueryText(code, id, handle));
}

// The entry a dialog kept off the screen leaves instead: its body, and its
// title with each line feed written as the two characters \n.
inline std::string NotShownEntry(const std::string &body, const std::string &title) {
    std::string quoted;
    for (char c : title) quoted += c == '\n' ? std::string("\\n") : std::string(1, c);
    return "  Dialog not shown: \"" + body + "\" title \"" + quoted + "\"\r\n";
}

} // namespace oracle

#endif
