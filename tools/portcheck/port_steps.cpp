#include "port_steps.h"

#include "comm_words.h"
#include "map_entry_text.h"
#include "platform_text.h"
#include "port_setup.h"
#include "settings_check.h"

#include <stdio.h>

namespace {

// What ReadBuff32 hands out of each read.
const int kReadBuffSize = SEVRINPORT_READBUFF_SIZE;

std::string LastErrorNote(DWORD code) {
    if (code == 0) return "";
    return "; thread's last error after the call: " + ErrorCodeText(code);
}

// Where two byte runs first differ, or -1.
int FirstDifference(const char *a, const char *b, int length) {
    for (int i = 0; i < length; ++i)
        if (a[i] != b[i]) return i;
    return -1;
}

// One ReadComm32 through the library and the ReadBuff32 that fetches what
// it read, held against the bytes expected there.
struct ReadSlice {
    CommIoParams before;
    CommIoParams io;
    int32_t received;
    char fetched[kReadBuffSize + 1];
    int32_t fetchResult;
    int difference; // where the fetched bytes first differ from the expected, or -1
};

ReadSlice ReadSliceThroughLibrary(const SevrinportCalls &calls, int32_t handle, int want, const char *expected) {
    ReadSlice read = {};
    read.io.handle = handle;
    read.io.count = want;
    read.before = read.io;
    read.received = calls.ReadComm32(&read.io);
    read.difference = -1;
    if (read.received > 0) {
        read.fetchResult = calls.ReadBuff32(read.fetched);
        read.difference = FirstDifference(read.fetched, expected, read.received);
    }
    return read;
}

// The rows of a slice read after `got` bytes of the expected ones.
void ShowReadSlice(const ReadSlice &read, int want, int got, const std::string &expected, RowLog &rows) {
    const int total = static_cast<int>(expected.size());
    const int32_t received = read.received;
    std::string meaning;
    if (received < 0)
        meaning = "failed: " + ErrorCodeText(static_cast<uint32_t>(read.io.error));
    else if (received == 0)
        meaning = "nothing came within the time-out";
    else
        meaning = std::to_string(received) + " of " + std::to_string(want) + " bytes received (" +
                  (received == 1 ? "byte " + std::to_string(got + 1)
                                 : "bytes " + std::to_string(got + 1) + "-" + std::to_string(got + received)) +
                  " of " + std::to_string(total) + ")";
    rows.CallRow("ReadComm32", Slots(read.before), Slots(read.io), received, meaning);
    rows.DialogRows();
    if (received <= 0) return;
    rows.BufferRow("ReadBuff32", "-> " + QuotedBytes(read.fetched, kReadBuffSize, kReadBuffSize), read.fetchResult,
                   read.difference < 0
                       ? "as sent"
                       : "differs from what was sent: expected " +
                             QuotedBytes(expected.data() + got, static_cast<size_t>(received), kReadBuffSize));
}

} // namespace

PortSteps::PortSteps(const SevrinportCalls &calls, const CheckOptions &options, const MappedPort &mapped,
                     DialogWatcher &dialogs, HANDLE farEnd)
    : calls_(calls), options_(options), mapped_(mapped), dialogs_(dialogs), farEnd_(farEnd) {}

bool PortSteps::OpenPort(RowLog &rows, StepResult *failure) {
    OpenCommParams open = {};
    open.portNumber = options_.port;
    const OpenCommParams before = open;
    const int32_t result = calls_.OpenComm32(&open);
    const DWORD lastError = GetLastError();
    const bool opened = result > 0 && result == open.handle;
    const std::string meaning = opened ? PortName(options_.port) + " is open, handle " + std::to_string(result)
                                       : PortName(options_.port) + " could not be opened" + LastErrorNote(lastError);
    rows.CallRow("OpenComm32", Slots(before), Slots(open), result, meaning);
    rows.DialogRows();
    if (opened) {
        handle_ = result;
        return true;
    }
    failure->Fail(Outcome::CallFailed, "OpenComm32",
                  PortName(options_.port) + " could not be opened (the library gives no reason" +
                      (lastError ? "; the thread's last error says " + ErrorCodeText(lastError) : "") + ")");
    return false;
}

bool PortSteps::SetLine(RowLog &rows, StepResult *failure) {
    CommStateParams state = {};
    state.baudRate = options_.baud;
    state.parity = options_.parity; // the letter's character code, as callers pass it
    state.dataBits = options_.dataBits;
    state.stopBits = options_.stopBits;
    state.status = -1; // the call clears it
    const CommStateParams before = state;
    const int32_t result = calls_.SetCommState32(&state);
    const DWORD lastError = GetLastError();
    const std::string line = LineSummary(options_);
    std::string meaning = result != 0 ? "the port took " + line + " (parity '" + std::string(1, options_.parity) +
                                            "' is code " + std::to_string(state.parity) + ")"
                                      : "the port did not take " + line + LastErrorNote(lastError);
    rows.CallRow("SetCommState32", Slots(before), Slots(state), result, meaning);
    rows.DialogRows();
    if (result != 0) return true;
    failure->Fail(Outcome::CallFailed, "SetCommState32",
                  PortName(options_.port) + " did not take " + line + " (returned 0" +
                      (lastError ? "; the thread's last error says " + ErrorCodeText(lastError) : "") + ")");
    return false;
}

bool PortSteps::PreparePort(RowLog &rows, StepResult *failure) {
    readLimit_ = ReadLimitText(mapped_, options_, handle_);
    for (const std::string &note : MappedPortNotes(mapped_, options_, handle_)) rows.Note("checker: " + note);
    // The library's own handle: the Win32 calls below would only fail on it.
    if (IsLibraryMadeHandle(handle_)) return true;
    HANDLE port = AsHandle(handle_);
    std::string done;
    DWORD error = 0;
    if (!ApplyTimeouts(port, options_, &done, &error)) {
        rows.Note("checker: SetCommTimeouts on handle " + std::to_string(handle_) + " failed: " + ErrorCodeText(error));
        failure->Fail(Outcome::CallFailed, "setting read time-outs",
                      "SetCommTimeouts on the library's handle failed: " + ErrorCodeText(error));
        return false;
    }
    rows.Note("checker: SetCommTimeouts on handle " + std::to_string(handle_) + ": " + done);
    if (!DropStaleInput(port, &error)) {
        rows.Note("checker: PurgeComm on handle " + std::to_string(handle_) + " failed: " + ErrorCodeText(error));
        failure->Fail(Outcome::CallFailed, "clearing the input queue",
                      "PurgeComm on the library's handle failed: " + ErrorCodeText(error));
        return false;
    }
    rows.Note("checker: PurgeComm on handle " + std::to_string(handle_) + ": stale input dropped");
    rows.Note("checker: the driver now holds " + DescribeLine(port));
    notTaken_ = SettingsNotTaken(port, options_);
    return true;
}

bool PortSteps::ClosePort(RowLog &rows, StepResult *failure) {
    CloseCommParams close = {handle_};
    const CloseCommParams before = close;
    const int32_t result = calls_.CloseComm32(&close);
    const DWORD lastError = GetLastError();
    rows.CallRow("CloseComm32", Slots(before), Slots(close), result,
                 result != 0 ? "closed" : "the close failed" + LastErrorNote(lastError));
    rows.DialogRows();
    handle_ = -1;
    if (result != 0) return true;
    failure->Fail(Outcome::CallFailed, "CloseComm32", "the port would not close");
    return false;
}

void PortSteps::SendThroughLibrary(const std::string &pattern, RowLog &rows, StepResult *result) {
    const int32_t staging = calls_.WriteBuff32(pattern.c_str());
    rows.BufferRow("WriteBuff32",
                   QuotedBytes(pattern.data(), pattern.size(), 24) + " (" + std::to_string(pattern.size()) + " bytes)",
                   staging, "pattern staged");

    const int count = static_cast<int>(pattern.size());
    CommIoParams io = {};
    io.handle = handle_;
    io.count = count;
    const CommIoParams before = io;
    const int32_t sent = calls_.WriteComm32(&io);
    std::string meaning;
    if (sent < 0) {
        meaning = io.error != 0 ? "failed: " + ErrorCodeText(static_cast<uint32_t>(io.error))
                                : "failed (no code: the library reports only its first three write failures)";
    } else {
        meaning = std::to_string(sent) + " of " + std::to_string(count) + " bytes sent";
    }
    rows.CallRow("WriteComm32", Slots(before), Slots(io), sent, meaning);
    rows.DialogRows();
    if (sent < 0) {
        result->Fail(Outcome::CallFailed, "WriteComm32", "the write " + meaning);
        return;
    }
    result->sent = sent;
    if (sent < count) {
        result->Fail(Outcome::DataError, "WriteComm32",
                     "only " + std::to_string(sent) + " of " + std::to_string(count) +
                         " bytes went out before the write time-out");
    }
}

// ReadBuff32 hands out only the first three bytes of a read, so the echo is
// read three bytes at a time: then every byte passes through the library and
// is compared, not just the count.
void PortSteps::ReceiveThroughLibrary(const std::string &expected, RowLog &rows, StepResult *result) {
    const int total = static_cast<int>(expected.size());
    int got = 0;
    int quietSlices = 0;
    for (int slice = 0; got < total; ++slice) {
        const int want = total - got < kReadBuffSize ? total - got : kReadBuffSize;
        const ReadSlice read = ReadSliceThroughLibrary(calls_, handle_, want, expected.data() + got);
        const bool lastPlanned = got + want == total;
        const bool wrong = read.received != want || read.difference >= 0;
        if (options_.verbose || slice == 0 || lastPlanned || wrong) {
            if (quietSlices > 0) {
                rows.Note("... " + std::to_string(quietSlices) + " more ReadComm32 + ReadBuff32 pairs, " +
                          std::to_string(kReadBuffSize) + " bytes each, all as sent");
                quietSlices = 0;
            }
            ShowReadSlice(read, want, got, expected, rows);
        } else {
            ++quietSlices;
            dialogs_.Take(); // a clean read raises none
        }

        if (read.received < 0) {
            result->Fail(Outcome::CallFailed, "ReadComm32",
                         "the read failed: " + ErrorCodeText(static_cast<uint32_t>(read.io.error)));
            return;
        }
        if (read.difference >= 0) {
            result->Fail(Outcome::DataError, "ReadBuff32",
                         "byte " + std::to_string(got + read.difference + 1) +
                             " came back different from what was sent");
            return;
        }
        result->verified += read.received;
        got += read.received;
        if (read.received < want) break;
    }
    if (got < total) {
        result->Fail(Outcome::DataError, "ReadComm32",
                     "only " + std::to_string(got) + " of " + std::to_string(total) + " bytes came back " + readLimit_);
        result->nothingBack = got == 0;
    }
}

void PortSteps::ReceiveAtFarEnd(const std::string &expected, RowLog &rows, StepResult *result) {
    std::string arrived(expected.size(), '\0');
    DWORD got = 0;
    SetLastError(0);
    const BOOL ok = ReadFile(farEnd_, &arrived[0], static_cast<DWORD>(expected.size()), &got, NULL);
    const DWORD error = ok ? 0 : GetLastError();
    const int difference = FirstDifference(arrived.data(), expected.data(), static_cast<int>(got));
    const std::string farName = "far end " + PortName(options_.farPort);
    if (!ok) {
        rows.Note("checker: " + farName + " ReadFile failed: " + ErrorCodeText(error));
        result->Fail(Outcome::CallFailed, farName + " read", "ReadFile failed: " + ErrorCodeText(error));
        return;
    }
    rows.Note("checker: " + farName + " ReadFile -> " + std::to_string(got) + " of " + std::to_string(expected.size()) +
              " bytes, " + (difference < 0 ? "all as sent" : "byte " + std::to_string(difference + 1) + " differs"));
    if (difference >= 0) {
        result->Fail(Outcome::DataError, farName + " read",
                     "byte " + std::to_string(difference + 1) + " arrived at the far end different from what was sent");
        return;
    }
    result->verified += static_cast<int>(got);
    if (got < expected.size()) {
        result->Fail(Outcome::DataError, farName + " read",
                     "only " + std::to_string(got) + " of " + std::to_string(expected.size()) +
                         " bytes reached the far end within " + std::to_string(options_.timeoutMs) + " ms");
        result->nothingBack = got == 0;
    }
}

void PortSteps::SendFromFarEnd(const std::string &pattern, RowLog &rows, StepResult *result) {
    DWORD written = 0;
    SetLastError(0);
    const BOOL ok = WriteFile(farEnd_, pattern.data(), static_cast<DWORD>(pattern.size()), &written, NULL);
    const std::string farName = "far end " + PortName(options_.farPort);
    if (!ok || written != pattern.size()) {
        const std::string why =
            ok ? "only " + std::to_string(written) + " of " + std::to_string(pattern.size()) + " bytes went out"
               : "WriteFile failed: " + ErrorCodeText(GetLastError());
        rows.Note("checker: " + farName + " " + why);
        result->Fail(Outcome::CallFailed, farName + " write", why);
        return;
    }
    rows.Note("checker: " + farName + " WriteFile " + QuotedBytes(pattern.data(), pattern.size(), 24) + " -> " +
              std::to_string(written) + " bytes sent back");
}

void PortSteps::QueryLine(RowLog &rows, StepResult *result) {
    CommErrorParams query = {};
    query.id = options_.port;
    const CommErrorParams before = query;
    const int32_t ok = calls_.GetCommError32(&query);
    const int32_t mask = query.errors;
    const int32_t waiting = query.inQueue;
    std::string meaning;
    if (ok == 0)
        meaning = "the query failed: " + ErrorCodeText(static_cast<uint32_t>(mask));
    else
        meaning =
            (mask == 0 ? std::string("line clean") : "line errors " + LineErrorWords(static_cast<uint32_t>(mask))) +
            ", " + std::to_string(waiting) + " bytes waiting";
    rows.CallRow("GetCommError32", Slots(before), Slots(query), ok, meaning);
    rows.DialogRows();
    if (ok == 0) {
        // A query that fails after a short read tells why the read was short;
        // the read stays the failing step.
        if (result->outcome == Outcome::DataError)
            result->Fail(Outcome::CallFailed, result->step,
                         result->why + "; then GetCommError32 failed: " + ErrorCodeText(static_cast<uint32_t>(mask)));
        else
            result->Fail(Outcome::CallFailed, "GetCommError32", meaning);
    } else if (result->outcome == Outcome::Clean && mask != 0) {
        result->Fail(Outcome::DataError, "GetCommError32",
                     "the driver reports line errors " + LineErrorWords(static_cast<uint32_t>(mask)));
    } else if (result->outcome == Outcome::Clean && waiting != 0) {
        result->Fail(Outcome::DataError, "GetCommError32",
                     std::to_string(waiting) + " more bytes came in than were sent");
    }
}
