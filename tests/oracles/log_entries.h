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
// The note a process writes once, beside the first failure on a network
// port, where the system refuses to bound the resending of unacknowledged
// data (Wine does, with 10042).
inline std::string ResendLimitNote(uint32_t code) {
    return "  OpenComm32 TCP_MAXRT error = " + CodePair(code) +
           ", a write to a dead path waits out the system's retransmissions\r\n";
}
// A log without that note: what a system that takes the bound writes.
inline std::string WithoutResendLimitNote(const std::string &log) {
    const std::string note = ResendLimitNote(10042);
    const size_t at = log.find(note);
    return at == std::string::npos ? log : log.substr(0, at) + log.substr(at + note.size());
}

inline std::string SettingsEntry(uint32_t code) { return "  SetCommState32 Bad! error = " + CodePair(code) + "\r\n"; }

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

// A value between double quotes, its quotes and backslashes escaped, as
// the entries and the trace show texts.
inline std::string Quoted(const std::string &value) {
    std::string out = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The entry for a setting the library cannot use as written: where it is,
// the setting ("[Ports] COM3") and its value (its first 80 characters and
// "..." when longer), what is wrong with it, and what the library does
// instead.
inline std::string SettingNotice(const std::string &file, unsigned line, const std::string &setting,
                                 const std::string &value, const std::string &problem, const std::string &instead) {
    const std::string shown = value.size() > 80 ? Quoted(value.substr(0, 80)) + "..." : Quoted(value);
    return "  Settings file " + file + " line " + std::to_string(line) + ": " + setting + "=" + shown + " " + problem +
           "; " + instead + "\r\n";
}

// What a refused open of a mapped number does instead, as its entry ends.
inline std::string RefusedOpen(const std::string &port) {
    return "OpenComm32 of " + port + " is refused with error 161, never the machine's own " + port;
}

} // namespace oracle

#endif
