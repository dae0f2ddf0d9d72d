#include "thread_pause.h"

#include <chrono>
#include <thread>

void ThreadPause(uint32_t ms) {
    if (ms == 0) {
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}
