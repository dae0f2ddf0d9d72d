/*
 * Builds the reason with a small formatter of its own, copying every character but the two marks
 * as it stands.
 */
#include "replay_refusal.h"

#include "../text/bounded_text.h"

bool Refuse(ReplayRefusal *refusal, uint32_t code, uint32_t line, const char *why, uint64_t first, uint64_t second,
            uint64_t third, const char *name) {
    refusal->code = code;
    refusal->line = line;
    BoundedText text = TextIn(refusal->why, sizeof refusal->why);
    const uint64_t numbers[3] = {first, second, third};
    int used = 0;
    for (const char *c = why; *c != '\0'; ++c) {
        if (c[0] == '%' && c[1] == 'u') {
            // The index stops at the last number: a fourth "%u" prints the third number again and
            // does not read past the array.
            TextAppendUnsigned(&text, numbers[used < 3 ? used++ : 2]);
            ++c;
        } else if (c[0] == '%' && c[1] == 's') {
            TextAppend(&text, name);
            ++c;
        } else {
            TextAppendBytes(&text, c, 1);
        }
    }
    return false;
}
