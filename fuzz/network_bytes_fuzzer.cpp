// What a device server sends, as arbitrary bytes, into a mapped network
// port: the Telnet decoder, the option negotiation and the COM-PORT replies
// under ASan and UBSan, through the calls an application makes. Whatever
// arrives, the calls must not crash, hand out more data than was sent, or
// change the bytes of a stream that holds no Telnet command.
//
// Input: one byte of options (bit 0: socket:// instead of rfc2217://;
// bits 1..3: the most bytes one receive hands out, 0 no limit), then the
// server's bytes. For rfc2217 the server first agrees to the COM-PORT
// option, so the port opens; everything after that is the input's.
#include "fuzz_checks.h"
#include "sevrinport.h"
#include "local/local_device_fake.h"
#include "diag/error_dialog_fake.h"
#include "frame/port_context.h"
#include "network/network_connection.h"
#include "network/network_handle.h"
#include "network/socket_link_fake.h"
#include "settings/settings_file_fake.h"

#include <stdlib.h>
#include <string.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0 || size > 8192) return 0;
    const bool raw = (data[0] & 1) != 0;
    ResetPortContext();
    FakeDeviceReset();
    DialogRecorderReset();
    FakeSettingsClear();
    FakeLinkReset();
    CloseNetworkPorts();
    FakeSettingSet("Ports", "COM3", raw ? "socket://h:1?read_timeout_ms=0" : "rfc2217://h:1?read_timeout_ms=0");
    g_fakeLink.chunk = static_cast<uint32_t>((data[0] >> 1) & 7);
    if (!raw) {
        const uint8_t agree[] = {255, 253, 44};
        FakeLinkPeerSends(agree, sizeof agree);
    }
    FakeLinkPeerSends(data + 1, static_cast<uint32_t>(size - 1));
    g_fakeLink.receiveError = 10054; // the server is gone once it has said all

    OpenCommParams open = {3, 0, 0, 0};
    if (OpenComm32(&open) <= 0) return 0;
    FUZZ_CHECK(IsNetworkHandle(open.handle), "an open network port has the network handle shape");

    std::string received;
    for (int step = 0; step < 64; ++step) {
        CommStateParams state = {9600, 0, 8, 1, 0};
        SetCommState32(&state);
        CommErrorParams line = {0, 0, 0, 0};
        if (GetCommError32(&line) != 0) {
            FUZZ_CHECK(line.inQueue >= 0 && line.inQueue <= 4096, "inQueue within the receive buffer");
            FUZZ_CHECK((line.errors & ~0x1e) == 0, "only the four line-error bits");
        }
        CommIoParams read = {open.handle, 0, SEVRINPORT_BUFFER_SIZE, 0, 0};
        const int32_t n = ReadComm32(&read);
        FUZZ_CHECK(read.transferred >= 0 && read.transferred <= SEVRINPORT_BUFFER_SIZE, "a read within the buffer");
        received.append(reinterpret_cast<const char *>(g_portContext.readBuffer),
                        static_cast<size_t>(read.transferred));
        if (n < 0) break;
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
