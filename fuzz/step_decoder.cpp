#include "step_decoder.h"

#include "device/library_handle.h"

#include <string.h>

namespace {

// Longest string staged, and most bytes waiting at the device: well past
// the staging buffer, to catch an overrun either way.
const uint32_t kMaxStaged = 3000;
const uint32_t kMaxWaiting = 2 * SEVRINPORT_BUFFER_SIZE;

// A device answer for one operation. Transfers may report any count, more
// than was asked included: the library passes the report on and must keep
// its buffers whole whatever the driver claims. An open succeeds with a
// fresh handle from the device and fails with -1.
FakeOutcome DecodeOutcome(InputReader &in, uint32_t asked, int32_t success = 1, int32_t failure = 0) {
    FakeOutcome o;
    switch (in.Byte() % 5) {
    case 0:
        o = FakeSucceed();
        o.result = success;
        break;
    case 1:
        o = FakeFail(in.Unsigned());
        o.result = failure;
        break;
    case 2:
        o = FakeSucceedWithError(in.Unsigned());
        o.result = success;
        break;
    case 3:
        // A short transfer: what a time-out leaves.
        o = FakePartial(static_cast<int32_t>(in.Unsigned() % (asked + 1)));
        o.result = success;
        break;
    default:
        o.result = in.SlotValue();
        o.lastError = in.Unsigned();
        o.count = in.SlotValue();
        o.lineErrors = in.Unsigned();
        break;
    }
    return o;
}

// A handle as the machine's own ports give them out. A kernel handle is a
// multiple of four, never of the shape the library gives its own ports. A
// caller's record may still carry any value: the model sends that shape to
// the library's own kinds.
int32_t LocalHandle(int32_t handle) { return IsLibraryHandle(handle) ? handle & ~1 : handle; }

int32_t PickHandle(InputReader &in, const KnownHandles &known) {
    switch (in.Byte() % 5) {
    case 0: return known.context;
    case 1: return known.lastOpened;
    case 2: return 0;
    case 3: return -1;
    default: return in.SlotValue();
    }
}

// A transfer record with every slot from the input.
TransferStep DecodeTransfer(InputReader &in, const KnownHandles &known) {
    TransferStep s;
    s.record.handle = PickHandle(in, known);
    s.record.reserved1 = in.Signed();
    s.record.count = in.SlotValue();
    s.record.transferred = in.Signed();
    s.record.error = in.Signed();
    s.device = DecodeOutcome(in, StagedBytes(s.record.count));
    return s;
}

} // namespace

StepKind DecodeKind(InputReader &in) { return static_cast<StepKind>(in.Byte() % kStepKinds); }

OpenStep DecodeOpen(InputReader &in) {
    OpenStep s;
    s.record.portNumber = in.SlotValue();
    s.record.reserved1 = in.Signed();
    s.record.reserved2 = in.Signed();
    s.record.handle = in.Signed();
    s.close = DecodeOutcome(in, 0);
    s.open = DecodeOutcome(in, 0, kFakeNewHandle, -1);
    s.open.result = LocalHandle(s.open.result);
    return s;
}

CloseStep DecodeClose(InputReader &in, const KnownHandles &known) {
    CloseStep s;
    s.record.handle = PickHandle(in, known);
    s.close = DecodeOutcome(in, 0);
    return s;
}

SettingsStep DecodeSettings(InputReader &in) {
    SettingsStep s;
    s.record.baudRate = in.SlotValue();
    s.record.parity = in.SlotValue();
    s.record.dataBits = in.SlotValue();
    s.record.stopBits = in.SlotValue();
    s.record.status = in.Signed();
    s.parse = DecodeOutcome(in, 0);
    s.read = DecodeOutcome(in, 0);
    s.apply = DecodeOutcome(in, 0);
    in.Bytes(&s.parsed, sizeof s.parsed);
    in.Bytes(&s.port, sizeof s.port);
    return s;
}

// One shorter than the staging buffer carries its terminator (the caller's
// side of the bargain); a longer one may stop at the exact end of its
// allocation, which the bounded copy must not read past.
StageStep DecodeStage(InputReader &in) {
    StageStep s;
    const size_t length = in.Word() % kMaxStaged;
    s.terminated = length < SEVRINPORT_BUFFER_SIZE || (in.Byte() & 1) != 0;
    s.source.resize(length);
    in.Bytes(&s.source[0], length);
    return s;
}

TransferStep DecodeWrite(InputReader &in, const KnownHandles &known) { return DecodeTransfer(in, known); }

TransferStep DecodeRead(InputReader &in, const KnownHandles &known) {
    TransferStep s = DecodeTransfer(in, known);
    s.incoming.resize(in.Word() % (kMaxWaiting + 1));
    in.Bytes(&s.incoming[0], s.incoming.size());
    return s;
}

FetchStep DecodeFetch(InputReader &in) {
    FetchStep s;
    in.Bytes(s.destination, sizeof s.destination);
    return s;
}

LineStatusStep DecodeLineStatus(InputReader &in) {
    LineStatusStep s;
    s.record.id = in.SlotValue();
    s.record.inQueue = in.Signed();
    s.record.errors = in.Signed();
    s.record.ok = in.Signed();
    s.query = DecodeOutcome(in, 0);
    s.inQueue = in.Unsigned();
    return s;
}

NullStep DecodeNull(InputReader &in) { return NullStep{in.Byte() % 8}; }
