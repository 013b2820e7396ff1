// The stripper: opens both files, runs the block loop through the writer of the chosen form,
// settles the output (its copy back, its place, its dates) and notes what it met in the outcome.
#include "strip/strip_file.h"

#include <cerrno>
#include <cstring>

#include "console/console.h"
#include "platform/file_times.h"
#include "platform/files.h"
#include "platform/interruptions.h"
#include "platform/system_error.h"
#include "screen/byte_counter.h"
#include "screen/screen_layout.h"
#include "screen/status_bar.h"
#include "strip/block_writer.h"
#include "strip/check_exist.h"
#include "strip/copy_back_row.h"
#include "strip/in_place.h"
#include "strip/incomplete_output.h"
#include "strip/input_file.h"
#include "strip/output_file.h"
#include "strip/staging.h"
#include "strip/standard_stream.h"
#include "strip/strip_messages.h"
#include "strip/strip_outcome.h"
#include "strip/strip_report.h"

STRIP_BLOCK_HOOK_FUNCTION STRIP_BLOCK_HOOK = nullptr;
bool STRIP_PRESERVE_TIMES = false;

namespace {

// One run strips one file, so one pair of large buffers serves every call.
INPUT_FILE INPUT;
OUTPUT_FILE OUTPUT;

// Copies `name` into the FILE_NAME_MAX buffer; false when it does not fit (the system would refuse
// it anyway).
bool SETTLE_NAME(char (&output_filename2)[FILE_NAME_MAX], const char* name) {
  const std::size_t length = std::strlen(name);
  if (length >= sizeof output_filename2) {
    SYSTEM_ERROR_ALONE(ENAMETOOLONG);
    return false;
  }
  std::memcpy(output_filename2, name, length + 1);
  return true;
}

// Opening the output cuts it to zero length, and writing to it overwrites what is still to be
// read, so when it is the input itself the input would be lost. Only a direct write can do that:
// a staged output is a fresh file, and the destination is opened only once the whole input has
// been read. An input that is a stream (a pipe, a terminal) loses nothing to a write.
// `nothing_there` tells when the look found no entry of the output's name.
bool OUTPUT_WOULD_DESTROY_INPUT(const char* output_filename, bool input_is_stream,
                                bool& nothing_there) {
  nothing_there = false;
  if (input_is_stream) return false;
  if (NAMES_STANDARD_STREAM(output_filename)) {
    const int standard_output = FILE_STANDARD_OUTPUT();
    return standard_output >= 0 && INPUT_IS_SAME_FILE_AS(INPUT, standard_output);
  }
  return INPUT_IS_NAMED_BY(INPUT, output_filename, nothing_there);
}

// How a reason line names a file: "-" stands for a standard stream, which is named in words.
const char* REASON_NAME(const char* name, const char* stream_name) {
  return NAMES_STANDARD_STREAM(name) ? stream_name : name;
}

// The output file a failure was met on: under staging the staged file (its full name, or the
// staging directory when no name could be made in it), otherwise the destination.
const char* FAILED_OUTPUT_NAME(const char* output_filename2, const char* output_filename,
                               bool in_place = false) {
  if (in_place) return output_filename2;
  if (TEMP_PATH == nullptr) return REASON_NAME(output_filename, STANDARD_OUTPUT_NAME);
  return output_filename2[0] != '\0' ? output_filename2 : TEMP_PATH;
}

// Opens the input, the named file or standard input, and gives its length; -1 when that shows
// only at its end. Returns the failure message to show, or null.
const char* OPEN_INPUT(const char* input_filename, std::int64_t& total_size) {
  if (NAMES_STANDARD_STREAM(input_filename)) {
    if (!INPUT_OPEN_STANDARD(INPUT)) return INPUT_OPEN_FAILED_MESSAGE;
    total_size = INPUT_LENGTH_AHEAD(INPUT);
    return nullptr;
  }
  // The check's own open, when it looked at this name: the file is opened once.
  std::int64_t checked_length = 0;
  const int checked = TAKE_CHECKED_INPUT(input_filename, checked_length);
  if (checked >= 0)
    return INPUT_ADOPT(INPUT, checked, checked_length) ? nullptr : INPUT_OPEN_FAILED_MESSAGE;
  return INPUT_OPEN(INPUT, input_filename) ? nullptr : INPUT_OPEN_FAILED_MESSAGE;
}

// Creates the destination for a direct write when no entry of its name exists, watched as
// OPEN_DIRECT_OUTPUT watches it. Such a file is new: not the input, no stream, no link, so none of
// the looks a name already taken needs. False when the name is taken (or the system has no such
// quick way), or when it could not be made: the long way then meets any failure as it always has.
bool CREATE_MISSING_OUTPUT(const char* output_filename2, int& watched) {
  // An interruption between the create and the watch would leave an empty output unsaid.
  HOLD_INTERRUPTIONS();
  const int fd = FILE_CREATE_MISSING(output_filename2);
  const SYSTEM_ERROR error = LAST_SYSTEM_ERROR();
  if (fd >= 0) {
    OUTPUT_ADOPT(OUTPUT, fd);
    watched = FILE_DUPLICATE(fd);
    if (watched >= 0) WATCH_NEW_OUTPUT(output_filename2, watched);
  }
  RELEASE_INTERRUPTIONS();
  SET_SYSTEM_ERROR(error);
  return fd >= 0;
}

// Opens the destination itself for a direct write and, when it opened, starts the watch of it
// (WATCH_OUTPUT) through a second handle left in `watched`, which tells after the close whether
// its name still leads to it. False when it could not be opened (errno set).
bool OPEN_DIRECT_OUTPUT(const char* output_filename2, int& watched) {
  // The open cuts the file: an interruption before the watch begins would leave it cut and
  // unsaid, so none takes effect between the two. Only a stream's open may wait (a FIFO for its
  // reader), and that one must stay interruptible; a stream is never removed anyway.
  const bool hold = !FILE_NAMES_STREAM(output_filename2);
  if (hold) HOLD_INTERRUPTIONS();
  const bool opened = OUTPUT_OPEN(OUTPUT, output_filename2);
  const SYSTEM_ERROR error = LAST_SYSTEM_ERROR();
  if (opened) {
    watched = FILE_DUPLICATE(OUTPUT.fd);
    if (watched >= 0) WATCH_OUTPUT(output_filename2, watched);
  }
  if (hold) RELEASE_INTERRUPTIONS();
  SET_SYSTEM_ERROR(error);
  return opened;
}

// Opens what the stripper writes to and leaves its name in `output_filename2`: standard output,
// the staged file when staging is in force, otherwise the destination itself, watched as
// OPEN_DIRECT_OUTPUT watches it. Identities are compared before anything there is opened for
// writing; an output `seen_missing` is first made new, which can write over nothing.
// Returns the failure message to show, or null.
const char* OPEN_OUTPUT(char (&output_filename2)[FILE_NAME_MAX], const char* output_filename,
                        bool input_is_stream, bool seen_missing, int& watched) {
  if (TEMP_PATH != nullptr) {
    // A destination another program holds shut to writers would fail its copy back only after
    // the whole strip, the stripped text then left staged: it is told now, by its own name.
    if (FILE_HELD_SHUT(output_filename)) {
      const SYSTEM_ERROR error = LAST_SYSTEM_ERROR();
      SETTLE_NAME(output_filename2, output_filename);
      SET_SYSTEM_ERROR(error);
      return OUTPUT_OPEN_FAILED_MESSAGE;
    }
    const int fd = CREATE_STAGED_FILE(output_filename2);
    if (fd < 0) return OUTPUT_OPEN_FAILED_MESSAGE;
    OUTPUT_ADOPT(OUTPUT, fd);
    return nullptr;
  }
  if (!SETTLE_NAME(output_filename2, output_filename)) return OUTPUT_OPEN_FAILED_MESSAGE;
  // Made new, the file is the run's own: the looks below have nothing to find.
  if (seen_missing && !NAMES_STANDARD_STREAM(output_filename2) &&
      CREATE_MISSING_OUTPUT(output_filename2, watched)) {
    return nullptr;
  }
  bool nothing_there = false;
  if (OUTPUT_WOULD_DESTROY_INPUT(output_filename2, input_is_stream, nothing_there)) {
    return SAME_FILE_MESSAGE;
  }
  if (NAMES_STANDARD_STREAM(output_filename2)) {
    // A standard output the program was started without is there to write to, as a shell sees
    // it, but takes no byte: a write failure, reported before anything is read.
    return OUTPUT_OPEN_STANDARD(OUTPUT) ? nullptr : WRITE_FAILED_MESSAGE;
  }
  // No entry of the name at the look: the file made now is the run's own, or the long way is taken.
  if (nothing_there && CREATE_MISSING_OUTPUT(output_filename2, watched)) return nullptr;
  if (!OPEN_DIRECT_OUTPUT(output_filename2, watched)) return OUTPUT_OPEN_FAILED_MESSAGE;
  return nullptr;
}

// -p on a direct output: gives the file `watched` leads to the input's times, once the last byte
// has gone out through the other handle. A FIFO or a device is left alone. Returns the error of a
// failure; none (0) when it went well.
SYSTEM_ERROR GIVE_TIMES(int watched, const FILE_TIMES& times) {
  if (watched < 0) return {EBADF, 0};  // the file can no longer be reached safely
  FILE_STATUS status{};
  if (!FILE_STATUS_OF(watched, status)) return LAST_SYSTEM_ERROR();
  if (status.kind != FILE_KIND::REGULAR) return {};
  return FILE_SET_TIMES(watched, times) ? SYSTEM_ERROR{} : LAST_SYSTEM_ERROR();
}

// Creates the file that will take the place of the input, watched as OPEN_DIRECT_OUTPUT watches
// its output, and leaves its name in `output_filename2`. Returns what failed, if anything.
IN_PLACE_FAILURE OPEN_IN_PLACE_OUTPUT(IN_PLACE_RUN& run, char (&output_filename2)[FILE_NAME_MAX],
                                      int& watched) {
  // Between the creation and the watch an interruption would leave the new file unsaid.
  HOLD_INTERRUPTIONS();
  // One handle serves the writes and the watch: it is left open after the last write (see
  // OUTPUT_FINISH), for the rights, the flush and the rename.
  IN_PLACE_FAILURE failure = IN_PLACE_CREATE(run, output_filename2, watched);
  if (watched >= 0) {
    WATCH_NEW_OUTPUT(output_filename2, watched);
    OUTPUT_ADOPT(OUTPUT, watched);
  }
  RELEASE_INTERRUPTIONS();
  return failure;
}

// What one call of the stripper carries from one step to the next.
struct STRIP_RUN {
  const char* input_filename;
  const char* output_filename;
  OUTPUT_FORM form;
  IN_PLACE_RUN* in_place;   // the run of -i this file is stripped in place for; null when not
  std::int64_t total_size;  // the input's length; -1 for a stream whose length shows at its end
  bool keep_times = false;  // -p, and the output is no standard stream
  FILE_TIMES input_times{};
  SYSTEM_ERROR times_error{};  // the input's times could not be read, or not given
  int watched = -1;            // the second handle of a direct output, for its watch
  BLOCK_WRITER writer{};       // what the output's form carries from block to block
  std::int64_t count = 0;      // input bytes read
  int status_bar_length = 0;
};

// The input's times for -p, unless they could not be read.
const FILE_TIMES* TIMES_TO_GIVE(const STRIP_RUN& run) {
  return run.keep_times && run.times_error.number == 0 ? &run.input_times : nullptr;
}

// Opens the input (in place it is open and looked at already) and what the stripper writes to,
// whose name is left in the outcome. False, with the failure in the outcome and nothing left
// open, when either could not be opened.
bool OPEN_FILES(STRIP_RUN& run, bool output_seen_missing, STRIP_OUTCOME& outcome) {
  if (!run.in_place) {
    if (const char* failure = OPEN_INPUT(run.input_filename, run.total_size)) {
      outcome.open = {failure, REASON_NAME(run.input_filename, STANDARD_INPUT_NAME),
                      LAST_SYSTEM_ERROR()};
      return false;
    }
  }
  // Read before the first byte is, which may move the access time; standard output keeps none.
  run.keep_times = STRIP_PRESERVE_TIMES && !NAMES_STANDARD_STREAM(run.output_filename);
  if (run.keep_times && !FILE_TIMES_OF(INPUT.fd, run.input_times)) {
    run.times_error = LAST_SYSTEM_ERROR();
  }
  // A regular file written directly is watched, so that one cut short is removed.
  if (run.in_place) {
    const IN_PLACE_FAILURE failure =
        OPEN_IN_PLACE_OUTPUT(*run.in_place, outcome.output_filename2, run.watched);
    if (failure.message != nullptr) outcome.open = {failure.message, failure.name, failure.error};
  } else if (const char* failure =
                 OPEN_OUTPUT(outcome.output_filename2, run.output_filename, run.total_size < 0,
                             output_seen_missing, run.watched)) {
    // The same file: the message says why; no call of the system failed.
    outcome.open =
        failure == SAME_FILE_MESSAGE
            ? STRIP_FAILURE{failure, nullptr, {}}
            : STRIP_FAILURE{failure,
                            FAILED_OUTPUT_NAME(outcome.output_filename2, run.output_filename),
                            LAST_SYSTEM_ERROR()};
  }
  if (outcome.open.message == nullptr) return true;
  INPUT_CLOSE(INPUT);
  return false;
}

// When the bar was last called, so that blocks that would change nothing on it are left out.
struct BAR_PACE {
  std::int64_t idle_until = 0;  // below this count no block brings a cell
  unsigned long changes = 0;    // the console's changes when the bar was last called
};

// The block progress call: the share read before this block; the first call draws the frame.
// Most blocks of a long run bring no cell, and while nothing else touches the screen their calls
// would change nothing: they are left out, and the block costs a few comparisons.
void ADVANCE_BAR(STRIP_RUN& run, BAR_PACE& pace) {
  if (run.count == 0 || run.count >= pace.idle_until || CONSOLE_CHANGES() != pace.changes ||
      CONSOLE_REPAINT_DUE()) {
    run.status_bar_length =
        STATUS_BAR(PROGRESS_LENGTH, PROGRESS_FRACTION(run.count, run.total_size), PROGRESS_X,
                   PROGRESS_Y, run.count == 0 ? 1 : 0, run.status_bar_length, 1, 1);
    pace.idle_until = STATUS_BAR_IDLE_UNTIL(PROGRESS_LENGTH, PROGRESS_X, PROGRESS_Y,
                                            run.status_bar_length, 1, run.total_size);
    pace.changes = CONSOLE_CHANGES();
  }
}

// A count held back by its rate would stand on the screen for as long as the pipe pauses: when
// the next read would still wait once the rate allows a count, it is shown first.
void COUNT_BEFORE_WAITING(const STRIP_RUN& run, BYTE_COUNTER& counter) {
  if (INPUT_BUFFERED(INPUT) >= STRIP_BLOCK_SIZE) return;
  const std::int64_t read_so_far = run.count + INPUT_BUFFERED(INPUT);
  const int due_in_ms = BYTE_COUNTER_DUE_IN_MS(counter, read_so_far);
  if (due_in_ms >= 0 && INPUT_WOULD_WAIT(INPUT, STRIP_BLOCK_SIZE, due_in_ms)) {
    BYTE_COUNTER_CATCH_UP(counter, read_so_far);
  }
}

// The block loop: each block advances the bar, then is filtered where the file layer holds it,
// with no copy, and written. A failed read or write ends it, noted in the outcome; what was read
// before a failed read is written, and nothing of the failed read is data.
void STRIP_BLOCKS(STRIP_RUN& run, STRIP_OUTCOME& outcome) {
  const bool input_is_stream = run.total_size < 0;
  // The bar shows no share of an input of unknown length until its end: the count shows progress.
  BYTE_COUNTER counter;
  BAR_PACE pace;
  int advance_delete = 0;
  bool written = BLOCK_WRITER_START(run.writer, OUTPUT, run.form, run.input_filename, INPUT.fd);
  while (written) {
    if (input_is_stream) COUNT_BEFORE_WAITING(run, counter);
    unsigned char* buffer = nullptr;
    const int bytes_read = INPUT_NEXT_BLOCK(INPUT, &buffer, STRIP_BLOCK_SIZE);
    if (bytes_read == 0) break;
    if (bytes_read < 0) {
      outcome.read = {READ_FAILED_MESSAGE, REASON_NAME(run.input_filename, STANDARD_INPUT_NAME),
                      LAST_SYSTEM_ERROR()};
      break;
    }
    ADVANCE_BAR(run, pace);
    if (STRIP_BLOCK_HOOK != nullptr) {
      STRIP_BLOCK_HOOK(run.count, run.total_size, run.status_bar_length);
    }
    run.count += bytes_read;
    if (input_is_stream) BYTE_COUNTER_UPDATE(counter, run.count);
    written = BLOCK_WRITER_BLOCK(run.writer, OUTPUT, buffer, bytes_read, advance_delete);
  }
  if (written && outcome.read.message == nullptr) written = BLOCK_WRITER_FINISH(run.writer, OUTPUT);
  if (!written) {
    outcome.write = {
        WRITE_FAILED_MESSAGE,
        FAILED_OUTPUT_NAME(outcome.output_filename2, run.output_filename, run.in_place != nullptr),
        LAST_SYSTEM_ERROR()};
  }
  if (input_is_stream && run.count > 0) BYTE_COUNTER_FINISH(counter, run.count);
}

// Closes the output: the last buffered bytes go out here, so a full disk may show only now. In
// place the file stays open, as `watched`.
void CLOSE_OUTPUT(const STRIP_RUN& run, STRIP_OUTCOME& outcome) {
  int finished = -1;
  if (!(run.in_place ? OUTPUT_FINISH(OUTPUT, finished) : OUTPUT_CLOSE(OUTPUT)) &&
      outcome.write.message == nullptr) {
    outcome.write = {
        WRITE_FAILED_MESSAGE,
        FAILED_OUTPUT_NAME(outcome.output_filename2, run.output_filename, run.in_place != nullptr),
        LAST_SYSTEM_ERROR()};
  }
}

// A staged output goes to its destination only when it is whole; a `cut` one is ours to drop,
// and the destination is left as it was.
void SETTLE_STAGED_OUTPUT(STRIP_RUN& run, STRIP_OUTCOME& outcome, bool cut) {
  if (cut) {
    outcome.copy_back.staged = DISCARD_STAGED_FILE(outcome.output_filename2);
    return;
  }
  outcome.copy_back =
      COPY_BACK_SHOWING_ROW(outcome.output_filename2, run.output_filename, TIMES_TO_GIVE(run));
  if (run.times_error.number == 0) run.times_error = outcome.copy_back.copy.times_error;
}

// Settles a direct output once its last byte is out: in place the new file takes the file's
// place; a `cut` one (a write or a read failed) is no finished file and is removed. Then the watch
// ends, and -p gives a whole direct output its input's times.
void SETTLE_WATCHED_OUTPUT(STRIP_RUN& run, STRIP_OUTCOME& outcome, bool cut) {
  if (run.in_place && !cut) {
    const IN_PLACE_FAILURE failure =
        IN_PLACE_REPLACE(*run.in_place, outcome.output_filename2, run.watched, outcome.incomplete,
                         TIMES_TO_GIVE(run), &run.times_error);
    if (failure.message != nullptr) {
      outcome.replace = {failure.message, failure.name, failure.error};
    }
  }
  // Held, so that an interruption's removal of the same output never runs beside this one.
  HOLD_INTERRUPTIONS();
  if (cut && run.watched >= 0) outcome.incomplete = REMOVE_WATCHED_OUTPUT();
  WATCH_OUTPUT(nullptr, -1);
  RELEASE_INTERRUPTIONS();
  // Once the watch is over: the text is whole, and an interruption now must not take it for cut.
  if (run.keep_times && !run.in_place && TEMP_PATH == nullptr && !cut &&
      run.times_error.number == 0) {
    run.times_error = GIVE_TIMES(run.watched, run.input_times);
  }
  if (run.watched >= 0) FILE_CLOSE(run.watched);
}

// The stripper for an input checked already; with `in_place`, the output is the input itself,
// replaced by its stripped text through a new file beside it. `output_seen_missing`: see
// STRIP_CHECKED_FILE (never in place, whose new file is made its own way).
void STRIP_CHECKED(const char* input_filename, const char* output_filename,
                   std::int64_t checked_length, OUTPUT_FORM form, IN_PLACE_RUN* in_place,
                   bool output_seen_missing, STRIP_OUTCOME& outcome) {
  STRIP_RUN run{input_filename, output_filename, form, in_place, checked_length};
  outcome.destination = output_filename;
  if (!OPEN_FILES(run, output_seen_missing, outcome)) return;
  STRIP_BLOCKS(run, outcome);
  CLOSE_OUTPUT(run, outcome);
  const bool cut = outcome.read.message != nullptr || outcome.write.message != nullptr;
  if (TEMP_PATH != nullptr) SETTLE_STAGED_OUTPUT(run, outcome, cut);
  SETTLE_WATCHED_OUTPUT(run, outcome, cut);
  // Nothing was written through the input, so its close has nothing to report.
  INPUT_CLOSE(INPUT);
  outcome.bar_on_screen = run.count > 0;
  if (outcome.UNFINISHED()) return;

  STATUS_BAR(PROGRESS_LENGTH, 1.0f, PROGRESS_X, PROGRESS_Y, run.count == 0 ? 1 : 0,
             run.status_bar_length, 1, 1);
  if (run.keep_times && run.times_error.number != 0) {
    outcome.times = {TIMES_FAILED_MESSAGE, output_filename, run.times_error};
  }
}

}  // namespace

int STRIP_FILE(const char* input_filename, const char* output_filename, OUTPUT_FORM form) {
  // Standard input is taken as it comes: its length may show only at its end, and an empty one
  // is an empty input, not a failure.
  std::int64_t checked_length = 0;
  if (!NAMES_STANDARD_STREAM(input_filename)) {
    checked_length = CHECK_EXIST(input_filename);
    if (checked_length == 0) return 1;
  }
  STRIP_OUTCOME outcome;
  STRIP_CHECKED(input_filename, output_filename, checked_length, form, nullptr, false, outcome);
  REPORT_STRIP_OUTCOME(outcome);
  return 0;
}

void STRIP_CHECKED_FILE(const char* input_filename, const char* output_filename,
                        std::int64_t checked_length, STRIP_OUTCOME& outcome, OUTPUT_FORM form,
                        bool output_seen_missing) {
  STRIP_CHECKED(input_filename, output_filename, checked_length, form, nullptr, output_seen_missing,
                outcome);
}

int STRIP_IN_PLACE(IN_PLACE_RUN& run, const char* filename, int& why_not, const char*& stripped_as,
                   STRIP_OUTCOME& outcome, OUTPUT_FORM form) {
  why_not = 0;
  stripped_as = nullptr;
  // Opened never waiting, so that a FIFO is refused rather than waited on.
  bool through_link = false;
  if (!INPUT_OPEN_TO_REPLACE(INPUT, filename, through_link)) {
    why_not = errno;
    return 1;
  }
  std::int64_t length = 0;
  const IN_PLACE_FAILURE failure =
      IN_PLACE_LOOK(run, filename, INPUT.fd, through_link, length, why_not, stripped_as);
  if (failure.message != nullptr || length == 0) {
    outcome.open = {failure.message, failure.name, failure.error};
    INPUT_CLOSE(INPUT);
    return failure.message != nullptr ? 0 : stripped_as != nullptr ? 2 : 1;
  }
  STRIP_CHECKED(filename, filename, length, form, &run, false, outcome);
  return 0;
}
