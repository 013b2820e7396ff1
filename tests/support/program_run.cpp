// Starting the program under a pseudo-terminal or none, for the end-to-end tests.
#include "support/program_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// A program that for this long neither writes to its terminal nor reads or writes anything, and
// is not waiting for a processor either, is taken to hang: it is killed and the test fails at once
// instead of at the suite's timeout.
constexpr auto STALL_LIMIT = std::chrono::seconds(5);
// The same for a program started through another (a loader such as Wine, a wrapper): Wine's own
// server, which the program waits on while it starts, is no process of the run's session, and on
// a busy machine its start alone can take seconds.
constexpr auto STALL_LIMIT_THROUGH_ANOTHER = std::chrono::seconds(20);
// The most one check counts towards a stall. The checks come at least every 200 ms; a longer gap
// is this process, or the whole machine, not being run, and the program is not to blame for it.
constexpr auto LONGEST_GAP_COUNTED = std::chrono::milliseconds(500);
// A bound even for a program that stays busy, in processor time, so that a machine running many
// tests at once does not end a run that only waits its turn: a sanitizer build takes some 13 s over
// a 5 GiB input.
constexpr auto RUN_LIMIT = std::chrono::seconds(90);
// And on the clock, for a run that waits in the kernel for good; below CTest's timeout (600 s), so
// that such a run is still reported here, naming it.
constexpr auto WALL_LIMIT = std::chrono::seconds(400);

// The kernel function `pid` sleeps in, "" when none or not known.
std::string WAITS_IN(pid_t pid) {
  std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
  std::string name;
  std::getline(wchan, name);
  return name == "0" ? std::string() : name;
}

// The fields of /proc/<pid>/stat after the process's name, from its state on; empty when the
// process is gone.
std::istringstream STAT_FIELDS(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The name, in parentheses, may hold blanks and parentheses of its own.
  const size_t name_end = line.rfind(')');
  return std::istringstream(name_end == std::string::npos ? std::string()
                                                          : line.substr(name_end + 1));
}

// One process of a run as /proc shows it.
struct PROCESS_SEEN {
  pid_t pid = 0;
  char state = '?';
  double processor_seconds = 0;  // the user and system time it has used
};

// The live processes of the session `leader` leads: all that a run started, which is the session's
// leader (the job under a job-control shell, Wine's programs and the services Wine starts for
// them), but not what left the session (Wine's server). Zombies are left out.
std::vector<PROCESS_SEEN> SESSION_OF(pid_t leader) {
  std::vector<PROCESS_SEEN> all;
  DIR* listing = opendir("/proc");
  if (listing == nullptr) return all;
  const double ticks_per_second = static_cast<double>(sysconf(_SC_CLK_TCK));
  while (dirent* entry = readdir(listing)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    std::istringstream fields = STAT_FIELDS(pid);
    char state = '?';
    long parent = 0, group = 0, session = 0;
    if (!(fields >> state >> parent >> group >> session) || session != leader || state == 'Z') {
      continue;
    }
    // Then the terminal, its group, the flags and four fault counts; then the user and the system
    // time, in ticks.
    std::string skipped;
    for (int field = 0; field < 7; ++field) fields >> skipped;
    unsigned long long user = 0, system = 0;
    fields >> user >> system;
    all.push_back({pid, state, static_cast<double>(user + system) / ticks_per_second});
  }
  closedir(listing);
  return all;
}

// Watches a running program for progress: bytes it sent us, any change in what the processes of
// its run have read and written, or one of them being busy (running, waiting for a processor or in
// a wait the kernel does not interrupt). Kills it once it has made none over STALL_LIMIT (or
// STALL_LIMIT_THROUGH_ANOTHER) of this process's own watching, or has run too long, and fails the
// test saying which and where the run's processes were waiting.
class WATCHDOG {
 public:
  WATCHDOG(pid_t child, const PROGRAM_OPTIONS& options, const PROGRAM_RESULT& result)
      : child_(child), options_(options), result_(result) {}

  // True once the program has been killed for stalling or running too long.
  bool fired() {
    if (fired_) return true;
    const auto now = std::chrono::steady_clock::now();
    quiet_ += std::min<std::chrono::steady_clock::duration>(now - last_check_, LONGEST_GAP_COUNTED);
    last_check_ = now;
    if (now - last_look_ >= LOOK_EVERY) {
      last_look_ = now;
      look();
    }
    const auto stall_limit = options_.command.empty() ? STALL_LIMIT : STALL_LIMIT_THROUGH_ANOTHER;
    const bool stalled = quiet_ > stall_limit;
    const auto ran = now - start_;
    const bool too_long = ran > WALL_LIMIT || processor_time_ > RUN_LIMIT;
    if (!stalled && !too_long) return false;
    fired_ = true;
    const std::string processes = where();
    kill(child_, SIGKILL);
    ADD_FAILURE() << "the program was killed: "
                  << (stalled ? "for " + std::to_string(stall_limit.count()) +
                                    " s it wrote nothing to its terminal, read or wrote no file "
                                    "and was not busy"
                              : "it used more than " + std::to_string(RUN_LIMIT.count()) +
                                    " s of processor time or ran " +
                                    std::to_string(WALL_LIMIT.count()) + " s")
                  << (!options_.wait_for.empty() && !result_.seen
                          ? "; the terminal never showed \"" + options_.wait_for + "\""
                          : std::string())
                  << "; arguments:" << arguments() << "; processes:" << processes;
    return true;
  }

  // The program sent bytes.
  void progressed() { quiet_ = {}; }

 private:
  // How often the run's processes are looked at: a look reads /proc through.
  static constexpr auto LOOK_EVERY = std::chrono::milliseconds(100);

  // The run made progress since the last look when what its processes have read and written
  // changed, or one of them is busy. Takes the processor time they have used too.
  void look() {
    long long io = 0;
    bool busy = false;
    double seconds = 0;
    for (const PROCESS_SEEN& process : SESSION_OF(child_)) {
      io += std::max(IO_BYTES(process.pid), 0LL);
      busy = busy || process.state == 'R' || process.state == 'D';
      seconds += process.processor_seconds;
    }
    if (io != io_ || busy) quiet_ = {};
    io_ = io;
    processor_time_ = std::chrono::duration<double>(seconds);
  }

  // Each process of the run, its state and the kernel function it waits in.
  std::string where() const {
    std::string all;
    for (const PROCESS_SEEN& process : SESSION_OF(child_)) {
      all.append(" ").append(std::to_string(process.pid)).append(" ").push_back(process.state);
      const std::string waits_in = WAITS_IN(process.pid);
      if (!waits_in.empty()) all.append(" in ").append(waits_in);
    }
    return all;
  }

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
  std::chrono::steady_clock::time_point last_check_ = start_;
  std::chrono::steady_clock::time_point last_look_ = start_;
  std::chrono::steady_clock::duration quiet_{};
  std::chrono::duration<double> processor_time_{};  // the run's, at the last look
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

// The program's command line and environment, made before the fork: the child of a process with
// other threads (a test's feeder, its reader) may call nothing that allocates, since another
// thread may have held the allocator's lock at the fork, and the child would wait on it for good.
class EXEC_ARGUMENTS {
 public:
  explicit EXEC_ARGUMENTS(const PROGRAM_OPTIONS& options) : env_(FULL_ENVIRONMENT(options)) {
    for (const auto& part : options.command) argv_.push_back(const_cast<char*>(part.c_str()));
    if (argv_.empty()) argv_.push_back(const_cast<char*>(PROGRAM_PATH()));
    for (const auto& argument : options.arguments)
      argv_.push_back(const_cast<char*>(argument.c_str()));
    argv_.push_back(nullptr);
    for (auto& entry : env_) envp_.push_back(entry.data());
    envp_.push_back(nullptr);
  }
  // The pointers lead into the strings held here.
  EXEC_ARGUMENTS(const EXEC_ARGUMENTS&) = delete;
  EXEC_ARGUMENTS& operator=(const EXEC_ARGUMENTS&) = delete;

  char* const* argv() const { return argv_.data(); }
  char* const* envp() const { return envp_.data(); }

 private:
  std::vector<std::string> env_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

// In the child: only calls that are safe after a fork, then the program.
[[noreturn]] void EXEC_PROGRAM(const PROGRAM_OPTIONS& options, const EXEC_ARGUMENTS& exec) {
  if (options.ignore_hangup) signal(SIGHUP, SIG_IGN);
  if (options.gid != static_cast<gid_t>(-1)) {
    if (setgroups(0, nullptr) != 0 || setgid(options.gid) != 0) _exit(125);
  }
  if (options.uid != static_cast<uid_t>(-1) && setuid(options.uid) != 0) _exit(125);
  // After the change of user, so the directory is entered with that user's rights.
  if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
  execve(exec.argv()[0], exec.argv(), exec.envp());
  _exit(127);
}

// Gives the program the caller's standard input and output, when the options name them.
void REDIRECT_STANDARD_STREAMS(const PROGRAM_OPTIONS& options) {
  if (options.stdin_handle >= 0 && dup2(options.stdin_handle, STDIN_FILENO) < 0) _exit(124);
  if (options.stdout_handle >= 0 && dup2(options.stdout_handle, STDOUT_FILENO) < 0) _exit(124);
  if (options.stdin_closed) close(STDIN_FILENO);
  if (options.stdout_closed) close(STDOUT_FILENO);
}

// The job control the shell was asked for (SIGUSR1: fg, SIGUSR2: bg, SIGURG: fg of a running
// job), 0 for none.
volatile sig_atomic_t JOB_REQUEST = 0;

void ASK_JOB_CONTROL(int signal_number) {
  JOB_REQUEST = signal_number;
}

// Called in the session leader of the terminal: runs the program as a job, in the foreground or
// the background, and ends as it ended. A process group whose parent is outside its session is
// orphaned, and the system ignores stops for such a group; a job under a shell is not.
[[noreturn]] void RUN_AS_JOB(const PROGRAM_OPTIONS& options, const EXEC_ARGUMENTS& exec) {
  const int terminal = open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (terminal < 0) _exit(123);
  // A background group may not hand the terminal over; this one may, as a shell does.
  signal(SIGTTOU, SIG_IGN);
  if (options.stop_background_writes) {
    termios modes{};
    if (tcgetattr(terminal, &modes) != 0) _exit(123);
    modes.c_lflag |= TOSTOP;
    if (tcsetattr(terminal, TCSANOW, &modes) != 0) _exit(123);
  }
  signal(SIGUSR1, ASK_JOB_CONTROL);
  signal(SIGUSR2, ASK_JOB_CONTROL);
  signal(SIGURG, ASK_JOB_CONTROL);
  const pid_t shell_group = getpgrp();
  const pid_t job = fork();
  if (job < 0) _exit(123);
  if (job == 0) {
    setpgid(0, 0);
    if (!options.in_background) tcsetpgrp(terminal, getpid());
    signal(SIGTTOU, SIG_DFL);
    signal(SIGUSR1, SIG_DFL);
    signal(SIGUSR2, SIG_DFL);
    signal(SIGURG, SIG_DFL);
    EXEC_PROGRAM(options, exec);
  }
  // Both sides set the group, so that it is set whichever runs first.
  setpgid(job, job);
  if (!options.in_background) tcsetpgrp(terminal, job);
  // This process never execs, so close-on-exec does not apply to it: it lets go of every
  // descriptor but the terminal itself, so that one end of a test's pipe held here cannot keep an
  // end of file away. The terminal stays open until the job has been reaped, as under a shell.
  dup2(terminal, STDIN_FILENO);
  closefrom(STDIN_FILENO + 1);
  int status = 0;
  for (;;) {
    const pid_t ended = waitpid(job, &status, WNOHANG);
    if (ended == job) break;
    if (ended < 0 && errno != EINTR) _exit(122);
    if (const int request = JOB_REQUEST; request != 0) {
      JOB_REQUEST = 0;
      tcsetpgrp(STDIN_FILENO, request == SIGUSR2 ? shell_group : job);
      if (request != SIGURG) killpg(job, SIGCONT);
    }
    usleep(1000);
  }
  if (WIFSIGNALED(status)) {
    signal(WTERMSIG(status), SIG_DFL);
    raise(WTERMSIG(status));
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 121);
}

// The first child of `shell`, waiting a few seconds for it to be started; -1 when none came.
pid_t JOB_OF(pid_t shell) {
  const std::string children =
      "/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) + "/children";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream listing(children);
    pid_t job = -1;
    if (listing >> job && job > 0) return job;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return -1;
}

bool STILL_RUNNING(pid_t child) {
  // WNOWAIT leaves the child to be reaped later, with its status.
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == 0;
}

// True while a process other than `leader` lives in the session `leader` leads: what the program
// started on its terminal (Wine's console host, which may still be drawing after the program has
// ended), not what daemonized out of it (Wine's server).
bool SESSION_LIVES(pid_t leader) {
  const std::vector<PROCESS_SEEN> session = SESSION_OF(leader);
  return std::any_of(session.begin(), session.end(),
                     [leader](const PROCESS_SEEN& process) { return process.pid != leader; });
}

// Reads `fd` until end of file or error (EIO on a pty master once the child is gone), or, with
// `options.close_terminal`, until `options.wait_for` has been seen and acted on, or, with
// `options.until_ended`, until a whole quiet poll has passed after the child and the rest of its
// session were seen gone. (A quiet poll after the child alone was not enough: once in some 80 runs
// Wine's console host sent the end of the screen later than that.)
std::string DRAIN(int fd, pid_t child, const PROGRAM_OPTIONS& options, PROGRAM_RESULT& result,
                  WATCHDOG& watchdog, RUNNING_PROGRAM* running = nullptr) {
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
      gone = options.until_ended && !STILL_RUNNING(child) && !SESSION_LIVES(child);
      continue;
    }
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got > 0) {
      watchdog.progressed();
      if (running != nullptr) running->received(chunk, static_cast<size_t>(got));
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

std::string RUNNING_PROGRAM::terminal() const {
  const std::lock_guard<std::mutex> held(lock_);
  return terminal_;
}

size_t RUNNING_PROGRAM::wait_for(const std::string& text, size_t from, int seconds) const {
  std::unique_lock<std::mutex> held(lock_);
  size_t at = std::string::npos;
  grown_.wait_for(held, std::chrono::seconds(seconds), [&] {
    at = terminal_.find(text, from);
    return at != std::string::npos;
  });
  return at;
}

void RUNNING_PROGRAM::type(const std::string& keys) const {
  EXPECT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

void RUNNING_PROGRAM::received(const char* bytes, size_t size) {
  {
    const std::lock_guard<std::mutex> held(lock_);
    terminal_.append(bytes, size);
  }
  grown_.notify_all();
}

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

char PROCESS_STATE(pid_t pid) {
  char state = '?';
  STAT_FIELDS(pid) >> state;
  return state;
}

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
  const EXEC_ARGUMENTS exec(options);
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) return result;
  if (child == 0) {
    if (options.output_to_null) {
      const int null_fd = open("/dev/null", O_WRONLY);
      dup2(null_fd, STDOUT_FILENO);
      dup2(null_fd, STDERR_FILENO);
    }
    REDIRECT_STANDARD_STREAMS(options);
    if (options.as_shell_job) RUN_AS_JOB(options, exec);
    EXEC_PROGRAM(options, exec);
  }
  WATCHDOG watchdog(child, options, result);
  RUNNING_PROGRAM running;
  running.shell = child;
  running.master = master;
  running.job = !options.as_shell_job ? child : options.during_run ? JOB_OF(child) : -1;
  std::thread beside;
  if (options.during_run) beside = std::thread([&] { options.during_run(running); });
  result.terminal = DRAIN(master, child, options, result, watchdog, &running);
  if (beside.joinable()) beside.join();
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
  const EXEC_ARGUMENTS exec(options);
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
    EXEC_PROGRAM(options, exec);
  }
  close(pipe_fds[1]);
  WATCHDOG watchdog(child, options, result);
  std::thread started;
  if (options.when_started) started = std::thread(options.when_started, child);
  if (options.stderr_target != STDERR_TARGET::CLOSED_PIPE) {
    result.error = DRAIN(pipe_fds[0], child, options, result, watchdog);
    close(pipe_fds[0]);
  }
  // Joined before the program is reaped, so that its process id cannot have been given to another.
  if (started.joinable()) started.join();
  COLLECT_STATUS(child, result, watchdog);
  return result;
}
