// One row per call: the call, the record's slots before and after, the
// value returned and what it means. Rows are printed at once, or held back
// and printed only when the exchange they belong to goes wrong.
#ifndef PORTCHECK_ROWS_H
#define PORTCHECK_ROWS_H

#include "winsupport/dialog_watcher.h"

#include <stdint.h>
#include <string.h>
#include <string>
#include <vector>

// A record's 32-bit slots in record order, as the legend lists them.
struct Slots {
    template <typename Record> explicit Slots(const Record &record) : count(sizeof record / sizeof(int32_t)) {
        static_assert(sizeof record <= sizeof values, "a record of at most eight slots");
        memcpy(values, &record, sizeof record);
    }
    int32_t values[8];
    int count;
};

class RowLog {
public:
    RowLog(bool printAtOnce, DialogWatcher &dialogs) : printAtOnce_(printAtOnce), dialogs_(dialogs) {}

    void CallRow(const char *call, const Slots &before, const Slots &after, int32_t result, const std::string &meaning);
    void BufferRow(const char *call, const std::string &passed, int32_t result, const std::string &meaning);
    // Something the checker itself did to the port, or a plain remark.
    void Note(const std::string &text);
    // Rows for the dialogs that the last call raised.
    void DialogRows();

    // Prints whatever was held back, then prints at once from here on.
    void Flush();

private:
    void Add(const std::string &line);

    bool printAtOnce_;
    DialogWatcher &dialogs_;
    std::vector<std::string> held_;
};

// The slot order of every record, printed once before the first row.
void PrintSlotLegend();

std::string SlotList(const Slots &slots);

// "dialog: BODY | TITLE", escaped: how every dialog is shown.
std::string DialogText(const SeenDialog &dialog);

#endif
