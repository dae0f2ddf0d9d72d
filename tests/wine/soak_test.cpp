// Soak: many open/close cycles and many round trips over the cable. Every
// handle handed out must be closed again and every byte must arrive.
// SEVRINPORT_SOAK_CYCLES sets the number of each: 10000 unless set, which
// costs a few seconds under Wine; ./dev soak runs 100000 by default.
// Open handles and private memory after the first thousand rounds and after
// the last are printed and must stay flat: not one handle more, at most two
// pages more memory.
#include "support/process_usage.h"
#include "support/sevrinport_fixture.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <set>

namespace {

int SoakCycles() {
    char text[32] = {0};
    const DWORD n = GetEnvironmentVariableA("SEVRINPORT_SOAK_CYCLES", text, sizeof text);
    if (n == 0 || n >= sizeof text) return 10000;
    const int cycles = atoi(text);
    return cycles > 0 ? cycles : 10000;
}

// By the thousandth round everything the rounds need is set up; from there
// on, private memory may move by a page or two, handles not at all.
const int kSettlingRounds = 1000;
const uint64_t kMemorySlackBytes = 2 * 4096;

// Lengths 1..1024, each once in every 1024 cycles (367 is odd, so the
// multiples run through every residue).
size_t LengthOf(int cycle, int salt) { return 1 + (static_cast<size_t>(cycle) * 367u + salt) % 1024u; }

// Outgoing bytes are nonzero (a zero ends a staged string); incoming ones
// take every value, zeros included, so that ReadBuff32's stop at a zero
// byte is exercised too. The first bytes change from cycle to cycle.
std::string Pattern(int cycle, size_t length, bool nonzero) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) {
        const unsigned v =
            static_cast<unsigned>(cycle) * 7u + static_cast<unsigned>(i) * 13u + (static_cast<unsigned>(i) >> 8);
        bytes[i] = static_cast<char>(nonzero ? 1 + v % 255 : v % 256);
    }
    return bytes;
}

// What ReadBuff32 yields after a read of these bytes: up to the first zero,
// at most three, zero-filled.
std::string FirstThree(const std::string &received) {
    std::string three(3, '\0');
    for (size_t i = 0; i < 3 && i < received.size() && received[i] != '\0'; ++i) three[i] = received[i];
    return three;
}

} // namespace

class SoakTest : public SevrinportTest {
protected:
    void SetUp() override {
        SevrinportTest::SetUp();
        cycles_ = SoakCycles();
        RecordProperty("cycles", cycles_);
    }

    // Called after every round; the spy's call list is emptied each time,
    // so that only the library and the rounds themselves can grow.
    void RoundDone(int cycle) {
        Spy().calls.clear();
        if (cycle + 1 == SettledAfter()) settled_ = MeasureProcessUsage();
        if (cycle + 1 == cycles_) last_ = MeasureProcessUsage();
    }

    void ExpectUsageFlat(const char *rounds) {
        printf("soak: %s: after %d: %llu bytes private, %d handles; after %d: %llu bytes private, %d handles\n", rounds,
               SettledAfter(), static_cast<unsigned long long>(settled_.privateBytes), settled_.handles, cycles_,
               static_cast<unsigned long long>(last_.privateBytes), last_.handles);
        fflush(stdout);
        EXPECT_EQ(last_.handles, settled_.handles) << rounds << " left handles open";
        EXPECT_LE(last_.privateBytes, settled_.privateBytes + kMemorySlackBytes) << rounds << " kept memory";
        RecordProperty("private_bytes_growth", static_cast<int>(static_cast<long long>(last_.privateBytes) -
                                                                static_cast<long long>(settled_.privateBytes)));
        RecordProperty("handle_growth", last_.handles - settled_.handles);
    }

    int SettledAfter() const { return cycles_ < kSettlingRounds ? cycles_ : kSettlingRounds; }

    int cycles_ = 0;
    ProcessUsage settled_ = {0, 0};
    ProcessUsage last_ = {0, 0};
};

// Each cycle opens COM2, then COM1 (which closes COM2 on the way), then
// closes COM1: both of the library's close paths, cycle after cycle.
TEST_F(SoakTest, OpenCloseCyclesLeaveNoHandleOpen) {
    std::set<int32_t> handedOut;
    for (int cycle = 0; cycle < cycles_; ++cycle) {
        OpenCommParams first = {kCablePort, 0, 0, 0};
        const int32_t a = dll().OpenComm32(&first);
        ASSERT_GT(a, 0) << "cycle " << cycle;
        OpenCommParams second = {kLoopbackPort, 0, 0, 0};
        const int32_t b = dll().OpenComm32(&second);
        ASSERT_GT(b, 0) << "cycle " << cycle;
        // Wine hands a freed value straight out again, so the first handle
        // can only be checked when the second one did not reuse it.
        if (b != a) {
            ASSERT_FALSE(HandleIsOpen(AsHandle(a))) << "cycle " << cycle << ": opening COM1 left COM2 open";
        }
        CloseCommParams close = {b};
        ASSERT_NE(dll().CloseComm32(&close), 0) << "cycle " << cycle;
        ASSERT_FALSE(HandleIsOpen(AsHandle(b))) << "cycle " << cycle << ": closed handle still open";
        handedOut.insert(a);
        handedOut.insert(b);
        RoundDone(cycle);
    }
    for (std::set<int32_t>::const_iterator h = handedOut.begin(); h != handedOut.end(); ++h)
        EXPECT_FALSE(HandleIsOpen(AsHandle(*h))) << "handle " << *h << " is open after the last close";
    EXPECT_EQ(Spy().opens, 2 * cycles_);
    EXPECT_EQ(Spy().closes, 2 * cycles_);
    EXPECT_TRUE(dialogs_.seen().empty());
    EXPECT_TRUE(scratch_.Files().empty());
    RecordProperty("distinct_handles", static_cast<int>(handedOut.size()));
    ExpectUsageFlat("open/close cycles");
}

TEST_F(SoakTest, RoundTripsDeliverEveryByte) {
    ScopedHandle farEnd(OpenPortDirectly(kCableFarPort));
    ASSERT_TRUE(farEnd.valid());
    ASSERT_TRUE(ResetLine(farEnd.get()));
    const int32_t nearEnd = OpenThroughLibrary(kCablePort);
    ASSERT_GT(nearEnd, 0);

    long long sent = 0, received = 0;
    for (int cycle = 0; cycle < cycles_; ++cycle) {
        // Library to far end: the far end sees every byte.
        const std::string out = Pattern(cycle, LengthOf(cycle, 0), true);
        dll().WriteBuff32(out.c_str());
        CommIoParams write = {0, kSentinel, static_cast<int32_t>(out.size()), kSentinel, kSentinel};
        ASSERT_EQ(dll().WriteComm32(&write), static_cast<int32_t>(out.size())) << "cycle " << cycle;
        ASSERT_EQ(write.transferred, static_cast<int32_t>(out.size()));
        const std::string arrived = ReceiveBytes(farEnd.get(), static_cast<DWORD>(out.size()), 2000);
        ASSERT_EQ(arrived.size(), out.size()) << "cycle " << cycle << ": bytes lost on the way out";
        ASSERT_EQ(memcmp(arrived.data(), out.data(), out.size()), 0) << "cycle " << cycle << ": bytes changed";
        sent += static_cast<long long>(out.size());

        // Far end to library: a read may end with part of the delivery, so
        // read until it is all in; each piece must be the next bytes, as the
        // counts, the three bytes of ReadBuff32 and the read buffer show.
        const std::string in = Pattern(cycle + 5, LengthOf(cycle, 511), false);
        ASSERT_TRUE(SendBytes(farEnd.get(), in.data(), static_cast<DWORD>(in.size())));
        size_t got = 0;
        while (got < in.size()) {
            CommIoParams read = {nearEnd, kSentinel, static_cast<int32_t>(in.size() - got), kSentinel, kSentinel};
            const int32_t n = dll().ReadComm32(&read);
            ASSERT_GT(n, 0) << "cycle " << cycle << ": " << got << " of " << in.size() << " bytes came";
            ASSERT_EQ(read.transferred, n);
            const std::string piece = in.substr(got, static_cast<size_t>(n));
            ASSERT_EQ(memcmp(Spy().readBuffer, piece.data(), piece.size()), 0) << "cycle " << cycle;
            char first[3];
            dll().ReadBuff32(first);
            ASSERT_EQ(std::string(first, 3), FirstThree(piece)) << "cycle " << cycle;
            got += static_cast<size_t>(n);
        }
        received += static_cast<long long>(got);
        RoundDone(cycle);
    }
    // Nothing more than was sent, either way.
    EXPECT_FALSE(WaitForInputQueue(farEnd.get(), 1, 50));
    EXPECT_FALSE(WaitForInputQueue(AsHandle(nearEnd), 1, 50));
    EXPECT_NE(CloseThroughLibrary(nearEnd), 0);
    EXPECT_FALSE(HandleIsOpen(AsHandle(nearEnd)));
    EXPECT_TRUE(dialogs_.seen().empty());
    RecordProperty("bytes_sent", static_cast<int>(sent));
    RecordProperty("bytes_received", static_cast<int>(received));
    ExpectUsageFlat("round trips");
}
