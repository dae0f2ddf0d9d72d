#include "adapter_log.h"

#include "../device/refusal_memo.h"
#include "../diag/log_entry.h"
#include "../text/bounded_text.h"
#include "../thread/last_error.h"

#include <string.h>

void LogAdapterRefusal(const char *name, const char *entry, uint32_t code, const char *finding) {
    const LastErrorKept kept;
    const char *slash = strrchr(name, '\\');
    const char *key = slash != NULL ? slash + 1 : name;
    char line[2560];
    BoundedText text = TextIn(line, sizeof line);
    TextAppend(&text, "  OpenComm32 of ");
    TextAppend(&text, key);
    TextAppend(&text, " is refused with error ");
    TextAppendUnsigned(&text, code);
    TextAppend(&text, ", never the machine's own ");
    TextAppend(&text, key);
    TextAppend(&text, ": ");
    TextAppend(&text, entry);
    TextAppend(&text, " ");
    TextAppend(&text, finding);
    TextAppend(&text, "\n");
    char subject[64];
    BoundedText about = TextIn(subject, sizeof subject);
    TextAppend(&about, "usb ");
    TextAppend(&about, key);
    if (RefusalIsNews(subject, line)) WriteLogEntry(line);
}
