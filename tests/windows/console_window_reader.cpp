// A Windows program that runs another in a console of its own and then writes what that console's
// window shows, cell by cell, to a file. Started with CREATE_NO_WINDOW it gets a console without
// any display (Wine's headless one), so the screen of a real run can be checked anywhere.
//
//   console_window_reader <dump> <top> <ctrl-c-text> <input> <program> [<argument>...]
//
// The screen buffer is made taller than its 80x25 window, and the window placed from buffer row
// <top> on, as on a real console scrolled down by earlier output. A prompt line is written on the
// window's first row in attribute 0x1E first, and the console's attribute is left at 0x1E, so the
// program starts with something to clear and an attribute to restore. When <ctrl-c-text> is not
// "-", a Ctrl-C is sent to the console as soon as the window shows that text. When <input> is not
// "-", the program's standard input is that file, its other standard streams the console's own.
// The dump holds lines
// "exit <code>", "window <left> <top> <right> <bottom>", "cursor <x> <y>" (0-based, buffer
// coordinates), "attribute <hex>", "seen <0|1>" and then one line per window row of
// "<hex character>:<hex attribute>" cells separated by blanks. The console's cursor is given a
// size of its own (CURSOR_SIZE) first; "cursor_info <size> <visible> <visible when seen>" tells
// it after the run and whether it was visible when <ctrl-c-text> was seen (-1: never seen).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "quoted_argument.h"

namespace {

constexpr SHORT COLUMNS = 80;
constexpr SHORT ROWS = 25;
constexpr SHORT BUFFER_ROWS = 150;
constexpr WORD PROMPT_ATTRIBUTE = 0x1E;
constexpr DWORD CURSOR_SIZE = 37;
constexpr DWORD RUN_LIMIT_MS = 20000;
constexpr DWORD POLL_MS = 5;

std::vector<CHAR_INFO> READ_WINDOW(HANDLE console, const SMALL_RECT& window) {
  const SHORT width = static_cast<SHORT>(window.Right - window.Left + 1);
  const SHORT height = static_cast<SHORT>(window.Bottom - window.Top + 1);
  std::vector<CHAR_INFO> cells(static_cast<size_t>(width) * static_cast<size_t>(height));
  SMALL_RECT region = window;
  ReadConsoleOutputW(console, cells.data(), COORD{width, height}, COORD{0, 0}, &region);
  return cells;
}

bool WINDOW_SHOWS(HANDLE console, const std::wstring& text) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(console, &info)) return false;
  std::wstring shown;
  for (const CHAR_INFO& cell : READ_WINDOW(console, info.srWindow)) shown += cell.Char.UnicodeChar;
  return shown.find(text) != std::wstring::npos;
}

// Keeps the reader itself alive through the Ctrl-C it sends (a handler, not the inherited ignore
// flag, so the program under test still receives the event).
BOOL WINAPI IGNORE_CONTROL(DWORD) {
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 6) return 2;
  HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return 3;
  const SHORT top = static_cast<SHORT>(_wtoi(argv[2]));
  SetConsoleScreenBufferSize(console, COORD{COLUMNS, BUFFER_ROWS});
  const SMALL_RECT window{0, top, COLUMNS - 1, static_cast<SHORT>(top + ROWS - 1)};
  if (!SetConsoleWindowInfo(console, TRUE, &window)) return 4;
  SetConsoleCursorPosition(console, COORD{0, top});
  SetConsoleTextAttribute(console, PROMPT_ATTRIBUTE);
  const CONSOLE_CURSOR_INFO cursor_before{CURSOR_SIZE, TRUE};
  SetConsoleCursorInfo(console, &cursor_before);
  DWORD written = 0;
  WriteConsoleW(console, L"C:\\>", 4, &written, nullptr);
  SetConsoleCtrlHandler(IGNORE_CONTROL, TRUE);

  std::wstring command = QUOTED_ARGUMENT(argv[5]);
  for (int i = 6; i < argc; i++) command += L" " + QUOTED_ARGUMENT(argv[i]);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  const bool redirected = std::wstring(argv[4]) != L"-";
  if (redirected) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = CreateFileW(argv[4], GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (startup.hStdInput == INVALID_HANDLE_VALUE) return 7;
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  }
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, redirected, 0, nullptr, nullptr,
                      &startup, &process)) {
    return 5;
  }
  if (redirected) CloseHandle(startup.hStdInput);
  const std::wstring ctrl_c_text = argv[3];
  bool seen = false;
  int visible_when_seen = -1;
  DWORD waited = 0;
  while (WaitForSingleObject(process.hProcess, POLL_MS) == WAIT_TIMEOUT) {
    waited += POLL_MS;
    if (waited > RUN_LIMIT_MS) {
      TerminateProcess(process.hProcess, 99);
      WaitForSingleObject(process.hProcess, INFINITE);
      break;
    }
    if (ctrl_c_text != L"-" && !seen && WINDOW_SHOWS(console, ctrl_c_text)) {
      seen = true;
      CONSOLE_CURSOR_INFO cursor{};
      if (GetConsoleCursorInfo(console, &cursor)) visible_when_seen = cursor.bVisible ? 1 : 0;
      GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    }
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);

  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(console, &info);
  const std::vector<CHAR_INFO> cells = READ_WINDOW(console, info.srWindow);
  FILE* dump = _wfopen(argv[1], L"w");
  if (dump == nullptr) return 6;
  std::fprintf(dump, "exit %lu\nwindow %d %d %d %d\ncursor %d %d\nattribute %x\nseen %d\n", code,
               info.srWindow.Left, info.srWindow.Top, info.srWindow.Right, info.srWindow.Bottom,
               info.dwCursorPosition.X, info.dwCursorPosition.Y, info.wAttributes, seen ? 1 : 0);
  CONSOLE_CURSOR_INFO cursor_after{};
  GetConsoleCursorInfo(console, &cursor_after);
  std::fprintf(dump, "cursor_info %lu %d %d\n", cursor_after.dwSize, cursor_after.bVisible ? 1 : 0,
               visible_when_seen);
  const int width = info.srWindow.Right - info.srWindow.Left + 1;
  for (size_t i = 0; i < cells.size(); i++) {
    std::fprintf(dump, "%04x:%02x%c", cells[i].Char.UnicodeChar, cells[i].Attributes & 0xFF,
                 (static_cast<int>(i) + 1) % width == 0 ? '\n' : ' ');
  }
  std::fclose(dump);
  return 0;
}
