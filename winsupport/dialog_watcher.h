// Reads, records and dismisses the message boxes the library raises, so
// that no unattended program ever waits on one. A thread CBT hook sees each
// box as it is activated: the title bar is the window text, the body is
// the static control 0xFFFF.
#ifndef SEVRINPORT_WINSUPPORT_DIALOG_WATCHER_H
#define SEVRINPORT_WINSUPPORT_DIALOG_WATCHER_H

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

struct SeenDialog {
    std::string title; // the title bar
    std::string body;  // the text inside the box
};

class DialogWatcher {
public:
    // Runs on the box's own thread, while the box is up and before it is
    // dismissed: the moment to look at what the library did before it.
    typedef std::function<void(const SeenDialog &)> OnShow;

    DialogWatcher();
    ~DialogWatcher();

    // Hooks the calling thread; one watcher in the process at a time. With
    // dismiss false every box is still recorded, but left for a person.
    bool Start(bool dismiss = true);
    void Stop();

    void set_on_show(const OnShow &on_show) { on_show_ = on_show; }
    // Dialogs seen since the last Clear or Take, oldest first.
    const std::vector<SeenDialog> &seen() const { return seen_; }
    void Clear() { seen_.clear(); }
    std::vector<SeenDialog> Take();

private:
    DialogWatcher(const DialogWatcher &);
    DialogWatcher &operator=(const DialogWatcher &);

    static LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam);
    void Activated(HWND box);
    void Destroyed(HWND window);

    HHOOK hook_;
    bool dismiss_;
    std::vector<HWND> up_; // boxes recorded and not yet gone: activation repeats
    OnShow on_show_;
    std::vector<SeenDialog> seen_;
};

#endif
