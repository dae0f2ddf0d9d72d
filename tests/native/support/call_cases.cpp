#include "support/call_cases.h"

#include "support/port_test.h"

#include "diag/log_entry.h"

#include <stdio.h>

#include <ostream>

namespace {

const uint32_t kStaleError = 1234;

std::vector<size_t> g_logSizeAtDialog;

void NoteLogSize(const char *, const char *) { g_logSizeAtDialog.push_back(ReadLogFile().size()); }

void Open1() {
    OpenCommParams p = {1, 0, 0, 0};
    OpenComm32(&p);
}

int32_t Open(int32_t *s, char *) {
    s[0] = 2;
    return OpenComm32(reinterpret_cast<OpenCommParams *>(s));
}
int32_t Close(int32_t *s, char *) {
    s[0] = 100;
    return CloseComm32(reinterpret_cast<CloseCommParams *>(s));
}
int32_t SetState(int32_t *s, char *) {
    s[0] = 19200, s[1] = 'e', s[2] = 7, s[3] = 1;
    return SetCommState32(reinterpret_cast<CommStateParams *>(s));
}
int32_t Write(int32_t count, int32_t *s) {
    s[2] = count;
    return WriteComm32(reinterpret_cast<CommIoParams *>(s));
}
int32_t Read(int32_t *s, char *) {
    s[0] = 100, s[2] = 20;
    return ReadComm32(reinterpret_cast<CommIoParams *>(s));
}
int32_t Query(int32_t *s, char *) {
    s[0] = 42;
    return GetCommError32(reinterpret_cast<CommErrorParams *>(s));
}

void Nothing() {}

} // namespace

const std::vector<CallCase> &AllCallCases() {
    static const std::string longSource(1500, 'L');
    static const std::vector<CallCase> cases = {
        {"OpenComm32 opens", Nothing, Open},
        {"OpenComm32 refused", [] { FakeDevicePush(kFakeOpen, FakeOpenRefused(2)); }, Open},
        {"OpenComm32 closes the port before", Open1, Open},
        {"OpenComm32 cannot close the port before", [] { Open1(), FakeDevicePush(kFakeClose, FakeFail(6)); }, Open},
        {"OpenComm32 NULL", Nothing, [](int32_t *, char *) { return OpenComm32(nullptr); }},
        {"CloseComm32 closes", Open1, Close},
        {"CloseComm32 refused", [] { Open1(), FakeDevicePush(kFakeClose, FakeFail(6)); }, Close},
        {"CloseComm32 NULL", Open1, [](int32_t *, char *) { return CloseComm32(nullptr); }},
        {"SetCommState32 applies", Open1, SetState},
        {"SetCommState32 mode rejected", [] { Open1(), FakeDevicePush(kFakeParseMode, FakeFail(87)); }, SetState},
        {"SetCommState32 settings unreadable", [] { Open1(), FakeDevicePush(kFakeReadSettings, FakeFail(6)); },
         SetState},
        {"SetCommState32 not applied", [] { Open1(), FakeDevicePush(kFakeApplySettings, FakeFail(31)); }, SetState},
        {"SetCommState32 no port", Nothing, SetState},
        {"SetCommState32 NULL", Open1, [](int32_t *, char *) { return SetCommState32(nullptr); }},
        {"WriteBuff32 short", Nothing, [](int32_t *, char *) { return WriteBuff32("abc\x01\xff"); }},
        {"WriteBuff32 long", Nothing, [](int32_t *, char *) { return WriteBuff32(longSource.c_str()); }},
        {"WriteBuff32 NULL", Nothing, [](int32_t *, char *) { return WriteBuff32(nullptr); }},
        {"WriteComm32 sends", [] { Open1(), WriteBuff32("hello"); }, [](int32_t *s, char *) { return Write(7, s); }},
        {"WriteComm32 partly", [] { Open1(), WriteBuff32("hello"), FakeDevicePush(kFakeWrite, FakePartial(2)); },
         [](int32_t *s, char *) { return Write(5, s); }},
        {"WriteComm32 fails",
         [] {
             Open1(), WriteBuff32("hi"), FakeDevicePush(kFakeWrite, FakeOutcome{0, 1117, 1, 0});
         },
         [](int32_t *s, char *) { return Write(2, s); }},
        {"WriteComm32 count refused", Open1, [](int32_t *s, char *) { return Write(-1, s); }},
        {"WriteComm32 fourth failure",
         [] { Open1(), g_portContext.writeFailures = 3, FakeDevicePush(kFakeWrite, FakeFail(6)); },
         [](int32_t *s, char *) { return Write(2, s); }},
        {"WriteComm32 NULL", Open1, [](int32_t *, char *) { return WriteComm32(nullptr); }},
        {"ReadComm32 receives", [] { Open1(), FakeDeviceFeed("0123456789abcdefghijklmn", 24); }, Read},
        {"ReadComm32 times out", Open1, Read},
        {"ReadComm32 fails",
         [] {
             Open1(), FakeDeviceFeed("xy", 2), FakeDevicePush(kFakeRead, FakeOutcome{0, 1117, 2, 0});
         },
         Read},
        {"ReadComm32 NULL", Open1, [](int32_t *, char *) { return ReadComm32(nullptr); }},
        {"ReadBuff32 after a read",
         [] {
             Open1(), FakeDeviceFeed("A\0C", 3);
             CommIoParams p = {100, 0, 3, 0, 0};
             ReadComm32(&p);
         },
         [](int32_t *, char *b) { return ReadBuff32(b); }},
        {"ReadBuff32 NULL", Nothing, [](int32_t *, char *) { return ReadBuff32(nullptr); }},
        {"GetCommError32 clean", [] { Open1(), g_fakeDevice.inQueue = 9; }, Query},
        {"GetCommError32 line errors",
         [] {
             Open1(), FakeDevicePush(kFakeLineStatus, FakeOutcome{1, 0, 0, 0x0a});
         },
         Query},
        {"GetCommError32 fails", [] { Open1(), FakeDevicePush(kFakeLineStatus, FakeFail(6)); }, Query},
        {"GetCommError32 fails without a code", [] { Open1(), FakeDevicePush(kFakeLineStatus, FakeFail(0)); }, Query},
        {"GetCommError32 NULL", Open1, [](int32_t *, char *) { return GetCommError32(nullptr); }},
    };
    return cases;
}

static std::string Bytes(const void *data, size_t n) { return std::string(static_cast<const char *>(data), n); }

Observed RunCallCase(const CallCase &c, const std::function<void()> &beforeCall) {
    ResetLibraryState();
    c.setUp();
    remove(kLogFileName);
    if (beforeCall) beforeCall();
    g_logSizeAtDialog.clear();
    g_dialogRecorder.onShow = NoteLogSize;
    const int callsBefore = g_fakeDevice.callCount;
    const int dialogsBefore = g_dialogRecorder.count;

    int32_t slots[5] = {kSentinel, kSentinel, kSentinel, kSentinel, kSentinel};
    char bytes[8] = {'s', 's', 's', 's', 's', 's', 's', 's'};
    SetThreadLastError(kStaleError);
    Observed o;
    o.result = c.call(slots, bytes);
    o.lastError = ThreadLastError();

    o.slots.assign(slots, slots + 5);
    o.bytes = Bytes(bytes, sizeof bytes);
    const PortContext &ctx = g_portContext;
    o.handle = ctx.handle;
    o.portNumber = ctx.portNumber;
    o.writeFailures = ctx.writeFailures;
    o.writeBuffer = Bytes(ctx.writeBuffer, sizeof ctx.writeBuffer);
    o.readBuffer = Bytes(ctx.readBuffer, sizeof ctx.readBuffer);
    o.messageBuffer = Bytes(ctx.messageBuffer, sizeof ctx.messageBuffer);
    for (int i = dialogsBefore; i < g_dialogRecorder.count && i < kMaxRecordedDialogs; ++i)
        o.dialogs.push_back(std::string(g_dialogRecorder.dialogs[i].body) + "|" + g_dialogRecorder.dialogs[i].title);
    o.log = ReadLogFile();
    o.deviceCalls = g_fakeDevice.callCount - callsBefore;
    o.deviceWritten = Bytes(g_fakeDevice.written, g_fakeDevice.writtenCount < 64 ? g_fakeDevice.writtenCount : 64);
    o.logSizeAtDialog = g_logSizeAtDialog;
    g_dialogRecorder.onShow = nullptr;
    return o;
}

bool operator==(const Observed &a, const Observed &b) {
    return a.result == b.result && a.slots == b.slots && a.bytes == b.bytes && a.handle == b.handle &&
           a.portNumber == b.portNumber && a.writeFailures == b.writeFailures && a.writeBuffer == b.writeBuffer &&
           a.readBuffer == b.readBuffer && a.messageBuffer == b.messageBuffer && a.dialogs == b.dialogs &&
           a.log == b.log && a.lastError == b.lastError && a.deviceCalls == b.deviceCalls &&
           a.deviceWritten == b.deviceWritten;
}

std::ostream &operator<<(std::ostream &out, const Observed &o) {
    out << "result " << o.result << ", slots";
    for (int32_t s : o.slots) out << " " << s;
    out << ", context " << o.handle << "/" << o.portNumber << "/" << o.writeFailures << ", dialogs";
    for (const std::string &d : o.dialogs) out << " [" << d << "]";
    out << ", log [" << o.log << "], last error " << o.lastError << ", device calls " << o.deviceCalls
        << ", message buffer [" << o.messageBuffer.c_str() << "]";
    return out;
}
