#include "map_entry.h"

#include "map_grammar.h"

static_assert(kMaxSettingValue == 511, "the refusal of a long entry names the limit");

MapEntryJudgement JudgeMapEntry(const SettingFound &found) {
    MapEntryJudgement judgement;
    judgement.use = kMapRefused;
    judgement.refusal = NULL;
    judgement.reason.text[0] = '\0';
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
        MapEntryFacts facts;
        if (ParseMapEntry(found.value, &facts, &judgement.reason)) {
            judgement.use = kMapUsed;
        } else {
            judgement.refusal = "does not parse";
        }
    }
    return judgement;
}
