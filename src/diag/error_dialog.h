// Modal error dialog: the body carries a short fixed error title and the
// title bar the formatted detail. Holds the calling thread until dismissed.
#ifndef SEVRINPORT_DIAG_ERROR_DIALOG_H
#define SEVRINPORT_DIAG_ERROR_DIALOG_H

void ShowErrorDialog(const char *body, const char *title);

#endif
