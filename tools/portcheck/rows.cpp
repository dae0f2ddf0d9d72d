#include "rows.h"

#include "platform_text.h"

#include <stdio.h>

void RowLog::Add(const std::string &line) {
    if (printAtOnce_) {
        fputs(line.c_str(), stdout);
        fputc('\n', stdout);
        fflush(stdout);
    } else {
        held_.push_back(line);
    }
}

void RowLog::Flush() {
    for (const std::string &line : held_) {
        fputs(line.c_str(), stdout);
        fputc('\n', stdout);
    }
    fflush(stdout);
    held_.clear();
    printAtOnce_ = true;
}

std::string SlotList(const Slots &slots) {
    std::string out = "[";
    for (int i = 0; i < slots.count; ++i) {
        if (i) out += ' ';
        out += std::to_string(slots.values[i]);
    }
    return out + "]";
}

void RowLog::CallRow(const char *call, const Slots &before, const Slots &after, int32_t result,
                     const std::string &meaning) {
    char line[512];
    snprintf(line, sizeof line, "  %-15s %-26s -> %-26s = %-5ld %s", call, SlotList(before).c_str(),
             SlotList(after).c_str(), static_cast<long>(result), meaning.c_str());
    Add(line);
}

void RowLog::BufferRow(const char *call, const std::string &passed, int32_t result, const std::string &meaning) {
    char line[512];
    snprintf(line, sizeof line, "  %-15s %-56s = %-5ld %s", call, passed.c_str(), static_cast<long>(result),
             meaning.c_str());
    Add(line);
}

void RowLog::Note(const std::string &text) { Add("  " + text); }

std::string DialogText(const SeenDialog &dialog) {
    // The library puts its short error name in the body and the detail in
    // the title bar; show them in that order.
    return "dialog: " + EscapedBytes(dialog.body.data(), dialog.body.size()) + " | " +
           EscapedBytes(dialog.title.data(), dialog.title.size());
}

void RowLog::DialogRows() {
    for (const SeenDialog &dialog : dialogs_.Take()) Add("  " + DialogText(dialog));
}

void PrintSlotLegend() {
    fputs("Records are shown slot by slot, in record order:\n"
          "  OpenComm32      [portNumber - - handle]\n"
          "  SetCommState32  [baudRate parity dataBits stopBits status]\n"
          "  WriteComm32     [handle - count transferred error]  (ReadComm32 alike)\n"
          "  GetCommError32  [id inQueue errors ok]\n"
          "  CloseComm32     [handle]\n"
          "\n",
          stdout);
}
