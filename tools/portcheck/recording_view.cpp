#include "recording_view.h"

#include "page_packing.h"
#include "platform_text.h"
#include "recording_open.h"
#include "recording_sessions.h"
#include "view_page.h"
#include "view_payload.h"

#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const char kDataMark[] = "{{DATA}}";

// The page as a whole into a file of its own beside the page, then moved
// over it: a reader never meets half a page, and a failed write leaves the
// old one.
uint32_t WritePage(const std::string &page, const std::string &data) {
    const std::string html = ViewPageTemplate();
    const size_t mark = html.find(kDataMark);
    const std::string temporary = page + "." + std::to_string(GetCurrentProcessId()) + ".tmp";
    FILE *f = fopen(temporary.c_str(), "wb");
    if (f == NULL) return GetLastError() != 0 ? GetLastError() : ERROR_CANNOT_MAKE;
    bool whole = fwrite(html.data(), 1, mark, f) == mark;
    whole = whole && fwrite(data.data(), 1, data.size(), f) == data.size();
    const size_t tail = html.size() - mark - (sizeof kDataMark - 1);
    whole = whole && fwrite(html.data() + mark + sizeof kDataMark - 1, 1, tail, f) == tail;
    whole = fclose(f) == 0 && whole;
    uint32_t error = whole ? 0 : ERROR_WRITE_FAULT;
    if (error == 0 && !MoveFileExA(temporary.c_str(), page.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = GetLastError();
    if (error != 0) DeleteFileA(temporary.c_str());
    return error;
}

std::string Megabytes(uint64_t bytes) {
    char text[32];
    snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1048576.0);
    return text;
}

} // namespace

std::string DefaultPagePath(const std::string &recording) {
    const size_t n = recording.size();
    if (n > 4 && _stricmp(recording.c_str() + n - 4, ".txt") == 0) return recording.substr(0, n - 4) + ".html";
    return recording + ".html";
}

int ViewRecording(const CheckOptions &options) {
    const std::string &path = options.recordingPath;
    const std::string page = options.pagePath.empty() ? DefaultPagePath(path) : options.pagePath;
    printf("portcheck: recording %s, read with the library's own reader and drawn as %s\n", path.c_str(), page.c_str());
    std::unique_ptr<RecordingReader> reader(new RecordingReader());
    bool handWritten = false;
    uint32_t lineCount = 0;
    RecordingRefused refused;
    if (!OpenCheckedRecording(path, reader.get(), &handWritten, &lineCount, &refused)) {
        printf("view REFUSED%s\n", refused.words.c_str());
        if (refused.opened)
            printf("no page is written; a port mapped to it refuses its open with %s\n",
                   ErrorCodeText(refused.code).c_str());
        return 1;
    }
    // The check read the file to its end: its size is where it stopped.
    const RecordingLines &checked = reader->space.lines;
    std::unique_ptr<ViewPayload> payload(new ViewPayload());
    StartViewPayload(payload.get(), handWritten, checked.bufferOffset + checked.used);
    ViewPayload *v = payload.get();
    RecordingContents contents;
    ReplayRefusal refusal;
    const bool read = ReadRecordingContents(reader.get(), handWritten, lineCount, &contents, &refusal,
                                            [v](const RecordingLine &line, const RecordedLine &parsed, int process) {
                                                TakeViewLine(v, line, parsed, process);
                                            });
    ReplayFileClose(reader->file);
    if (!read) {
        printf("view REFUSED at line %u: %s\nno page is written\n", refusal.line, refusal.why);
        return 1;
    }
    const size_t calls = payload->events.size();
    ViewPacked packed = PackViewPayload(payload.get(), contents, path);
    payload.reset();
    const uint64_t unpacked = packed.text.size() + packed.rest.size();
    const std::vector<uint8_t> deflated = Deflated(
        {PackedPart{packed.text.data(), packed.text.size()}, PackedPart{packed.rest.data(), packed.rest.size()}});
    packed = ViewPacked();
    const uint32_t written = WritePage(page, Base64(deflated.data(), deflated.size()));
    if (written != 0) {
        printf("view FAILED: the page %s cannot be written: %s\n", page.c_str(), ErrorCodeText(written).c_str());
        return 1;
    }
    printf("view OK: %u lines read whole, %zu entries drawn; %s (%s unpacked in the page)\n", lineCount, calls,
           page.c_str(), Megabytes(unpacked).c_str());
    return 0;
}
