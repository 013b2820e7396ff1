// Threads that do a file layer's waiting work beside the main thread, and never take a signal.
#pragma once

#include <thread>

// Starts `body(argument)` on `thread` with every signal blocked in it, from its first instruction
// on, so that each signal sent to the process is handled by the thread that handles it today.
// False when the system gives no thread.
bool START_THREAD_WITHOUT_SIGNALS(std::thread& thread, void (*body)(void*), void* argument);
