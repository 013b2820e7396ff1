// STRIP_FILE: opens both files, runs the block loop through the writer of the chosen form, and
// reports every failure on the screen.
#include "strip/strip_file.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "console/console.h"
#include "platform/files.h"
#include "platform/interruptions.h"
#include "screen/byte_counter.h"
#include "screen/failure.h"
#include "screen/myputs.h"
#include "screen/screen_layout.h"
#include "screen/status_bar.h"
#include "strip/check_exist.h"
#include "strip/copy_back_row.h"
#include "strip/in_place.h"
#include "strip/incomplete_output.h"
#include "strip/input_file.h"
#include "strip/output_file.h"
#include "strip/staging.h"
#include "strip/standard_stream.h"
#include "strip/strip_messages.h"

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
    errno = ENAMETOOLONG;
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
  const int error = errno;
  if (fd >= 0) {
    OUTPUT_ADOPT(OUTPUT, fd);
    watched = FILE_DUPLICATE(fd);
    if (watched >= 0) WATCH_NEW_OUTPUT(output_filename2, watched);
  }
  RELEASE_INTERRUPTIONS();
  errno = error;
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
  const int error = errno;
  if (opened) {
    watched = FILE_DUPLICATE(OUTPUT.fd);
    if (watched >= 0) WATCH_OUTPUT(output_filename2, watched);
  }
  if (hold) RELEASE_INTERRUPTIONS();
  errno = error;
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
      const int error = errno;
      SETTLE_NAME(output_filename2, output_filename);
      errno = error;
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
// has gone out through the other handle. A FIFO or a device is left alone. Returns the errno of a
// failure, 0 when none.
int GIVE_TIMES(int watched, const FILE_TIMES& times) {
  if (watched < 0) return EBADF;  // the file can no longer be reached safely
  FILE_STATUS status{};
  if (!FILE_STATUS_OF(watched, status)) return errno;
  if (status.kind != FILE_KIND::REGULAR) return 0;
  return FILE_SET_TIMES(watched, times) ? 0 : errno;
}

// Creates the file that will take the place of the input, watched as OPEN_DIRECT_OUTPUT watches
// its output, and leaves its name in `output_filename2`. Returns what failed, if anything.
IN_PLACE_FAILURE OPEN_IN_PLACE_OUTPUT(char (&output_filename2)[FILE_NAME_MAX], int& watched) {
  // Between the creation and the watch an interruption would leave the new file unsaid.
  HOLD_INTERRUPTIONS();
  // One handle serves the writes and the watch: it is left open after the last write (see
  // OUTPUT_FINISH), for the rights, the flush and the rename.
  IN_PLACE_FAILURE failure = IN_PLACE_CREATE(output_filename2, watched);
  if (watched >= 0) {
    WATCH_NEW_OUTPUT(output_filename2, watched);
    OUTPUT_ADOPT(OUTPUT, watched);
  }
  RELEASE_INTERRUPTIONS();
  return failure;
}

// Shows what a step of a replacement in place met.
void SHOW_IN_PLACE_FAILURE(const IN_PLACE_FAILURE& failure) {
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

}  // namespace

int STRIP_FILE(const char* input_filename, const char* output_filename, OUTPUT_FORM form) {
  // Standard input is taken as it comes: its length may show only at its end, and an empty one
  // is an empty input, not a failure.
  std::int64_t checked_length = 0;
  if (!NAMES_STANDARD_STREAM(input_filename)) {
    checked_length = CHECK_EXIST(input_filename);
    if (checked_length == 0) return 1;
  }
  return STRIP_CHECKED_FILE(input_filename, output_filename, checked_length, form);
}

namespace {

// The stripper for an input checked already; with `in_place`, the output is the input itself,
// replaced by its stripped text through a new file beside it. `output_seen_missing`: see
// STRIP_CHECKED_FILE (never in place, whose new file is made its own way).
int STRIP_CHECKED(const char* input_filename, const char* output_filename,
                  std::int64_t checked_length, OUTPUT_FORM form, bool in_place,
                  bool output_seen_missing) {
  std::int64_t count = 0;
  std::int64_t total_size = checked_length;
  int advance_delete = 0;
  int status_bar_length = 0;

  // In place, the input is open and looked at already.
  if (const char* failure = in_place ? nullptr : OPEN_INPUT(input_filename, total_size)) {
    SHOW_FAILURE(failure, REASON_NAME(input_filename, STANDARD_INPUT_NAME), SYSTEM_REASON(errno));
    return 0;
  }
  const bool input_is_stream = total_size < 0;
  // Read before the first byte is, which may move the access time; standard output keeps none.
  FILE_TIMES input_times{};
  const bool keep_times = STRIP_PRESERVE_TIMES && !NAMES_STANDARD_STREAM(output_filename);
  int times_error = 0;
  if (keep_times && !FILE_TIMES_OF(INPUT.fd, input_times)) times_error = errno;

  // A regular file written directly is watched, so that one cut short is removed.
  char output_filename2[FILE_NAME_MAX] = {};
  int watched = -1;
  if (in_place) {
    const IN_PLACE_FAILURE failure = OPEN_IN_PLACE_OUTPUT(output_filename2, watched);
    if (failure.message != nullptr) {
      SHOW_IN_PLACE_FAILURE(failure);
      INPUT_CLOSE(INPUT);
      return 0;
    }
  } else if (const char* failure = OPEN_OUTPUT(output_filename2, output_filename, input_is_stream,
                                               output_seen_missing, watched)) {
    if (failure == SAME_FILE_MESSAGE) {
      SHOW_FAILURE(failure);  // the message says why; no call of the system failed
    } else {
      const int error = errno;
      SHOW_FAILURE(failure, FAILED_OUTPUT_NAME(output_filename2, output_filename),
                   SYSTEM_REASON(error));
    }
    INPUT_CLOSE(INPUT);
    return 0;
  }

  bool read_failed = false;
  bool write_failed = false;
  int read_error = 0;
  int write_error = 0;
  // The bar shows no share of an input of unknown length until its end: the count shows progress.
  BYTE_COUNTER counter;
  std::int64_t bar_idle_until = 0;  // below this count no block brings a cell
  unsigned long bar_changes = 0;    // the console's changes when the bar was last called
  if (!BLOCK_WRITER_START(OUTPUT, form, input_filename, INPUT.fd)) {
    write_failed = true;
    write_error = errno;
  }
  while (!write_failed) {
    // The block is filtered where the file layer holds it, with no copy.
    unsigned char* buffer = nullptr;
    // A count held back by its rate would stand on the screen for as long as the pipe pauses:
    // when the next read would still wait once the rate allows a count, it is shown first.
    if (input_is_stream && INPUT_BUFFERED(INPUT) < STRIP_BLOCK_SIZE) {
      const std::int64_t read_so_far = count + INPUT_BUFFERED(INPUT);
      const int due_in_ms = BYTE_COUNTER_DUE_IN_MS(counter, read_so_far);
      if (due_in_ms >= 0 && INPUT_WOULD_WAIT(INPUT, STRIP_BLOCK_SIZE, due_in_ms)) {
        BYTE_COUNTER_CATCH_UP(counter, read_so_far);
      }
    }
    int bytes_read = INPUT_NEXT_BLOCK(INPUT, &buffer, STRIP_BLOCK_SIZE);
    if (bytes_read == 0) break;
    if (bytes_read < 0) {
      read_failed = true;  // what was read so far is written; nothing of the failed read is data
      read_error = errno;
      break;
    }
    // The share read before this block; the first call draws the frame. Most blocks of a long
    // run bring no cell, and while nothing else touches the screen their calls would change
    // nothing: they are left out, and the block costs a few comparisons.
    if (count == 0 || count >= bar_idle_until || CONSOLE_CHANGES() != bar_changes ||
        CONSOLE_REPAINT_DUE()) {
      status_bar_length =
          STATUS_BAR(PROGRESS_LENGTH, PROGRESS_FRACTION(count, total_size), PROGRESS_X, PROGRESS_Y,
                     count == 0 ? 1 : 0, status_bar_length, 1, 1);
      bar_idle_until = STATUS_BAR_IDLE_UNTIL(PROGRESS_LENGTH, PROGRESS_X, PROGRESS_Y,
                                             status_bar_length, 1, total_size);
      bar_changes = CONSOLE_CHANGES();
    }
    if (STRIP_BLOCK_HOOK != nullptr) STRIP_BLOCK_HOOK(count, total_size, status_bar_length);
    count += bytes_read;
    if (input_is_stream) BYTE_COUNTER_UPDATE(counter, count);
    if (!BLOCK_WRITER_BLOCK(OUTPUT, buffer, bytes_read, advance_delete)) {
      write_failed = true;
      write_error = errno;
    }
  }
  if (!write_failed && !read_failed) {
    if (!BLOCK_WRITER_FINISH(OUTPUT)) {
      write_failed = true;
      write_error = errno;
    }
  }
  if (input_is_stream && count > 0) BYTE_COUNTER_FINISH(counter, count);

  // The last buffered bytes go out here, so a full disk may show only now. In place the file
  // stays open, as `watched`.
  int finished = -1;
  if (!(in_place ? OUTPUT_FINISH(OUTPUT, finished) : OUTPUT_CLOSE(OUTPUT)) && !write_failed) {
    write_failed = true;
    write_error = errno;
  }

  // A staged output goes to its destination only when it is whole; a partial one is ours to drop,
  // and the destination is left as it was.
  bool copy_failed = false;
  COPY_BACK_RESULT copy_back{{true, false, 0, false}, STAGED_FILE_FATE::REMOVED};
  if (TEMP_PATH != nullptr) {
    if (read_failed || write_failed) {
      copy_back.staged = DISCARD_STAGED_FILE(output_filename2);
    } else {
      copy_back = COPY_BACK_SHOWING_ROW(output_filename2, output_filename,
                                        keep_times && times_error == 0 ? &input_times : nullptr);
      copy_failed = !copy_back.copy.copied;
      if (times_error == 0) times_error = copy_back.copy.times_error;
    }
  }
  // A direct output the run could not finish (a write or a read failed) is no finished file.
  // Held, so that an interruption's removal of the same output never runs beside this one.
  INCOMPLETE_OUTPUT incomplete{INCOMPLETE_FATE::LEFT_ALONE, nullptr, 0};
  IN_PLACE_FAILURE replace_failure{nullptr, nullptr, 0};
  if (in_place && !read_failed && !write_failed) {
    replace_failure =
        IN_PLACE_REPLACE(output_filename2, watched, incomplete,
                         keep_times && times_error == 0 ? &input_times : nullptr, &times_error);
  }
  HOLD_INTERRUPTIONS();
  if ((read_failed || write_failed) && watched >= 0) incomplete = REMOVE_WATCHED_OUTPUT();
  WATCH_OUTPUT(nullptr, -1);
  RELEASE_INTERRUPTIONS();
  // Once the watch is over: the text is whole, and an interruption now must not take it for cut.
  if (keep_times && !in_place && TEMP_PATH == nullptr && !read_failed && !write_failed &&
      times_error == 0) {
    times_error = GIVE_TIMES(watched, input_times);
  }
  if (watched >= 0) FILE_CLOSE(watched);

  // Nothing was written through the input, so its close has nothing to report.
  INPUT_CLOSE(INPUT);

  // Once the bar is on the screen, a message written at the cursor would land on its track.
  const bool failed =
      read_failed || write_failed || copy_failed || replace_failure.message != nullptr;
  const bool staged_left = copy_back.staged != STAGED_FILE_FATE::REMOVED;
  if ((failed || staged_left) && count > 0) GOTOXY(1, BELOW_PROGRESS_ROW);
  if (read_failed) {
    SHOW_FAILURE(READ_FAILED_MESSAGE, REASON_NAME(input_filename, STANDARD_INPUT_NAME),
                 SYSTEM_REASON(read_error));
  }
  if (write_failed) {
    SHOW_FAILURE(WRITE_FAILED_MESSAGE,
                 FAILED_OUTPUT_NAME(output_filename2, output_filename, in_place),
                 SYSTEM_REASON(write_error));
  }
  if (replace_failure.message != nullptr) SHOW_IN_PLACE_FAILURE(replace_failure);
  SHOW_INCOMPLETE(incomplete);
  if (copy_failed) {
    const bool kept = copy_back.staged == STAGED_FILE_FATE::LEFT;
    const char* message = kept ? COPY_FAILED_MESSAGE : COPY_FAILED_NOT_AT_NAME_MESSAGE;
    if (copy_back.copy.error == 0) {
      SHOW_FAILURE_NAMING(message, output_filename2);  // a destination of unknown identity
    } else {
      SHOW_FAILURE_NAMING(message, output_filename2,
                          copy_back.copy.destination_failed ? output_filename : output_filename2,
                          SYSTEM_REASON(copy_back.copy.error));
    }
    SHOW_INCOMPLETE(copy_back.copy.destination);
  } else if (staged_left) {
    // After a good copy back the output is whole, so the run has not failed; after a failed
    // write the failure is told already. Either way the file left behind is told too.
    const bool left = copy_back.staged == STAGED_FILE_FATE::LEFT;
    SHOW_NOTICE_NAMING(left ? STAGED_LEFT_MESSAGE : STAGED_NOT_AT_NAME_MESSAGE, output_filename2);
  }
  if (failed) return 0;

  STATUS_BAR(PROGRESS_LENGTH, 1.0f, PROGRESS_X, PROGRESS_Y, count == 0 ? 1 : 0, status_bar_length,
             1, 1);
  // The text is whole and stays; only its dates are not the input's.
  if (keep_times && times_error != 0) {
    GOTOXY(1, BELOW_PROGRESS_ROW);
    SHOW_FAILURE(TIMES_FAILED_MESSAGE, output_filename, SYSTEM_REASON(times_error));
  }
  return 0;
}

}  // namespace

int STRIP_CHECKED_FILE(const char* input_filename, const char* output_filename,
                       std::int64_t checked_length, OUTPUT_FORM form, bool output_seen_missing) {
  return STRIP_CHECKED(input_filename, output_filename, checked_length, form, false,
                       output_seen_missing);
}

int STRIP_IN_PLACE(const char* filename, int& why_not, const char*& stripped_as, OUTPUT_FORM form) {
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
      IN_PLACE_LOOK(filename, INPUT.fd, through_link, length, why_not, stripped_as);
  if (failure.message != nullptr || length == 0) {
    if (failure.message != nullptr) SHOW_IN_PLACE_FAILURE(failure);
    INPUT_CLOSE(INPUT);
    return failure.message != nullptr ? 0 : stripped_as != nullptr ? 2 : 1;
  }
  return STRIP_CHECKED(filename, filename, length, form, true, false);
}
