#include "dialog_watcher.h"

#include <windows.h>

namespace {

HHOOK g_hook = NULL;
bool g_dismiss = true;
std::vector<SeenDialog> g_seen;
std::vector<HWND> g_noted; // activation repeats when a box regains focus

std::string WindowText(HWND window) {
    char text[1024] = "";
    if (window != NULL) GetWindowTextA(window, text, sizeof text);
    return text;
}

LRESULT CALLBACK OnCbtEvent(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND box = reinterpret_cast<HWND>(wParam);
        char className[32] = "";
        GetClassNameA(box, className, sizeof className);
        bool noted = false;
        for (HWND seen : g_noted) noted = noted || seen == box;
        if (!noted && lstrcmpA(className, "#32770") == 0) {
            g_noted.push_back(box);
            SeenDialog dialog;
            dialog.title = WindowText(box);
            // A message box keeps its text in the static control 0xFFFF.
            dialog.body = WindowText(GetDlgItem(box, 0xFFFF));
            g_seen.push_back(dialog);
            if (g_dismiss) PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
    }
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

} // namespace

bool StartDialogWatcher(bool dismiss) {
    g_dismiss = dismiss;
    g_hook = SetWindowsHookExA(WH_CBT, OnCbtEvent, NULL, GetCurrentThreadId());
    return g_hook != NULL;
}

void StopDialogWatcher() {
    if (g_hook != NULL) UnhookWindowsHookEx(g_hook);
    g_hook = NULL;
}

std::vector<SeenDialog> TakeSeenDialogs() {
    std::vector<SeenDialog> seen;
    seen.swap(g_seen);
    // Handles of closed boxes get reused; only a box still up can repeat.
    g_noted.clear();
    return seen;
}
