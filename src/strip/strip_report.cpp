// REPORT_STRIP_OUTCOME: the lines that tell what became of one stripped file.
#include "strip/strip_report.h"

#include <string>

#include "console/console.h"
#include "screen/failure.h"
#include "screen/screen_layout.h"
#include "strip/strip_messages.h"

namespace {

void SHOW(const STRIP_FAILURE& failure) {
  if (failure.message == nullptr) return;
  if (failure.name == nullptr) {
    SHOW_FAILURE(failure.message);  // the message says why; no call of the system failed
  } else {
    SHOW_FAILURE(failure.message, failure.name, SYSTEM_REASON(failure.error));
  }
}

// Tells what became of an output that could not be finished, below its failure.
void SHOW_INCOMPLETE(const INCOMPLETE_OUTPUT& output) {
  switch (output.fate) {
    case INCOMPLETE_FATE::REMOVED:
      SHOW_REMOVED_INCOMPLETE(output.name);
      break;
    case INCOMPLETE_FATE::LEFT:
      SHOW_INCOMPLETE_OUTPUT(
          output.name,
          (std::string(INCOMPLETE_LEFT_WORDS) + ": " + SYSTEM_REASON(output.error)).c_str());
      break;
    case INCOMPLETE_FATE::NOT_AT_NAME:
      SHOW_INCOMPLETE_OUTPUT(output.name, INCOMPLETE_NOT_AT_NAME_WORDS);
      break;
    case INCOMPLETE_FATE::LEFT_ALONE:
    case INCOMPLETE_FATE::GONE:
      break;
  }
}

// A copy back that failed: the staged file, which keeps the stripped text, is named, and the
// reason line names the file the failing call was on.
void SHOW_COPY_FAILED(const STRIP_OUTCOME& outcome) {
  const COPY_BACK_RESULT& copy_back = outcome.copy_back;
  const bool kept = copy_back.staged == STAGED_FILE_FATE::LEFT;
  const char* message = kept ? COPY_FAILED_MESSAGE : COPY_FAILED_NOT_AT_NAME_MESSAGE;
  if (copy_back.copy.error.number == 0) {
    SHOW_FAILURE_NAMING(message, outcome.output_filename2);  // a destination of unknown identity
  } else {
    SHOW_FAILURE_NAMING(
        message, outcome.output_filename2,
        copy_back.copy.destination_failed ? outcome.destination : outcome.output_filename2,
        SYSTEM_REASON(copy_back.copy.error));
  }
  SHOW_INCOMPLETE(copy_back.copy.destination);
}

}  // namespace

void REPORT_STRIP_OUTCOME(const STRIP_OUTCOME& outcome) {
  if (outcome.open.message != nullptr) {
    SHOW(outcome.open);
    return;
  }
  const bool failed = outcome.UNFINISHED();
  const bool staged_left = outcome.copy_back.staged != STAGED_FILE_FATE::REMOVED;
  // Once the bar is on the screen, a message written at the cursor would land on its track.
  if ((failed || staged_left) && outcome.bar_on_screen) GOTOXY(1, BELOW_PROGRESS_ROW);
  SHOW(outcome.read);
  SHOW(outcome.write);
  SHOW(outcome.replace);
  SHOW_INCOMPLETE(outcome.incomplete);
  if (!outcome.copy_back.copy.copied) {
    SHOW_COPY_FAILED(outcome);
  } else if (staged_left) {
    // After a good copy back the output is whole, so the run has not failed; after a failed
    // write the failure is told already. Either way the file left behind is told too.
    const bool left = outcome.copy_back.staged == STAGED_FILE_FATE::LEFT;
    SHOW_NOTICE_NAMING(left ? STAGED_LEFT_MESSAGE : STAGED_NOT_AT_NAME_MESSAGE,
                       outcome.output_filename2);
  }
  // The text is whole and stays; only its dates are not the input's. The bar is drawn full by
  // now, even for an empty input: the line goes below it, or below the notice there.
  if (!failed && outcome.times.message != nullptr) {
    if (!staged_left) GOTOXY(1, BELOW_PROGRESS_ROW);
    SHOW(outcome.times);
  }
}
