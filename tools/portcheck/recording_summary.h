// portcheck replay FILE: a recording (a trace of format 2, or a device
// written by hand) read with the library's own reader and summarised for
// the technician: its processes, their ports and sessions with the options
// that pick each for a replay, the calls and bytes, the failures and the
// longest silences. Nothing is loaded, opened or played.
#ifndef PORTCHECK_RECORDING_SUMMARY_H
#define PORTCHECK_RECORDING_SUMMARY_H

#include "options.h"

// 0 when the reader takes the file whole; 1, with its refusal and the line
// it was refused at, when it does not or the file cannot be read.
int SummariseRecording(const CheckOptions &options);

#endif
