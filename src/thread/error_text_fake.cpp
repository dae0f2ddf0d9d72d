// A message that names its code, so a test sees which code was asked for.
#include "error_text.h"

#include <stdio.h>

void PlatformErrorText(uint32_t code, char *text, size_t size) { (void)snprintf(text, size, "(message %u)", code); }
