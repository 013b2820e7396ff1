// What an interruption does before it ends the run.
#include "run/signals.h"

#include <cstring>

#include "console/console.h"
#include "platform/files.h"
#include "platform/handler_shared.h"
#include "platform/interruptions.h"
#include "platform/terminal.h"
#include "run/command_line_messages.h"
#include "screen/safe_text.h"
#include "strip/incomplete_output.h"
#include "strip/staging.h"

namespace {

// Set before the run draws; the values the handlers share are platform/handler_shared.h's.
HANDLER_SHARED<bool> QUIET = false;

void SAY(const char* text) {
  TERMINAL_WRITE_NOW(STANDARD_ERROR_HANDLE, text, std::strlen(text));
}

// Room for the longest name as SAFE_TEXT_INTO shows it: static, as a handler allocates nothing.
// A second interruption that cuts into the handler ends the run before this one goes on.
char SHOWN[FILE_NAME_MAX * SAFE_TEXT_BYTE_MAX + 1];

// `text`, a file's name or words that may hold one, as every line on standard error shows it.
void SAY_SAFELY(const char* text) {
  SAFE_TEXT_INTO(text, SHOWN, sizeof SHOWN);
  SAY(SHOWN);
}

// A plain line on standard error, below what the restore left: `first` then `second`. Given up
// rather than waited for, as the restore is, when standard error is a terminal that takes nothing.
// A quiet run drew nothing: its notes are lines like its failure lines, "vornstrip: " first.
void NOTE(const char* first, const char* second) {
  if (QUIET) {
    SAY(PROGRAM_NAME);
    SAY(": ");
  }
  SAY_SAFELY(first);
  SAY_SAFELY(second);
  SAY(QUIET ? STANDARD_LINE_END : "\r\n");
}

// What became of the output the interruption cut short, when there is anything to say: the
// reason of a failed removal is not told, the system's words being no async-signal-safe call.
void NOTE_INCOMPLETE(const INCOMPLETE_OUTPUT& output) {
  if (output.fate == INCOMPLETE_FATE::REMOVED) NOTE(output.name, ": removed, incomplete");
  if (output.fate == INCOMPLETE_FATE::LEFT) NOTE(output.name, ": incomplete, could not be removed");
  if (output.fate == INCOMPLETE_FATE::NOT_AT_NAME) {
    NOTE(output.name, ": incomplete, no longer at this name");
  }
}

// Only async-signal-safe work here. The files come first: the terminal may take nothing (its
// output paused), and a second interruption would end the run before anything after it.
void END_OF_RUN() {
  // An output cut short is no finished file; a staged file in its copy back is the one whole
  // copy, and stays.
  const INCOMPLETE_OUTPUT output = REMOVE_WATCHED_OUTPUT();
  const char* kept = FINISH_STAGING_ON_SIGNAL();
  bool left_at_name = false;
  const char* left = STAGED_FILE_LEFT_ON_SIGNAL(left_at_name);
  // One put off until the copy back had made the output whole: the wait and the silent end would
  // leave the user to guess.
  const char* whole = COPIED_OUTPUT_ON_SIGNAL();
  CONSOLE_EMERGENCY_RESTORE();
  NOTE_INCOMPLETE(output);
  if (kept != nullptr) NOTE("Interrupted in the copy back; the stripped text is kept in ", kept);
  if (left != nullptr) {
    NOTE(left_at_name ? "The staged file could not be removed; it is left in "
                      : "The staged file could not be removed; it is no longer at ",
         left);
  }
  if (whole != nullptr) NOTE(whole, ": interrupted after the copy back; the output is whole");
}

}  // namespace

void NOTE_INTERRUPTIONS_QUIETLY() {
  QUIET = true;
}

void INSTALL_SIGNAL_HANDLERS() {
  // A pipe whose reader has gone (an output name such as /dev/stdout piped into a pager that quit,
  // or standard error at the transcript) must fail the write with EPIPE, to be reported like any
  // failed write, rather than end the run at once with no message and the terminal unrestored.
  IGNORE_BROKEN_PIPES();
  INSTALL_INTERRUPTION_HANDLERS(END_OF_RUN);
  // A stop hands the terminal to the shell in its own colours, on a fresh line below the lowest row
  // drawn on; the staged file, if any, stays as it is and is finished once the run goes on. After
  // the continue the window is drawn again from the screen model.
  INSTALL_STOP_HANDLERS(CONSOLE_EMERGENCY_RESTORE);
}
