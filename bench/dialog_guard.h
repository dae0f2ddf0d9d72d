// A failure inside the library shows a modal dialog, which would hold the
// benchmark for ever: every dialog on this thread is read, counted and
// dismissed at once.
#ifndef SEVRINPORT_BENCH_DIALOG_GUARD_H
#define SEVRINPORT_BENCH_DIALOG_GUARD_H

bool DialogGuardInstall();
int DialogGuardCount();

#endif
