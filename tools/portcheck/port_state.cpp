#include "port_state.h"

#include "comm_words.h"
#include "options.h"
#include "platform_text.h"
#include "winsupport/serial_line.h"

#include <windows.h>

#include <stdio.h>

namespace {

void Field(const char *name, const std::string &value) { printf("  %-28s %s\n", name, value.c_str()); }

void Field(const char *name, unsigned long value, const char *unit = "") { Field(name, std::to_string(value) + unit); }

std::string Flag(unsigned value, const char *meaning) {
    return std::to_string(value) + (value ? " on: " : " off; when on, ") + meaning;
}

// A section whose call failed says why and the next one goes on.
bool Heading(const char *title, BOOL read) {
    const DWORD error = read ? 0 : GetLastError();
    printf("\n%s\n", title);
    if (!read) printf("  the driver cannot say: %s\n", ErrorCodeText(error).c_str());
    return read != 0;
}

void ShowSettings(HANDLE port) {
    DCB dcb = {};
    dcb.DCBlength = sizeof dcb;
    if (!Heading("settings record (GetCommState):", GetCommState(port, &dcb))) return;
    Field("BaudRate", dcb.BaudRate, " baud");
    Field("ByteSize", dcb.ByteSize, " data bits");
    Field("Parity", ParityName(dcb.Parity));
    Field("StopBits", StopBitsName(dcb.StopBits));
    Field("fBinary", Flag(dcb.fBinary, "binary mode, no end-of-file check"));
    Field("fParity", Flag(dcb.fParity, "parity checked on input"));
    Field("fOutxCtsFlow", Flag(dcb.fOutxCtsFlow, "output waits for CTS"));
    Field("fOutxDsrFlow", Flag(dcb.fOutxDsrFlow, "output waits for DSR"));
    Field("fDtrControl", DtrControlName(dcb.fDtrControl));
    Field("fDsrSensitivity", Flag(dcb.fDsrSensitivity, "input ignored while DSR is off"));
    Field("fTXContinueOnXoff", Flag(dcb.fTXContinueOnXoff, "output goes on after XOFF is sent"));
    Field("fOutX", Flag(dcb.fOutX, "XON/XOFF on output"));
    Field("fInX", Flag(dcb.fInX, "XON/XOFF on input"));
    Field("fErrorChar", Flag(dcb.fErrorChar, "bytes with parity errors replaced by ErrorChar"));
    Field("fNull", Flag(dcb.fNull, "zero bytes dropped"));
    Field("fRtsControl", RtsControlName(dcb.fRtsControl));
    Field("fAbortOnError", Flag(dcb.fAbortOnError, "reads and writes stop on a line error"));
    Field("XonLim", dcb.XonLim, " bytes in the input queue before XON is sent");
    Field("XoffLim", dcb.XoffLim, " bytes free in the input queue before XOFF is sent");
    Field("XonChar", CharName(dcb.XonChar));
    Field("XoffChar", CharName(dcb.XoffChar));
    Field("ErrorChar", CharName(dcb.ErrorChar));
    Field("EofChar", CharName(dcb.EofChar));
    Field("EvtChar", CharName(dcb.EvtChar));
}

std::string ReadsEnd(const COMMTIMEOUTS &t) {
    if (t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == 0 && t.ReadTotalTimeoutConstant == 0)
        return "a read returns at once with what has come";
    if (t.ReadIntervalTimeout == 0 && t.ReadTotalTimeoutMultiplier == 0 && t.ReadTotalTimeoutConstant == 0)
        return "a read waits until every byte asked for has come";
    return "a read ends when every byte has come or a time-out above runs out";
}

void ShowTimeouts(HANDLE port) {
    COMMTIMEOUTS timeouts = {};
    if (!Heading("time-outs (GetCommTimeouts), in ms:", GetCommTimeouts(port, &timeouts))) return;
    Field("ReadIntervalTimeout", timeouts.ReadIntervalTimeout);
    Field("ReadTotalTimeoutMultiplier", timeouts.ReadTotalTimeoutMultiplier);
    Field("ReadTotalTimeoutConstant", timeouts.ReadTotalTimeoutConstant);
    Field("WriteTotalTimeoutMultiplier", timeouts.WriteTotalTimeoutMultiplier);
    Field("WriteTotalTimeoutConstant", timeouts.WriteTotalTimeoutConstant);
    printf("  so %s\n", ReadsEnd(timeouts).c_str());
}

std::string QueueSize(DWORD bytes) { return bytes == 0 ? "0 (no fixed limit)" : std::to_string(bytes) + " bytes"; }

void ShowProperties(HANDLE port) {
    COMMPROP properties = {};
    if (!Heading("driver's properties (GetCommProperties):", GetCommProperties(port, &properties))) return;
    Field("dwMaxBaud", MaxBaudName(properties.dwMaxBaud));
    Field("dwMaxTxQueue", QueueSize(properties.dwMaxTxQueue));
    Field("dwMaxRxQueue", QueueSize(properties.dwMaxRxQueue));
    Field("dwCurrentTxQueue", QueueSize(properties.dwCurrentTxQueue));
    Field("dwCurrentRxQueue", QueueSize(properties.dwCurrentRxQueue));
    Field("dwProvSubType", ProviderSubTypeName(properties.dwProvSubType));
    Field("dwProvCapabilities", ProviderCapabilitiesWords(properties.dwProvCapabilities));
    Field("dwSettableParams", SettableParamsWords(properties.dwSettableParams));
    Field("dwSettableBaud", SettableBaudWords(properties.dwSettableBaud));
    Field("wSettableData", SettableDataWords(properties.wSettableData));
    Field("wSettableStopParity", SettableStopParityWords(properties.wSettableStopParity));
}

void ShowModemLines(HANDLE port) {
    DWORD lines = 0;
    if (!Heading("modem lines (GetCommModemStatus):", GetCommModemStatus(port, &lines))) return;
    static const struct {
        DWORD bit;
        const char *name;
    } kLines[] = {{MS_CTS_ON, "CTS"}, {MS_DSR_ON, "DSR"}, {MS_RING_ON, "RING"}, {MS_RLSD_ON, "RLSD (carrier)"}};
    for (const auto &line : kLines) Field(line.name, line.bit & lines ? "on" : "off");
}

void ShowQueues(HANDLE port) {
    DWORD errors = 0;
    COMSTAT status = {};
    // The only way to ask for the queues also clears the line-error flags,
    // for this program and every other: they are shown here, not lost.
    if (!Heading("queues (ClearCommError):", ClearCommError(port, &errors, &status))) return;
    Field("cbInQue", status.cbInQue, " bytes waiting to be read");
    Field("cbOutQue", status.cbOutQue, " bytes waiting to be sent");
    Field("line errors", LineErrorWords(errors) + ", cleared by asking");
    std::string held;
    if (status.fCtsHold) held += " CTS";
    if (status.fDsrHold) held += " DSR";
    if (status.fRlsdHold) held += " RLSD";
    if (status.fXoffHold) held += " XOFF-received";
    if (status.fXoffSent) held += " XOFF-sent";
    Field("output held by", held.empty() ? "nothing" : held.substr(1));
}

} // namespace

int ShowPortState(int number) {
    const std::string name = PortName(number);
    // Opened as the library opens it, so it shows what the library would get.
    SetLastError(0);
    ScopedHandle opened(OpenPortDirectly(number));
    if (!opened.valid()) {
        printf("portcheck: %s cannot be opened: %s\n", name.c_str(), ErrorCodeText(GetLastError()).c_str());
        return 1;
    }
    HANDLE port = opened.get();
    printf("portcheck: the driver's state of %s, read only: nothing is written or set\n", name.c_str());
    ShowSettings(port);
    ShowTimeouts(port);
    ShowProperties(port);
    ShowModemLines(port);
    ShowQueues(port);
    return 0;
}
