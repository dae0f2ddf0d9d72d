/*
 * Serves listings from a stored copy of the ports a test sets, and counts the calls.
 */
#include "present_ports_fake.h"

#include <string.h>

namespace {

// Twice the usual capacity, so a test can overfill a listing: with 40 set and room for 32, 32 are
// copied and 40 returned.
PresentPort g_ports[kMaxPresentPorts * 2];
size_t g_count;
size_t g_listings;

} // namespace

void SetPresentPorts(const PresentPort *ports, size_t count) {
    g_count = count < sizeof g_ports / sizeof g_ports[0] ? count : sizeof g_ports / sizeof g_ports[0];
    if (g_count > 0) memcpy(g_ports, ports, g_count * sizeof ports[0]);
    g_listings = 0;
}

size_t PresentPortListings() { return g_listings; }

size_t ListPresentPorts(PresentPort *ports, size_t capacity) {
    ++g_listings;
    const size_t filled = g_count < capacity ? g_count : capacity;
    if (filled > 0) memcpy(ports, g_ports, filled * sizeof ports[0]);
    return g_count;
}
