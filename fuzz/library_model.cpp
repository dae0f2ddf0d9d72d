#include "library_model.h"

#include "oracles/log_entries.h"
#include "oracles/parity.h"

#include <string.h>

namespace {

// A negative count is refused as an invalid parameter.
const uint32_t kErrorInvalidParameter = 87;
const uint32_t kErrorInvalidHandle = 6;

// A handle that one of the library's own kinds (network, loop, replay)
// would have given goes to that kind, which has no port open in this
// harness: it refuses it as a handle it never gave, and the local device
// never sees it. A handle of the library's shape that no kind gives goes to
// the local device, as any other.
//
// As the reference documents the library's own handles: bit 31 clear, the
// two low bits set, and the kind in bits 28..30: 1 loop, 2 replay, 4
// network.
bool GoesToLibraryKind(int32_t handle) {
    if ((static_cast<uint32_t>(handle) & 0x80000003u) != 3u) return false;
    const uint32_t kind = (static_cast<uint32_t>(handle) >> 28) & 7u;
    return kind == 1 || kind == 2 || kind == 4;
}
FakeOutcome NoLibraryPort() { return FakeFail(kErrorInvalidHandle); }

Expectation Nothing(int32_t result) {
    Expectation e;
    e.result = result;
    e.callCount = 0;
    e.dialog = ExpectedDialog{false, "", ""};
    return e;
}

void Expect(Expectation *e, FakeOp op, DeviceHandle handle, uint32_t count) {
    e->calls[e->callCount++] = FakeCall{op, handle, count};
}

// A close of `handle` with the device's answer `close`, as CloseComm32
// makes it and as OpenComm32 makes it first: the port is forgotten either
// way, and a refusal is shown.
int32_t Close(LibraryModel &m, int32_t handle, const FakeOutcome &device, Expectation *e) {
    const FakeOutcome close = GoesToLibraryKind(handle) ? NoLibraryPort() : device;
    if (!GoesToLibraryKind(handle)) Expect(e, kFakeClose, handle, 0);
    m.handle = -1;
    if (close.result != 0) return close.result;
    e->dialog = ExpectedDialog{true, "Close Error", "Close COM" + std::to_string(handle)};
    return 0;
}

// A device's report of a transfer: everything asked, or what it claims.
int32_t Reported(const FakeOutcome &o, uint32_t moved) {
    return o.count == kFakeFullCount ? static_cast<int32_t>(moved) : o.count;
}

bool Succeeded(const FakeOutcome &o) { return o.result != 0 && o.lastError == 0; }

} // namespace

void ModelReset(LibraryModel &m) {
    m.handle = -1;
    m.portNumber = -1;
    memset(m.readBuffer, 0, sizeof m.readBuffer);
    memset(m.writeBuffer, 0, sizeof m.writeBuffer);
    m.writeFailures = 0;
    m.log.clear();
    m.lastOpened = -1;
}

Expectation ModelOpen(LibraryModel &m, const OpenStep &s, int32_t nextHandle, OpenCommParams *after,
                      std::string *deviceName) {
    Expectation e = Nothing(0);
    *after = s.record;
    deviceName->clear();
    // One port at a time: a refused close of the previous one ends the call.
    if (m.handle > 0 && Close(m, m.handle, s.close, &e) == 0) {
        e.result = -1;
        return e;
    }
    const int32_t given = s.open.result == kFakeNewHandle ? nextHandle : s.open.result;
    Expect(&e, kFakeOpen, -1, 0);
    *deviceName = "\\\\.\\COM" + std::to_string(s.record.portNumber);
    e.result = given;
    after->handle = given;
    m.handle = given;
    m.portNumber = s.record.portNumber;
    m.lastOpened = given;
    return e;
}

Expectation ModelClose(LibraryModel &m, const CloseStep &s) {
    Expectation e = Nothing(0);
    e.result = Close(m, s.record.handle, s.close, &e);
    return e;
}

Expectation ModelSettings(LibraryModel &m, const SettingsStep &s, CommStateParams *after, std::string *mode,
                          bool *applies, DeviceSettings *applied) {
    Expectation e = Nothing(0);
    *after = s.record;
    after->status = 0;
    after->parity = oracle::ParityCode(static_cast<uint32_t>(s.record.parity));
    *mode = "COM" + std::to_string(m.portNumber) + ": baud=" + std::to_string(s.record.baudRate) +
            " parity=" + oracle::ParityLetter(after->parity) + " data=" + std::to_string(s.record.dataBits) +
            " stop=" + std::to_string(s.record.stopBits);
    *applies = false;
    Expect(&e, kFakeParseMode, -1, 0);
    if (s.parse.lastError != 0) {
        m.log += oracle::SettingsEntry(s.parse.lastError);
        return e;
    }
    Expect(&e, kFakeReadSettings, m.handle, 0);
    if (s.read.result == 0) return e;
    Expect(&e, kFakeApplySettings, m.handle, 0);
    *applies = true;
    e.result = s.apply.result;
    // The four line settings from the parse, everything else as the port held it.
    *applied = s.port;
    applied->baudRate = s.parsed.baudRate;
    applied->parity = s.parsed.parity;
    applied->byteSize = s.parsed.byteSize;
    applied->stopBits = s.parsed.stopBits;
    applied->length = kDeviceSettingsLength;
    return e;
}

Expectation ModelStage(LibraryModel &m, const StageStep &s) {
    size_t copied = 0;
    while (copied < s.source.size() && copied < SEVRINPORT_BUFFER_SIZE && s.source[copied] != '\0') ++copied;
    memset(m.writeBuffer, 0, sizeof m.writeBuffer);
    memcpy(m.writeBuffer, s.source.data(), copied);
    return Nothing(0);
}

Expectation ModelWrite(LibraryModel &m, const TransferStep &s, CommIoParams *after) {
    Expectation e = Nothing(-1);
    *after = s.record;
    after->transferred = 0;
    uint32_t code = kErrorInvalidParameter;
    bool failed = true;
    if (s.record.count >= 0) {
        const uint32_t staged = StagedBytes(s.record.count);
        Expect(&e, kFakeWrite, m.handle, staged);
        after->transferred = Reported(s.device, staged);
        code = s.device.lastError;
        failed = !Succeeded(s.device);
        if (!failed) e.result = after->transferred;
    }
    if (failed && m.writeFailures < kReportLimit) {
        e.dialog = ExpectedDialog{true, "Write Error", "Write " + std::to_string(s.record.count) + " bytes"};
        m.log += oracle::WriteEntry(code);
        after->error = static_cast<int32_t>(code);
        ++m.writeFailures;
    }
    return e;
}

Expectation ModelRead(LibraryModel &m, const TransferStep &s, CommIoParams *after) {
    Expectation e = Nothing(-1);
    *after = s.record;
    after->transferred = 0;
    memset(m.readBuffer, 0, sizeof m.readBuffer);
    uint32_t code = kErrorInvalidParameter;
    bool failed = true;
    if (s.record.count >= 0) {
        const uint32_t staged = StagedBytes(s.record.count);
        const bool network = GoesToLibraryKind(s.record.handle);
        const FakeOutcome device = network ? NoLibraryPort() : s.device;
        if (!network) Expect(&e, kFakeRead, s.record.handle, staged);
        // The device fills no more than it was given and has; its report
        // may say anything.
        const uint32_t waiting = network ? 0 : static_cast<uint32_t>(s.incoming.size());
        uint32_t delivered = staged < waiting ? staged : waiting;
        if (device.count != kFakeFullCount && static_cast<uint32_t>(device.count) < delivered)
            delivered = static_cast<uint32_t>(device.count);
        memcpy(m.readBuffer, s.incoming.data(), delivered);
        after->transferred = Reported(device, delivered);
        code = device.lastError;
        failed = !Succeeded(device);
        if (!failed) e.result = after->transferred;
    }
    if (failed) {
        e.dialog = ExpectedDialog{true, "Read Error", "Read " + std::to_string(s.record.count) + " bytes"};
        after->error = static_cast<int32_t>(code);
    }
    return e;
}

Expectation ModelFetch(const LibraryModel &m, unsigned char destination[SEVRINPORT_READBUFF_SIZE]) {
    memset(destination, 0, SEVRINPORT_READBUFF_SIZE);
    for (int i = 0; i < SEVRINPORT_READBUFF_SIZE && m.readBuffer[i] != 0; ++i) destination[i] = m.readBuffer[i];
    return Nothing(0);
}

Expectation ModelLineStatus(LibraryModel &m, const LineStatusStep &s, CommErrorParams *after) {
    Expectation e = Nothing(s.query.result);
    Expect(&e, kFakeLineStatus, m.handle, 0);
    *after = s.record;
    after->ok = s.query.result;
    if (s.query.result != 0) {
        after->errors = static_cast<int32_t>(s.query.lineErrors);
        after->inQueue = static_cast<int32_t>(s.inQueue);
        return e;
    }
    after->errors = static_cast<int32_t>(s.query.lastError);
    after->inQueue = 0;
    if (s.query.lastError != 0) {
        m.log += oracle::LineQueryEntry(s.query.lastError, s.record.id, m.handle);
        e.dialog = ExpectedDialog{true, "GetCommError32 Error",
                                  oracle::LineQueryText(s.query.lastError, s.record.id, m.handle)};
    }
    return e;
}

Expectation ModelNull(const NullStep &s) {
    // The failure value of each call, in StepKind's order of the calls.
    static const int32_t kNullResult[8] = {-1, 0, 0, 0, -1, -1, 0, 0};
    return Nothing(kNullResult[s.call]);
}
