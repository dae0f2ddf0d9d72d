// The Wine environment the tests run in: every port the tests open leads
// where wine_ports.h says, and no number up to 16 is left for Wine to give
// to a serial device of the machine.
#include "support/sevrinport_fixture.h"

#include <stdio.h>
#include <string.h>

#include <string>

namespace {

// The path the environment maps COMn to in Wine's port key, from which
// Wine links the ports at start-up; empty when the number is not mapped.
std::string TargetOf(int port) {
    char name[16];
    snprintf(name, sizeof name, "COM%d", port);
    char target[MAX_PATH] = "";
    DWORD size = sizeof target;
    HKEY key = NULL;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Wine\\Ports", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return std::string();
    DWORD type = 0;
    const LONG found = RegQueryValueExA(key, name, NULL, &type, reinterpret_cast<BYTE *>(target), &size);
    RegCloseKey(key);
    if (found != ERROR_SUCCESS || type != REG_SZ) return std::string();
    return std::string(target, strnlen(target, sizeof target));
}

bool EndsWith(const std::string &text, const std::string &tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

TEST(WineEnvironmentTest, PortsLeadWhereTheLayoutSays) {
    struct Case {
        int port;
        const char *link; // under the environment's ports directory; NULL: a path that does not exist
    };
    const Case cases[] = {
        {kLoopbackPort, "/loopback"},   {kCablePort, "/cable-a.1"},         {kCableFarPort, "/cable-a.2"},
        {kWideCablePort, "/cable-b.1"}, {kWideCableFarPort, "/cable-b.2"},  {kRefusedPort, "/not-a-device"},
        {kUnmappedPort, NULL},          {kNetworkFarPort, "/netpty.far"},   {kSocketFarPort, "/netsock.far"},
        {kAdapterPort, "/adapter.1"},   {kAdapterReplugPort, "/adapter.1"}, {kAdapterFarPort, "/adapter.2"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const std::string target = TargetOf(cases[i].port);
        const std::string link = cases[i].link != NULL ? cases[i].link : "/missing-com" + std::to_string(cases[i].port);
        EXPECT_TRUE(EndsWith(target, link)) << "COM" << cases[i].port << " leads to '" << target << "'";
    }
}

TEST(WineEnvironmentTest, NoNumberUpTo16ReachesAMachineDevice) {
    for (int port = 1; port <= 16; ++port) {
        const std::string target = TargetOf(port);
        EXPECT_NE(target.find("/ports/"), std::string::npos) << "COM" << port << " leads to '" << target << "'";
    }
}
