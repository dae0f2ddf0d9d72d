#include "error_dialog.h"

#include <windows.h>

void ShowErrorDialog(const char *body, const char *title) { MessageBoxA(NULL, body, title, MB_OK); }
