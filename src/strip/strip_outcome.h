// What became of one file the stripper was given: each failure met, on which file and with the
// system's error it came with, and what became of the staged file and of an output that could
// not be finished. The stripper fills it and tells nothing; REPORT_STRIP_OUTCOME tells it.
#pragma once

#include "platform/files.h"
#include "platform/system_error.h"
#include "strip/incomplete_output.h"
#include "strip/staging.h"

// A failure met: the message to show (null while none), the file its reason line names (null
// when the message says it all, no call of the system having failed) and the system's error.
struct STRIP_FAILURE {
  const char* message = nullptr;
  const char* name = nullptr;
  SYSTEM_ERROR error{};
};

struct STRIP_OUTCOME {
  STRIP_OUTCOME() = default;
  // The names below may point into the outcome itself.
  STRIP_OUTCOME(const STRIP_OUTCOME&) = delete;
  STRIP_OUTCOME& operator=(const STRIP_OUTCOME&) = delete;

  // The name written to: the staged file, the new file of a replacement in place, or the
  // destination itself; empty when none was settled.
  char output_filename2[FILE_NAME_MAX] = {};
  const char* destination = nullptr;  // the output's own name, as the caller gave it
  bool bar_on_screen = false;         // a block was read: the bar is drawn, and lines go below it

  STRIP_FAILURE open;     // the input or the output could not be opened: nothing was read
  STRIP_FAILURE read;     // a read failed; what came before it was written
  STRIP_FAILURE write;    // a write failed, or the output's close
  STRIP_FAILURE replace;  // in place: the new file could not take the file's place
  // A direct output, or the new file of a replacement, that could not be finished.
  INCOMPLETE_OUTPUT incomplete{INCOMPLETE_FATE::LEFT_ALONE, nullptr, {}};

  COPY_BACK_RESULT copy_back{{true, false, {}, false}, STAGED_FILE_FATE::REMOVED};

  STRIP_FAILURE times;  // -p: the output is whole, but its dates are not its input's

  // A failure that leaves the output unfinished (the dates aside).
  bool UNFINISHED() const {
    return open.message != nullptr || read.message != nullptr || write.message != nullptr ||
           replace.message != nullptr || !copy_back.copy.copied;
  }
};
