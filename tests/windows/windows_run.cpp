// Starting vornstrip.exe (or the console window reader around it) with a command line, a working
// directory and an environment of the test's choosing, and collecting how it ended.
#include "windows/windows_run.h"

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "support/temp_dir.h"
#include "windows/quoted_argument.h"
#include "windows/windows_paths.h"

namespace {

// A run that takes longer has hung: it is ended, and the test fails on `finished`.
constexpr DWORD RUN_LIMIT_MS = 30000;

std::wstring WIDE(const std::string& utf8) {
  return WIDE_PATH(utf8).wstring();
}

std::wstring COMMAND_LINE(const std::vector<std::wstring>& words) {
  std::wstring line;
  for (const std::wstring& word : words)
    line += (line.empty() ? L"" : L" ") + QUOTED_ARGUMENT(word);
  return line;
}

// This process's environment with the options' changes, as a block for CreateProcessW (sorted,
// as the system expects; names compare without case).
std::wstring ENVIRONMENT_BLOCK(const std::vector<std::string>& changes) {
  std::map<std::wstring, std::wstring> variables;
  const auto upper = [](std::wstring name) {
    for (wchar_t& c : name) c = static_cast<wchar_t>(towupper(c));
    return name;
  };
  wchar_t* strings = GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; *entry != L'\0'; entry += wcslen(entry) + 1) {
    const std::wstring text = entry;
    const size_t equals = text.find(L'=', 1);  // entries such as "=C:=C:\" start with one
    if (equals != std::wstring::npos) variables[upper(text.substr(0, equals))] = text;
  }
  FreeEnvironmentStringsW(strings);
  for (const std::string& change : changes) {
    const std::wstring text = WIDE(change);
    const size_t equals = text.find(L'=');
    if (equals == std::wstring::npos) {
      variables.erase(upper(text));
    } else {
      variables[upper(text.substr(0, equals))] = text;
    }
  }
  std::wstring block;
  for (const auto& entry : variables) block += entry.second + L'\0';
  return block + L'\0';
}

struct ENDED {
  bool finished = false;
  unsigned long exit_code = 0;
};

ENDED START_AND_WAIT(const std::vector<std::wstring>& words, const WINDOWS_RUN_OPTIONS& options,
                     DWORD flags, HANDLE error) {
  std::wstring command = COMMAND_LINE(words);
  std::wstring environment = ENVIRONMENT_BLOCK(options.environment);
  const std::wstring directory = WIDE(options.directory);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (error != nullptr) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = error;
    startup.hStdError = error;
  }
  PROCESS_INFORMATION process{};
  ENDED ended;
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, error != nullptr,
                      flags | CREATE_UNICODE_ENVIRONMENT, environment.data(),
                      directory.empty() ? nullptr : directory.c_str(), &startup, &process)) {
    return ended;
  }
  if (WaitForSingleObject(process.hProcess, RUN_LIMIT_MS) == WAIT_OBJECT_0) {
    ended.finished = true;
  } else {
    TerminateProcess(process.hProcess, 99);
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  ended.exit_code = code;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return ended;
}

std::wstring PROGRAM() {
  return WIDE(BESIDE_TESTS("vornstrip.exe"));
}

int HEX(const std::string& text) {
  return static_cast<int>(std::stoul(text, nullptr, 16));
}

}  // namespace

std::string BESIDE_TESTS(const char* name) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  const std::u8string here = std::filesystem::path(std::wstring(path, length)).u8string();
  const std::string utf8(here.begin(), here.end());
  return utf8.substr(0, utf8.find_last_of("\\/") + 1) + name;
}

WINDOWS_RUN RUN_DETACHED(const WINDOWS_RUN_OPTIONS& options) {
  // Standard output and error go to one file, the transcript's only way out.
  const TEMP_DIR scratch;
  const std::wstring log = WIDE(scratch.file("stderr.txt"));
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE error = CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  std::vector<std::wstring> words{PROGRAM()};
  for (const std::string& argument : options.arguments) words.push_back(WIDE(argument));
  const ENDED ended = START_AND_WAIT(words, options, DETACHED_PROCESS, error);
  CloseHandle(error);
  WINDOWS_RUN run;
  run.finished = ended.finished;
  run.exit_code = ended.exit_code;
  run.error = READ_FILE(scratch.file("stderr.txt"));
  return run;
}

CONSOLE_SHOT RUN_IN_CONSOLE(const WINDOWS_RUN_OPTIONS& options) {
  const TEMP_DIR scratch;
  const std::string dump_name = scratch.file("window.txt");
  const std::wstring trigger =
      options.interrupt_when_shown.empty()
          ? std::wstring(L"-")
          : std::wstring(options.interrupt_when_shown.begin(), options.interrupt_when_shown.end());
  std::vector<std::wstring> words{WIDE(BESIDE_TESTS("console_window_reader.exe")), WIDE(dump_name),
                                  std::to_wstring(CONSOLE_WINDOW_TOP), trigger, PROGRAM()};
  for (const std::string& argument : options.arguments) words.push_back(WIDE(argument));
  // A console of its own with no window to show: Wine's headless console, or a hidden one.
  START_AND_WAIT(words, options, CREATE_NO_WINDOW, nullptr);

  CONSOLE_SHOT shot;
  std::ifstream dump(WIDE_PATH(dump_name));
  std::string key;
  int left = 0, right = 0, bottom = 0, seen = 0, cursor_x = 0, cursor_y = 0;
  std::string attribute;
  if (!(dump >> key >> shot.exit_code >> key >> left >> shot.top >> right >> bottom >> key >>
        cursor_x >> cursor_y >> key >> attribute >> key >> seen)) {
    return shot;
  }
  shot.columns = right - left + 1;
  shot.rows = bottom - shot.top + 1;
  shot.cursor_x = cursor_x - left + 1;
  shot.cursor_y = cursor_y - shot.top + 1;
  shot.attribute = HEX(attribute);
  shot.interrupted = seen != 0;
  std::string cell;
  while (dump >> cell) {
    const int glyph = HEX(cell.substr(0, 4));
    const int colour = HEX(cell.substr(5, 2));
    shot.cells.push_back({static_cast<char32_t>(glyph), colour & 0x0F, (colour >> 4) & 0x07,
                          (colour & 0x80) != 0, false, false});
  }
  shot.taken = shot.cells.size() == static_cast<size_t>(shot.columns * shot.rows);
  return shot;
}

std::string CONSOLE_SHOT::text_at(int column, int row, int length) const {
  std::string text;
  for (int c = column; c < column + length && c <= columns; ++c) text += UTF8(cell(c, row).glyph);
  return text;
}

std::string CONSOLE_SHOT::row_text(int row) const {
  int last = columns;
  while (last > 0 && cell(last, row).glyph == U' ') --last;
  return text_at(1, row, last);
}
