// portcheck view FILE [--output PAGE]: a recording drawn as one page that
// opens from a file, with nothing to install: the header portcheck replay
// lists, a timeline of every call and the bytes each way, the conversation
// as text, and a search. The recording is read with the library's own
// reader and refused as a replay would refuse it; a refused file leaves no
// page behind.
#ifndef PORTCHECK_RECORDING_VIEW_H
#define PORTCHECK_RECORDING_VIEW_H

#include "options.h"

#include <string>

// 0 when the page is written; 1 when the recording is refused or the page
// cannot be written.
int ViewRecording(const CheckOptions &options);

// Where the page goes without --output: beside the recording, .txt
// replaced by .html, or .html added.
std::string DefaultPagePath(const std::string &recording);

#endif
