// Format-2 traces made to order, from the documented line shapes and not
// from the library's trace writer: the recordings the replay tests and the
// fuzzer's seeds play. Each call is stamped with a start and a duration
// the test chooses, so that calls can overlap as two threads' do; lines
// come out in the order the calls are added, as a trace writes them when
// they return.
#ifndef SEVRINPORT_TESTS_ORACLES_RECORDING_H
#define SEVRINPORT_TESTS_ORACLES_RECORDING_H

#include "oracles/log_file.h"

#include <stdint.h>
#include <stdio.h>

#include <string>

namespace oracle {

class Recording {
public:
    explicit Recording(uint32_t pid = 4100) { Process(pid); }
    // More lines of a process whose first line is already written, from
    // startUs on.
    static Recording Continued(uint32_t pid, uint64_t startUs) {
        Recording r;
        r.text_.clear();
        r.pid_ = pid;
        r.start_ = startUs;
        return r;
    }
    // Where the next call begins, unless At says otherwise.
    uint64_t NextStart() const { return start_; }

    // A process's first line, as when it opens the file.
    Recording &Process(uint32_t pid) {
        pid_ = pid;
        Head(0) += "Sevrinport trace format 2, library 4.0.0.6 32-bit \"C:\\\\App\\\\Sevrinport.dll\", program "
                   "\"C:\\\\App\\\\line3.exe\", loaded 2026-01-01 08:00:00.000 local time, no settings file\r\n";
        text_ += "    settings   dialogs shown\r\n";
        return *this;
    }
    // The next call's start and duration, and its thread.
    Recording &At(uint64_t startUs, uint64_t durationUs = 10) {
        start_ = startUs;
        duration_ = durationUs;
        return *this;
    }
    Recording &Thread(uint32_t tid) {
        tid_ = tid;
        return *this;
    }

    Recording &Open(int32_t port, int32_t handle, uint32_t code = 2) {
        Call("OpenComm32",
             "{portNumber=" + N(port) + " handle=0} -> {portNumber=" + N(port) + " handle=" + N(handle) + "}", handle,
             handle == -1, code);
        return *this;
    }
    Recording &Close(int32_t handle) {
        Call("CloseComm32", "{handle=" + N(handle) + "} -> {handle=" + N(handle) + "}", 1, false, 0);
        return *this;
    }
    Recording &Settings(int32_t result = 1, uint32_t code = 0) {
        Call("SetCommState32",
             "{baudRate=9600 parity=110 dataBits=8 stopBits=1 status=-1} -> "
             "{baudRate=9600 parity=0 dataBits=8 stopBits=1 status=0}",
             result, result == 0, code);
        return *this;
    }
    // A write of `asked` that sent its first `taken` bytes, failed or not.
    Recording &Write(const std::string &asked, int64_t taken = -1, bool failed = false, uint32_t code = 0) {
        const size_t n = taken < 0 ? asked.size() : static_cast<size_t>(taken);
        const std::string count = N(static_cast<int64_t>(asked.size()));
        Call("WriteComm32",
             "{count=" + count + " transferred=0 error=0} -> {count=" + count + " transferred=" + N(n) +
                 " error=" + N(failed ? code : 0) + "}",
             failed ? -1 : static_cast<int64_t>(n), failed, code);
        Dump("sent", asked.substr(0, n));
        return *this;
    }
    // A read of `count` bytes (the bytes' own number when not given).
    Recording &Read(const std::string &bytes, int64_t count = -1, int32_t handle = 96, bool failed = false,
                    uint32_t code = 0) {
        const std::string asked = N(count < 0 ? static_cast<int64_t>(bytes.size()) : count);
        const std::string h = N(handle);
        Call("ReadComm32",
             "{handle=" + h + " count=" + asked + " transferred=0 error=0} -> {handle=" + h + " count=" + asked +
                 " transferred=" + N(bytes.size()) + " error=" + N(failed ? code : 0) + "}",
             failed ? -1 : static_cast<int64_t>(bytes.size()), failed, code);
        Dump("received", bytes);
        return *this;
    }
    Recording &Query(uint32_t errors, uint32_t inQueue, bool failed = false) {
        Call("GetCommError32",
             "{id=1 inQueue=0 errors=0 ok=0} -> {id=1 inQueue=" + N(inQueue) + " errors=" + N(errors) +
                 " ok=" + (failed ? "0" : "1") + "}",
             failed ? 0 : 1, failed, errors);
        return *this;
    }
    Recording &Unloaded() {
        Head(0) += "Sevrinport unloaded\r\n";
        return *this;
    }
    // A line as given, with its CR LF added.
    Recording &Line(const std::string &line) {
        text_ += line + "\r\n";
        return *this;
    }

    const std::string &Text() const { return text_; }

    // Writes the recording to a file of the current directory.
    bool SaveAs(const std::string &name) const { return WriteWholeFile(name, text_); }

    // "12.345678"
    static std::string Seconds(uint64_t us) {
        char text[32];
        snprintf(text, sizeof text, "%llu.%06llu", static_cast<unsigned long long>(us / 1000000),
                 static_cast<unsigned long long>(us % 1000000));
        return text;
    }

    // Dump rows of 16 bytes: offset, bytes in hexadecimal, printable ones.
    static std::string DumpRows(const std::string &label, const std::string &bytes) {
        std::string rows;
        for (size_t row = 0; row < bytes.size(); row += 16) {
            char line[128];
            int at = snprintf(line, sizeof line, "    %-11s%04x  ", label.c_str(), static_cast<unsigned>(row));
            std::string printable;
            for (size_t i = 0; i < 16; ++i) {
                if (row + i < bytes.size()) {
                    const unsigned char c = static_cast<unsigned char>(bytes[row + i]);
                    at += snprintf(line + at, sizeof line - static_cast<size_t>(at), "%02x ", c);
                    printable += c >= 0x20 && c <= 0x7e ? static_cast<char>(c) : '.';
                } else {
                    at += snprintf(line + at, sizeof line - static_cast<size_t>(at), "   ");
                }
            }
            rows += std::string(line) + " " + printable + "\r\n";
        }
        return rows;
    }

private:
    static std::string N(int64_t n) { return std::to_string(n); }

    std::string &Head(uint64_t us) {
        text_ += Seconds(us) + " pid " + N(pid_) + " ";
        return text_;
    }

    void Call(const char *name, const std::string &record, int64_t result, bool failed, uint32_t code) {
        Head(start_) += "tid " + N(tid_) + " " + name + " " + record + " = " + N(result);
        if (failed) {
            char failure[48];
            snprintf(failure, sizeof failure, " failed: 0x%x:%d", code, static_cast<int>(static_cast<int32_t>(code)));
            text_ += std::string(failure) + (code != 0 ? " The platform's message." : "");
        }
        text_ += " (" + N(duration_) + " us)\r\n";
        // The next call, by default, begins after this one returned.
        start_ += duration_ + 10;
    }

    void Dump(const char *label, const std::string &bytes) { text_ += DumpRows(label, bytes); }

    std::string text_;
    uint32_t pid_ = 0;
    uint32_t tid_ = 36;
    uint64_t start_ = 1000;
    uint64_t duration_ = 10;
};

} // namespace oracle

#endif
