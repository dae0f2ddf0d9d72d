// A recording as arbitrary bytes, into the replay: the reader, the session
// search and the script under ASan and UBSan. Whatever the file holds, the
// open either refuses it with a reason and closes it again, or plays it;
// and an application that makes the recorded session's calls again, in the
// trace's order, gets the recorded answers back, with no entry in the log
// but the one that says the recording has ended. One that changes a byte
// of its first write gets one divergence entry and nothing more.
//
// With the file changed between calls (bit 5), the recording is the input
// up to its first NUL and the file is rewritten in place with the bytes
// after it before the first call, then before every call by turns with the
// recording again and with those bytes (bit 6: once only): whatever
// the walks read by then, no read hands out more than it asked or than a
// call moves, nothing reads past a buffer (ASan), and the log holds at most
// one entry, the session's end or a divergence.
//
// Input: one byte of options (bit 0: on_divergence=fail; bits 1..3: the COM
// number opened, less one; bit 4: change the first byte written; bit 5:
// change the file between calls; bit 6: once only), then the recording.
#include "fuzz_checks.h"
#include "scratch_directory.h"
#include "device/refusal_memo.h"
#include "oracles/log_file.h"
#include "replay/replay_file_fake.h"
#include "replay/replay_port.h"
#include "thread/last_error.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

ReplayPort g_port;
SessionWalk g_walk;
SessionCall g_call;
// The session's calls as the open found them, before any change.
std::vector<SessionCall> g_calls;
const size_t kMaxCalls = 256;

// The file's two versions in the changing mode, each written before every
// other call.
struct Versions {
    bool change;
    bool once;
    std::string recorded;
    std::string other;
};

// Writes the file in place: the replay's open handle reads the new bytes.
bool Save(const std::string &text) { return oracle::WriteWholeFile("recording.txt", text); }

int Entries(const std::string &log) {
    int n = 0;
    for (size_t at = log.find("\r\n"); at != std::string::npos; at = log.find("\r\n", at + 2)) ++n;
    return n;
}

// Writes the whole of bytes, as an application that writes the rest again
// after a short write; false once a write fails.
bool WriteAll(std::string bytes) {
    for (int tries = 0; tries < 4; ++tries) {
        uint32_t written = 0;
        const int32_t ok = ReplayPortWrite(&g_port, bytes.data(), static_cast<uint32_t>(bytes.size()), &written);
        FUZZ_CHECK(written <= bytes.size(), "a write takes no more than it was given");
        if (ok == 0) return false;
        bytes.erase(0, written);
        if (bytes.empty()) return true;
    }
    return true;
}

void CollectTheSession() {
    g_calls.clear();
    StartSessionWalk(&g_walk, g_port.script.file, g_port.script.session,
                     kWalkWrites | kWalkReads | kWalkQueries | kWalkSettings | kWalkCloses);
    while (g_calls.size() < kMaxCalls && NextSessionCall(&g_walk, &g_call)) g_calls.push_back(g_call);
}

// What a changed file still owes the application: no read hands out more
// than it asks, and the script holds no call of more bytes than a call
// moves, whatever the walks found in the file.
void PlayWhileChanging(const SessionCall &c) {
    if (c.call == kCallRead) {
        uint8_t bytes[kMaxLineBytes];
        const uint32_t asked = c.byteCount > 0 && c.byteCount <= kMaxLineBytes ? c.byteCount : kMaxLineBytes;
        for (int i = 0; i < 4; ++i) {
            uint32_t got = 0xdead;
            ReplayPortRead(&g_port, bytes, asked, &got);
            FUZZ_CHECK(got <= asked, "a read hands out no more than it asks");
            if (got == 0) break;
        }
    } else if (c.call == kCallQuery) {
        LineStatus status = {0, 0};
        ReplayPortQueryLineStatus(&g_port, &status);
    } else if (c.call == kCallSetState) {
        DeviceSettings settings;
        ReplayPortReadSettings(&g_port, &settings);
        ReplayPortApplySettings(&g_port, &settings);
    }
    const ReplayScript &script = g_port.script;
    FUZZ_CHECK(script.read.byteCount <= kMaxLineBytes && script.readUsed <= script.read.byteCount,
               "the read being handed out holds no more than a call moves");
    FUZZ_CHECK(script.sent.byteCount <= kMaxLineBytes && script.sentUsed <= script.sent.byteCount,
               "the write being matched holds no more than a call moves");
}

// Makes the recorded write again, its first byte changed when asked;
// false once it has been.
bool PlayWrite(const SessionCall &c, bool alter) {
    std::string bytes(reinterpret_cast<const char *>(c.bytes),
                      c.byteCount < kMaxLineBytes ? c.byteCount : kMaxLineBytes);
    const bool altering = alter && !bytes.empty();
    if (altering) bytes[0] = static_cast<char>(bytes[0] ^ 0x20);
    WriteAll(bytes);
    return !altering;
}

void PlayTheSession(bool alter, const Versions &versions) {
    std::vector<bool> made(g_calls.size(), false);
    uint32_t writes = 0;
    for (size_t i = 0; i < g_calls.size(); ++i) {
        if (made[i]) continue;
        const SessionCall &c = g_calls[i];
        if (versions.change && (i == 0 || !versions.once)) Save(i % 2 == 0 ? versions.other : versions.recorded);
        // A read's answer waits for the writes that had begun when it
        // returned, later in the trace when they returned after it: the
        // application's other thread makes them first.
        for (size_t j = i; c.call == kCallRead && writes < c.needWrites && j < g_calls.size(); ++j) {
            if (g_calls[j].call != kCallWrite || made[j]) continue;
            made[j] = true;
            ++writes;
            if (!PlayWrite(g_calls[j], alter)) return;
        }
        if (c.call == kCallWrite) {
            ++writes;
            if (!PlayWrite(c, alter)) return;
        } else if (versions.change) {
            PlayWhileChanging(c);
        } else if (c.call == kCallRead) {
            const uint32_t recorded = c.byteCount < kMaxLineBytes ? c.byteCount : kMaxLineBytes;
            uint8_t bytes[kMaxLineBytes];
            uint32_t got = 0;
            SetThreadLastError(0x5a5a);
            const int32_t ok = ReplayPortRead(&g_port, bytes, recorded > 0 ? recorded : 1, &got);
            FUZZ_CHECK(got == recorded && memcmp(bytes, c.bytes, got) == 0, "a read gets the recorded bytes");
            FUZZ_CHECK(ok == (c.failed ? 0 : 1), "a read fails where the recorded one failed");
            FUZZ_CHECK(ThreadLastError() == (c.failed ? c.code : 0x5a5au), "a failed read has the recorded code");
        } else if (c.call == kCallQuery) {
            LineStatus status = {0, 0};
            const int32_t ok = ReplayPortQueryLineStatus(&g_port, &status);
            FUZZ_CHECK(ok == (c.failed ? 0 : 1), "a query fails where the recorded one failed");
            if (ok != 0)
                FUZZ_CHECK(status.errors == static_cast<uint32_t>(c.after[kQueryErrors]) &&
                               status.inQueue == static_cast<uint32_t>(c.after[kQueryInQueue]),
                           "a query reports the recorded line errors and queue");
        } else if (c.call == kCallSetState) {
            DeviceSettings settings;
            ReplayPortReadSettings(&g_port, &settings);
            FUZZ_CHECK(ReplayPortApplySettings(&g_port, &settings) == (c.result == 0 ? 0 : 1),
                       "a setting is refused where the recorded one was");
        } else if (c.call == kCallClose) {
            SetThreadLastError(0x5a5a);
            FUZZ_CHECK(ReplayPortCloseAsRecorded(&g_port) == 0 && ThreadLastError() == c.code,
                       "a close of the port that failed fails again with its code");
        }
    }
    if (alter || versions.change) return;
    uint8_t past[8];
    uint32_t got = 9;
    ReplayPortRead(&g_port, past, sizeof past, &got);
    FUZZ_CHECK(got == 0, "nothing comes after the recording's end");
}

void Play(const uint8_t *data, size_t size) {
    remove(oracle::kLogFile);
    // Each input as a process of its own, whose first refusal is told.
    ForgetRefusals();
    FakeReplayFileReset();
    Versions versions;
    versions.change = (data[0] & 0x20) != 0;
    versions.once = (data[0] & 0x40) != 0;
    versions.recorded.assign(reinterpret_cast<const char *>(data + 1), size - 1);
    const size_t nul = versions.recorded.find('\0');
    if (versions.change && nul != std::string::npos) {
        versions.other = versions.recorded.substr(nul + 1);
        versions.recorded.resize(nul);
    }
    if (!Save(versions.recorded)) return;
    ReplayOptions options;
    DefaultReplayOptions(&options);
    options.failOnDivergence = (data[0] & 1) != 0;
    options.readTimeoutMs = 0; // nothing here waits on another thread
    const bool alter = (data[0] & 0x10) != 0;
    const int32_t port = ((data[0] >> 1) & 7) + 1;

    const int openBefore = FakeReplayFilesOpen();
    const uint32_t refused = ReplayPortOpen(&g_port, "recording.txt", options, port);
    const std::string log = oracle::ReadLogFile();
    if (refused != 0) {
        FUZZ_CHECK(FakeReplayFilesOpen() == openBefore, "a refused recording is closed again");
        FUZZ_CHECK(Entries(log) == 1 && log.find("  Replay of \"recording.txt\" refused") == 0,
                   "a refusal is one entry");
        return;
    }
    CollectTheSession();
    PlayTheSession(alter, versions);
    const std::string played = oracle::ReadLogFile();
    if (versions.change) {
        FUZZ_CHECK(Entries(played) <= 1, "a changed file gives at most one entry");
        FUZZ_CHECK(played.empty() || played.find(" ended: ") != std::string::npos ||
                       played.find(" diverged at byte ") != std::string::npos,
                   "the entry ends the session or names the divergence");
    } else if (alter) {
        FUZZ_CHECK(Entries(played) <= 1, "a divergence is one entry");
        FUZZ_CHECK(played.empty() || played.find(" diverged at byte ") != std::string::npos, "the entry says where");
    } else {
        FUZZ_CHECK(Entries(played) == 1 && played.find(" ended: the application reads on after ") != std::string::npos,
                   "the recorded calls made again give no entry but the end's");
    }
    ReplayPortClose(&g_port);
    FUZZ_CHECK(FakeReplayFilesOpen() == openBefore, "a closed replay leaves no file open");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::MakeScratchDirectory({oracle::kLogFile, "recording.txt"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0 || size > 65536) return 0;
    fuzz::EnterScratchDirectory();
    Play(data, size);
    fuzz::LeaveScratchDirectory();
    return 0;
}
