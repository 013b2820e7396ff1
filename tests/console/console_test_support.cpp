// The capture file, the libvterm-backed pseudo-terminal and the model comparison.
#include "console/console_test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstdlib>

#include "console/console.h"
#include "console/cp437_glyphs.h"

namespace console_test {

namespace {

constexpr int CGA_TO_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Written to the slave after the renderer's output so the reader knows it has seen all of it.
const char SYNC_MARKER[] = "\x1b]console-test-sync\x07";

std::string UTF8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

VTermScreenCell CELL_AT(VTerm* vt, int column, int row) {
  VTermScreenCell cell{};
  vterm_screen_get_cell(vterm_obtain_screen(vt), VTermPos{row - 1, column - 1}, &cell);
  return cell;
}

}  // namespace

BYTE_CAPTURE::BYTE_CAPTURE() {
  const char* dir = std::getenv("TMPDIR");
  std::string path =
      std::string(dir != nullptr && dir[0] != '\0' ? dir : "/tmp") + "/console-capture-XXXXXX";
  fd = mkstemp(path.data());
  if (fd >= 0) unlink(path.c_str());
}

BYTE_CAPTURE::~BYTE_CAPTURE() {
  if (fd >= 0) close(fd);
}

std::string BYTE_CAPTURE::take() {
  std::string bytes;
  char chunk[4096];
  for (;;) {
    const ssize_t got = pread(fd, chunk, sizeof chunk, taken);
    if (got <= 0) break;
    bytes.append(chunk, static_cast<size_t>(got));
    taken += got;
  }
  return bytes;
}

PTY_SCREEN::PTY_SCREEN(int columns_, int rows_) : columns(columns_), rows(rows_) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  // The kernel's default line discipline stays on, so a raw LF would come out as CR LF.
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) ADD_FAILURE() << "openpty failed";
  vt = vterm_new(rows, columns);
  vterm_set_utf8(vt, 1);
  vterm_screen_reset(vterm_obtain_screen(vt), 1);
}

PTY_SCREEN::~PTY_SCREEN() {
  vterm_free(vt);
  if (slave >= 0) close(slave);
  if (master >= 0) close(master);
}

void PTY_SCREEN::feed(const std::string& bytes) {
  vterm_input_write(vt, bytes.data(), bytes.size());
}

std::string PTY_SCREEN::drain() {
  const ssize_t ignored = write(slave, SYNC_MARKER, sizeof SYNC_MARKER - 1);
  (void)ignored;
  const std::string bytes = READ_UNTIL(master, SYNC_MARKER);
  feed(bytes);
  return bytes;
}

std::string PTY_SCREEN::row_text(int row) const {
  std::string text;
  int last = 0;
  for (int column = 1; column <= columns; column++) {
    const VTermScreenCell cell = CELL_AT(vt, column, row);
    const char32_t c = cell.chars[0] == 0 ? U' ' : cell.chars[0];
    text += UTF8(c);
    if (c != U' ') last = static_cast<int>(text.size());
  }
  text.resize(static_cast<size_t>(last));
  return text;
}

int PTY_SCREEN::cursor_column() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt), &pos);
  return pos.col + 1;
}

int PTY_SCREEN::cursor_row() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt), &pos);
  return pos.row + 1;
}

std::string READ_UNTIL(int fd, const std::string& marker) {
  std::string bytes;
  char chunk[4096];
  for (;;) {
    const size_t found = bytes.find(marker);
    if (found != std::string::npos) return bytes.substr(0, found);
    pollfd ready{fd, POLLIN, 0};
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
    _exit(code);
  }
  close(error_pipe[1]);
  if (terminal != nullptr) {
    result.terminal = READ_UNTIL(terminal->master, SYNC_MARKER);
    terminal->feed(result.terminal);
  }
  char chunk[4096];
  for (;;) {
    const ssize_t got = read(error_pipe[0], chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    result.error.append(chunk, static_cast<size_t>(got));
  }
  close(error_pipe[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

char32_t FIRST_CODE_POINT(const char* utf8) {
  const auto* b = reinterpret_cast<const unsigned char*>(utf8);
  if (b[0] < 0x80) return b[0];
  if (b[0] < 0xE0) return (char32_t{b[0] & 0x1Fu} << 6) | (b[1] & 0x3Fu);
  return (char32_t{b[0] & 0x0Fu} << 12) | (char32_t{b[1] & 0x3Fu} << 6) | (b[2] & 0x3Fu);
}

void EXPECT_SCREEN_SHOWS_MODEL(const PTY_SCREEN& screen, bool colour) {
  ASSERT_EQ(screen.columns, CONSOLE_COLUMNS());
  ASSERT_EQ(screen.rows, CONSOLE_ROWS());
  int mismatches = 0;
  for (int row = 1; row <= screen.rows && mismatches < 10; row++) {
    for (int column = 1; column <= screen.columns && mismatches < 10; column++) {
      const CELL want = CONSOLE_CELL(column, row);
      const VTermScreenCell got = CELL_AT(screen.vt, column, row);
      const char32_t want_char = FIRST_CODE_POINT(CP437_GLYPH(want.ch));
      // An erased cell holds no character; the model holds a blank there.
      const char32_t got_char = got.chars[0] == 0 ? U' ' : got.chars[0];
      bool same = got_char == want_char;
      if (colour) {
        const int foreground = CGA_TO_ANSI[want.attr & 7] + ((want.attr & 0x08) != 0 ? 8 : 0);
        const int background = CGA_TO_ANSI[(want.attr >> 4) & 7];
        same = same && VTERM_COLOR_IS_INDEXED(&got.fg) && got.fg.indexed.idx == foreground &&
               VTERM_COLOR_IS_INDEXED(&got.bg) && got.bg.indexed.idx == background;
        // The terminal keeps only the colours of an erased cell, so blink is seen on drawn ones.
        if (got.chars[0] != 0) same = same && (got.attrs.blink != 0) == ((want.attr & 0x80) != 0);
      }
      if (!same) {
        mismatches++;
        ADD_FAILURE() << "cell (" << column << "," << row << "): model has byte 0x" << std::hex
                      << int{want.ch} << " attribute 0x" << int{want.attr} << ", terminal shows U+"
                      << uint32_t{got_char} << " fg " << std::dec
                      << (VTERM_COLOR_IS_INDEXED(&got.fg) ? int{got.fg.indexed.idx} : -1) << " bg "
                      << (VTERM_COLOR_IS_INDEXED(&got.bg) ? int{got.bg.indexed.idx} : -1)
                      << " blink " << got.attrs.blink;
      }
    }
  }
  EXPECT_EQ(screen.cursor_column(), CONSOLE_CURSOR_X());
  EXPECT_EQ(screen.cursor_row(), CONSOLE_CURSOR_Y());
}

SCOPED_ENV::SCOPED_ENV(const char* name_, const char* value) : name(name_) {
  const char* old = std::getenv(name_);
  was_set = old != nullptr;
  if (was_set) old_value = old;
  if (value != nullptr) {
    setenv(name_, value, 1);
  } else {
    unsetenv(name_);
  }
}

SCOPED_ENV::~SCOPED_ENV() {
  if (was_set) {
    setenv(name.c_str(), old_value.c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}

}  // namespace console_test
