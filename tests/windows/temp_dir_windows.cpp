// Temporary directories and small file helpers (sparse files too) for the tests on Windows. Paths
// are UTF-8, as in the program, and reach the system as UTF-16.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

#include "support/temp_dir.h"
#include "windows/windows_paths.h"

namespace {

// Shared by all TEMP_DIR objects in the process. Being atomic, it gives directories made on
// several threads at once different numbers, while the process id in the name keeps test processes
// running side by side apart.
std::atomic<unsigned> NEXT_DIRECTORY = 0;

}  // namespace

std::filesystem::path WIDE_PATH(const std::string& utf8) {
  // The char8_t string makes the path decode the bytes as UTF-8; from a plain std::string, Windows
  // would read them in the active code page.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

TEMP_DIR::TEMP_DIR() {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) throw std::runtime_error("no temporary directory");
  for (int tried = 0; tried < 1000; tried++) {
    const std::filesystem::path candidate =
        base / ("vornstrip-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(NEXT_DIRECTORY++));
    // False also when the name is already taken, such as by a leftover of an earlier process with
    // the same id, so the loop goes on to the next number.
    if (std::filesystem::create_directory(candidate, error)) {
      const std::u8string utf8 = candidate.generic_u8string();
      path_.assign(utf8.begin(), utf8.end());
      return;
    }
  }
  throw std::runtime_error("no fresh temporary directory");
}

TEMP_DIR::~TEMP_DIR() {
  // A destructor must not throw, so failures land here and cleaning up goes as far as it can.
  std::error_code ignored;
  // Read-only files and directories are made writable first, so that all of it can go.
  for (auto it = std::filesystem::recursive_directory_iterator(WIDE_PATH(path_), ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(WIDE_PATH(path_), ignored);
}

std::string TEMP_DIR::write(const std::string& name, const std::string& bytes) const {
  const std::string full = file(name);
  // Binary mode keeps "\n" from becoming "\r\n", so the file holds exactly `bytes`.
  std::ofstream out(WIDE_PATH(full), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return full;
}

std::string READ_FILE(const std::string& path, bool* exists) {
  std::ifstream in(WIDE_PATH(path), std::ios::binary);
  // A missing file and an empty one both give an empty string; only `exists` tells them apart.
  if (exists) *exists = in.is_open();
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FILE_EXISTS(const std::string& path) {
  std::error_code ignored;
  // The link itself is looked at, not its target, so a dangling link counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(WIDE_PATH(path), ignored));
}

bool MAKE_SPARSE_FILE(const std::string& path, std::int64_t size,
                      const std::vector<std::pair<std::int64_t, std::string>>& pieces) {
  const HANDLE file = CreateFileW(WIDE_PATH(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD returned = 0;
  // NTFS needs asking; elsewhere the unwritten range takes no room anyway.
  DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
  LARGE_INTEGER end{};
  end.QuadPart = size;
  // A piece past `size` still lengthens the file: two bytes at offset 9 turn 10 bytes into 11.
  bool made = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  for (const auto& [offset, bytes] : pieces) {
    LARGE_INTEGER at{};
    at.QuadPart = offset;
    DWORD written = 0;
    // After one failure the later pieces are skipped, but the handle is still closed below.
    made = made && SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
           WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
  }
  CloseHandle(file);
  return made;
}
