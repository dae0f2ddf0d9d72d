// Whether a dialog is shown is asked of the settings file each time, so an
// edit counts at the next failure; without the file, or the key, every
// dialog shows.
#include "error_dialog.h"

#include "../settings/settings_keys.h"
#include "../settings/settings_reader.h"
#include "../text/bounded_text.h"
#include "../thread/last_error.h"
#include "diagnostic_watch.h"
#include "log_entry.h"
#include "setting_notice.h"

#include <string.h>

static bool DialogsShown() {
    SettingFound found;
    FindSetting(kDialogsSection, kShowKey, &found);
    const ShowVerdict verdict = JudgeShow(found);
    const bool shown = DialogsShownBy(verdict);
    const char *problem = verdict != kShowUnclear          ? NULL
                          : found.state == kSettingTooLong ? "is longer than 511 characters, and no yes"
                                                           : "is neither yes nor no";
    NoteSetting(kDialogsSection, kShowKey, found, problem,
                shown ? "every dialog shows" : "the dialogs stay off the screen, each written to this log instead");
    return shown;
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
    if (g_diagnosticWatch.dialog != NULL) g_diagnosticWatch.dialog(body, title, shown);
    if (shown) {
        ShowMessageBox(body, title);
        return;
    }
    const LastErrorKept kept;
    LogDialogNotShown(body, title);
}
