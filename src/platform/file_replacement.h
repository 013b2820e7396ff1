// Replacing a file by a new one beside it, as stripping in place does: what the file to be
// replaced is, the settling of the new one, and the step that puts it in the old one's place.
#pragma once

#include <cstdint>

#include "platform/files.h"

// What tells one file from another: equal for two names or handles of one file.
struct FILE_IDENTITY {
  std::uint64_t volume;
  std::uint64_t index;
  bool operator==(const FILE_IDENTITY&) const = default;
};

// What a file to be replaced is, as the replacement needs it.
struct FILE_REPLACED {
  FILE_IDENTITY identity;
  FILE_KIND kind;       // only a regular file is replaced
  std::int64_t length;  // a regular file's length
  std::uint64_t links;  // its names (hard links)
  int write_error;      // 0 when this user may write it, else why not (errno; on Windows EACCES
                        // for a read-only file)
  unsigned mode;        // POSIX rights with the set-id and sticky bits; 0 on Windows
  long owner;           // POSIX user and group; -1 on Windows
  long group;
};

// Opens `name` for reading, never waiting (as for a FIFO with no writer), to be replaced: with
// `through_link` true when the name is a symbolic link that was followed, false when the name is
// the file's own entry. -1 on failure.
int FILE_OPEN_TO_REPLACE(const char* name, bool& through_link);

// Looks at the open file `handle`, opened by `name`. False (errno set) when the system cannot
// tell.
bool FILE_REPLACED_OF(int handle, const char* name, FILE_REPLACED& file);

// True when the entry `name` itself (a link not followed) is the file of `identity`.
bool FILE_ENTRY_HAS_IDENTITY(const char* name, const FILE_IDENTITY& identity);

// Makes the new file `handle`, whole and written, ready to take the place of `original`: on POSIX
// systems the original's owner and group where this user may give them, then its rights (less the
// set-user bit when its owner could not be kept, the set-group bit when its group could not, so
// that a program is never made to run as someone it did not run as), then it is flushed to the
// disk; on Windows it is flushed
// to the disk (ReplaceFileW keeps the original's attributes and access list). False (errno set)
// when the rights could not be given or the flush failed. The new file's identity is put in
// `identity`.
bool FILE_SETTLE_REPLACEMENT(int handle, const FILE_REPLACED& original, FILE_IDENTITY& identity);

// Puts the closed file `replacement` in place of the file `name`, in one step: `name` leads to
// the one or to the other, never to neither. False (errno set) on failure, when both are left as
// they were.
bool FILE_REPLACE(const char* replacement, const char* name);

// Flushes the entries of `directory` to the disk, so that a replacement in it outlasts a crash.
// True where the system has nothing of the kind to flush (Windows, where the replacement is
// written through). False (errno set) on failure.
bool FILE_FLUSH_DIRECTORY(const char* directory);

// This process's number, for names no other running process makes.
unsigned long FILE_PROCESS_NUMBER();
