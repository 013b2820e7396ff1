// The console's window on Windows, drawn cell by cell through the console calls in its visible
// window.
#include <algorithm>

#include "platform/console_window.h"
#include "platform/windows_api_win32.h"

namespace {

// Wider or taller windows are drawn in their first cells only.
constexpr int LARGEST_SIDE = 1024;

// Set while the window is open. Every window call holds WINDOW_LOCK, because the interruption
// handler's thread restores the console while the main thread may be drawing: once it has, the
// window is closed and a draw that comes after it changes nothing.
HANDLE CONSOLE = nullptr;
SRWLOCK WINDOW_LOCK = SRWLOCK_INIT;

struct WINDOW_HELD {
  WINDOW_HELD() { AcquireSRWLockExclusive(&WINDOW_LOCK); }
  ~WINDOW_HELD() { ReleaseSRWLockExclusive(&WINDOW_LOCK); }
  WINDOW_HELD(const WINDOW_HELD&) = delete;
  WINDOW_HELD& operator=(const WINDOW_HELD&) = delete;
};

// The console's cursor as it was when the window was opened, and whether it was hidden since.
CONSOLE_CURSOR_INFO CURSOR_BEFORE{};
bool CURSOR_HIDDEN = false;

// Lets go of the window, giving the cursor back as it was; WINDOW_LOCK is held.
void CLOSE_HELD() {
  if (CONSOLE != nullptr && CURSOR_HIDDEN) SetConsoleCursorInfo(CONSOLE, &CURSOR_BEFORE);
  CURSOR_HIDDEN = false;
  if (CONSOLE != nullptr) CloseHandle(CONSOLE);
  CONSOLE = nullptr;
}
// The window's place in the screen buffer and its size, fixed when it was opened, and the width
// of the buffer's rows.
SHORT LEFT = 0;
SHORT TOP = 0;
int COLUMNS = 0;
int ROWS = 0;
int BUFFER_COLUMNS = 0;

COORD AT(int column, int row) {
  return {static_cast<SHORT>(LEFT + column - 1), static_cast<SHORT>(TOP + row - 1)};
}

// Writes `count` blanks in `attribute` from (column, row) on, running on into the rows below
// when `count` goes past the row's end. Both calls are made even when the first fails.
bool BLANK(int column, int row, int count, std::uint8_t attribute) {
  DWORD written = 0;
  const bool glyphs = FillConsoleOutputCharacterW(CONSOLE, L' ', static_cast<DWORD>(count),
                                                  AT(column, row), &written);
  const bool attributes = FillConsoleOutputAttribute(CONSOLE, attribute, static_cast<DWORD>(count),
                                                     AT(column, row), &written);
  return glyphs && attributes;
}

// Blanks the window's rows [first, last] in `attribute`: in one run when the window spans the
// buffer's whole rows, else row by row, so no cell beside the window is touched.
bool BLANK_ROWS(int first, int last, std::uint8_t attribute) {
  if (LEFT == 0 && COLUMNS == BUFFER_COLUMNS)
    return BLANK(1, first, COLUMNS * (last - first + 1), attribute);
  bool blanked = true;
  for (int row = first; row <= last; row++) blanked = BLANK(1, row, COLUMNS, attribute) && blanked;
  return blanked;
}

// Moves the window's rows below the first up by one; the bottom row is left blank. What moves and
// where it goes both lie inside the window, so no coordinate outside the buffer is ever named.
bool SHIFT_UP_ONE(std::uint8_t attribute) {
  if (ROWS == 1) return BLANK_ROWS(1, 1, attribute);
  const SHORT right = static_cast<SHORT>(LEFT + COLUMNS - 1);
  const SHORT bottom = static_cast<SHORT>(TOP + ROWS - 1);
  const SMALL_RECT window{LEFT, TOP, right, bottom};
  const SMALL_RECT below_top{LEFT, static_cast<SHORT>(TOP + 1), right, bottom};
  CHAR_INFO fill{};
  fill.Char.UnicodeChar = L' ';
  fill.Attributes = attribute;
  // The fill goes to the moved cells that nothing moved over: the bottom row.
  return ScrollConsoleScreenBufferW(CONSOLE, &below_top, &window, COORD{LEFT, TOP}, &fill);
}

}  // namespace

bool TERMINAL_WINDOW_OPEN(TERMINAL_WINDOW& window) {
  const WINDOW_HELD held;
  CLOSE_HELD();
  // The console itself, even when the standard streams lead elsewhere.
  const HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return false;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(console, &info)) {
    CloseHandle(console);
    return false;
  }
  LEFT = info.srWindow.Left;
  TOP = info.srWindow.Top;
  COLUMNS = std::min(info.srWindow.Right - info.srWindow.Left + 1, LARGEST_SIDE);
  ROWS = std::min(info.srWindow.Bottom - info.srWindow.Top + 1, LARGEST_SIDE);
  BUFFER_COLUMNS = info.dwSize.X;
  CONSOLE = console;
  window.columns = COLUMNS;
  window.rows = ROWS;
  // A cursor scrolled out of sight counts as standing at the nearest edge of the window.
  window.cursor_x = std::clamp(info.dwCursorPosition.X - LEFT + 1, 1, COLUMNS);
  window.cursor_y = std::clamp(info.dwCursorPosition.Y - TOP + 1, 1, ROWS);
  window.attribute = static_cast<std::uint8_t>(info.wAttributes);
  WORD under_cursor = info.wAttributes;
  DWORD read = 0;
  ReadConsoleOutputAttribute(console, &under_cursor, 1, AT(window.cursor_x, window.cursor_y),
                             &read);
  window.cursor_cell_attribute = static_cast<std::uint8_t>(under_cursor);
  // The cursor would flicker from cell to cell while the window is drawn.
  if (GetConsoleCursorInfo(console, &CURSOR_BEFORE) && CURSOR_BEFORE.bVisible) {
    CONSOLE_CURSOR_INFO hidden = CURSOR_BEFORE;
    hidden.bVisible = FALSE;
    CURSOR_HIDDEN = SetConsoleCursorInfo(console, &hidden) != 0;
  }
  return true;
}

void TERMINAL_WINDOW_CLOSE() {
  const WINDOW_HELD held;
  CLOSE_HELD();
}

bool TERMINAL_WINDOW_DRAW(int column, int row, const char16_t* glyphs,
                          const std::uint8_t* attributes, int count) {
  const WINDOW_HELD held;
  count = std::min(count, COLUMNS - column + 1);
  if (CONSOLE == nullptr || count <= 0) return false;
  CHAR_INFO cells[LARGEST_SIDE];
  for (int i = 0; i < count; i++) {
    cells[i].Char.UnicodeChar = static_cast<WCHAR>(glyphs[i]);
    cells[i].Attributes = attributes[i];
  }
  const COORD at = AT(column, row);
  SMALL_RECT region{at.X, at.Y, static_cast<SHORT>(at.X + count - 1), at.Y};
  return WriteConsoleOutputW(CONSOLE, cells, COORD{static_cast<SHORT>(count), 1}, COORD{0, 0},
                             &region);
}

bool TERMINAL_WINDOW_TEXT(const char16_t* text, const std::uint8_t* attributes, int count) {
  const WINDOW_HELD held;
  if (CONSOLE == nullptr) return false;
  bool written = true;
  // One write per run of units in one attribute.
  for (int start = 0; start < count;) {
    int end = start + 1;
    while (end < count && attributes[end] == attributes[start]) end++;
    DWORD done = 0;
    written = SetConsoleTextAttribute(CONSOLE, attributes[start]) &&
              WriteConsoleW(CONSOLE, reinterpret_cast<const wchar_t*>(text + start),
                            static_cast<DWORD>(end - start), &done, nullptr) &&
              written;
    start = end;
  }
  return written;
}

bool TERMINAL_WINDOW_SCROLL(std::uint8_t attribute) {
  const WINDOW_HELD held;
  return CONSOLE != nullptr && SHIFT_UP_ONE(attribute);
}

bool TERMINAL_WINDOW_CLEAR(std::uint8_t attribute) {
  const WINDOW_HELD held;
  return CONSOLE != nullptr && BLANK_ROWS(1, ROWS, attribute);
}

bool TERMINAL_WINDOW_CURSOR(int column, int row) {
  const WINDOW_HELD held;
  return CONSOLE != nullptr && SetConsoleCursorPosition(CONSOLE, AT(column, row));
}

void TERMINAL_WINDOW_BELL() {
  const WINDOW_HELD held;
  DWORD written = 0;
  if (CONSOLE != nullptr) WriteConsoleW(CONSOLE, L"\a", 1, &written, nullptr);
}

void TERMINAL_WINDOW_RESTORE(std::uint8_t attribute, int fresh_row) {
  const WINDOW_HELD held;
  const HANDLE console = CONSOLE;
  if (console == nullptr) return;
  SetConsoleTextAttribute(console, attribute);
  if (fresh_row >= 1) {
    SetConsoleCursorPosition(console, AT(1, std::min(fresh_row, ROWS)));
    if (fresh_row > ROWS) {
      DWORD written = 0;
      WriteConsoleW(console, L"\n", 1, &written, nullptr);
    }
  }
  CLOSE_HELD();
}
