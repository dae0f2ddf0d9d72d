#include "error_dialog_fake.h"
#include "error_dialog.h"

#include <string.h>

DialogRecorder g_dialogRecorder;

void DialogRecorderReset() { memset(&g_dialogRecorder, 0, sizeof g_dialogRecorder); }

static void CopyText(char *to, size_t size, const char *from) {
    size_t n = strlen(from);
    if (n >= size) n = size - 1;
    memcpy(to, from, n);
    to[n] = '\0';
}

void ShowMessageBox(const char *body, const char *title) {
    DialogRecorder &r = g_dialogRecorder;
    if (r.count < kMaxRecordedDialogs) {
        CopyText(r.dialogs[r.count].body, sizeof r.dialogs[r.count].body, body);
        CopyText(r.dialogs[r.count].title, sizeof r.dialogs[r.count].title, title);
    }
    ++r.count;
    if (r.onShow) r.onShow(body, title);
}
