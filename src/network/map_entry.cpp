/*
 * Sorts one port map entry, as the settings lookup found it, into not named, used, or refused with
 * words saying why. Only a value that was read, fits and is not empty reaches a parser, and its
 * scheme picks which: loop, replay or, for anything else, network URL. The parsed results are
 * thrown away; what is kept is whether parsing worked and the reason it gave.
 */
#include "map_entry.h"

#include "../loop/loop_entry.h"
#include "../replay/replay_entry.h"
#include "port_url.h"

static_assert(kMaxSettingValue == 511, "the refusal of a long entry names the limit");

namespace {

// Whether the entry is one a kind of device opens, by its scheme.
bool ParseEntry(const char *text, const char **reason) {
    if (HasUrlScheme(text, kLoopScheme)) {
        LoopEntry entry;
        if (ParseLoopEntry(text, &entry)) return true;
        *reason = "loop:// takes no host and only ?read_timeout_ms=N";
        return false;
    }
    if (HasUrlScheme(text, kReplayScheme)) {
        char path[kReplayPathSize];
        ReplayOptions options;
        return ParseReplayEntry(text, path, sizeof path, &options, reason);
    }
    PortUrl url;
    return ParsePortUrl(text, &url, reason);
}

} // namespace

MapEntryJudgement JudgeMapEntry(const SettingFound &found) {
    MapEntryJudgement judgement = {kMapRefused, NULL, NULL};
    // A missing file and a file read without the entry both count as not named, but the second
    // only while otherLine is 0; otherwise it falls through to the second-section refusal below.
    if (found.source == kSettingsNoFile ||
        (found.source == kSettingsRead && found.state == kSettingAbsent && found.otherLine == 0)) {
        judgement.use = kMapNotNamed;
    } else if (found.source == kSettingsUnreadable) {
        judgement.refusal = "cannot be read from the settings file";
    } else if (found.state == kSettingAbsent) {
        judgement.refusal = "is only under a second [Ports] section, which is ignored";
    } else if (found.state == kSettingTooLong) {
        judgement.refusal = "is longer than 511 characters";
    } else if (found.length == 0) {
        judgement.refusal = "is empty";
    } else {
        if (ParseEntry(found.value, &judgement.reason)) {
            judgement.use = kMapUsed;
        } else {
            judgement.refusal = "does not parse";
        }
    }
    return judgement;
}
