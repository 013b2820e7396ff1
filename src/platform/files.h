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

// Takes the number of each standard stream (input, output, error) the program was started without
// by a stand-in of the right direction that holds no data (/dev/null), so that no file or terminal
// opened later lands there and is taken for that stream; the streams so taken are remembered as
// closed. On Windows so is a standard handle no caller can have meant as a stream: a directory,
// and a pipe after one, which Wine puts in the place of closed descriptors of its own accord.
// Called first, before anything else is opened.
void FILE_CLAIM_STANDARD_STREAMS();

// The handles of standard input and output, made ready for raw bytes (no line-end translation).
// -1 when the stream is not open, or was closed when the program started (errno EBADF); standard
// input also when it is a directory, which no read gets anything from (errno EISDIR; on Windows
// one is taken for closed at the start, EBADF).
int FILE_STANDARD_INPUT();
int FILE_STANDARD_OUTPUT();

// Writes `utf8` and the system's text line end (LF; CR LF on Windows) to standard output, a line
// for a person or another program to read. A console window is given the characters themselves,
// whatever its code page. False when the line could not be written (errno set), as when standard
// output was closed when the program started (EBADF).
bool FILE_WRITE_STANDARD_OUTPUT_LINE(const char* utf8);
// The same on standard error, for a message to the person who ran the program.
bool FILE_WRITE_STANDARD_ERROR_LINE(const char* utf8);
// How those lines end on this system.
extern const char STANDARD_LINE_END[];

// What FILE_CREATE_NEW gives when the name is taken already (by a file, a directory or a link).
inline constexpr int FILE_NAME_TAKEN = -2;

// Opens `name` for reading, raw (every byte is data), for a read from start to end. -1 on failure.
int FILE_OPEN_READ(const char* name);

// True when `name` leads to a stream rather than a file: a pipe, a FIFO, a socket or a character
// device, whose end shows only when it is read. Asked without opening it: a look that opened a
// FIFO would let its writer go on, and closing it again could cut that writer off.
bool FILE_NAMES_STREAM(const char* name);

// Creates `name`, or cuts it to zero length, for writing raw; a new file gets the rights of an
// ordinary writable file. -1 on failure. A symbolic link in a sticky directory that anyone may
// write to is followed only when it is this user's or the directory owner's, as the system's
// guard for such directories has it, whether or not that guard is on: another's is refused
// (errno EACCES). Windows has no such directories.
int FILE_CREATE(const char* name);

// Creates `name` for reading and writing raw, readable and writable by its owner only, and only
// if no entry of that name exists: a link planted there is not followed. FILE_NAME_TAKEN when the
// name is taken, -1 on any other failure.
int FILE_CREATE_NEW(const char* name);

// Creates `name` for writing raw as FILE_CREATE does, but only when no entry of that name exists
// (a link there is not followed): the file is then new, no other file and no link, and nothing
// about it needs a look. FILE_NAME_TAKEN when the name is taken, and also where the system gives
// no such quick way (Windows, where FILE_CREATE's own checks are needed); -1 on another failure.
int FILE_CREATE_MISSING(const char* name);

// True when `name` is an existing file that no open for writing gets through now (errno set), as
// a file another program holds open shut to writers, which Windows's sharing rules allow: cmd's
// own redirection of a file holds it so. Only looked at, never changed. Never on POSIX systems,
// where no program can hold a file shut.
bool FILE_HELD_SHUT(const char* name);

// A second handle to the same open file, sharing its position: what is written through one is
// read through the other. -1 on failure.
int FILE_DUPLICATE(int handle);

// Moves the handle's position to the start of the file. False on failure.
bool FILE_REWIND(int handle);

// Reads up to `size` bytes: the count, 0 at the end, -1 on failure (errno set). Interrupted reads
// are retried; a handle made non-blocking (by another program sharing it) is waited on until it
// has data.
std::int64_t FILE_READ_SOME(int handle, unsigned char* bytes, std::size_t size);

// Writes all `size` bytes, continuing after short and interrupted writes, and waiting for room on
// a handle made non-blocking (by another program sharing it). False on failure (errno set); a
// write that takes no bytes counts as a full disk (ENOSPC). Async-signal-safe.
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

// True when reading the open input ahead on a thread of its own pays for the thread: a regular
// file with bytes left after its position. Never on Windows, where under Wine the thread's
// hand-overs cost more than the copying they take off the reading thread.
bool FILE_WORTH_READING_AHEAD(int handle);

// True when a read of the stream `handle` would still wait for its data after `ms` milliseconds:
// nothing has come by then and its end has not come. False as soon as something (or the end) is
// there, or when the system cannot tell.
bool FILE_READ_WOULD_WAIT(int handle, int ms);

// What the open file is, and its length. For a file of another kind this moves its position to
// its end. False when the system cannot tell.
bool FILE_STATUS_OF(int handle, FILE_STATUS& status);

// FILE_OPEN_READ and FILE_STATUS_OF in one, for an input named as a file rather than a stream:
// the handle stays at the start of the file whatever its kind. -1 on failure (errno set), with
// nothing left open.
int FILE_OPEN_READ_WITH_STATUS(const char* name, FILE_STATUS& status);

// Whether two files are one, by whatever name, link or handle each was reached. POSSIBLY_SAME is
// the answer when the system cannot tell them apart: it is never taken for DIFFERENT.
enum class FILE_SAMENESS { DIFFERENT, SAME, POSSIBLY_SAME };

// Two open handles; an open handle and a name; two names (links followed). A name that leads
// nowhere is DIFFERENT from anything, there being nothing there to lose.
FILE_SAMENESS FILE_SAMENESS_OF(int first, int second);
FILE_SAMENESS FILE_SAMENESS_OF_NAME(int handle, const char* name);
FILE_SAMENESS FILE_SAMENESS_OF_NAMES(const char* first, const char* second);
// FILE_SAMENESS_OF_NAME that also tells, in `nothing_there`, when the look found no entry of the
// name at all (on Windows it is never told: there every name takes the long way).
FILE_SAMENESS FILE_SAMENESS_OF_NAME(int handle, const char* name, bool& nothing_there);

// What FILE_IDENTITY_KEY found at a name.
enum class FILE_KEY_LOOK { KNOWN, UNKNOWN, NOWHERE };

// A number for the file `name` leads to (links followed) that is the same by every name, link,
// mount and drive it is reached through, so that the names that may be one file are found without
// comparing each with every other: files whose keys differ are different, files whose keys agree
// may still be two (FILE_SAMENESS_OF_NAMES tells). UNKNOWN when there may be a file there whose
// key cannot be read; NOWHERE when there is none.
FILE_KEY_LOOK FILE_IDENTITY_KEY(const char* name, std::uint64_t& key);

// True when the entry `name` itself (a link not followed) is the open file `handle`: the name
// still leads to what was written through it. Async-signal-safe.
bool FILE_ENTRY_IS(const char* name, int handle);

// True when the open file still has a name in some directory, or when the system cannot tell;
// false once every name of it has been removed. Async-signal-safe.
bool FILE_HAS_A_NAME(int handle);

// Gives the file `name` the rights FILE_CREATE gives a new file. False on failure.
bool FILE_GIVE_ORDINARY_RIGHTS(const char* name);

// Removes the name `name`. False on failure (errno set). Async-signal-safe.
bool FILE_REMOVE(const char* name);

// Where `name`, open as `handle`, leads with every link on the way followed: a full name in
// `real`, for a removal that must reach the file itself rather than a link to it. False (errno
// set, `real` empty) when the system cannot tell.
bool FILE_REAL_NAME(const char* name, int handle, char (&real)[FILE_NAME_MAX]);

// The separator between a directory and a name in it: '/', and '\\' on Windows.
extern const char FILE_NAME_SEPARATOR;

// True when `directory` names an existing directory and a name written right after it would not
// land inside: it ends in no separator (and is not a bare Windows drive such as "E:", which
// stands for that drive's current directory as it is).
bool FILE_NAME_NEEDS_SEPARATOR(const char* directory);

// True when `name` leads to something that is not a regular file and not a directory: a device,
// a FIFO, a socket (links followed). False when it leads nowhere.
bool FILE_IS_SPECIAL(const char* name);

// True when some entry is called `name`: a file, a directory or a link, even one to nowhere.
bool FILE_NAME_EXISTS(const char* name);
