// One row per call: the call, the record's slots before and after, the
// value returned and what it means. Rows are printed at once, or held back
// and printed only when the exchange they belong to goes wrong.
#ifndef PORTCHECK_ROWS_H
#define PORTCHECK_ROWS_H

#include <stdint.h>
#include <string>
#include <vector>

class RowLog {
public:
    explicit RowLog(bool printAtOnce) : printAtOnce_(printAtOnce) {}

    void CallRow(const char *call, const int32_t *before, const int32_t *after, int slots, int32_t result,
                 const std::string &meaning);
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
    std::vector<std::string> held_;
};

// The slot order of every record, printed once before the first row.
void PrintSlotLegend();

std::string SlotList(const int32_t *slots, int count);

#endif
