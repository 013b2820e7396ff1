// Runs the real vornstrip binary for end-to-end tests: in a pseudo-terminal of a given size, or
// detached from any terminal, and collects what it wrote and how it ended. A run that stalls for a
// few seconds (nothing on its terminal, no file read or written, not busy) is killed and fails the
// test.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct PROGRAM_RESULT {
  std::string terminal;       // every byte the program sent to its terminal
  std::string error;          // standard error, when run without a terminal
  int exit_status = -1;       // the exit code, or -1 when ended by a signal
  int signal = 0;             // the signal that ended it, or 0
  bool seen = false;          // the terminal showed PROGRAM_OPTIONS::wait_for
  bool seen_mid_run = false;  // ... while the program was still running, before its action
};

// What standard error is when the program runs without a terminal.
enum class STDERR_TARGET {
  COLLECTED,    // a pipe, read into PROGRAM_RESULT::error
  CLOSED,       // descriptor 2 is not open at all
  CLOSED_PIPE,  // a pipe whose reading end is already closed: writing to it raises SIGPIPE
};

// A program running in a pseudo-terminal, as a `during_run` sees it from its own thread.
class RUNNING_PROGRAM {
 public:
  pid_t shell = -1;  // the process RUN_IN_TERMINAL started: the job's shell, or the program
  pid_t job = -1;    // the program's process id, once it is known; -1 before

  // What has reached the terminal so far.
  std::string terminal() const;
  // Waits up to `seconds` until `text` has reached the terminal at `from` or after it; its offset,
  // or std::string::npos when it never came.
  size_t wait_for(const std::string& text, size_t from, int seconds = 10) const;

  // Types `keys` on the terminal's keyboard (Ctrl-S is "\x13").
  void type(const std::string& keys) const;

  // For RUN_IN_TERMINAL: the terminal's master side, and what it received.
  int master = -1;
  void received(const char* bytes, size_t size);

 private:
  mutable std::mutex lock_;
  mutable std::condition_variable grown_;
  std::string terminal_;
};

struct PROGRAM_OPTIONS {
  // What is started in place of the program under test, with its first arguments: a loader and
  // the program it runs, say. The first entry is a full path. Empty for PROGRAM_PATH().
  std::vector<std::string> command;
  std::vector<std::string> arguments;    // after the program's name
  std::vector<std::string> environment;  // NAME=value entries added to a small base
  std::string directory;                 // working directory; empty for the current one
  bool output_to_null = false;           // stdout and stderr to /dev/null (terminal runs only)
  // Descriptors the program gets as its standard input and output in place of the terminal (or
  // of /dev/null without one): a file, a pipe. They stay the caller's to close, and should be
  // close-on-exec, so that the program holds no other end of a pipe; -1 for none.
  int stdin_handle = -1;
  int stdout_handle = -1;
  // The program starts without that standard stream at all, as after a shell's `<&-` or `>&-`.
  bool stdin_closed = false;
  bool stdout_closed = false;
  int columns = 80;
  int rows = 25;
  // Another user and group to run as (set before exec, so the modes of files count even for a
  // root test); -1 keeps the test's own.
  uid_t uid = static_cast<uid_t>(-1);
  gid_t gid = static_cast<gid_t>(-1);
  bool ignore_hangup = false;  // SIGHUP ignored from before exec on, as nohup does
  // Terminal runs: the program runs as a job-control shell runs a foreground job, in a process
  // group of its own under a parent in the terminal's session, so that a stop (SIGTSTP) really
  // stops it; `when_seen` then gets the job's process id.
  bool as_shell_job = false;
  // With `as_shell_job`: the job starts in the background, as `&` starts it, the terminal staying
  // with its shell; `stop_background_writes` sets TOSTOP on the terminal first (`stty tostop`), so
  // that a write from the background raises SIGTTOU. SIGUSR1 to the shell brings the job to the
  // foreground as `fg` does, SIGUSR2 sends it to the background as `bg` does (the terminal given
  // to the job or taken back, then SIGCONT). SIGURG gives the job the terminal and sends no
  // SIGCONT, as a shell's fg does for a job that is running in the background.
  bool in_background = false;
  bool stop_background_writes = false;
  // Terminal runs: called on a thread of its own once the program runs, while its terminal is
  // read; the run's end waits for it to return.
  std::function<void(const RUNNING_PROGRAM&)> during_run;
  // Terminal runs: once the terminal has received `wait_for`, `when_seen` (if any) is called with
  // the program's process id, to send it a signal, say; with `close_terminal` the pseudo-
  // terminal's master side is then closed, so the program loses its terminal in mid-run.
  std::string wait_for;
  std::function<void(pid_t)> when_seen;
  // Terminal runs: keys typed on the terminal once `wait_for` has been seen (after `when_seen`),
  // as a user types them: "\x04" is a Ctrl-D.
  std::string typed;
  bool close_terminal = false;
  // Terminal runs: the terminal is read until the program and every other process of its session
  // have ended and a moment has passed with nothing more on it, not until every holder of the
  // terminal has let go of it. For programs that leave others behind on it (Wine's server stays
  // for seconds after a run) and whose last output comes from another process of the session
  // (Wine's console host draws the end of the screen after the program has ended).
  bool until_ended = false;
  STDERR_TARGET stderr_target = STDERR_TARGET::COLLECTED;  // runs without a terminal
  // Runs without a terminal: called on a thread of its own with the program's process id once it
  // runs, to send it a signal when a file has grown, say; the run's end waits for it to return.
  std::function<void(pid_t)> when_started;
};

// The bytes a process has read and written through system calls so far, or -1 when the kernel
// does not say (the process is gone, or there is no /proc).
long long IO_BYTES(pid_t pid);

// The state field of /proc/<pid>/stat: 'R' running or waiting for a processor, 'S' asleep, 'D' in
// a wait the kernel does not interrupt, 'T' stopped, ...; '?' when the process is gone.
char PROCESS_STATE(pid_t pid);

// The path of the program under test.
const char* PROGRAM_PATH();

// Runs the program with a pseudo-terminal as its controlling terminal; stdout and stderr go there
// too, so the stream is exactly what a user's terminal would receive.
PROGRAM_RESULT RUN_IN_TERMINAL(const PROGRAM_OPTIONS& options);

// Options with only the arguments and the working directory set.
PROGRAM_OPTIONS RUN_OPTIONS(std::vector<std::string> arguments, const std::string& directory);

// RUN_IN_TERMINAL with only the arguments and the working directory set.
PROGRAM_RESULT RUN_IN_TERMINAL(std::vector<std::string> arguments, const std::string& directory);

// Runs the program in a new session with no controlling terminal; stdout is discarded and stderr
// is what `options.stderr_target` says.
PROGRAM_RESULT RUN_WITHOUT_TERMINAL(const PROGRAM_OPTIONS& options);
