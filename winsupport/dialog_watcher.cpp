#include "winsupport/dialog_watcher.h"

#include <algorithm>

namespace {

// The hook procedure has no context argument; the one watcher is here.
DialogWatcher *g_watcher = NULL;

const int kMessageTextId = 0xFFFF;

std::string WindowText(HWND window) {
    char text[1024] = "";
    const int n = window != NULL ? GetWindowTextA(window, text, sizeof text) : 0;
    return std::string(text, n > 0 ? static_cast<size_t>(n) : 0);
}

bool IsDialogBox(HWND window) {
    char className[32] = "";
    GetClassNameA(window, className, sizeof className);
    return lstrcmpA(className, "#32770") == 0;
}

} // namespace

DialogWatcher::DialogWatcher() : hook_(NULL), dismiss_(true) {}

DialogWatcher::~DialogWatcher() { Stop(); }

bool DialogWatcher::Start(bool dismiss) {
    if (hook_ != NULL) return true;
    if (g_watcher != NULL) return false;
    dismiss_ = dismiss;
    hook_ = SetWindowsHookExA(WH_CBT, HookProc, NULL, GetCurrentThreadId());
    if (hook_ != NULL) g_watcher = this;
    return hook_ != NULL;
}

void DialogWatcher::Stop() {
    if (hook_ == NULL) return;
    UnhookWindowsHookEx(hook_);
    hook_ = NULL;
    up_.clear();
    if (g_watcher == this) g_watcher = NULL;
}

std::vector<SeenDialog> DialogWatcher::Take() {
    std::vector<SeenDialog> seen;
    seen.swap(seen_);
    return seen;
}

void DialogWatcher::Activated(HWND box) {
    if (std::find(up_.begin(), up_.end(), box) != up_.end()) return; // activated again while still up
    up_.push_back(box);
    SeenDialog dialog;
    dialog.title = WindowText(box);
    dialog.body = WindowText(GetDlgItem(box, kMessageTextId));
    seen_.push_back(dialog);
    if (on_show_) on_show_(dialog);
    if (dismiss_)
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
}

void DialogWatcher::Destroyed(HWND window) { up_.erase(std::remove(up_.begin(), up_.end(), window), up_.end()); }

LRESULT CALLBACK DialogWatcher::HookProc(int code, WPARAM wParam, LPARAM lParam) {
    DialogWatcher *watcher = g_watcher;
    if (watcher != NULL) {
        HWND window = reinterpret_cast<HWND>(wParam);
        if (code == HCBT_ACTIVATE && IsDialogBox(window))
            watcher->Activated(window);
        else if (code == HCBT_DESTROYWND)
            watcher->Destroyed(window);
    }
    return CallNextHookEx(NULL, code, wParam, lParam);
}
