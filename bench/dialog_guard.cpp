#include "dialog_guard.h"

#include <windows.h>

#include <stdio.h>

static HHOOK g_hook = NULL;
static int g_dialogs = 0;

static LRESULT CALLBACK OnCbt(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND window = reinterpret_cast<HWND>(wParam);
        char title[256] = "";
        char body[256] = "";
        GetWindowTextA(window, title, sizeof title);
        GetDlgItemTextA(window, 0xFFFF, body, sizeof body);
        fprintf(stderr, "dialog shown: body \"%s\", title \"%s\"\n", body, title);
        ++g_dialogs;
        PostMessageA(window, WM_COMMAND, IDOK, 0);
    }
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

bool DialogGuardInstall() {
    g_hook = SetWindowsHookExA(WH_CBT, OnCbt, NULL, GetCurrentThreadId());
    return g_hook != NULL;
}

int DialogGuardCount() { return g_dialogs; }
