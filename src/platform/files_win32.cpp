// The file calls on Windows. Every file is opened through CreateFileW, so no byte is ever
// translated (a Ctrl-Z is data, LF stays LF), and the handle is wrapped in a C runtime descriptor
// only to give the rest of the program a small integer; reads and writes go to the handle itself.
// clang-format off
// First, so that the system headers after it find windows.h included and its clash undone.
#include "platform/windows_api_win32.h"
// clang-format on
#include "platform/files_win32.h"

#include <aclapi.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/file_times.h"
#include "platform/files.h"
#include "platform/system_error.h"
#include "platform/system_errors_win32.h"
#include "platform/wide_names_win32.h"

static_assert(WIDE_NAME_MAX >= FILE_NAME_MAX, "a UTF-8 name never needs more UTF-16 units");

namespace {

// One ReadFile or WriteFile moves at most this much; larger requests take several.
constexpr DWORD LARGEST_TRANSFER = DWORD{1} << 30;

// Other programs may read, write and remove a file while it is open here, as on POSIX; removal
// matters most: an interruption must be able to remove the staged file while it is still open.
constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

HANDLE SYSTEM_HANDLE(int handle) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(handle));
}

namespace {

// errno for the system's last error, or EIO when a call failed without setting one.
void SET_ERRNO_FROM_LAST_ERROR() {
  const DWORD error = GetLastError();
  if (error != NO_ERROR) {
    SET_ERRNO(error);
  } else {
    SYSTEM_ERROR_ALONE(EIO);
  }
}

// A descriptor for an open system handle, which then belongs to the descriptor (FILE_CLOSE
// closes both); -1, with the system handle closed, when there is none to spare.
int DESCRIPTOR(HANDLE file, int access) {
  if (file == INVALID_HANDLE_VALUE) {
    SET_ERRNO(GetLastError());
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), access | _O_BINARY);
  if (fd < 0) CloseHandle(file);
  return fd;
}

// True when, under Wine, `wide` is a Linux name of a descriptor of the process that opens it
// (/dev/stdin, /dev/fd/1, /proc/self/fd/0 ...). Wine's server opens every file for the program,
// so such a name leads to one of the server's descriptors, never to this program's streams.
bool NAMES_SERVER_DESCRIPTOR(const wchar_t* wide) {
  using UNIX_NAME_OF = char*(CDECL*)(const wchar_t*);
  static const auto UNIX_NAME = reinterpret_cast<UNIX_NAME_OF>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (UNIX_NAME == nullptr) return false;  // not under Wine
  char* unix_name = UNIX_NAME(wide);
  if (unix_name == nullptr) return false;
  bool descriptor = false;
  for (const char* prefix : {"/dev/stdin", "/dev/stdout", "/dev/stderr", "/dev/fd/", "/proc/self/",
                             "/proc/thread-self/"}) {
    const std::size_t length = std::strlen(prefix);
    const bool whole = prefix[length - 1] != '/';
    descriptor = descriptor || (std::strncmp(unix_name, prefix, length) == 0 &&
                                (!whole || unix_name[length] == '\0' || unix_name[length] == '/'));
  }
  HeapFree(GetProcessHeap(), 0, unix_name);
  return descriptor;
}

// CreateFileW, but never for a name of a descriptor of Wine's server, whose handle, as the system
// would say, is invalid here.
HANDLE CREATE_FILE(const wchar_t* wide, DWORD access, DWORD disposition, DWORD flags,
                   SECURITY_ATTRIBUTES* security = nullptr) {
  if (NAMES_SERVER_DESCRIPTOR(wide)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileW(wide, access, SHARE_ALL, security, disposition, flags, nullptr);
}

}  // namespace

HANDLE OPEN_SYSTEM(const char* name, DWORD access, DWORD disposition, DWORD flags,
                   SECURITY_ATTRIBUTES* security) {
  wchar_t wide[WIDE_NAME_MAX];
  if (!WIDE_NAME(name, wide)) return INVALID_HANDLE_VALUE;
  return CREATE_FILE(wide, access, disposition, flags, security);
}

bool STANDARD_INFO_OF(HANDLE file, FILE_STANDARD_INFO& info) {
  return GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info);
}

namespace {

// What tells one file from another, each part only when the system answers it. A volume serial
// number of 0 is no answer: Wine gives it for a RAM disk (tmpfs) and for the standard handles it
// makes from a Linux shell's redirections, while their file indexes, its inode numbers, repeat
// from one mount to the next.
struct IDENTITY {
  bool id_known = false;  // the 128-bit file ID and its volume (FileIdInfo)
  FILE_ID_INFO id{};
  bool index_known = false;  // the 64-bit file index and its volume (GetFileInformationByHandle)
  DWORD index_serial = 0;
  std::uint64_t index = 0;
};

IDENTITY IDENTITY_OF(HANDLE file) {
  IDENTITY identity;
  identity.id_known =
      GetFileInformationByHandleEx(file, FileIdInfo, &identity.id, sizeof identity.id);
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(file, &info)) {
    identity.index_known = true;
    identity.index_serial = info.dwVolumeSerialNumber;
    identity.index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  }
  return identity;
}

// The volume's serial number, 0 when unknown.
std::uint64_t SERIAL_OF(const IDENTITY& identity) {
  return identity.id_known ? identity.id.VolumeSerialNumber : identity.index_serial;
}

// When the file last changed (its data or its attributes), 0 when unknown.
LONGLONG CHANGED_AT(HANDLE file) {
  FILE_BASIC_INFO info{};
  if (!GetFileInformationByHandleEx(file, FileBasicInfo, &info, sizeof info)) return 0;
  return info.ChangeTime.QuadPart;
}

// True when both final paths can be read and are the same: one path leads to one file.
bool SAME_FINAL_PATH(HANDLE first, HANDLE second) {
  constexpr DWORD FLAGS = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
  wchar_t a[WIDE_NAME_MAX];
  wchar_t b[WIDE_NAME_MAX];
  const DWORD a_length = GetFinalPathNameByHandleW(first, a, WIDE_NAME_MAX, FLAGS);
  const DWORD b_length = GetFinalPathNameByHandleW(second, b, WIDE_NAME_MAX, FLAGS);
  return a_length > 0 && a_length < WIDE_NAME_MAX && a_length == b_length &&
         std::wmemcmp(a, b, a_length) == 0;
}

// A pipe or a character device (a console, NUL). Wine answers FileIdInfo for a pipe, Windows may
// not; either way a file on a disk is never one.
bool IS_STREAM(HANDLE file) {
  const DWORD type = GetFileType(file);
  return type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR;
}

FILE_SAMENESS SAMENESS_OF(HANDLE first, HANDLE second) {
  if (IS_STREAM(first) != IS_STREAM(second)) return FILE_SAMENESS::DIFFERENT;
  const IDENTITY a = IDENTITY_OF(first);
  const IDENTITY b = IDENTITY_OF(second);
  // One file has one index on its volume, so different indexes are different files on any
  // volume. The 128-bit ID and the 64-bit index are compared only with their own kind.
  bool index_known = true;
  bool same_index = false;
  if (a.id_known && b.id_known) {
    same_index = std::memcmp(&a.id.FileId, &b.id.FileId, sizeof a.id.FileId) == 0;
  } else if (a.index_known && b.index_known) {
    same_index = a.index == b.index;
  } else {
    index_known = false;
  }
  if (index_known && !same_index) return FILE_SAMENESS::DIFFERENT;
  // Equal serials with equal indexes are one file. Different serials prove nothing: Wine gives
  // each drive letter a serial of its own, so one file reached through C: and through Z: (by a
  // hard link, a bind mount, or the same path) shows two serials and one index.
  const std::uint64_t a_serial = SERIAL_OF(a);
  const std::uint64_t b_serial = SERIAL_OF(b);
  if (a_serial != 0 && a_serial == b_serial && index_known) return FILE_SAMENESS::SAME;
  // The volume is not known for sure. A file's change time only moves on: when the first file's
  // is the same before and after the second's is read, and the second's is another, they are two
  // files.
  const LONGLONG a_changed = CHANGED_AT(first);
  const LONGLONG b_changed = CHANGED_AT(second);
  if (a_changed != 0 && b_changed != 0 && a_changed != b_changed &&
      CHANGED_AT(first) == a_changed) {
    return FILE_SAMENESS::DIFFERENT;
  }
  // Different paths prove nothing (a hard link, a second mount of the same RAM disk).
  return SAME_FINAL_PATH(first, second) ? FILE_SAMENESS::SAME : FILE_SAMENESS::POSSIBLY_SAME;
}

// A protected access list that lets only the user this process runs as in: the staged file is
// the user's text, whoever else may list the staging directory.
class OWNER_ONLY_SECURITY {
 public:
  OWNER_ONLY_SECURITY() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
    DWORD size = 0;
    const bool got_user = GetTokenInformation(token, TokenUser, user_, sizeof user_, &size);
    CloseHandle(token);
    if (!got_user) return;
    const PSID sid = reinterpret_cast<TOKEN_USER*>(user_)->User.Sid;
    if (!InitializeAcl(reinterpret_cast<ACL*>(acl_), sizeof acl_, ACL_REVISION) ||
        !AddAccessAllowedAce(reinterpret_cast<ACL*>(acl_), ACL_REVISION, FILE_ALL_ACCESS, sid) ||
        !InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor_, TRUE, reinterpret_cast<ACL*>(acl_), FALSE) ||
        !SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
      return;
    }
    attributes_ = {sizeof attributes_, &descriptor_, FALSE};
    ready_ = true;
  }
  // Null when the list could not be made: the file then gets the directory's usual rights.
  SECURITY_ATTRIBUTES* get() { return ready_ ? &attributes_ : nullptr; }

 private:
  alignas(8) unsigned char user_[SECURITY_MAX_SID_SIZE + sizeof(TOKEN_USER)]{};
  alignas(8) unsigned char acl_[sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE]{};
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
  bool ready_ = false;
};

}  // namespace

int FILE_OPEN_TO_LOOK(const char* name) {
  // Backup semantics let a directory open too, so that it can be told apart from a file.
  return DESCRIPTOR(OPEN_SYSTEM(name, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS),
                    _O_RDONLY);
}

int FILE_OPEN_READ(const char* name) {
  return DESCRIPTOR(OPEN_SYSTEM(name, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN),
                    _O_RDONLY);
}

bool FILE_NAMES_STREAM(const char* name) {
  // A look would have to open the name, and opening a named pipe connects to it, using up the
  // server's instance: names are read as files here, but for Wine's Linux names of a standard
  // stream, which no open reaches.
  wchar_t wide[WIDE_NAME_MAX];
  return WIDE_NAME(name, wide) && NAMES_SERVER_DESCRIPTOR(wide);
}

int FILE_OPEN_READ_WITH_STATUS(const char* name, FILE_STATUS& status) {
  // The look first, as a directory opens only to look here; then the open that reads.
  const int look = FILE_OPEN_TO_LOOK(name);
  if (look < 0) return -1;
  const bool looked = FILE_STATUS_OF(look, status);
  const SYSTEM_ERROR error = LAST_SYSTEM_ERROR();
  FILE_CLOSE(look);
  if (!looked) {
    SET_SYSTEM_ERROR(error);
    return -1;
  }
  return status.kind == FILE_KIND::DIRECTORY ? FILE_OPEN_TO_LOOK(name) : FILE_OPEN_READ(name);
}

FILE_SAMENESS FILE_SAMENESS_OF_NAME(int handle, const char* name, bool& nothing_there) {
  nothing_there = false;  // FILE_CREATE_MISSING has no use for it here
  return FILE_SAMENESS_OF_NAME(handle, name);
}

int FILE_CREATE_MISSING(const char*) {
  // Every output takes FILE_CREATE's way here, whose checks the Windows tests hold it to.
  return FILE_NAME_TAKEN;
}

int FILE_CREATE(const char* name) {
  // Windows refuses to write a read-only file for every user; Wine leaves that to the POSIX
  // rights, which do not hold for root. Asked here, so that the file stays as it is either way.
  wchar_t wide[WIDE_NAME_MAX];
  if (!WIDE_NAME(name, wide)) return -1;
  const DWORD attributes = GetFileAttributesW(wide);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
      !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    SYSTEM_ERROR_ALONE(EACCES);
    return -1;
  }
  return DESCRIPTOR(CREATE_FILE(wide, GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL),
                    _O_WRONLY);
}

int FILE_CREATE_NEW(const char* name) {
  OWNER_ONLY_SECURITY security;
  // CREATE_NEW fails on any existing entry, and with FILE_FLAG_OPEN_REPARSE_POINT a planted
  // symbolic link or junction is never followed.
  const HANDLE file =
      OPEN_SYSTEM(name, GENERIC_READ | GENERIC_WRITE, CREATE_NEW,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, security.get());
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return FILE_NAME_TAKEN;
  }
  return DESCRIPTOR(file, _O_RDWR);
}

bool FILE_HELD_SHUT(const char* name) {
  // Opened for writing as the copy back opens it, but never created or cut: only a sharing
  // violation (or a lock) says that another program holds it shut; a missing file or one this
  // user may not write is the copy's own open to tell.
  const HANDLE file = OPEN_SYSTEM(name, GENERIC_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return false;
  }
  const DWORD error = GetLastError();
  if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) return false;
  SET_ERRNO(error);
  return true;
}

int FILE_DUPLICATE(int handle) {
  HANDLE copy = INVALID_HANDLE_VALUE;
  const HANDLE process = GetCurrentProcess();
  if (!DuplicateHandle(process, SYSTEM_HANDLE(handle), process, &copy, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    copy = INVALID_HANDLE_VALUE;
  }
  return DESCRIPTOR(copy, _O_RDWR);
}

bool FILE_REWIND(int handle) {
  return SetFilePointerEx(SYSTEM_HANDLE(handle), LARGE_INTEGER{}, nullptr, FILE_BEGIN) != 0;
}

namespace {

// The standard streams the program was started without, by descriptor.
bool STARTED_CLOSED[3] = {};

// True when the descriptor is bound to a stream: -2 is a descriptor there but bound to none, as
// in a program started without that standard handle.
bool BOUND(int fd) {
  const intptr_t system = _get_osfhandle(fd);
  return system != -1 && system != -2;
}

// A standard descriptor, when the process has that stream at all, set to binary. Reads and writes
// go to the system handle and are raw anyway; the mode keeps the C runtime from translating too.
int STANDARD(int fd) {
  if (STARTED_CLOSED[fd] || !BOUND(fd)) {
    SYSTEM_ERROR_ALONE(EBADF);
    return -1;
  }
  _setmode(fd, _O_BINARY);
  return fd;
}

// True when the standard handle `fd` is bound to something no caller meant as that stream. Run
// from a POSIX shell with standard descriptors closed, Wine fills them with descriptors of its
// own before the program starts, in the order it opens them: a directory first (its working
// directory), then its server's socket and a pipe of its own, which it shows as pipes. A
// directory is never a stream; once one was found, the pipes among the standard handles after it
// cannot be told from Wine's own, whose use would send the program's bytes into Wine's server or
// wait forever on it. A handle of no known kind is no stream either.
bool FOREIGN_STANDARD(int fd, bool& directory_seen) {
  const HANDLE stream = SYSTEM_HANDLE(fd);
  const DWORD type = GetFileType(stream);
  if (type == FILE_TYPE_UNKNOWN) return GetLastError() == NO_ERROR;
  if (type == FILE_TYPE_PIPE) return directory_seen;
  FILE_BASIC_INFO basic{};
  if (type == FILE_TYPE_DISK &&
      GetFileInformationByHandleEx(stream, FileBasicInfo, &basic, sizeof basic) &&
      (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    directory_seen = true;
    return true;
  }
  return false;
}

}  // namespace

void FILE_CLAIM_STANDARD_STREAMS() {
  bool directory_seen = false;
  for (int fd = 0; fd <= 2; ++fd) {
    if (BOUND(fd) && !FOREIGN_STANDARD(fd, directory_seen)) continue;
    STARTED_CLOSED[fd] = true;
    // The C runtime hands out the lowest free descriptor: a free standard one is given the null
    // device, so that no file opened later takes its place. A foreign handle is put aside too,
    // for the system's record of the standard handles as well.
    const bool reading = fd == 0;
    const int taken =
        DESCRIPTOR(OPEN_SYSTEM("NUL", reading ? GENERIC_READ : GENERIC_WRITE, OPEN_EXISTING, 0),
                   reading ? _O_RDONLY : _O_WRONLY);
    if (taken >= 0 && taken != fd) {
      _dup2(taken, fd);
      _close(taken);
    }
    const DWORD which[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    if (BOUND(fd)) SetStdHandle(which[fd], SYSTEM_HANDLE(fd));
  }
}

int FILE_STANDARD_INPUT() {
  return STANDARD(0);
}

int FILE_STANDARD_OUTPUT() {
  return STANDARD(1);
}

namespace {

// Writes `utf8` and CR LF to the standard stream `handle` (1 or 2): a console window is given
// the characters, since bytes written to it are read in its code page, which is rarely UTF-8.
bool WRITE_STANDARD_LINE(int handle, const char* utf8) {
  if (STANDARD(handle) < 0) return false;  // closed when the program started
  const HANDLE stream = SYSTEM_HANDLE(handle);
  DWORD mode = 0;
  if (!GetConsoleMode(stream, &mode)) {
    return FILE_WRITE_ALL(handle, utf8, std::strlen(utf8)) &&
           FILE_WRITE_ALL(handle, STANDARD_LINE_END, std::strlen(STANDARD_LINE_END));
  }
  wchar_t wide[WIDE_NAME_MAX];
  if (!WIDE_NAME(utf8, wide)) return false;
  std::size_t length = std::wcslen(wide);
  if (length + 2 >= WIDE_NAME_MAX) return false;
  wide[length++] = L'\r';
  wide[length++] = L'\n';
  DWORD written = 0;
  if (WriteConsoleW(stream, wide, static_cast<DWORD>(length), &written, nullptr) &&
      written == length) {
    return true;
  }
  SET_ERRNO_FROM_LAST_ERROR();
  return false;
}

}  // namespace

const char STANDARD_LINE_END[] = "\r\n";

bool FILE_WRITE_STANDARD_OUTPUT_LINE(const char* utf8) {
  return WRITE_STANDARD_LINE(1, utf8);
}

bool FILE_WRITE_STANDARD_ERROR_LINE(const char* utf8) {
  return WRITE_STANDARD_LINE(STANDARD_ERROR_HANDLE, utf8);
}

bool FILE_WORTH_READING_AHEAD(int) {
  return false;
}

bool FILE_READ_WOULD_WAIT(int handle, int ms) {
  // A pipe says what it holds, so it is asked again every few milliseconds; a console or another
  // kind of stream cannot be asked without taking from it.
  const HANDLE stream = SYSTEM_HANDLE(handle);
  if (GetFileType(stream) != FILE_TYPE_PIPE) return false;
  constexpr int STEP_MS = 10;
  for (int waited = 0;; waited += STEP_MS) {
    DWORD available = 0;
    if (!PeekNamedPipe(stream, nullptr, 0, nullptr, &available, nullptr) || available > 0) {
      return false;
    }
    if (waited >= ms) return true;
    Sleep(STEP_MS);
  }
}

std::int64_t FILE_LENGTH_AHEAD(int handle) {
  const HANDLE file = SYSTEM_HANDLE(handle);
  if (GetFileType(file) != FILE_TYPE_DISK) return -1;
  FILE_STANDARD_INFO info{};
  if (!STANDARD_INFO_OF(file, info) || info.Directory) return -1;
  const std::int64_t size = info.EndOfFile.QuadPart;
  LARGE_INTEGER position{};
  if (!SetFilePointerEx(file, LARGE_INTEGER{}, &position, FILE_CURRENT)) return size;
  return position.QuadPart >= size ? 0 : size - position.QuadPart;
}

std::int64_t FILE_READ_SOME(int handle, unsigned char* bytes, std::size_t size) {
  const DWORD wanted = size < LARGEST_TRANSFER ? static_cast<DWORD>(size) : LARGEST_TRANSFER;
  DWORD got = 0;
  if (ReadFile(SYSTEM_HANDLE(handle), bytes, wanted, &got, nullptr)) return got;
  const DWORD error = GetLastError();
  // The writing end of a pipe has closed: that is the pipe's end of file.
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
  SET_ERRNO(error);
  return -1;
}

bool FILE_WRITE_ALL(int handle, const void* bytes, std::size_t size) {
  const HANDLE file = SYSTEM_HANDLE(handle);
  const auto* next = static_cast<const unsigned char*>(bytes);
  while (size > 0) {
    const DWORD wanted = size < LARGEST_TRANSFER ? static_cast<DWORD>(size) : LARGEST_TRANSFER;
    DWORD put = 0;
    if (!WriteFile(file, next, wanted, &put, nullptr)) {
      SET_ERRNO(GetLastError());
      return false;
    }
    if (put == 0) {
      SYSTEM_ERROR_ALONE(ENOSPC);
      return false;
    }
    next += put;
    size -= put;
  }
  return true;
}

bool FILE_CLOSE(int handle) {
  SetLastError(NO_ERROR);
  if (_close(handle) == 0) return true;
  // The C runtime's errno says little; the system's own error says why the close failed.
  SET_ERRNO_FROM_LAST_ERROR();
  return false;
}

bool FILE_STATUS_OF(int handle, FILE_STATUS& status) {
  const HANDLE file = SYSTEM_HANDLE(handle);
  if (GetFileType(file) != FILE_TYPE_DISK) {
    // A pipe or a character device such as NUL or CON: no length to tell.
    status = {FILE_KIND::OTHER, 0};
    return true;
  }
  FILE_STANDARD_INFO info{};
  if (!STANDARD_INFO_OF(file, info)) return false;
  if (info.Directory) {
    status = {FILE_KIND::DIRECTORY, 0};
  } else {
    status = {FILE_KIND::REGULAR, info.EndOfFile.QuadPart};
  }
  return true;
}

namespace {

bool LEADS_NOWHERE(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH;
}

// Opens `name` only to ask what file it is (no access asked for: the identity of a file can be
// read even when its contents cannot). INVALID_HANDLE_VALUE with `nowhere` true when the name
// leads to no file, false when there may be one that could not be opened.
HANDLE OPEN_FOR_IDENTITY(const char* name, bool& nowhere) {
  wchar_t wide[WIDE_NAME_MAX];
  nowhere = !WIDE_NAME(name, wide);
  if (nowhere) return INVALID_HANDLE_VALUE;
  const HANDLE file = CREATE_FILE(wide, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (file == INVALID_HANDLE_VALUE) nowhere = LEADS_NOWHERE(GetLastError());
  return file;
}

// A file that could not be opened to ask: different when there is none.
FILE_SAMENESS UNOPENED(bool nowhere) {
  return nowhere ? FILE_SAMENESS::DIFFERENT : FILE_SAMENESS::POSSIBLY_SAME;
}

}  // namespace

FILE_SAMENESS FILE_SAMENESS_OF(int first, int second) {
  return SAMENESS_OF(SYSTEM_HANDLE(first), SYSTEM_HANDLE(second));
}

FILE_SAMENESS FILE_SAMENESS_OF_NAME(int handle, const char* name) {
  bool nowhere = false;
  const HANDLE file = OPEN_FOR_IDENTITY(name, nowhere);
  if (file == INVALID_HANDLE_VALUE) return UNOPENED(nowhere);
  const FILE_SAMENESS sameness = SAMENESS_OF(SYSTEM_HANDLE(handle), file);
  CloseHandle(file);
  return sameness;
}

FILE_SAMENESS FILE_SAMENESS_OF_NAMES(const char* first, const char* second) {
  bool nowhere = false;
  const HANDLE a = OPEN_FOR_IDENTITY(first, nowhere);
  if (a == INVALID_HANDLE_VALUE) return UNOPENED(nowhere);
  const HANDLE b = OPEN_FOR_IDENTITY(second, nowhere);
  if (b == INVALID_HANDLE_VALUE) {
    CloseHandle(a);
    return UNOPENED(nowhere);
  }
  const FILE_SAMENESS sameness = SAMENESS_OF(a, b);
  CloseHandle(a);
  CloseHandle(b);
  return sameness;
}

FILE_KEY_LOOK FILE_IDENTITY_KEY(const char* name, std::uint64_t& key) {
  bool nowhere = false;
  const HANDLE file = OPEN_FOR_IDENTITY(name, nowhere);
  if (file == INVALID_HANDLE_VALUE)
    return nowhere ? FILE_KEY_LOOK::NOWHERE : FILE_KEY_LOOK::UNKNOWN;
  const IDENTITY identity = IDENTITY_OF(file);
  CloseHandle(file);
  // The index alone, never its volume's serial, which is not one for one file (a drive letter
  // each under Wine). A 128-bit ID is folded so that one whose upper half is 0 gives the 64-bit
  // index, as NTFS's and Wine's do.
  if (identity.id_known) {
    std::uint64_t halves[2] = {};
    static_assert(sizeof halves == sizeof identity.id.FileId);
    std::memcpy(halves, &identity.id.FileId, sizeof halves);
    key = halves[0] ^ halves[1];
    return FILE_KEY_LOOK::KNOWN;
  }
  if (!identity.index_known) return FILE_KEY_LOOK::UNKNOWN;
  key = identity.index;
  return FILE_KEY_LOOK::KNOWN;
}

bool FILE_ENTRY_IS(const char* name, int handle) {
  // The entry itself: a link or junction planted under the name is not followed.
  const HANDLE entry = OPEN_SYSTEM(name, 0, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
  if (entry == INVALID_HANDLE_VALUE) return false;
  // Only an entry known to be the file counts: one that might be another is left alone.
  const bool same = SAMENESS_OF(entry, SYSTEM_HANDLE(handle)) == FILE_SAMENESS::SAME;
  CloseHandle(entry);
  return same;
}

bool FILE_HAS_A_NAME(int handle) {
  // A removed file that is still open stays listed, waiting for its last handle to close.
  FILE_STANDARD_INFO info{};
  if (!GetFileInformationByHandleEx(SYSTEM_HANDLE(handle), FileStandardInfo, &info, sizeof info)) {
    return true;
  }
  return info.NumberOfLinks > 0 && !info.DeletePending;
}

bool FILE_GIVE_ORDINARY_RIGHTS(const char* name) {
  wchar_t wide[WIDE_NAME_MAX];
  if (!WIDE_NAME(name, wide)) return false;
  // An empty list that is no longer protected takes the rights the directory hands down, which
  // is what a file created there in the ordinary way has.
  ACL empty{};
  if (!InitializeAcl(&empty, sizeof empty, ACL_REVISION)) return false;
  return SetNamedSecurityInfoW(wide, SE_FILE_OBJECT,
                               DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION,
                               nullptr, nullptr, &empty, nullptr) == ERROR_SUCCESS;
}

bool FILE_REMOVE(const char* name) {
  wchar_t wide[WIDE_NAME_MAX];
  if (!WIDE_NAME(name, wide)) return false;
  if (DeleteFileW(wide)) return true;
  SET_ERRNO(GetLastError());
  return false;
}

bool FILE_REAL_NAME(const char*, int handle, char (&real)[FILE_NAME_MAX]) {
  // The handle's own path, every link and junction on the way resolved, as \\?\C:\... .
  real[0] = '\0';
  wchar_t wide[WIDE_NAME_MAX];
  const DWORD length = GetFinalPathNameByHandleW(SYSTEM_HANDLE(handle), wide, WIDE_NAME_MAX,
                                                 FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0 || length >= WIDE_NAME_MAX) {
    SET_ERRNO(length == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, real, static_cast<int>(sizeof real),
                                       nullptr, nullptr);
  if (size > 0) return true;
  real[0] = '\0';
  SYSTEM_ERROR_ALONE(ENAMETOOLONG);
  return false;
}

const char FILE_NAME_SEPARATOR = '\\';

bool FILE_NAME_NEEDS_SEPARATOR(const char* directory) {
  const std::size_t length = std::strlen(directory);
  if (length == 0) return false;
  const char last = directory[length - 1];
  if (last == '\\' || last == '/' || last == ':') return false;
  wchar_t wide[WIDE_NAME_MAX];
  if (!WIDE_NAME(directory, wide)) return false;
  const DWORD attributes = GetFileAttributesW(wide);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool FILE_IS_SPECIAL(const char* name) {
  // No access asked for: only what the name leads to is looked at (NUL, CON, a pipe).
  const HANDLE file = OPEN_SYSTEM(name, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool special = GetFileType(file) != FILE_TYPE_DISK;
  CloseHandle(file);
  return special;
}

bool FILE_NAME_EXISTS(const char* name) {
  wchar_t wide[WIDE_NAME_MAX];
  if (!WIDE_NAME(name, wide)) return false;
  // The attributes of a link are its own, so a link to nowhere exists too.
  if (GetFileAttributesW(wide) != INVALID_FILE_ATTRIBUTES) return true;
  // A name that cannot be looked at (in use, no rights) still names something.
  const DWORD error = GetLastError();
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND &&
         error != ERROR_INVALID_NAME && error != ERROR_BAD_NETPATH;
}
