#include "com_names.h"

#include "settings/settings_keys.h"

// The library's own rule, so that the checker names what the library opens.
int ComNumberOf(const std::string &name) { return PortsKeyNumber(name.data(), name.size()); }
