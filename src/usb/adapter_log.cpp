#include "adapter_log.h"

#include "../device/com_number.h"
#include "../device/refusal_memo.h"
#include "../diag/log_entry.h"
#include "../text/bounded_text.h"
#include "../thread/last_error.h"

void LogAdapterRefusal(const char *name, const char *entry, uint32_t code, const char *finding) {
    const LastErrorKept kept;
    const char *key = DeviceKey(name);
    char line[2560];
    BoundedText text = TextIn(line, sizeof line);
    TextAppend(&text, "  ");
    AppendOpenRefused(&text, key, code);
    TextAppend(&text, ": ");
    TextAppend(&text, entry);
    TextAppend(&text, " ");
    TextAppend(&text, finding);
    TextAppend(&text, "\n");
    char subject[64];
    BoundedText about = TextIn(subject, sizeof subject);
    TextAppend(&about, "usb ");
    TextAppend(&about, key);
    // The subject names the port alone, while the line carries the finding, so a changed list of
    // ports gives a different line under the same subject.
    if (RefusalIsNews(subject, line)) WriteLogEntry(line);
}
