// The serial device as the port logic sees it.
//
// The device router (../router/device_router.cpp) implements these, handing
// each handle to the kind of device that made it (device_kind.h): the
// machine's own port, or a port the port map names. This seam depends on
// no device. Handles are 32-bit values; -1 means no device. Every
// operation leaves the thread's last error (../thread/last_error.h) behind
// as the platform set it, so callers can judge the outcome by the result
// and the last error together.
#ifndef SEVRINPORT_DEVICE_SERIAL_DEVICE_H
#define SEVRINPORT_DEVICE_SERIAL_DEVICE_H

#include <stddef.h>
#include <stdint.h>

#include "../thread/last_error.h"

typedef int32_t DeviceHandle;
const DeviceHandle kNoDevice = -1;

// A port's settings record, laid out byte for byte as the platform's
// 28-byte DCB so the Win32 layer hands it through untouched. The port
// logic changes the four line settings and the length; everything else
// (flow control, special characters) is carried as the port held it.
struct DeviceSettings {
    uint32_t length;    // DCBlength
    uint32_t baudRate;  // BaudRate
    uint32_t flags;     // fBinary .. fDummy2 bit fields
    uint16_t reserved;  // wReserved
    uint16_t xonLimit;  // XonLim
    uint16_t xoffLimit; // XoffLim
    uint8_t byteSize;   // ByteSize
    uint8_t parity;     // Parity
    uint8_t stopBits;   // StopBits: 0 one, 1 one and a half, 2 two
    char xonChar;
    char xoffChar;
    char errorChar;
    char eofChar;
    char evtChar;
    uint16_t reserved1; // wReserved1
};
static_assert(sizeof(DeviceSettings) == 28, "DeviceSettings must match the DCB");
const uint32_t kDeviceSettingsLength = 28;

// What a line-status query reports besides its success flag.
struct LineStatus {
    uint32_t errors;  // line-error mask, cleared in the driver by the query
    uint32_t inQueue; // bytes waiting in the input queue
};

struct DeviceDescription;
// Opens the named device for exclusive synchronous reading and writing.
// description, when given (a traced open), is filled with what the trace
// shows of the open (below); NULL formats nothing.
DeviceHandle DeviceOpen(const char *name, DeviceDescription *description);
// Nonzero on success.
int32_t DeviceClose(DeviceHandle handle);
// Parses a mode-command string into settings; a rejection shows only as a
// nonzero last error.
void DeviceParseMode(const char *mode, DeviceSettings *settings);
// Nonzero on success.
int32_t DeviceReadSettings(DeviceHandle handle, DeviceSettings *settings);
int32_t DeviceApplySettings(DeviceHandle handle, const DeviceSettings *settings);
// Synchronous transfers; the count moved is stored even on failure.
int32_t DeviceWrite(DeviceHandle handle, const void *bytes, uint32_t count, uint32_t *written);
int32_t DeviceRead(DeviceHandle handle, void *bytes, uint32_t count, uint32_t *received);
// Reads and clears the line errors; nonzero on success.
int32_t DeviceQueryLineStatus(DeviceHandle handle, LineStatus *status);
// Whether that query can wait on the device, as its kind says (a network
// port asks its server; a local port's driver answers at once).
bool DeviceLineQueryWaits(DeviceHandle handle);

// What a device tells the trace of itself: one line, its label and its
// text. Room for the longest port map entry with every byte escaped, and a
// remark after it.
const size_t kDeviceDescriptionSize = 2400;
struct DeviceDescription {
    const char *label; // NULL: nothing to say
    char text[kDeviceDescriptionSize];
};
// What DeviceOpen tells of an open: for a network port, label "network"
// and text "\"rfc2217://10.0.0.5:4001\", COM-PORT option accepted", or the
// URL it tried and ", not connected"; the label NULL for the machine's own
// port.
// What a SetCommState32 left on the device: "9600 8N1 confirmed by the
// server", for instance.
void DeviceDescribeSettings(DeviceHandle handle, DeviceDescription *description);
// What the write that just returned on handle did beyond its count: for a
// loopback port whose queue was full, "queue full: took 96 of 300 bytes,
// 4096 waiting".
void DeviceDescribeWrite(DeviceHandle handle, DeviceDescription *description);

#endif
