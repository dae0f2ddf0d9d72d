#include "diagnostic_watch.h"

#include <stddef.h>

DiagnosticWatch g_diagnosticWatch = {NULL, NULL};
