// Who hears of each dialog and of each log entry as it happens, besides
// the screen and the file: the trace, while it is on. The trace sits above
// the diagnostics and sets this when it starts, so that they need not know
// it; unset, each dialog and entry pays one test.
#ifndef SEVRINPORT_DIAG_DIAGNOSTIC_WATCH_H
#define SEVRINPORT_DIAG_DIAGNOSTIC_WATCH_H

struct DiagnosticWatch {
    // `shown` is false for a dialog the settings keep off the screen.
    void (*dialog)(const char *body, const char *title, bool shown);
    void (*logEntry)(const char *text);
};

extern DiagnosticWatch g_diagnosticWatch;

#endif
