// Starting the program under a pseudo-terminal or none, for the end-to-end tests.
#include "support/program_run.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

namespace {

// A program that for this long neither writes to its terminal nor reads or writes anything is
// taken to hang: it is killed and the test fails at once instead of at the suite's timeout.
constexpr auto STALL_LIMIT = std::chrono::seconds(5);
// A bound even for a program that stays busy: a sanitizer build takes some 20 s over a 5 GiB
// input.
constexpr auto RUN_LIMIT = std::chrono::seconds(90);

// The bytes a process has read and written through system calls so far, or -1 when the kernel
// does not say (the process is gone, or there is no /proc).
long long IO_BYTES(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  long long total = -1;
  std::string field;
  long long value = 0;
  while (io >> field >> value) {
    if (field == "rchar:" || field == "wchar:") total = (total < 0 ? 0 : total) + value;
  }
  return total;
}

// Watches a running program for progress: bytes it sent us, or any change in what it has read
// and written. Kills it once it stalls or runs too long, and fails the test saying which.
class WATCHDOG {
 public:
  WATCHDOG(pid_t child, const PROGRAM_OPTIONS& options, const PROGRAM_RESULT& result)
      : child_(child), options_(options), result_(result) {}

  // True once the program has been killed for stalling or running too long.
  bool fired() {
    if (fired_) return true;
    const auto now = std::chrono::steady_clock::now();
    const long long io = IO_BYTES(child_);
    if (io != io_) {
      io_ = io;
      last_progress_ = now;
    }
    const bool stalled = now - last_progress_ > STALL_LIMIT;
    if (!stalled && now - start_ < RUN_LIMIT) return false;
    fired_ = true;
    kill(child_, SIGKILL);
    ADD_FAILURE() << "the program was killed: "
                  << (stalled ? "for " + std::to_string(STALL_LIMIT.count()) +
                                    " s it wrote nothing to its terminal and read or wrote no file"
                              : "it ran longer than " + std::to_string(RUN_LIMIT.count()) + " s")
                  << (!options_.wait_for.empty() && !result_.seen
                          ? "; the terminal never showed \"" + options_.wait_for + "\""
                          : std::string())
                  << "; arguments:" << arguments();
    return true;
  }

  // The program sent bytes.
  void progressed() { last_progress_ = std::chrono::steady_clock::now(); }

 private:
  std::string arguments() const {
    std::string all;
    for (const auto& argument : options_.arguments) all += " " + argument;
    return all;
  }

  pid_t child_;
  const PROGRAM_OPTIONS& options_;
  const PROGRAM_RESULT& result_;
  bool fired_ = false;
  long long io_ = -1;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_progress_ = start_;
};

std::vector<std::string> FULL_ENVIRONMENT(const PROGRAM_OPTIONS& options) {
  std::vector<std::string> env = {"TERM=xterm-256color", "LANG=C.UTF-8"};
  if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
  // Sanitizer settings pass through so a sanitized program reports the same way as the tests.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  // A test's own entry replaces a base entry of the same name.
  for (const auto& entry : options.environment) {
    const std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(env, [&](const std::string& base) { return base.rfind(name, 0) == 0; });
    env.push_back(entry);
  }
  return env;
}

[[noreturn]] void EXEC_PROGRAM(const PROGRAM_OPTIONS& options) {
  if (options.ignore_hangup) signal(SIGHUP, SIG_IGN);
  if (options.gid != static_cast<gid_t>(-1)) {
    if (setgroups(0, nullptr) != 0 || setgid(options.gid) != 0) _exit(125);
  }
  if (options.uid != static_cast<uid_t>(-1) && setuid(options.uid) != 0) _exit(125);
  // After the change of user, so the directory is entered with that user's rights.
  if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
  std::vector<std::string> env = FULL_ENVIRONMENT(options);
  std::vector<char*> argv;
  for (const auto& part : options.command) argv.push_back(const_cast<char*>(part.c_str()));
  if (argv.empty()) argv.push_back(const_cast<char*>(PROGRAM_PATH()));
  for (const auto& argument : options.arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  execve(argv[0], argv.data(), envp.data());
  _exit(127);
}

// Gives the program the caller's standard input and output, when the options name them.
void REDIRECT_STANDARD_STREAMS(const PROGRAM_OPTIONS& options) {
  if (options.stdin_handle >= 0 && dup2(options.stdin_handle, STDIN_FILENO) < 0) _exit(124);
  if (options.stdout_handle >= 0 && dup2(options.stdout_handle, STDOUT_FILENO) < 0) _exit(124);
  if (options.stdin_closed) close(STDIN_FILENO);
  if (options.stdout_closed) close(STDOUT_FILENO);
}

// Called in the session leader of the terminal: runs the program as a foreground job and ends as
// it ended. A process group whose parent is outside its session is orphaned, and the system
// ignores stops for such a group; a job under a shell is not.
[[noreturn]] void RUN_AS_FOREGROUND_JOB(const PROGRAM_OPTIONS& options) {
  const int terminal = open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (terminal < 0) _exit(123);
  // A background group may not hand the terminal over; this one may, as a shell does.
  signal(SIGTTOU, SIG_IGN);
  const pid_t job = fork();
  if (job < 0) _exit(123);
  if (job == 0) {
    setpgid(0, 0);
    tcsetpgrp(terminal, getpid());
    signal(SIGTTOU, SIG_DFL);
    EXEC_PROGRAM(options);
  }
  // Both sides set the group, so that it is set whichever runs first.
  setpgid(job, job);
  tcsetpgrp(terminal, job);
  // This process never execs, so close-on-exec does not apply to it: it lets go of every
  // descriptor but the terminal itself, so that one end of a test's pipe held here cannot keep an
  // end of file away. The terminal stays open until the job has been reaped, as under a shell.
  dup2(terminal, STDIN_FILENO);
  closefrom(STDIN_FILENO + 1);
  int status = 0;
  while (waitpid(job, &status, 0) < 0) {
    if (errno != EINTR) _exit(122);
  }
  if (WIFSIGNALED(status)) {
    signal(WTERMSIG(status), SIG_DFL);
    raise(WTERMSIG(status));
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 121);
}

bool STILL_RUNNING(pid_t child) {
  // WNOWAIT leaves the child to be reaped later, with its status.
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == 0;
}

// Reads `fd` until end of file or error (EIO on a pty master once the child is gone), or, with
// `options.close_terminal`, until `options.wait_for` has been seen and acted on, or, with
// `options.until_ended`, until a whole quiet poll has passed after the child was seen gone.
std::string DRAIN(int fd, pid_t child, const PROGRAM_OPTIONS& options, PROGRAM_RESULT& result,
                  WATCHDOG& watchdog) {
  std::string bytes;
  char chunk[65536];
  bool gone = false;
  for (;;) {
    if (watchdog.fired()) break;
    pollfd pfd{fd, POLLIN, 0};
    const int ready = poll(&pfd, 1, 200);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      if (options.until_ended && gone) break;
      gone = options.until_ended && !STILL_RUNNING(child);
      continue;
    }
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got > 0) {
      watchdog.progressed();
      // Only the new bytes and a wait_for's length before them can hold a first appearance.
      const size_t from =
          bytes.size() > options.wait_for.size() ? bytes.size() - options.wait_for.size() : 0;
      bytes.append(chunk, static_cast<size_t>(got));
      if (!result.seen && !options.wait_for.empty() &&
          bytes.find(options.wait_for, from) != std::string::npos) {
        result.seen = true;
        result.seen_mid_run = STILL_RUNNING(child);
        // A job's process group bears its process id, and it is the terminal's foreground group.
        if (options.when_seen) options.when_seen(options.as_shell_job ? tcgetpgrp(fd) : child);
        if (!options.typed.empty() && write(fd, options.typed.data(), options.typed.size()) < 0) {
          ADD_FAILURE() << "the keys could not be typed: " << std::strerror(errno);
        }
        if (options.close_terminal) break;
      }
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    break;
  }
  return bytes;
}

// Waits for the child to end, killing it once the watchdog fires.
void COLLECT_STATUS(pid_t child, PROGRAM_RESULT& result, WATCHDOG& watchdog) {
  int status = 0;
  for (;;) {
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) break;
    if (ended < 0 && errno != EINTR) return;
    watchdog.fired();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
}

}  // namespace

const char* PROGRAM_PATH() {
  if (const char* path = std::getenv("VORNSTRIP_UNDER_TEST")) return path;
  return VORNSTRIP_BINARY;
}

PROGRAM_RESULT RUN_IN_TERMINAL(const PROGRAM_OPTIONS& options) {
  PROGRAM_RESULT result;
  winsize size{};
  size.ws_col = static_cast<unsigned short>(options.columns);
  size.ws_row = static_cast<unsigned short>(options.rows);
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) return result;
  if (child == 0) {
    if (options.output_to_null) {
      const int null_fd = open("/dev/null", O_WRONLY);
      dup2(null_fd, STDOUT_FILENO);
      dup2(null_fd, STDERR_FILENO);
    }
    REDIRECT_STANDARD_STREAMS(options);
    if (options.as_shell_job) RUN_AS_FOREGROUND_JOB(options);
    EXEC_PROGRAM(options);
  }
  WATCHDOG watchdog(child, options, result);
  result.terminal = DRAIN(master, child, options, result, watchdog);
  close(master);
  COLLECT_STATUS(child, result, watchdog);
  return result;
}

PROGRAM_OPTIONS RUN_OPTIONS(std::vector<std::string> arguments, const std::string& directory) {
  PROGRAM_OPTIONS options;
  options.arguments = std::move(arguments);
  options.directory = directory;
  return options;
}

PROGRAM_RESULT RUN_IN_TERMINAL(std::vector<std::string> arguments, const std::string& directory) {
  return RUN_IN_TERMINAL(RUN_OPTIONS(std::move(arguments), directory));
}

PROGRAM_RESULT RUN_WITHOUT_TERMINAL(const PROGRAM_OPTIONS& options) {
  PROGRAM_RESULT result;
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return result;
  // A pipe with no reader: what the program writes to it raises SIGPIPE, or fails with EPIPE.
  if (options.stderr_target == STDERR_TARGET::CLOSED_PIPE) close(pipe_fds[0]);
  const pid_t child = fork();
  if (child < 0) return result;
  if (child == 0) {
    setsid();  // a new session has no controlling terminal, so /dev/tty cannot be opened
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    REDIRECT_STANDARD_STREAMS(options);
    if (options.stderr_target == STDERR_TARGET::CLOSED) {
      close(STDERR_FILENO);
    } else {
      dup2(pipe_fds[1], STDERR_FILENO);
    }
    if (null_fd > STDERR_FILENO) close(null_fd);
    if (options.stderr_target != STDERR_TARGET::CLOSED_PIPE) close(pipe_fds[0]);
    close(pipe_fds[1]);
    EXEC_PROGRAM(options);
  }
  close(pipe_fds[1]);
  WATCHDOG watchdog(child, options, result);
  if (options.stderr_target != STDERR_TARGET::CLOSED_PIPE) {
    result.error = DRAIN(pipe_fds[0], child, options, result, watchdog);
    close(pipe_fds[0]);
  }
  COLLECT_STATUS(child, result, watchdog);
  return result;
}
