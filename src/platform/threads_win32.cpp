// Threads on Windows: a console's Ctrl+C and Ctrl+Break come on a thread of their own, so a new
// thread has nothing to block.
#include <system_error>

#include "platform/threads.h"

bool START_THREAD_WITHOUT_SIGNALS(std::thread& thread, void (*body)(void*), void* argument) {
  try {
    thread = std::thread(body, argument);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}
