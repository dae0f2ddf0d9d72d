#include "error_dialog.h"

#include <windows.h>

void ShowMessageBox(const char *body, const char *title) { MessageBoxA(NULL, body, title, MB_OK); }
