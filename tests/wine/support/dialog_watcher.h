// Reads and dismisses the library's message boxes so that no test ever
// waits on one. A thread CBT hook sees each box as it is activated: the
// title bar is the window text, the body is the static control 0xFFFF.
#ifndef SEVRINPORT_WINE_SUPPORT_DIALOG_WATCHER_H
#define SEVRINPORT_WINE_SUPPORT_DIALOG_WATCHER_H

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

struct SeenDialog {
    std::string title; // title bar
    std::string body;  // the message text
};

class DialogWatcher {
public:
    // Runs on the box's own thread, while the box is up and before it is
    // dismissed: the moment to look at what the library did before it.
    typedef std::function<void(const SeenDialog &)> OnShow;

    DialogWatcher();
    ~DialogWatcher();

    // Hooks the calling thread; one watcher per thread at a time.
    bool Start();
    void Stop();

    void set_on_show(const OnShow &on_show) { on_show_ = on_show; }
    const std::vector<SeenDialog> &seen() const { return seen_; }
    void Clear() { seen_.clear(); }

private:
    DialogWatcher(const DialogWatcher &);
    DialogWatcher &operator=(const DialogWatcher &);

    static LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam);
    void Activated(HWND box);

    HHOOK hook_;
    HWND dismissing_; // the box a click was posted to, until it is gone
    OnShow on_show_;
    std::vector<SeenDialog> seen_;
};

#endif
