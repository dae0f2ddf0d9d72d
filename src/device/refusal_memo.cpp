#include "refusal_memo.h"

#include "../thread/spin_lock.h"

#include <stdint.h>
#include <string.h>

namespace {

// More subjects than a process refuses at once.
const int kSubjects = 16;

struct Told {
    uint32_t subject; // 0: unused
    uint32_t entry;
};

Told g_told[kSubjects];
int g_oldest;
SpinLock g_lock;

// FNV-1a, never 0, so a fingerprint marks a slot in use.
uint32_t Fingerprint(const char *text) {
    uint32_t hash = 2166136261u;
    for (; *text != '\0'; ++text) hash = (hash ^ static_cast<unsigned char>(*text)) * 16777619u;
    return hash != 0 ? hash : 1;
}

// The slot told of subject, or with subject 0 the first unused one; NULL
// when there is none.
Told *SlotOf(uint32_t subject) {
    for (int i = 0; i < kSubjects; ++i)
        if (g_told[i].subject == subject) return &g_told[i];
    return NULL;
}

} // namespace

bool RefusalIsNews(const char *subject, const char *entry) {
    const uint32_t s = Fingerprint(subject);
    const uint32_t e = Fingerprint(entry);
    const SpinLockHeld held(&g_lock);
    Told *slot = SlotOf(s);
    if (slot == NULL) slot = SlotOf(0);
    if (slot == NULL) {
        slot = &g_told[g_oldest];
        g_oldest = (g_oldest + 1) % kSubjects;
    }
    const bool news = slot->subject != s || slot->entry != e;
    slot->subject = s;
    slot->entry = e;
    return news;
}

void ForgetRefusals() {
    const SpinLockHeld held(&g_lock);
    memset(g_told, 0, sizeof g_told);
    g_oldest = 0;
}

void AppendOpenRefused(BoundedText *text, const char *key, uint32_t code) {
    TextAppend(text, "OpenComm32 of ");
    TextAppend(text, key);
    TextAppend(text, " is refused with error ");
    TextAppendUnsigned(text, code);
    TextAppend(text, ", never the machine's own ");
    TextAppend(text, key);
}
