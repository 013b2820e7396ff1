// The terminal on Windows: the console, drawn cell by cell through the console calls in its
// visible window. No escape sequences are sent: consoles that do not honour them show them.
#include <algorithm>
#include <atomic>

#include "platform/files.h"
#include "platform/terminal.h"
#include "platform/windows_api_win32.h"

namespace {

// Wider or taller windows are drawn in their first cells only.
constexpr int LARGEST_SIDE = 1024;

// Set while the window is open; read by the interruption handler's thread too.
std::atomic<HANDLE> CONSOLE = nullptr;
// The window's place in the screen buffer and its size, fixed when it was opened.
SHORT LEFT = 0;
SHORT TOP = 0;
int COLUMNS = 0;
int ROWS = 0;

SMALL_RECT WINDOW_RECT() {
  return {LEFT, TOP, static_cast<SHORT>(LEFT + COLUMNS - 1), static_cast<SHORT>(TOP + ROWS - 1)};
}

COORD AT(int column, int row) {
  return {static_cast<SHORT>(LEFT + column - 1), static_cast<SHORT>(TOP + row - 1)};
}

// Moves the window's contents up by `rows`, within the window only, blanking what is left behind.
bool SHIFT_UP(int rows, std::uint8_t attribute) {
  const SMALL_RECT window = WINDOW_RECT();
  CHAR_INFO fill{};
  fill.Char.UnicodeChar = L' ';
  fill.Attributes = attribute;
  return ScrollConsoleScreenBufferW(CONSOLE, &window, &window,
                                    COORD{LEFT, static_cast<SHORT>(TOP - rows)}, &fill);
}

}  // namespace

int TERMINAL_OPEN() {
  return -1;
}

void TERMINAL_CLOSE(int handle) {
  FILE_CLOSE(handle);
}

bool TERMINAL_SIZE(int, int&, int&) {
  return false;
}

bool TERMINAL_WRITE(int handle, const char* bytes, std::size_t size) {
  return FILE_WRITE_ALL(handle, bytes, size);
}

bool IS_TERMINAL(int) {
  return false;
}

bool TERMINAL_WINDOW_OPEN(TERMINAL_WINDOW& window) {
  TERMINAL_WINDOW_CLOSE();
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
  return true;
}

void TERMINAL_WINDOW_CLOSE() {
  const HANDLE console = CONSOLE.exchange(nullptr);
  if (console != nullptr) CloseHandle(console);
}

bool TERMINAL_WINDOW_DRAW(int column, int row, const char16_t* glyphs,
                          const std::uint8_t* attributes, int count) {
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

bool TERMINAL_WINDOW_SCROLL(std::uint8_t attribute) {
  return CONSOLE != nullptr && SHIFT_UP(1, attribute);
}

bool TERMINAL_WINDOW_CLEAR(std::uint8_t attribute) {
  // Everything shifted out at once: one call blanks the whole window.
  return CONSOLE != nullptr && SHIFT_UP(ROWS, attribute);
}

bool TERMINAL_WINDOW_CURSOR(int column, int row) {
  return CONSOLE != nullptr && SetConsoleCursorPosition(CONSOLE, AT(column, row));
}

void TERMINAL_WINDOW_BELL() {
  DWORD written = 0;
  if (CONSOLE != nullptr) WriteConsoleW(CONSOLE, L"\a", 1, &written, nullptr);
}

void TERMINAL_WINDOW_RESTORE(std::uint8_t attribute, int fresh_row) {
  const HANDLE console = CONSOLE;
  if (console == nullptr) return;
  SetConsoleTextAttribute(console, attribute);
  if (fresh_row < 1) return;
  SetConsoleCursorPosition(console, AT(1, std::min(fresh_row, ROWS)));
  if (fresh_row > ROWS) {
    DWORD written = 0;
    WriteConsoleW(console, L"\n", 1, &written, nullptr);
  }
}
