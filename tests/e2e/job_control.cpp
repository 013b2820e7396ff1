// Job control as a shell does it, seen through /proc and the program's own terminal.
#include "e2e/job_control.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "e2e/stream_handles.h"

namespace {

// Waits up to a few seconds until `pid` is stopped (`stopped`) or not.
bool WAIT_FOR_STATE(pid_t pid, bool stopped) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < deadline) {
    if ((PROCESS_STATE(pid) == 'T') == stopped) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace

const std::string SHELL_TEXT = "\x1b[H\x1b[2J[1]+  Stopped                 vornstrip\x1b[2;1H$ ";

const std::string BANNER = "The VORN Project Presents The VORN File Stripper. Version 1.00ß.";

bool WAIT_UNTIL_STOPPED(pid_t pid) {
  return WAIT_FOR_STATE(pid, true);
}

bool WAIT_UNTIL_RUNNING(pid_t pid) {
  return WAIT_FOR_STATE(pid, false);
}

void WRITE_TO_ITS_TERMINAL(pid_t program, const std::string& text) {
  const int terminal = open(("/proc/" + std::to_string(program) + "/fd/2").c_str(), O_WRONLY);
  ASSERT_GE(terminal, 0);
  EXPECT_TRUE(WRITE_ALL_OF(terminal, text));
  close(terminal);
}

bool STOP_OVERWRITE_AND_CONTINUE(pid_t job, const std::function<void()>& while_stopped,
                                 int stop_signal) {
  kill(job, stop_signal);
  const bool stopped = WAIT_UNTIL_STOPPED(job);
  while_stopped();
  WRITE_TO_ITS_TERMINAL(job, SHELL_TEXT);
  kill(job, SIGCONT);
  return stopped;
}
