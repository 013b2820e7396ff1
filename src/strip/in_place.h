// Stripping in place: the new file beside the file, and its taking the file's place in one step,
// so that the file is always either its whole old text or its whole new text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/file_replacement.h"
#include "platform/file_times.h"
#include "platform/files.h"
#include "platform/system_error.h"
#include "strip/incomplete_output.h"

// What the start or the end of a replacement met: a message to show, or null; the name and the
// system's error (none when the message says it all) for its reason line.
struct IN_PLACE_FAILURE {
  const char* message;
  const char* name;
  SYSTEM_ERROR error;
};

struct IDENTITY_HASH {
  std::size_t operator()(const FILE_IDENTITY& identity) const;
};

// What a run of -i keeps from one file to the next, and of the file being replaced. One for each
// run: the names a failure names point into it, and last until the next file.
struct IN_PLACE_RUN {
  // The file being replaced: its own entry (where a link to it led), what it was, and the name
  // it is stripped by.
  char target[FILE_NAME_MAX] = {};
  FILE_REPLACED original{};
  std::string name;
  // The files this run has replaced, each by the identity of its new file, with the name it was
  // stripped by.
  std::unordered_map<FILE_IDENTITY, std::string, IDENTITY_HASH> replaced;
  unsigned long serial = 0;  // the serial of the last temporary name tried
  // The directory whose renames are not flushed yet, and the first flush that failed.
  std::string pending_directory;
  bool pending = false;
  std::string failed_directory;
  SYSTEM_ERROR flush_error{};
};

// Looks at `name`, open for reading as `input_handle`, whose place a new file is to take: its
// length in `length`, 0 with `why_not` set (EISDIR) for a directory, which is no file to strip,
// and 0 with `why_not` 0 for an empty file. A file that is not regular, has other names (hard
// links) or may not be written is refused.
// A file this run has replaced already, reached again by another name, gets `stripped_as`, the
// name it was stripped by, and no failure. `through_link`: the name is a symbolic link.
IN_PLACE_FAILURE IN_PLACE_LOOK(IN_PLACE_RUN& run, const char* name, int input_handle,
                               bool through_link, std::int64_t& length, int& why_not,
                               const char*& stripped_as);

// Creates the new file for the file IN_PLACE_LOOK looked at: in the directory of the file itself
// (a symbolic link followed, so that its target is replaced and the link kept), named
// ".vornstrip-PID-N.tmp", created only where no entry of that name exists and never through a
// link, readable and writable by its owner only. Its name is put in `temporary`, and its handle
// in `handle` (-1 on failure).
IN_PLACE_FAILURE IN_PLACE_CREATE(IN_PLACE_RUN& run, char (&temporary)[FILE_NAME_MAX], int& handle);

// Once the file `temporary` is whole and closed (the watch of incomplete outputs on it through
// `temporary_handle`): gives it the file's owner, group and rights, flushes it to the disk, and,
// while the file's entry is still the file that was looked at, renames it over the file, ending
// the watch in the same step, with interruptions held. On failure it is removed, and what became
// of it is in `left`. `temporary_handle` is closed either way and set to -1. With `times` (-p),
// the new file gets those times before its flush; the error of a failure to give them is left in
// `times_error`, which does not stop the replacement (the text is whole).
IN_PLACE_FAILURE IN_PLACE_REPLACE(IN_PLACE_RUN& run, const char* temporary, int& temporary_handle,
                                  INCOMPLETE_OUTPUT& left, const FILE_TIMES* times = nullptr,
                                  SYSTEM_ERROR* times_error = nullptr);

// Flushes to the disk the directory of the files last replaced, whose entries may not be there
// yet: once for each run of files in one directory, since every file is whole either way. False
// when that failed, with the directory's name in `directory` and errno set.
bool IN_PLACE_FLUSH_DIRECTORY(IN_PLACE_RUN& run, const char*& directory);
