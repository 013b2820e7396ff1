// Threads on POSIX systems: a new thread inherits its creator's signal mask, so the mask is full
// while it is made.
#include <pthread.h>
#include <signal.h>

#include <system_error>

#include "platform/threads.h"

bool START_THREAD_WITHOUT_SIGNALS(std::thread& thread, void (*body)(void*), void* argument) {
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  bool started = true;
  try {
    thread = std::thread(body, argument);
  } catch (const std::system_error&) {
    started = false;
  }
  // A signal that came meanwhile is handled here, now.
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return started;
}
