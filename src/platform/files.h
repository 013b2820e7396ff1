// Files through the operating system: opening, reading, writing, closing, what an open file is,
// which file a name leads to, and removing names. A handle is a small non-negative integer; -1
// stands for none.
#pragma once

#include <cstddef>
#include <cstdint>

// Room for the longest file name the system accepts, its NUL included.
inline constexpr std::size_t FILE_NAME_MAX = 4096;

// The handle of standard error, open from the start of the program.
inline constexpr int STANDARD_ERROR_HANDLE = 2;

// The handles of standard input and output, made ready for raw bytes (no line-end translation).
// -1 when the stream is not open.
int FILE_STANDARD_INPUT();
int FILE_STANDARD_OUTPUT();

// Writes `utf8` and the system's text line end (LF; CR LF on Windows) to standard output, a line
// for a person or another program to read. A console window is given the characters themselves,
// whatever its code page. False when the line could not be written.
bool FILE_WRITE_STANDARD_OUTPUT_LINE(const char* utf8);

// What FILE_CREATE_NEW gives when the name is taken already (by a file, a directory or a link).
inline constexpr int FILE_NAME_TAKEN = -2;

// Opens `name` for reading, raw (every byte is data), for a read from start to end. -1 on failure.
int FILE_OPEN_READ(const char* name);

// Opens `name` only to look at what it is (FILE_STATUS_OF): never waits, as for a FIFO with no
// writer. -1 on failure.
int FILE_OPEN_TO_LOOK(const char* name);

// Creates `name`, or cuts it to zero length, for writing raw; a new file gets the rights of an
// ordinary writable file. -1 on failure.
int FILE_CREATE(const char* name);

// Creates `name` for writing raw, readable and writable by its owner only, and only if no entry
// of that name exists: a link planted there is not followed. FILE_NAME_TAKEN when the name is
// taken, -1 on any other failure.
int FILE_CREATE_NEW(const char* name);

// Reads up to `size` bytes: the count, 0 at the end, -1 on failure (errno set). Interrupted reads
// are retried.
std::int64_t FILE_READ_SOME(int handle, unsigned char* bytes, std::size_t size);

// Writes all `size` bytes, continuing after short and interrupted writes. False on failure (errno
// set); a write that takes no bytes counts as a full disk (ENOSPC). Async-signal-safe.
bool FILE_WRITE_ALL(int handle, const void* bytes, std::size_t size);

// Closes the handle. False when the system reports that written data may be lost.
bool FILE_CLOSE(int handle);

enum class FILE_KIND { REGULAR, DIRECTORY, OTHER };

struct FILE_STATUS {
  FILE_KIND kind;
  // A regular file's length; for another kind the place of its end when it has one (a disk
  // device), else 0; 0 for a directory.
  std::int64_t length;
};

// How many bytes an open input still holds, from its position to its end, without moving it:
// known for a regular file; -1 for a pipe, a terminal or a device, whose end shows only when it
// is read.
std::int64_t FILE_LENGTH_AHEAD(int handle);

// What the open file is, and its length. For a file of another kind this moves its position to
// its end. False when the system cannot tell.
bool FILE_STATUS_OF(int handle, FILE_STATUS& status);

// Which file an open handle or a name leads to (links followed): equal identities are the same
// file, by whatever name or link it was reached.
struct FILE_IDENTITY {
  std::uint64_t volume;
  std::uint64_t index;
  bool operator==(const FILE_IDENTITY&) const = default;
};

// False when the system cannot tell (for a name: it leads nowhere).
bool FILE_IDENTITY_OF(int handle, FILE_IDENTITY& identity);
bool FILE_IDENTITY_OF_NAME(const char* name, FILE_IDENTITY& identity);

// Gives the file `name` the rights FILE_CREATE gives a new file. False on failure.
bool FILE_GIVE_ORDINARY_RIGHTS(const char* name);

// The system's own words for a failure this layer gave with errno `error` (on Windows, for the
// system error behind it), as UTF-8 in `text` of `size` bytes, cut to fit. The words may span
// several lines and end in a line end.
void FILE_ERROR_TEXT(int error, char* text, std::size_t size);

// Removes the name `name`. False on failure. Async-signal-safe.
bool FILE_REMOVE(const char* name);

// True when some entry is called `name`: a file, a directory or a link, even one to nowhere.
bool FILE_NAME_EXISTS(const char* name);

// The command line's arguments as UTF-8, the encoding every name in the program is in. POSIX
// systems hand them over as they are; on Windows they are taken again from the UTF-16 command
// line, since `argv` holds them in the ANSI code page. Lasts for the whole run.
char** FILE_NAME_ARGUMENTS(int argc, char** argv);

// The value of the environment variable `name` (matched exactly) as UTF-8, or null when it is not
// defined. Lasts for the whole run.
const char* FILE_NAME_FROM_ENVIRONMENT(const char* name);
