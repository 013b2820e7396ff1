// Starting vornstrip.exe (or the console window reader around it) with a command line, a working
// directory and an environment of the test's choosing, and collecting how it ended.
#include "windows/windows_run.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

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

// The standard handles a detached run is given; null ones are not open in the program.
struct STANDARD_HANDLES {
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  HANDLE error = nullptr;
};

ENDED START_AND_WAIT(const std::vector<std::wstring>& words, const WINDOWS_RUN_OPTIONS& options,
                     DWORD flags, const STANDARD_HANDLES* handles) {
  std::wstring command = COMMAND_LINE(words);
  std::wstring environment = ENVIRONMENT_BLOCK(options.environment);
  const std::wstring directory = WIDE(options.directory);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (handles != nullptr) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = handles->input;
    startup.hStdOutput = handles->output;
    startup.hStdError = handles->error;
  }
  PROCESS_INFORMATION process{};
  ENDED ended;
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, handles != nullptr,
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

// One end of a pipe or an open file a detached run inherits as a standard stream. Only the
// program's ends are inheritable, so that a pipe ends when the program does.
HANDLE INHERITABLE_FILE(const std::string& name, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE file = CreateFileW(WIDE(name).c_str(), access,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                                  disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

// A pipe whose end `theirs` the program inherits; `ours` stays here.
void MAKE_PIPE(bool program_reads, HANDLE& ours, HANDLE& theirs) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return;
  ours = program_reads ? write_end : read_end;
  theirs = program_reads ? read_end : write_end;
  SetHandleInformation(ours, HANDLE_FLAG_INHERIT, 0);
}

void CLOSE(HANDLE& handle) {
  if (handle != nullptr) CloseHandle(handle);
  handle = nullptr;
}

// Standard input: a file, or a pipe fed from a thread of its own, since the bytes may be more than
// the pipe holds. The feeding stops when the program has gone.
struct STREAM_IN {
  HANDLE theirs = nullptr;
  HANDLE ours = nullptr;
  std::string bytes;
  std::thread feeder;
  void open_file(const std::string& name) {
    theirs = INHERITABLE_FILE(name, GENERIC_READ, OPEN_EXISTING);
  }
  void open_pipe(const std::string& input) {
    bytes = input;
    MAKE_PIPE(true, ours, theirs);
    feeder = std::thread([this] {
      for (size_t done = 0; done < bytes.size();) {
        DWORD put = 0;
        const DWORD wanted = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 65536));
        if (!WriteFile(ours, bytes.data() + done, wanted, &put, nullptr) || put == 0) break;
        done += put;
      }
      CLOSE(ours);
    });
  }
  void finish() {
    CLOSE(theirs);
    if (feeder.joinable()) feeder.join();
  }
  ~STREAM_IN() { finish(); }
};

// Standard output or error: a file read once the program has ended, or a pipe drained by a thread
// of its own all along, so that the program never waits on a full pipe.
struct STREAM_OUT {
  HANDLE theirs = nullptr;
  HANDLE ours = nullptr;
  std::string file;
  std::string& collected;
  std::thread drainer;
  STREAM_OUT(STREAM_END end, const std::string& scratch_file, std::string& into) : collected(into) {
    if (end == STREAM_END::FILE) {
      file = scratch_file;
      theirs = INHERITABLE_FILE(file, GENERIC_WRITE, CREATE_ALWAYS);
    } else if (end == STREAM_END::PIPE) {
      MAKE_PIPE(false, ours, theirs);
      drainer = std::thread([this] {
        char chunk[65536];
        DWORD got = 0;
        while (ReadFile(ours, chunk, sizeof chunk, &got, nullptr) && got > 0) {
          collected.append(chunk, got);
        }
      });
    }
  }
  void append_to(const std::string& name) {
    CLOSE(theirs);
    theirs = INHERITABLE_FILE(name, FILE_APPEND_DATA, OPEN_EXISTING);
  }
  void finish() {
    CLOSE(theirs);
    if (drainer.joinable()) drainer.join();
    CLOSE(ours);
    if (!file.empty()) collected = READ_FILE(file);
    file.clear();
  }
  ~STREAM_OUT() { finish(); }
};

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
  const TEMP_DIR scratch;
  WINDOWS_RUN run;
  STREAM_IN input;
  if (options.input == STREAM_END::FILE) input.open_file(options.input_name);
  if (options.input == STREAM_END::PIPE) input.open_pipe(options.input_bytes);
  STREAM_OUT error(options.error, scratch.file("stderr.txt"), run.error);
  STREAM_OUT output(options.output, scratch.file("stdout.txt"), run.output);
  if (!options.output_name.empty()) output.append_to(options.output_name);
  const HANDLE output_handle = options.output == STREAM_END::CLOSED ? nullptr
                               : output.theirs != nullptr           ? output.theirs
                                                                    : error.theirs;
  const STANDARD_HANDLES handles{input.theirs, output_handle, error.theirs};
  std::vector<std::wstring> words{PROGRAM()};
  for (const std::string& argument : options.arguments) words.push_back(WIDE(argument));
  const ENDED ended = START_AND_WAIT(words, options, DETACHED_PROCESS, &handles);
  run.finished = ended.finished;
  run.exit_code = ended.exit_code;
  // The program has ended: what it wrote is all there is.
  input.finish();
  error.finish();
  output.finish();
  return run;
}

CONSOLE_SHOT RUN_IN_CONSOLE(const WINDOWS_RUN_OPTIONS& options) {
  const TEMP_DIR scratch;
  const std::string dump_name = scratch.file("window.txt");
  const std::wstring trigger =
      options.interrupt_when_shown.empty()
          ? std::wstring(L"-")
          : std::wstring(options.interrupt_when_shown.begin(), options.interrupt_when_shown.end());
  std::vector<std::wstring> words{
      WIDE(BESIDE_TESTS("console_window_reader.exe")),
      WIDE(dump_name),
      std::to_wstring(CONSOLE_WINDOW_TOP),
      trigger,
      options.input == STREAM_END::FILE ? WIDE(options.input_name) : std::wstring(L"-"),
      PROGRAM()};
  for (const std::string& argument : options.arguments) words.push_back(WIDE(argument));
  // A console of its own with no window to show: Wine's headless console, or a hidden one.
  START_AND_WAIT(words, options, CREATE_NO_WINDOW, nullptr);

  CONSOLE_SHOT shot;
  std::ifstream dump(WIDE_PATH(dump_name));
  std::string key;
  int left = 0, right = 0, bottom = 0, seen = 0, cursor_x = 0, cursor_y = 0;
  std::string attribute;
  if (!(dump >> key >> shot.exit_code >> key >> left >> shot.top >> right >> bottom >> key >>
        cursor_x >> cursor_y >> key >> attribute >> key >> seen >> key >> shot.cursor_size >>
        shot.cursor_visible >> shot.cursor_visible_mid_run)) {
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
  return SHOWN_TEXT_AT(*this, columns, column, row, length);
}

std::string CONSOLE_SHOT::row_text(int row) const {
  return SHOWN_ROW_TEXT(*this, columns, row);
}
