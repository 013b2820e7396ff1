// Directories for a run over whole trees: walking one, every entry below it in order of name,
// and making the folders its outputs go in.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/system_error.h"

// What an entry found below a walked directory is.
enum class WALKED_KIND {
  FILE,            // a regular file, or a link that leads to one
  DIRECTORY_LINK,  // a symbolic link (a reparse point on Windows) to a directory: not followed
  SPECIAL,         // a FIFO, a device, a socket: nothing to strip
  DANGLING_LINK,   // a link that leads nowhere
  UNREADABLE,      // a directory that could not be opened or listed: `error` says why
  WATCHED,         // the directory `watched` itself, by whatever name: not walked into
};

struct WALKED_ENTRY {
  std::string name;   // the walked directory's name, a separator, the path below it
  std::size_t below;  // where in `name` the path below the walked directory starts
  WALKED_KIND kind;
  SYSTEM_ERROR error;  // UNREADABLE: why
};

// Hands `visit` what is below the directory `directory`, one entry at a time: each directory's
// entries in order of name (as `dir` orders them on Windows, by bytes elsewhere), a subdirectory's
// entries in its place among them; subdirectories themselves only as UNREADABLE or WATCHED. Hidden
// and system entries are left out on Windows, as `dir` leaves them. `watched`, when not null, is a
// directory to look for: `directory` itself, or any directory below it, that is that directory is
// listed as WATCHED (under the name `directory` for the first). `directory` may be a link to a
// directory; no link below it to a directory is followed. Relative to an open directory handle at
// each level, so that a folder renamed meanwhile cannot lead the walk elsewhere.
void WALK_DIRECTORY(const char* directory, const char* watched,
                    const std::function<void(WALKED_ENTRY&)>& visit);

// Makes the directory `name` with the rights of an ordinary new directory (the umask's on POSIX
// systems), unless it is there already. False (errno set) when it could not be made, or `name` is
// taken by something that is not a directory (ENOTDIR).
bool DIRECTORY_MAKE(const char* name);
