#include "line_words.h"

#include <stddef.h>

static const char *const kParityWords[] = {"none", "odd", "even", "mark", "space"};
static const char *const kStopBitsCounts[] = {"1", "1.5", "2"};
static const char *const kStopBitsWords[] = {"1 stop bit", "1.5 stop bits", "2 stop bits"};

const char *ParityWord(int32_t code) { return code >= 0 && code <= 4 ? kParityWords[code] : NULL; }

const char *StopBitsCount(int32_t code) { return code >= 0 && code <= 2 ? kStopBitsCounts[code] : NULL; }

const char *StopBitsWords(int32_t code) { return code >= 0 && code <= 2 ? kStopBitsWords[code] : NULL; }
