// portcheck replay FILE: a recording (a trace of format 2, or a device
// written by hand) read with the library's own reader and summarised for
// the technician: its processes, their ports and sessions with the options
// that pick each for a replay, the calls and bytes, the failures and the
// longest silences. Nothing is loaded, opened or played.
#ifndef PORTCHECK_RECORDING_SUMMARY_H
#define PORTCHECK_RECORDING_SUMMARY_H

#include "options.h"
#include "recording_sessions.h"

#include <string>

// 0 when the reader takes the file whole; 1, with its refusal and the line
// it was refused at, when it does not or the file cannot be read.
int SummariseRecording(const CheckOptions &options);

// The lines the summary heads each process and port with, which the view's
// header repeats: "process 4100 (line 1): program ...", "COM7 session 1,
// lines 3 to 40, ended at line 41: ?process=4100&session=1&port=7", and a
// port of no session with why.
std::string ProcessHeading(const RecordingProcess &process);
std::string SessionHeading(const RecordingProcess &process, const RecordingPort &port, const RecordedSession &session,
                           uint32_t lineCount);
std::string NoSessionHeading(const RecordingPort &port);
// And the line under a process whose id an earlier one had, in place of
// its ports.
extern const char kReusedProcessLine[];

#endif
