// The inputs of a run over named files and, with -r, whole trees: the walked directories' files in
// order, each with its name below the target directory, what was left out and why, and the
// --include patterns that choose among them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/system_error.h"

// What an entry that is no input is, said where it stands in the run.
enum class LEFT_OUT_KIND {
  DIRECTORY_LINK,  // a link to a directory: not followed (not a failure)
  SPECIAL,         // not a regular file: a FIFO, a device, a socket (not a failure)
  DANGLING_LINK,   // a link that leads nowhere (not a failure)
  UNREADABLE,      // a folder that could not be read: a failure, with `error`
};

struct LEFT_OUT {
  std::string name;
  LEFT_OUT_KIND kind;
  SYSTEM_ERROR error;  // UNREADABLE: why
  std::size_t before;  // how many inputs come before it in the run
};

struct RUN_INPUTS {
  // Every input in the order of the run: each named file as it was named, and in the place of
  // each named directory (with -r) its regular files, walked in order of name.
  std::vector<std::string> names;
  // Where in each input's name its name below a target directory starts: a named file's base
  // name, and a walked one's path from its directory's own base name on ("archive/news/A.TXT" of
  // "old/archive/news/A.TXT", walked from "old/archive"), or from below that directory when its
  // base name is "." or ".." or none ("news/A.TXT" of "./news/A.TXT"). An offset rather than a
  // name of its own: with many thousands of files, the names held at once are the run's memory.
  std::vector<std::size_t> relative_at;
  std::vector<LEFT_OUT> left_out;
  // Why the run is refused (a tree holds `watched`), or empty.
  std::string refusal;
};

// The inputs `names` stand for. With `recursive`, a name that leads to a directory is walked;
// without it, it stays an input (which fails to open). With `includes` not empty, only the inputs
// whose base names match one of them (NAME_MATCHES_PATTERN) are kept, named and walked alike.
// `watched`, when not null, is the target directory: a tree that holds it, or is it, refuses the
// run, so that the run never reads its own outputs. -i takes the same inputs with `watched` null
// and no use for `relative_at`.
RUN_INPUTS GATHER_INPUTS(const std::vector<std::string>& names, bool recursive,
                         const std::vector<std::string>& includes, const char* watched);

// The words said for an entry left out ("a link to a directory, not followed").
const char* LEFT_OUT_WORDS(LEFT_OUT_KIND kind);

// Makes the folders the output `output` goes in from its part below the target directory on,
// which starts at `below` (those of "web/archive/news/" of "web/archive/news/A.TXT" from "web/"),
// each only where it is not there already. `last` is the folder of the output made before: when
// it is the same, nothing is asked of the system; it is set to this one's. False when a folder
// could not be made: `failed` is its name, errno says why.
bool MAKE_OUTPUT_FOLDERS(const std::string& output, std::size_t below, std::string& last,
                         std::string& failed);
