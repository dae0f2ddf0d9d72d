// A replayed port's map entry: replay://PATH[?OPTIONS], the path as the
// settings file gives it (replay_path.h makes it whole) and the options of
// replay_options.h. The library's opens, the port map's judgement and the
// port checker read it by this one grammar.
#ifndef SEVRINPORT_REPLAY_REPLAY_ENTRY_H
#define SEVRINPORT_REPLAY_REPLAY_ENTRY_H

#include "../text/bounded_text.h"
#include "replay_options.h"
#include "replay_script.h"

#include <stddef.h>

extern const char kReplayScheme[]; // "replay://", matched without case

// The path into path (cut entries are refused, never opened: size is
// kReplayPathSize) and the options. False, with the reason when asked for,
// for an entry that names no recording, a path too long, or options that
// do not parse.
bool ParseReplayEntry(const char *text, char *path, size_t size, ReplayOptions *options, EntryReason *reason = NULL);

// What an entry that parses is, in the port checker's words.
void DescribeReplayEntry(const char *text, BoundedText *said);

#endif
