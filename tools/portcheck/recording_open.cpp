#include "recording_open.h"

#include "platform_text.h"
#include "utf8_text.h"

bool OpenCheckedRecording(const std::string &path, RecordingReader *reader, bool *handWritten, uint32_t *lineCount,
                          RecordingRefused *why) {
    const uint32_t error = ReplayFileOpen(AsUtf8(path).c_str(), &reader->file);
    if (error != 0) {
        const std::string reason = error == kErrorNotAFile ? kNotAFileReason : "the file cannot be opened";
        *why = {": " + reason + ": " + ErrorCodeText(error), false, error};
        return false;
    }
    ReplayRefusal refusal;
    if (CheckRecording(reader->file, &reader->space, handWritten, lineCount, &refusal)) return true;
    const std::string at = refusal.line != 0 ? " at line " + std::to_string(refusal.line) : "";
    *why = {at + ": " + refusal.why, true, refusal.code};
    ReplayFileClose(reader->file);
    return false;
}
