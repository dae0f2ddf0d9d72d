// Whether a dialog is shown is asked of the settings file each time, so an
// edit counts at the next failure; without the file, every dialog shows.
#include "error_dialog.h"

#include "../settings/settings_file.h"
#include "../text/bounded_text.h"
#include "../text/c_string.h"
#include "../thread/last_error.h"
#include "../trace/trace.h"
#include "log_entry.h"

#include <string.h>

static bool IsNo(const char *value) {
    return EqualsIgnoringCase(value, "no") || EqualsIgnoringCase(value, "off") || EqualsIgnoringCase(value, "false") ||
           EqualsIgnoringCase(value, "0");
}

static bool DialogsShown() {
    char value[8];
    ReadSetting("Dialogs", "Show", value, sizeof value);
    return !IsNo(value);
}

// "  Dialog not shown: "Write Error" title "Write 5 bytes"" and a line
// feed, quoted as the trace quotes, so the title's own line feed (the
// status entry's) keeps the entry on one line. Formatted beside the message
// buffer, which may hold the title itself.
static void LogDialogNotShown(const char *body, const char *title) {
    char entry[1200];
    BoundedText text = TextIn(entry, sizeof entry);
    TextAppend(&text, "  Dialog not shown: ");
    TextAppendQuoted(&text, reinterpret_cast<const unsigned char *>(body), strlen(body));
    TextAppend(&text, " title ");
    TextAppendQuoted(&text, reinterpret_cast<const unsigned char *>(title), strlen(title));
    TextAppend(&text, "\n");
    WriteLogEntry(text.data);
}

void ShowErrorDialog(const char *body, const char *title) {
    const bool shown = DialogsShown();
    if (g_traceOn) TraceDialog(body, title, shown);
    if (shown) {
        ShowMessageBox(body, title);
        return;
    }
    const LastErrorKept kept;
    LogDialogNotShown(body, title);
}
