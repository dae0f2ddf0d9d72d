#include "support/dialog_watcher.h"

// The hook procedure has no context argument; the thread's one watcher is here.
static DialogWatcher *g_activeWatcher = NULL;

static const int kMessageTextId = 0xFFFF;

DialogWatcher::DialogWatcher() : hook_(NULL), dismissing_(NULL) {}

DialogWatcher::~DialogWatcher() { Stop(); }

bool DialogWatcher::Start() {
    if (hook_ != NULL) return true;
    if (g_activeWatcher != NULL) return false;
    hook_ = SetWindowsHookExA(WH_CBT, HookProc, NULL, GetCurrentThreadId());
    if (hook_ != NULL) g_activeWatcher = this;
    return hook_ != NULL;
}

void DialogWatcher::Stop() {
    if (hook_ == NULL) return;
    UnhookWindowsHookEx(hook_);
    hook_ = NULL;
    if (g_activeWatcher == this) g_activeWatcher = NULL;
}

static std::string WindowText(HWND window) {
    char text[1024] = {0};
    int n = GetWindowTextA(window, text, sizeof text);
    return std::string(text, n > 0 ? n : 0);
}

void DialogWatcher::Activated(HWND box) {
    if (box == dismissing_) return; // activated again before the click arrived
    SeenDialog dialog;
    dialog.title = WindowText(box);
    HWND message = GetDlgItem(box, kMessageTextId);
    if (message != NULL) dialog.body = WindowText(message);
    seen_.push_back(dialog);
    if (on_show_) on_show_(dialog);
    dismissing_ = box;
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
}

LRESULT CALLBACK DialogWatcher::HookProc(int code, WPARAM wParam, LPARAM lParam) {
    DialogWatcher *watcher = g_activeWatcher;
    if (watcher != NULL) {
        HWND window = reinterpret_cast<HWND>(wParam);
        if (code == HCBT_ACTIVATE) {
            char cls[32] = {0};
            GetClassNameA(window, cls, sizeof cls);
            if (lstrcmpA(cls, "#32770") == 0) watcher->Activated(window);
        } else if (code == HCBT_DESTROYWND && window == watcher->dismissing_) {
            watcher->dismissing_ = NULL;
        }
    }
    return CallNextHookEx(NULL, code, wParam, lParam);
}
