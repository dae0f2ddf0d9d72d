// A critical section and a manual-reset event: the condition variables of
// later Windows are not on every Windows the DLL loads on. A wake sets the
// event; the last waiter to come back resets it. A waiter that comes to an
// event still set returns at once and checks again, which costs a turn and
// loses no wake.
//
// The event's calls are found in kernel32 when the first wait starts, not
// imported: a library whose ports never wait keeps the imports it had.
#include "thread_wait.h"

#include <windows.h>

namespace {

struct EventCalls {
    decltype(&::CreateEventA) create;
    decltype(&::SetEvent) set;
    decltype(&::ResetEvent) reset;
    decltype(&::WaitForSingleObject) wait;
};

EventCalls g_event;

template <class Fn> bool Resolve(HMODULE module, const char *name, Fn *fn) {
    // The platform hands every export back as one generic pointer type.
    *fn = reinterpret_cast<Fn>(reinterpret_cast<void *>(GetProcAddress(module, name)));
    return *fn != NULL;
}

// False when kernel32 lacks one of them; the waits then go in slices.
bool ResolveEventCalls() {
    if (g_event.create != NULL) return true;
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    if (kernel == NULL) return false;
    EventCalls c;
    if (!Resolve(kernel, "CreateEventA", &c.create) || !Resolve(kernel, "SetEvent", &c.set) ||
        !Resolve(kernel, "ResetEvent", &c.reset) || !Resolve(kernel, "WaitForSingleObject", &c.wait))
        return false;
    g_event = c;
    return true;
}

struct Parts {
    CRITICAL_SECTION lock;
    HANDLE woken;
    LONG waiting;
};
static_assert(sizeof(Parts) <= sizeof(ThreadWait::storage), "ThreadWait room");

Parts &Of(ThreadWait *wait) { return *reinterpret_cast<Parts *>(wait->storage); }

} // namespace

void ThreadWaitStart(ThreadWait *wait) {
    Parts &p = Of(wait);
    InitializeCriticalSection(&p.lock);
    p.woken = ResolveEventCalls() ? g_event.create(NULL, TRUE, FALSE, NULL) : NULL;
    p.waiting = 0;
}

void ThreadWaitEnd(ThreadWait *wait) {
    Parts &p = Of(wait);
    if (p.woken != NULL) CloseHandle(p.woken);
    DeleteCriticalSection(&p.lock);
}

void ThreadWaitLock(ThreadWait *wait) { EnterCriticalSection(&Of(wait).lock); }
void ThreadWaitUnlock(ThreadWait *wait) { LeaveCriticalSection(&Of(wait).lock); }

void ThreadWaitFor(ThreadWait *wait, uint32_t ms) {
    Parts &p = Of(wait);
    ++p.waiting;
    LeaveCriticalSection(&p.lock);
    // Without an event, a wait in slices still sees every change.
    if (p.woken != NULL) {
        g_event.wait(p.woken, ms == kWaitForever ? INFINITE : ms);
    } else {
        Sleep(ms < 10 ? ms : 10);
    }
    EnterCriticalSection(&p.lock);
    if (--p.waiting == 0 && p.woken != NULL) g_event.reset(p.woken);
}

// With no waiter there is no one to wake: the event is left alone, which
// spares each write a call into the system. Waiters count themselves under
// the lock this is called with, so none is missed.
void ThreadWaitWakeAll(ThreadWait *wait) {
    Parts &p = Of(wait);
    if (p.woken != NULL && p.waiting > 0) g_event.set(p.woken);
}
