// The libvterm-backed pseudo-terminal, the child runs and the model comparison (POSIX systems).
#include "console/console_test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "console/console.h"
#include "tables/cp437_glyphs.h"

namespace console_test {

namespace {

// Written to the slave after the renderer's output so the reader knows it has seen all of it.
const char SYNC_MARKER[] = "\x1b]console-test-sync\x07";

}  // namespace

// The kernel's window size and the emulator's grid get the same columns and rows, so a program
// that asks the terminal for its size lays out its output for the screen that is compared later.
PTY_SCREEN::PTY_SCREEN(int columns_, int rows_)
    : columns(columns_), rows(rows_), shown(columns_, rows_) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  // The kernel's default line discipline stays on, so a raw LF would come out as CR LF.
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) ADD_FAILURE() << "openpty failed";
}

PTY_SCREEN::~PTY_SCREEN() {
  if (slave >= 0) close(slave);
  if (master >= 0) close(master);
}

void PTY_SCREEN::feed(const std::string& bytes) {
  shown.feed(bytes);
}

// Whatever was written to the slave earlier comes out of the master before the marker, so reading
// up to the marker collects all of it without waiting for a timeout. The marker itself is neither
// fed nor returned.
std::string PTY_SCREEN::drain() {
  const ssize_t ignored = write(slave, SYNC_MARKER, sizeof SYNC_MARKER - 1);
  (void)ignored;
  const std::string bytes = READ_UNTIL(master, SYNC_MARKER);
  feed(bytes);
  return bytes;
}

std::string READ_UNTIL(int fd, const std::string& marker) {
  std::string bytes;
  char chunk[4096];
  for (;;) {
    // The search covers everything gathered so far, because one read may end in the middle of the
    // marker. Bytes that arrived behind it in the same read are dropped.
    const size_t found = bytes.find(marker);
    if (found != std::string::npos) return bytes.substr(0, found);
    pollfd ready{fd, POLLIN, 0};
    // The 5 s limit applies to each wait, so slow but steady output can take longer in total.
    if (poll(&ready, 1, 5000) <= 0) break;
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.append(chunk, static_cast<size_t>(got));
  }
  ADD_FAILURE() << "the end marker never arrived; got " << bytes.size() << " bytes";
  return bytes;
}

CHILD_RESULT RUN_CHILD(PTY_SCREEN* terminal, int (*body)()) {
  CHILD_RESULT result;
  int error_pipe[2];
  if (pipe(error_pipe) != 0) {
    ADD_FAILURE() << "pipe failed";
    return result;
  }
  const pid_t child = fork();
  if (child < 0) {
    ADD_FAILURE() << "fork failed";
    return result;
  }
  // setsid comes first because only a session leader without a controlling terminal can acquire
  // one with TIOCSCTTY.
  if (child == 0) {
    // Only plain system calls from here on: this is a copy of the test process.
    setsid();
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    dup2(error_pipe[1], STDERR_FILENO);
    if (terminal != nullptr) {
      close(terminal->master);
      if (ioctl(terminal->slave, TIOCSCTTY, 0) != 0) _exit(125);
    }
    const int code = body();
    if (terminal != nullptr) {
      const ssize_t ignored = write(terminal->slave, SYNC_MARKER, sizeof SYNC_MARKER - 1);
      (void)ignored;
    }
    // _exit skips the exit handlers and the stdio buffers inherited from the test process, which
    // would otherwise run or be flushed twice.
    _exit(code);
  }
  // The parent's copy of the write end has to go, or the read loop below would never see end of
  // file.
  close(error_pipe[1]);
  if (terminal != nullptr) {
    // The parent still holds the slave open, so a child that dies before its marker causes no
    // hang-up here; the wait runs into its timeout instead.
    result.terminal = READ_UNTIL(terminal->master, SYNC_MARKER);
    terminal->feed(result.terminal);
  }
  char chunk[4096];
  for (;;) {
    // The child closes its end by ending; one that stays silent this long hangs.
    pollfd ready{error_pipe[0], POLLIN, 0};
    const int polled = poll(&ready, 1, 5000);
    if (polled < 0 && errno == EINTR) continue;
    if (polled == 0) {
      kill(child, SIGKILL);
      ADD_FAILURE() << "the child hung: killed after 5 s without ending";
      break;
    }
    const ssize_t got = read(error_pipe[0], chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    result.error.append(chunk, static_cast<size_t>(got));
  }
  close(error_pipe[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal, including the SIGKILL above, gives -1.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Handles sequences of one to three bytes: E2 94 82 gives 0x2000 | 0x500 | 0x02 = U+2502. An empty
// text gives 0.
char32_t FIRST_CODE_POINT(const char* utf8) {
  const auto* b = reinterpret_cast<const unsigned char*>(utf8);
  if (b[0] < 0x80) return b[0];
  if (b[0] < 0xE0) return (char32_t{b[0] & 0x1Fu} << 6) | (b[1] & 0x3Fu);
  return (char32_t{b[0] & 0x0Fu} << 12) | (char32_t{b[1] & 0x3Fu} << 6) | (b[2] & 0x3Fu);
}

void EXPECT_SCREEN_SHOWS_MODEL(const PTY_SCREEN& screen, bool colour) {
  // A failed ASSERT leaves the function, so cells are compared only when both sizes agree.
  ASSERT_EQ(screen.columns, CONSOLE_COLUMNS());
  ASSERT_EQ(screen.rows, CONSOLE_ROWS());
  int mismatches = 0;
  for (int row = 1; row <= screen.rows && mismatches < 10; row++) {
    for (int column = 1; column <= screen.columns && mismatches < 10; column++) {
      const CELL want = CONSOLE_CELL(column, row);
      const SHOWN_CELL got = screen.shown.cell(column, row);
      const char32_t want_char = FIRST_CODE_POINT(CP437_GLYPH(want.ch));
      bool same = got.glyph == want_char;
      if (colour) {
        // Attribute 0x9E means foreground 14, background 1 and blink. A cell in the terminal's
        // default colours never matches, whatever its numbers.
        same = same && !got.default_colour && got.foreground == (want.attr & 0x0F) &&
               got.background == ((want.attr >> 4) & 7);
        // The terminal keeps only the colours of an erased cell, so blink is seen on drawn ones.
        if (!got.erased) same = same && got.blink == ((want.attr & 0x80) != 0);
      }
      if (!same) {
        mismatches++;
        ADD_FAILURE() << "cell (" << column << "," << row << "): model has byte 0x" << std::hex
                      << int{want.ch} << " attribute 0x" << int{want.attr} << ", terminal shows U+"
                      << uint32_t{got.glyph} << " attribute 0x" << got.attribute()
                      << (got.default_colour ? " (default colours)" : "");
      }
    }
  }
  // The cursor is checked even after cell mismatches and without colour.
  EXPECT_EQ(screen.shown.cursor_column(), CONSOLE_CURSOR_X());
  EXPECT_EQ(screen.shown.cursor_row(), CONSOLE_CURSOR_Y());
}

}  // namespace console_test
