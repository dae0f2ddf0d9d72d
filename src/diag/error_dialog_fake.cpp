#include "error_dialog_fake.h"
#include "error_dialog.h"

#include "../text/c_string.h"

#include <string.h>

DialogRecorder g_dialogRecorder;

void DialogRecorderReset() { memset(&g_dialogRecorder, 0, sizeof g_dialogRecorder); }

void ShowMessageBox(const char *body, const char *title) {
    DialogRecorder &r = g_dialogRecorder;
    if (r.count < kMaxRecordedDialogs) {
        CopyBounded(r.dialogs[r.count].body, body, sizeof r.dialogs[r.count].body);
        CopyBounded(r.dialogs[r.count].title, title, sizeof r.dialogs[r.count].title);
    }
    ++r.count;
    if (r.onShow) r.onShow(body, title);
}
