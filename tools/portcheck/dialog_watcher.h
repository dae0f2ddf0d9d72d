// Watches for the message boxes the library raises on this thread, notes
// their texts and, unless told to leave them, dismisses them so that an
// unattended check never waits for a click.
#ifndef PORTCHECK_DIALOG_WATCHER_H
#define PORTCHECK_DIALOG_WATCHER_H

#include <string>
#include <vector>

struct SeenDialog {
    std::string title; // the title bar
    std::string body;  // the text inside the box
};

bool StartDialogWatcher(bool dismiss);
void StopDialogWatcher();

// Dialogs seen since the last call, oldest first.
std::vector<SeenDialog> TakeSeenDialogs();

#endif
