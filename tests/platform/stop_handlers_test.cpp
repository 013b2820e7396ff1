// The stop handler in a process of its own: a continue that comes while the stop is prepared
// cancels it, and with none the stop takes effect. Needs POSIX signals and job control.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/interruptions.h"

namespace {

// The hook a stop runs first, in the test's child: a continue sent meanwhile, as a supervisor's
// `kill -CONT` right after its `kill -TSTP` comes while the terminal is being restored.
void CONTINUE_WHILE_PREPARED() {
  kill(getpid(), SIGCONT);
}

void NOTHING() {}

// How the child ended, waiting a few seconds: 'E' exited with 0, 'S' stopped, '?' anything else.
char OUTCOME_OF(pid_t child) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    const pid_t ended = waitpid(child, &status, WNOHANG | WUNTRACED);
    if (ended == child && WIFSTOPPED(status)) return 'S';
    if (ended == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 'E' : '?';
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return '?';
}

TEST(StopHandlers, AContinueWhileTheStopIsPreparedCancelsItAndNoneLetsItStop) {
  struct CASE {
    const char* how;
    INTERRUPTION_HOOK before_stop;
    char outcome;
  };
  const CASE cases[] = {{"continued in the hook", CONTINUE_WHILE_PREPARED, 'E'},
                        {"not continued", NOTHING, 'S'}};
  for (const CASE& test : cases) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A group of its own under the test, in the test's session: not orphaned, so the system
      // carries a stop out rather than drop it.
      setpgid(0, 0);
      INSTALL_STOP_HANDLERS(test.before_stop);
      kill(getpid(), SIGTSTP);
      // Every stop asks for a repaint, whether it took effect or was cancelled.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (!TAKE_REPAINT_REQUEST()) {
        if (std::chrono::steady_clock::now() > deadline) _exit(3);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      _exit(0);
    }
    const char outcome = OUTCOME_OF(child);
    EXPECT_EQ(outcome, test.outcome) << test.how;
    if (outcome == 'S') {
      kill(child, SIGCONT);
      EXPECT_EQ(OUTCOME_OF(child), 'E') << test.how << ": after the continue";
    } else if (outcome == '?') {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
  }
}

}  // namespace
