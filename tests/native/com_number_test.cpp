// The COM number read from a device name, by the one rule the port map's
// keys follow too: a name the library would never spell is no number, so
// no open of it is taken for a port it does not name.
#include <gtest/gtest.h>

#include "device/com_number.h"
#include "settings/settings_keys.h"

#include <string.h>

namespace {

TEST(ComNumber, ADeviceNameHasANumberOnlyAsTheLibrarySpellsIt) {
    const struct {
        const char *name;
        int32_t number;
    } kCases[] = {
        {"\\\\.\\COM7", 7},
        {"\\\\.\\com12", 12}, // any case
        {"COM3", 3},          // no prefix
        {"\\\\.\\COM999999999", 999999999},
        {"\\\\.\\COM07", 0}, // a leading zero: never the device of COM7
        {"\\\\.\\COM0", 0},
        {"\\\\.\\COM-1", 0},
        {"\\\\.\\COM", 0},
        {"\\\\.\\COM7x", 0},
        {"\\\\.\\COM1234567890", 0}, // past what an int32_t holds
        {"\\\\.\\LPT1", 0},
        {"", 0},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.number, DeviceComNumber(c.name));
        // The port map's key of the same name reads the same.
        const char *slash = strrchr(c.name, '\\');
        const char *key = slash != NULL ? slash + 1 : c.name;
        EXPECT_EQ(c.number, PortsKeyNumber(key, strlen(key)));
    }
}

} // namespace
