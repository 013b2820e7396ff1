// Failure messages: the one place that shows them and remembers that the run failed.
#include "screen/failure.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/console.h"
#include "screen/colour_codes.h"
#include "screen/failure_testing.h"
#include "screen/myputs.h"
#include "screen/safe_text.h"
#include "screen/shown_name.h"

namespace {

constexpr char COLOUR_CODE = '\x03';

long FAILURES = 0;
std::string LAST_TEXT;
std::string LAST_WORDS;
long NOTICES = 0;
std::string LAST_NOTICE;
bool ON_STANDARD_ERROR = false;
const char* SUBJECT = nullptr;
// The lowest row a reason line went on, 0 while none.
int REASON_ROW = 0;

// The reason given for an output that was removed because it could not be finished.
constexpr char REMOVED_INCOMPLETE[] = "removed, incomplete";

bool ROW_IS_BLANK(int row) {
  for (int column = 1; column <= CONSOLE_COLUMNS(); ++column) {
    if (CONSOLE_CELL(column, row).ch != ' ') return false;
  }
  return true;
}

// Where a message's first line ends: after its first LF and a CR that follows it, or after the CR
// LF; the end of the text when it has no line end.
const char* AFTER_FIRST_LINE(const char* message) {
  const char* lf = std::strchr(message, '\n');
  if (lf == nullptr) return message + std::strlen(message);
  return lf[1] == '\r' ? lf + 2 : lf + 1;
}

// The reason as one line in `words`: every control byte (a system's text may hold line ends and
// tabs) becomes a blank, runs of blanks become one, and the blanks at either end go.
void ONE_LINE(char (&words)[256], const char* reason) {
  std::size_t used = 0;
  const char* p = reason;
  for (; *p != '\0' && used < sizeof words - 1; p++) {
    const char c = static_cast<unsigned char>(*p) < 0x20 ? ' ' : *p;
    if (c == ' ' && (used == 0 || words[used - 1] == ' ')) continue;
    words[used++] = c;
  }
  // Words cut short end before the UTF-8 character the cut went through, so that the rest still
  // shows the characters it spells.
  if (*p != '\0') {
    while (used > 0 && (static_cast<unsigned char>(words[used - 1]) & 0xC0) == 0x80) used--;
    if (used > 0 && static_cast<unsigned char>(words[used - 1]) >= 0xC0) used--;
  }
  while (used > 0 && words[used - 1] == ' ') used--;
  words[used] = '\0';
}

// "NAME: reason" in at most `width` cells, each to be drawn as its glyph; returns how many. The
// name is shown as the file lines show it (SHOWN_NAME), shortened in the middle when it is too
// long for the room the reason leaves; the reason is cut only when even a short name leaves it
// no room.
std::size_t REASON_LINE(std::uint8_t (&line)[SHOWN_NAME_MAX], std::size_t width, const char* name,
                        const char* reason, std::size_t& name_cells) {
  char words[256];
  ONE_LINE(words, reason);
  // The system's words are UTF-8 too (on Windows, in the user's language): shown as the
  // characters they spell, as names are.
  std::uint8_t word_cells[SHOWN_NAME_MAX];
  const auto words_size = static_cast<std::size_t>(SHOWN_NAME(words, SHOWN_NAME_MAX, word_cells));
  constexpr std::size_t SHORTEST_NAME = 12;
  width = std::min(width, sizeof line);
  const std::size_t room =
      width > words_size + 2 + SHORTEST_NAME ? width - words_size - 2 : SHORTEST_NAME;
  std::size_t used = static_cast<std::size_t>(SHOWN_NAME(name, static_cast<int>(room), line));
  name_cells = used;
  auto add = [&](const std::uint8_t* cells, std::size_t size) {
    for (std::size_t i = 0; i < size && used < width; i++) line[used++] = cells[i];
  };
  const std::uint8_t colon[] = {':', ' '};
  add(colon, sizeof colon);
  add(word_cells, words_size);
  return used;
}

// A failure line starts where the cursor stands (after a file line, that is past its name). When
// its first line would not end before the row's last column from there, it starts on the next
// row instead, so that it never wraps into the row below it.
void START_WHERE_IT_FITS(const char* message) {
  int shown = 0;
  for (const char* p = message; *p != '\0' && *p != '\r' && *p != '\n'; p++) {
    if (*p == '\x03') {
      if (*++p == '\0') break;
      continue;
    }
    shown += *p == '\t' ? 5 : 1;
  }
  const int column = CONSOLE_CURSOR_X();
  if (column > 1 && shown > 0 && column + shown > CONSOLE_COLUMNS()) MYPUTS(CRLF, 0);
}

// Writes "NAME: reason" at the cursor in the failure colour, cut to fit its row, and its line end.
void PUT_REASON_LINE(const char* name, const char* reason) {
  REASON_ROW = std::max(REASON_ROW, CONSOLE_CURSOR_Y());
  SHOW_NAMED_ROW(name, reason, CC6, CC6, CC6);
}

// `message` with `name` in its one "%s", at any length, for the words of a failure or a notice:
// the name as standard error shows it, so that its line ends and colour codes stay (as glyphs)
// when the words lose the message's own.
std::string NAMED_TEXT(const char* message, const char* name) {
  const std::string shown = SAFE_TEXT(name);
  const int length = std::snprintf(nullptr, 0, message, shown.c_str());
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  std::snprintf(text.data(), text.size() + 1, message, shown.c_str());
  return text;
}

// Counts a failure shown, and says it on standard error when the run draws no screen: the file
// the run works on and the message's words, then, where the system gave one, its reason, after
// the name of the file it was met on when that is another ("vornstrip: IN.TXT: Unable to write
// output file: /mnt/ram/TMP1.$$$: No space left on device").
void RECORD_FAILURE(const char* message, const char* name = nullptr, const char* reason = nullptr) {
  FAILURES++;
  LAST_TEXT = FAILURE_TEXT(message);
  const char* subject = SUBJECT != nullptr ? SUBJECT : "";
  LAST_WORDS = LAST_TEXT;
  if (name != nullptr) {
    char one_line[256];
    ONE_LINE(one_line, reason);
    LAST_WORDS += ": ";
    if (std::strcmp(name, subject) != 0) LAST_WORDS += SAFE_TEXT(name) + ": ";
    LAST_WORDS += one_line;
  }
  if (ON_STANDARD_ERROR) WRITE_FAILURE_LINE(subject, LAST_WORDS.c_str());
}

}  // namespace

void SHOW_FAILURE(const char* message) {
  START_WHERE_IT_FITS(message);
  MYPUTS(message, 0);
  RECORD_FAILURE(message);
}

void SHOW_FAILURE_NAMING(const char* message, const char* name) {
  START_WHERE_IT_FITS(message);
  MYPUTS_NAME(message, name);
  RECORD_FAILURE(NAMED_TEXT(message, name).c_str());
}

void SHOW_NOTICE_NAMING(const char* message, const char* name) {
  MYPUTS_NAME(message, name);
  NOTICES++;
  LAST_NOTICE = FAILURE_TEXT(NAMED_TEXT(message, name).c_str());
  if (ON_STANDARD_ERROR) WRITE_FAILURE_LINE(SUBJECT != nullptr ? SUBJECT : "", LAST_NOTICE.c_str());
}

long NOTICES_SHOWN() {
  return NOTICES;
}

const std::string& LAST_NOTICE_TEXT() {
  return LAST_NOTICE;
}

bool FAILURE_SHOWN() {
  return FAILURES > 0;
}

long FAILURES_SHOWN() {
  return FAILURES;
}

const std::string& LAST_FAILURE_TEXT() {
  return LAST_TEXT;
}

const std::string& LAST_FAILURE_WORDS() {
  return LAST_WORDS;
}

std::string FAILURE_TEXT(const char* message) {
  std::string text;
  for (const char* at = message; *at != '\0'; ++at) {
    if (*at == COLOUR_CODE) {
      if (*++at == '\0') break;
      continue;
    }
    if (*at != '\r' && *at != '\n') text += *at;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void SAY_FAILURES_ON_STANDARD_ERROR() {
  ON_STANDARD_ERROR = true;
}

void SET_FAILURE_SUBJECT(const char* name) {
  SUBJECT = name;
}

void WRITE_FAILURE_LINE(const char* name, const char* message) {
  // Nothing more can be said when standard error is gone; the exit status still tells.
  SAY_ON_STANDARD_ERROR(std::string("vornstrip: ") + name + ": " + FAILURE_TEXT(message));
}

void RESET_FAILURES() {
  FAILURES = 0;
  LAST_TEXT.clear();
  LAST_WORDS.clear();
  NOTICES = 0;
  LAST_NOTICE.clear();
  ON_STANDARD_ERROR = false;
  SUBJECT = nullptr;
  REASON_ROW = 0;
}

int FAILURE_REASON_ROW() {
  return REASON_ROW;
}

void FORGET_FAILURE_REASON_ROWS() {
  REASON_ROW = 0;
}

void SHOW_FAILURE(const char* message, const char* name, const char* reason) {
  SHOW_FAILURE_NAMING(message, nullptr, name, reason);
}

void SHOW_FAILURE_NAMING(const char* message, const char* name, const char* reason_name,
                         const char* reason) {
  const char* rest = AFTER_FIRST_LINE(message);
  char first[512];
  const auto first_size =
      std::min<std::size_t>(static_cast<std::size_t>(rest - message), sizeof first - 1);
  std::memcpy(first, message, first_size);
  first[first_size] = '\0';
  START_WHERE_IT_FITS(first);
  if (name != nullptr) {
    MYPUTS_NAME(first, name);
  } else {
    MYPUTS(first, 0);
  }
  PUT_REASON_LINE(reason_name, reason);
  MYPUTS(rest, 0);
  RECORD_FAILURE(name != nullptr ? NAMED_TEXT(message, name).c_str() : message, reason_name,
                 reason);
}

const char* SYSTEM_REASON(SYSTEM_ERROR error) {
  static char text[256];
  SYSTEM_ERROR_TEXT(error, text, sizeof text);
  return text;
}

const char* SYSTEM_REASON(int error) {
  const SYSTEM_ERROR last = LAST_SYSTEM_ERROR();
  return SYSTEM_REASON(last.number == error ? last : SYSTEM_ERROR{error, 0});
}

std::string SYSTEM_REASON_LINE(int error) {
  char words[256];
  ONE_LINE(words, SYSTEM_REASON(error));
  return words;
}

void SHOW_NAMED_ROW(const char* name, const char* words, const char* name_colour,
                    const char* colon_colour, const char* words_colour) {
  // Up to one column short of the row: a line that fills it would move the cursor down by itself.
  std::uint8_t line[SHOWN_NAME_MAX];
  const int room = CONSOLE_COLUMNS() - CONSOLE_CURSOR_X();
  const std::size_t width = room > 1 ? static_cast<std::size_t>(room) : 1;
  std::size_t name_cells = 0;
  const std::size_t used = REASON_LINE(line, width, name, words, name_cells);
  // Drawn, never acted on: a name's control bytes show as glyphs (the words have none left).
  const auto put = [&](const char* colour, std::size_t from, std::size_t to) {
    MYPUTS(colour, 0);
    for (std::size_t i = from; i < to && i < used; i++) CONSOLE_PUT_GLYPH(line[i]);
  };
  put(name_colour, 0, name_cells);
  put(colon_colour, name_cells, name_cells + 2);
  put(words_colour, name_cells + 2, used);
  MYPUTS(CC0 CRLF, 0);
}

namespace {

// "NAME: WORDS" of an output the run could not finish, right below its failure.
void PUT_OUTPUT_LINE(const char* name, const char* words) {
  // A failure message that ends in a blank line leaves the cursor below that: this line belongs
  // to the failure, so it takes the blank row.
  const int row = CONSOLE_CURSOR_Y();
  if (CONSOLE_CURSOR_X() == 1 && row > 1 && ROW_IS_BLANK(row - 1)) GOTOXY(1, row - 1);
  PUT_REASON_LINE(name, words);
  if (ON_STANDARD_ERROR) {
    WRITE_FAILURE_LINE(name, words);
  }
}

}  // namespace

void SHOW_REMOVED_INCOMPLETE(const char* name) {
  PUT_OUTPUT_LINE(name, REMOVED_INCOMPLETE);
}

void SHOW_INCOMPLETE_OUTPUT(const char* name, const char* words) {
  PUT_OUTPUT_LINE(name, words);
  NOTICES++;
  LAST_NOTICE = std::string(name) + ": " + words;
}
