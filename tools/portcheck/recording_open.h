// A recording opened and checked whole as a replay's open would check it,
// for portcheck replay and portcheck view alike: the same refusal, with the
// same line and reason, whichever reads it.
#ifndef PORTCHECK_RECORDING_OPEN_H
#define PORTCHECK_RECORDING_OPEN_H

#include "recording_sessions.h"

#include <stdint.h>

#include <string>

struct RecordingRefused {
    std::string words; // after "REFUSED": " at line 9: why", or ": why"
    bool opened;       // the file opened, and its content was refused
    uint32_t code;     // what a port mapped to it refuses its open with
};

// Opens the file at path (ANSI, as the command line gives it) into reader
// and checks it. False, with why, when it cannot be opened or is refused;
// the reader's file is then closed.
bool OpenCheckedRecording(const std::string &path, RecordingReader *reader, bool *handWritten, uint32_t *lineCount,
                          RecordingRefused *why);

#endif
