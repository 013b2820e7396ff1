// The controlling terminal on POSIX systems: /dev/tty, its window size, its echo, and writes that
// never land from the background.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "platform/handler_shared.h"
#include "platform/interruptions.h"
#include "platform/open_posix.h"
#include "platform/terminal.h"

int TERMINAL_OPEN() {
  return OPEN_RETRYING("/dev/tty", O_WRONLY);
}

void TERMINAL_CLOSE(int handle) {
  FILE_CLOSE(handle);
}

bool TERMINAL_SIZE(int handle, int& columns, int& rows) {
  winsize size{};
  if (ioctl(handle, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

bool TERMINAL_WRITE(int handle, const char* bytes, std::size_t size) {
  return FILE_WRITE_ALL(handle, bytes, size);
}

bool TERMINAL_WRITE_NOW(int handle, const char* bytes, std::size_t size) {
  // The flags are put back before returning: a descriptor shared with others (standard error) is
  // non-blocking for this moment only.
  const int flags = fcntl(handle, F_GETFL);
  if (flags < 0) return false;
  const bool set = (flags & O_NONBLOCK) == 0 && fcntl(handle, F_SETFL, flags | O_NONBLOCK) == 0;
  bool whole = true;
  while (size > 0) {
    const ssize_t put = write(handle, bytes, size);
    if (put > 0) {
      bytes += put;
      size -= static_cast<std::size_t>(put);
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else {
      whole = false;
      break;
    }
  }
  if (set) fcntl(handle, F_SETFL, flags);
  return whole;
}

bool TERMINAL_IN_FOREGROUND(int handle) {
  const pid_t foreground = tcgetpgrp(handle);
  return foreground < 0 || foreground == getpgrp();
}

namespace {

// Caught only for the length of a write: a write the system refuses from the background (under
// TOSTOP, SIGTTOU neither ignored nor blocked) then fails with EINTR instead of passing or
// stopping the run. Installed without SA_RESTART, which would retry it for good.
void REFUSED_IN_BACKGROUND(int) {}

// True while a write has the refusal in place.
HANDLER_SHARED<bool> REFUSING = false;

// Each piece is written with the suspend key's stop held from the look at the foreground to the
// end of the write, which never waits: the stop cannot come, nor a `bg` after it, between the
// two. The wait for room, where the program may sit for long (the output paused with Ctrl-S), is
// made with the stop let through, and the look is made again after it.
TERMINAL_OUTCOME WRITE_WHILE_IN_FOREGROUND(int handle, const char* bytes, std::size_t size,
                                           bool now) {
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTSTP);
  while (size > 0) {
    // A write that may be given up on is the restore of a stop or an interruption: it is made
    // where stops are held already.
    if (!now) HOLD_STOPS();
    sigset_t mask_before;
    pthread_sigmask(SIG_BLOCK, &stops, &mask_before);
    const bool foreground = TERMINAL_IN_FOREGROUND(handle);
    const ssize_t put = foreground ? write(handle, bytes, size) : -1;
    const int error = put < 0 ? errno : ENOSPC;
    pthread_sigmask(SIG_SETMASK, &mask_before, nullptr);
    if (!now) LET_STOPS_THROUGH();
    if (!foreground) return TERMINAL_OUTCOME::IN_BACKGROUND;
    if (put > 0) {
      bytes += put;
      size -= static_cast<std::size_t>(put);
      continue;
    }
    // The system refused it (EINTR after its SIGTTOU; EIO for a group no shell could continue)
    // or another signal cut it short: the look at the foreground is made again.
    if (error == EINTR || (error == EIO && !TERMINAL_IN_FOREGROUND(handle))) continue;
    if ((error == EAGAIN || error == EWOULDBLOCK) && !now) {
      pollfd wait{handle, POLLOUT, 0};
      if (poll(&wait, 1, -1) >= 0 || errno == EINTR) continue;
    }
    return TERMINAL_OUTCOME::FAILED;
  }
  return TERMINAL_OUTCOME::WRITTEN;
}

}  // namespace

// A stop the program cannot hold (SIGSTOP, then bg) is caught by the system's own check at the
// write, under TOSTOP; without TOSTOP the system lets any write from the background through, and
// only the look guards it.
TERMINAL_OUTCOME TERMINAL_WRITE_IN_FOREGROUND(int handle, const char* bytes, std::size_t size,
                                              bool now) {
  const int saved_errno = errno;
  // The first write in puts the refusal in place and takes it away: one nested in it (an
  // interruption's restore) or beside it (a stop's, on the watcher's thread) leaves it alone, so
  // that the disposition from before always comes back.
  bool refusing = false;
  const bool first_in = REFUSING.compare_exchange_strong(refusing, true);
  struct sigaction ttou_before {};
  if (first_in) {
    struct sigaction refuse {};
    refuse.sa_handler = REFUSED_IN_BACKGROUND;
    sigemptyset(&refuse.sa_mask);
    refuse.sa_flags = 0;
    sigaction(SIGTTOU, &refuse, &ttou_before);
  }
  // Non-blocking for this call only, as in TERMINAL_WRITE_NOW: the descriptor may be shared.
  const int flags = fcntl(handle, F_GETFL);
  const bool set =
      flags >= 0 && (flags & O_NONBLOCK) == 0 && fcntl(handle, F_SETFL, flags | O_NONBLOCK) == 0;
  const TERMINAL_OUTCOME outcome =
      flags < 0 ? TERMINAL_OUTCOME::FAILED : WRITE_WHILE_IN_FOREGROUND(handle, bytes, size, now);
  if (set) fcntl(handle, F_SETFL, flags);
  if (first_in) {
    sigaction(SIGTTOU, &ttou_before, nullptr);
    REFUSING = false;
  }
  errno = saved_errno;
  return outcome;
}

// The handle is the controlling terminal (/dev/tty), whose own node does not name the device
// behind it: standard input is that terminal when it is the controlling terminal of this session.
bool TERMINAL_IS_STANDARD_INPUT(int) {
  if (isatty(STDIN_FILENO) == 0) return false;
  const pid_t session = tcgetsid(STDIN_FILENO);
  return session < 0 || session == getsid(0);
}

bool TERMINAL_MAY_BE_NAMED(const char* name) {
  struct stat info {};
  return stat(name, &info) == 0 && S_ISCHR(info.st_mode);
}

namespace {

// The terminal's modes before the echo was turned off, and the ones the program set; read by
// TERMINAL_SHOW_TYPING in a signal handler, so written only while TYPING_HIDDEN_ON is -1.
termios MODES_BEFORE{};
termios MODES_SET{};
bool MODES_KEPT = false;
// The terminal whose echo the program turned off, -1 while it is on.
HANDLER_SHARED<int> TYPING_HIDDEN_ON = -1;

// The modes a shell or a user sets; the line's own (c_cflag) may be adjusted by the driver.
bool SAME_MODES(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Made with stops held: a stop's restore must not come between the change and its record.
bool HIDE_TYPING(int handle) {
  // From the background the modes are the foreground job's: they are not the program's to change.
  if (!TERMINAL_IN_FOREGROUND(handle)) return false;
  termios now{};
  if (tcgetattr(handle, &now) != 0) return false;
  if (!MODES_KEPT) {
    MODES_BEFORE = now;
    MODES_KEPT = true;
  }
  MODES_SET = now;
  MODES_SET.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
  // Marked first: a stop or an interruption from here on gives the modes back once they are set.
  TYPING_HIDDEN_ON = handle;
  // TCSANOW: a terminal whose output is paused would hold a drain for good.
  if (tcsetattr(handle, TCSANOW, &MODES_SET) == 0) return true;
  TYPING_HIDDEN_ON = -1;
  return false;
}

}  // namespace

bool TERMINAL_HIDE_TYPING(int handle) {
  if (TYPING_HIDDEN_ON >= 0) return true;
  HOLD_STOPS();
  const bool hidden = HIDE_TYPING(handle);
  LET_STOPS_THROUGH();
  return hidden;
}

void TERMINAL_SHOW_TYPING() {
  const int handle = TYPING_HIDDEN_ON;
  if (handle < 0) return;
  const int saved_errno = errno;
  TYPING_HIDDEN_ON = -1;
  termios now{};
  if (tcgetattr(handle, &now) == 0 && SAME_MODES(now, MODES_SET)) {
    tcsetattr(handle, TCSANOW, &MODES_BEFORE);
  }
  errno = saved_errno;
}

void TERMINAL_FORGET_TYPING() {
  TYPING_HIDDEN_ON = -1;
  MODES_KEPT = false;
}

bool TERMINAL_IS_STANDARD_INPUT() {
  // One the program was started without holds /dev/null by now, which is no terminal.
  return isatty(STDIN_FILENO) == 1;
}

bool TERMINAL_IS_STANDARD_OUTPUT() {
  if (isatty(STDOUT_FILENO) == 0) return false;
  // The controlling terminal is the one whose session is the program's; one that does not say
  // is taken for it, since the screen would then be mixed into the text.
  const pid_t session = tcgetsid(STDOUT_FILENO);
  return session < 0 || session == getsid(0);
}
