// What a device server sends, as arbitrary bytes, into a mapped network
// port: the Telnet decoder, the option negotiation and the COM-PORT replies
// under ASan and UBSan, through the calls an application makes. Whatever
// arrives, the calls must not crash, hand out more data than was sent, or
// change the bytes of a stream that holds no Telnet command.
//
// Input: one byte of options (bit 0: socket:// instead of rfc2217://;
// bits 1..3: the most bytes one receive hands out, 0 no limit; bit 4:
// reconnect=1, so that the drop at the end is connected again; bit 5: a
// socket that takes only a few answers to option requests at once; bit 6:
// each receive takes a millisecond, so a stream that never pauses meets
// every call's deadline), then the server's bytes. For rfc2217 the server
// first agrees to the COM-PORT option and answers the open's question as a
// server does, so the port opens; everything after that is the input's.
// Every call must end by its deadline: its time-out, or for a line query a
// receive buffer's worth of bytes.
#include "fuzz_checks.h"
#include "sevrinport.h"
#include "local/local_device_fake.h"
#include "diag/error_dialog_fake.h"
#include "frame/port_context.h"
#include "network/network_connection.h"
#include "device/library_handle.h"
#include "network/server_settings_query.h"
#include "network/socket_link_fake.h"
#include "settings/settings_file_fake.h"

#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

const uint32_t kReadTimeoutMs = 50;
const uint32_t kConnectTimeoutMs = 200;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0 || size > 8192) return 0;
    const bool raw = (data[0] & 1) != 0;
    const bool reconnect = (data[0] & 0x10) != 0;
    ResetPortContext();
    FakeDeviceReset();
    DialogRecorderReset();
    FakeSettingsClear();
    FakeLinkReset();
    CloseNetworkPorts();
    std::string url = raw ? "socket://h:1" : "rfc2217://h:1";
    url += "?read_timeout_ms=" + std::to_string(kReadTimeoutMs) +
           "&connect_timeout_ms=" + std::to_string(kConnectTimeoutMs);
    if (reconnect) url += "&reconnect=1";
    FakeSettingSet("Ports", "COM3", url.c_str());
    g_fakeLink.chunk = static_cast<uint32_t>((data[0] >> 1) & 7);
    if ((data[0] & 0x20) != 0) g_fakeLink.atOnceRoom = 9;
    if ((data[0] & 0x40) != 0) g_fakeLink.msPerReceive = 1;
    if (!raw) {
        // DO COM-PORT, and the current baud rate (9600) as a server tells it.
        const uint8_t agree[] = {255, 253, 44, 255, 250, 44, 101, 0, 0, 37, 128, 255, 240};
        FakeLinkPeerSends(agree, sizeof agree);
    }
    FakeLinkPeerSends(data + 1, static_cast<uint32_t>(size - 1));
    g_fakeLink.receiveError = 10054; // the server is gone once it has said all

    OpenCommParams open = {3, 0, 0, 0};
    if (OpenComm32(&open) <= 0) return 0;
    FUZZ_CHECK(IsLibraryHandleOf(open.handle, kNetworkHandleTag), "an open network port has the network handle shape");

    std::string received;
    bool dropped = false;
    for (int step = 0; step < 64; ++step) {
        uint32_t start = WaitClockMs();
        CommStateParams state = {step % 2 ? 9600 : 19200, 0, 8, 1, 0};
        SetCommState32(&state);
        FUZZ_CHECK(WaitClockMs() - start <= kConnectTimeoutMs + 1, "SetCommState32 within the connect time-out");

        start = WaitClockMs();
        CommErrorParams line = {0, 0, 0, 0};
        if (GetCommError32(&line) != 0) {
            FUZZ_CHECK(line.inQueue >= 0 && line.inQueue <= 4096, "inQueue within the receive buffer");
            FUZZ_CHECK((line.errors & ~0x1e) == 0, "only the four line-error bits");
        }
        FUZZ_CHECK(WaitClockMs() - start <= kReceivedSize + kConnectTimeoutMs + 1,
                   "GetCommError32 within a buffer's worth of receives");

        start = WaitClockMs();
        CommIoParams read = {open.handle, 0, SEVRINPORT_BUFFER_SIZE, 0, 0};
        const int32_t n = ReadComm32(&read);
        FUZZ_CHECK(read.transferred >= 0 && read.transferred <= SEVRINPORT_BUFFER_SIZE, "a read within the buffer");
        FUZZ_CHECK(WaitClockMs() - start <= kReadTimeoutMs + kConnectTimeoutMs + 1, "ReadComm32 within its time-out");
        if (!dropped)
            received.append(reinterpret_cast<const char *>(g_portContext.readBuffer),
                            static_cast<size_t>(read.transferred));

        if (step % 8 == 7) {
            ComPortSettings current;
            QueryServerSettings(open.handle, &current);
            WriteBuff32("ab\xff");
            CommIoParams write = {open.handle, 0, 3, 0, 0};
            WriteComm32(&write);
            FUZZ_CHECK(write.transferred >= -1 && write.transferred <= 3, "a write within its count");
        }
        if (n < 0) {
            if (!reconnect) break;
            // What a reconnected server sends is none of the input's.
            dropped = true;
            g_fakeLink.receiveError = 0;
        }
    }
    FUZZ_CHECK(received.size() <= size - 1, "no more data out than the server sent");
    const std::string sent(reinterpret_cast<const char *>(data + 1), size - 1);
    // Without a 255, nothing in the stream is Telnet: every byte is data.
    if (raw || sent.find('\xff') == std::string::npos)
        FUZZ_CHECK(received == sent.substr(0, received.size()), "a stream without 255 unchanged");

    CloseCommParams close = {open.handle};
    CloseComm32(&close);
    return 0;
}
