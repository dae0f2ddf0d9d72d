// Stand-in for the error dialog in native tests: records what would have
// been shown and can run a test's callback while the "dialog" is up.
#ifndef SEVRINPORT_DIAG_ERROR_DIALOG_FAKE_H
#define SEVRINPORT_DIAG_ERROR_DIALOG_FAKE_H

const int kMaxRecordedDialogs = 16;

struct RecordedDialog {
    char body[256];
    char title[256];
};

struct DialogRecorder {
    RecordedDialog dialogs[kMaxRecordedDialogs];
    int count; // total shown; only the first kMaxRecordedDialogs are kept
    void (*onShow)(const char *body, const char *title);
};

extern DialogRecorder g_dialogRecorder;

void DialogRecorderReset();

#endif
