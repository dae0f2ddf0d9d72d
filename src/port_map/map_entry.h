// What the library makes of one [Ports] entry as the settings file holds
// it: the number opens the machine's own port, the mapped device, or
// nothing at all. The library's opens and the port checker judge by it.
#ifndef SEVRINPORT_PORT_MAP_MAP_ENTRY_H
#define SEVRINPORT_PORT_MAP_MAP_ENTRY_H

#include "../options/entry_options.h"
#include "../settings/settings_parser.h"

enum MapEntryUse {
    kMapNotNamed, // the map does not name the number: the local port, as ever
    kMapUsed,     // the entry is one a kind of device opens
    kMapRefused,  // the map names it, or may: the open is refused, never the local port
};

struct MapEntryJudgement {
    MapEntryUse use;
    // Refused: what is wrong, to follow the entry ("is empty", "does not
    // parse"); NULL otherwise.
    const char *refusal;
    // For an entry that does not parse, its kind's own reason ("no host");
    // "" otherwise.
    EntryReason reason;
};

// A file that cannot be read may map any number, so it refuses them all,
// as does a key that only a second [Ports] section holds.
MapEntryJudgement JudgeMapEntry(const SettingFound &found);

#endif
