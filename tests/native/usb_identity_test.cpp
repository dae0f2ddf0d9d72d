// Who a present port is, read from the layouts real drivers write, and the
// entry that picks one adapter alone among those present.
#include "support/usb_ports.h"

#include "usb/adapter_search.h"
#include "usb/usb_entry.h"
#include "usb/usb_identity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(UsbIdentity, ReadFromEachDriversLayout) {
    struct Case {
        const char *what;
        PresentPort port;
        const char *vendor, *product, *serial;
        int32_t interfaceNumber;
        const char *location;
        int32_t portNumber;
    };
    const Case cases[] = {
        {"CDC", Port("USB\\VID_2341&PID_0043\\8553130363", "COM4", "Port_#0001.Hub_#0002"), "2341", "0043",
         "8553130363", kWholeDevice, "Port_#0001.Hub_#0002", 4},
        {"CP210x", Port("USB\\VID_10C4&PID_EA60\\0001", "COM12", "Port_#0003.Hub_#0001"), "10C4", "EA60", "0001",
         kWholeDevice, "Port_#0003.Hub_#0001", 12},
        {"CH340, no serial", Port("USB\\VID_1A86&PID_7523\\5&2C3E1A9&0&2", "COM5", "Port_#0002.Hub_#0001"), "1A86",
         "7523", "", kWholeDevice, "Port_#0002.Hub_#0001", 5},
        {"Prolific, no serial, lower case", Port("usb\\vid_067b&pid_2303\\5&2c3e1a9&0&3", "com6", ""), "067B", "2303",
         "", kWholeDevice, "", 6},
        {"FTDI single",
         PortOn("FTDIBUS\\VID_0403+PID_6001+A12345A\\0000", "COM7", "USB\\VID_0403&PID_6001\\A12345",
                "Port_#0004.Hub_#0001"),
         "0403", "6001", "A12345", 0, "Port_#0004.Hub_#0001", 7},
        {"FTDI dual, channel B",
         PortOn("FTDIBUS\\VID_0403+PID_6010+FT12345B\\0000", "COM9", "USB\\VID_0403&PID_6010\\FT12345",
                "Port_#0001.Hub_#0003"),
         "0403", "6010", "FT12345", 1, "Port_#0001.Hub_#0003", 9},
        {"composite interface, serial and location of the parent",
         PortOn("USB\\VID_2341&PID_8036&MI_02\\6&1F2E3D4C&0&0002", "COM3", "USB\\VID_2341&PID_8036\\HIDPC01",
                "Port_#0002.Hub_#0004"),
         "2341", "8036", "HIDPC01", 2, "Port_#0002.Hub_#0004", 3},
        {"composite whose parent is not known", Port("USB\\VID_2341&PID_8036&MI_0A\\6&1F2E3D4C&0&0000", "COM3", ""),
         "2341", "8036", "", 10, "", 3},
        {"port name missing", Port("USB\\VID_2341&PID_0043\\X1", "", ""), "2341", "0043", "X1", kWholeDevice, "", 0},
        {"no USB device", Port("ACPI\\PNP0501\\1", "COM1", ""), "", "", "", kWholeDevice, "", 1},
        {"a USB id without its product", Port("USB\\VID_2341\\X1", "COM2", ""), "", "", "", kWholeDevice, "", 2},
        {"a parallel port", Port("ACPI\\PNP0400\\1", "LPT1", ""), "", "", "", kWholeDevice, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        UsbIdentity identity;
        ReadUsbIdentity(c.port, &identity);
        EXPECT_STREQ(c.vendor, identity.vendor);
        EXPECT_STREQ(c.product, identity.product);
        EXPECT_STREQ(c.serial, identity.serial);
        EXPECT_EQ(c.interfaceNumber, identity.interfaceNumber);
        EXPECT_STREQ(c.location, identity.location);
        EXPECT_EQ(c.portNumber, identity.portNumber);
    }
}

TEST(UsbEntry, ReadsTheFormAndRefusesEverythingElse) {
    struct Case {
        const char *text;
        bool parses;
        const char *serial, *location;
        int32_t interfaceNumber;
    };
    const Case cases[] = {
        {"usb://0403:6001", true, "", "", kWholeDevice},
        {"USB://0403:6001?SERIAL=a12345", true, "a12345", "", kWholeDevice},
        {"usb://0403:6010?serial=FT12345&interface=1", true, "FT12345", "", 1},
        {"usb://1a86:7523?location=Port_%230002.Hub_%230001", true, "", "Port_#0002.Hub_#0001", kWholeDevice},
        {"usb://1a86:7523?location=Port_#0002.Hub_#0001", true, "", "Port_#0002.Hub_#0001", kWholeDevice},
        {"usb://0403:6001?serial=A%26B%3fC%25", true, "A&B?C%", "", kWholeDevice},
        {"usb://0403:6001?interface=0&location=x&serial=y", true, "y", "x", 0},
        {"usb://0403:600", false, "", "", kWholeDevice},
        {"usb://0403-6001", false, "", "", kWholeDevice},
        {"usb://0403:60011", false, "", "", kWholeDevice},
        {"usb://0403:6001?", false, "", "", kWholeDevice},
        {"usb://0403:6001?serial=", false, "", "", kWholeDevice},
        {"usb://0403:6001?serial=A&serial=B", false, "", "", kWholeDevice},
        {"usb://0403:6001?serial=A&", false, "", "", kWholeDevice},
        {"usb://0403:6001?serial=A%2", false, "", "", kWholeDevice},
        {"usb://0403:6001?serial=A%00", false, "", "", kWholeDevice},
        {"usb://0403:6001?interface=01", true, "", "", 1},
        {"usb://0403:6001?interface=256", false, "", "", kWholeDevice},
        {"usb://0403:6001?interface=A", false, "", "", kWholeDevice},
        {"usb://0403:6001?port=3", false, "", "", kWholeDevice},
        {"usb://0403:6001?serial", false, "", "", kWholeDevice},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        UsbEntry entry;
        EntryReason reason = {};
        ASSERT_EQ(c.parses, ParseUsbEntry(c.text, &entry, &reason));
        EXPECT_EQ(c.parses, reason.text[0] == '\0') << reason.text;
        if (!c.parses) continue;
        EXPECT_STREQ(c.serial, entry.serial);
        EXPECT_STREQ(c.location, entry.location);
        EXPECT_EQ(c.interfaceNumber, entry.interfaceNumber);
    }
}

TEST(UsbEntry, ARenumberingFollowsTheKeysRule) {
    struct Case {
        const char *text;
        bool isRenumbering;
        int32_t number; // 0: refused
    };
    const Case cases[] = {
        {"COM9", true, 9},  {"com12", true, 12},      {"\\\\.\\COM3", true, 3}, {"\\\\.\\com250", true, 250},
        {"COM09", true, 0}, {"COM0", true, 0},        {"COM", true, 0},         {"COM-1", true, 0},
        {"COM9 ", true, 0}, {"\\\\.\\LPT1", true, 0}, {"loop://", false, 0},    {"rfc2217://h:1", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.isRenumbering, IsRenumberEntry(c.text));
        if (!c.isRenumbering) continue;
        int32_t number = -5;
        EntryReason reason = {};
        EXPECT_EQ(c.number > 0, ParseRenumberEntry(c.text, &number, &reason));
        if (c.number > 0) {
            EXPECT_EQ(c.number, number);
        }
        EXPECT_EQ(c.number > 0, reason.text[0] == '\0');
    }
}

// The entry each present port is given, among the others present.
std::vector<std::string> PickingEntries(const std::vector<PresentPort> &present, std::vector<AdapterPick> *picks) {
    AdapterSearch search;
    ReadAdapters(present.data(), present.size(), &search);
    std::vector<std::string> entries;
    for (size_t i = 0; i < search.listed; ++i) {
        char buffer[512];
        BoundedText text = TextIn(buffer, sizeof buffer);
        picks->push_back(AppendPickingEntry(search.ports, search.listed, i, &text));
        entries.push_back(buffer);
    }
    return entries;
}

TEST(UsbEntry, EachAdapterIsGivenTheEntryThatPicksItAlone) {
    struct Case {
        const char *what;
        std::vector<PresentPort> present;
        std::vector<std::string> entries;
        std::vector<AdapterPick> picks;
    };
    const PresentPort ch340a = Port("USB\\VID_1A86&PID_7523\\5&2C3E1A9&0&2", "COM5", "Port_#0002.Hub_#0001");
    const PresentPort ch340b = Port("USB\\VID_1A86&PID_7523\\5&2C3E1A9&0&3", "COM6", "Port_#0003.Hub_#0001");
    const PresentPort ch340Nowhere = Port("USB\\VID_1A86&PID_7523\\5&2C3E1A9&0&4", "COM8", "");
    const PresentPort dualA = PortOn("FTDIBUS\\VID_0403+PID_6010+FT12345A\\0000", "COM8",
                                     "USB\\VID_0403&PID_6010\\FT12345", "Port_#0001.Hub_#0003");
    const PresentPort dualB = PortOn("FTDIBUS\\VID_0403+PID_6010+FT12345B\\0000", "COM9",
                                     "USB\\VID_0403&PID_6010\\FT12345", "Port_#0001.Hub_#0003");
    const Case cases[] = {
        {"a serial number, even where the ids alone would do",
         {Port("USB\\VID_2341&PID_0043\\8553130363", "COM4", "Port_#0001.Hub_#0002")},
         {"usb://2341:0043?serial=8553130363"},
         {kPickedBySerial}},
        {"FTDI dual: the serial and the channel",
         {dualA, dualB},
         {"usb://0403:6010?serial=FT12345&interface=0", "usb://0403:6010?serial=FT12345&interface=1"},
         {kPickedBySerial, kPickedBySerial}},
        {"two CH340s: only their sockets, percent-encoded where needed",
         {ch340a, ch340b},
         {"usb://1A86:7523?location=Port_#0002.Hub_#0001", "usb://1A86:7523?location=Port_#0003.Hub_#0001"},
         {kPickedByLocation, kPickedByLocation}},
        {"one CH340 with no location: its ids", {ch340Nowhere}, {"usb://1A86:7523"}, {kPickedByIds}},
        {"two alike in everything",
         {ch340Nowhere, ch340Nowhere},
         {"usb://1A86:7523", "usb://1A86:7523"},
         {kPickedByNothing, kPickedByNothing}},
        {"a serial with the reader's own characters",
         {Port("USB\\VID_2341&PID_0043\\A?B%C D", "COM4", "")},
         {"usb://2341:0043?serial=A%3FB%25C%20D"},
         {kPickedBySerial}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<AdapterPick> picks;
        EXPECT_EQ(c.entries, PickingEntries(c.present, &picks));
        EXPECT_EQ(c.picks, picks);
    }
}

TEST(UsbEntry, APickingEntryReadsBackAsTheEntryThatMatchesOnlyItsPort) {
    const std::vector<PresentPort> present = {
        Port("USB\\VID_2341&PID_0043\\A?B%C=D", "COM4", "Port_#0001.Hub_#0002"),
        Port("USB\\VID_2341&PID_0043\\A?B%C=E", "COM5", "Port_#0002.Hub_#0002"),
        Port("USB\\VID_1A86&PID_7523\\5&2C3E1A9&0&2", "COM6", "Port #2 & hub ?1"),
        Port("USB\\VID_1A86&PID_7523\\5&2C3E1A9&0&3", "COM7", "Port #3 & hub ?1"),
    };
    std::vector<AdapterPick> picks;
    const std::vector<std::string> entries = PickingEntries(present, &picks);
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i]);
        UsbEntry entry;
        ASSERT_TRUE(ParseUsbEntry(entries[i].c_str(), &entry, NULL));
        AdapterSearch search;
        SearchAdapters(entry, present.data(), present.size(), &search);
        EXPECT_EQ(1u, search.matches);
        EXPECT_EQ(i, search.first);
    }
}

} // namespace
