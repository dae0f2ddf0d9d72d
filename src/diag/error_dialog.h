// Modal error dialog: the body carries a short fixed error title and the
// title bar the formatted detail. Holds the calling thread until dismissed.
#ifndef SEVRINPORT_DIAG_ERROR_DIALOG_H
#define SEVRINPORT_DIAG_ERROR_DIALOG_H

// Shows the dialog, unless the settings file keeps dialogs off the screen
// ([Dialogs] Show=no, for machines that nobody watches): then its texts go
// to the log as an entry of their own and the call goes on as if it had
// been dismissed. The thread's last error is as it was either way.
void ShowErrorDialog(const char *body, const char *title);

// The platform's message box beneath it, one implementation per platform
// (error_dialog_win32.cpp, error_dialog_fake.cpp).
void ShowMessageBox(const char *body, const char *title);

#endif
