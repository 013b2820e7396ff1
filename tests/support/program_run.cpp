// Starting the program under a pseudo-terminal or none, for the end-to-end tests.
#include "support/program_run.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// Generous: a sanitizer build takes about a minute over a 5 GiB input.
constexpr auto RUN_LIMIT = std::chrono::seconds(300);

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
  std::vector<char*> argv = {const_cast<char*>(PROGRAM_PATH())};
  for (const auto& argument : options.arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  execve(PROGRAM_PATH(), argv.data(), envp.data());
  _exit(127);
}

// Gives the program the caller's standard input and output, when the options name them.
void REDIRECT_STANDARD_STREAMS(const PROGRAM_OPTIONS& options) {
  if (options.stdin_handle >= 0 && dup2(options.stdin_handle, STDIN_FILENO) < 0) _exit(124);
  if (options.stdout_handle >= 0 && dup2(options.stdout_handle, STDOUT_FILENO) < 0) _exit(124);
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
// `options.close_terminal`, until `options.wait_for` has been seen and acted on.
std::string DRAIN(int fd, pid_t child, const PROGRAM_OPTIONS& options, PROGRAM_RESULT& result) {
  std::string bytes;
  const auto deadline = std::chrono::steady_clock::now() + RUN_LIMIT;
  char chunk[65536];
  for (;;) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      break;
    }
    pollfd pfd{fd, POLLIN, 0};
    const int ready = poll(&pfd, 1, 200);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) continue;
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got > 0) {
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
        if (options.close_terminal) break;
      }
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    break;
  }
  return bytes;
}

// Waits for the child to end, killing it once the run limit has passed.
void COLLECT_STATUS(pid_t child, PROGRAM_RESULT& result) {
  const auto deadline = std::chrono::steady_clock::now() + RUN_LIMIT;
  int status = 0;
  for (;;) {
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) break;
    if (ended < 0 && errno != EINTR) return;
    if (std::chrono::steady_clock::now() > deadline) kill(child, SIGKILL);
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
  result.terminal = DRAIN(master, child, options, result);
  close(master);
  COLLECT_STATUS(child, result);
  return result;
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
  if (options.stderr_target != STDERR_TARGET::CLOSED_PIPE) {
    result.error = DRAIN(pipe_fds[0], child, options, result);
    close(pipe_fds[0]);
  }
  COLLECT_STATUS(child, result);
  return result;
}
