// Failure messages: the one place that shows them and remembers that the run failed.
#include "screen/failure.h"

#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "platform/files.h"
#include "screen/colour_codes.h"
#include "screen/failure_testing.h"
#include "screen/myputs.h"

namespace {

bool FAILED = false;

// Where a message's first line ends: after its first LF and a CR that follows it, or after the CR
// LF; the end of the text when it has no line end.
const char* AFTER_FIRST_LINE(const char* message) {
  const char* lf = std::strchr(message, '\n');
  if (lf == nullptr) return message + std::strlen(message);
  return lf[1] == '\r' ? lf + 2 : lf + 1;
}

// The reason as one line in `words`: every control byte (a system's text may hold line ends and
// tabs) becomes a blank, runs of blanks become one, and the blanks at either end go.
std::size_t ONE_LINE(char (&words)[256], const char* reason) {
  std::size_t used = 0;
  for (const char* p = reason; *p != '\0' && used < sizeof words - 1; p++) {
    const char c = static_cast<unsigned char>(*p) < 0x20 ? ' ' : *p;
    if (c == ' ' && (used == 0 || words[used - 1] == ' ')) continue;
    words[used++] = c;
  }
  while (used > 0 && words[used - 1] == ' ') used--;
  words[used] = '\0';
  return used;
}

// "NAME: reason" in at most `width` bytes. A name too long for the room the reason leaves is
// shortened in the middle, keeping more of its end (the file's own name) than of its start; the
// reason is cut only when even a short name leaves it no room.
void REASON_LINE(char* line, std::size_t width, const char* name, const char* reason) {
  char words[256];
  const std::size_t words_size = ONE_LINE(words, reason);
  constexpr char GAP[] = "...";
  constexpr std::size_t GAP_SIZE = sizeof GAP - 1;
  constexpr std::size_t SHORTEST_NAME = 12;
  const std::size_t name_size = std::strlen(name);
  const std::size_t room =
      width > words_size + 2 + SHORTEST_NAME ? width - words_size - 2 : SHORTEST_NAME;
  std::size_t used = 0;
  auto add = [&](const char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size && used < width; i++) line[used++] = bytes[i];
  };
  if (name_size <= room) {
    add(name, name_size);
  } else {
    const std::size_t head = (room - GAP_SIZE) / 3;
    const std::size_t tail = room - GAP_SIZE - head;
    add(name, head);
    add(GAP, GAP_SIZE);
    add(name + name_size - tail, tail);
  }
  add(": ", 2);
  add(words, words_size);
  line[used] = '\0';
}

}  // namespace

void SHOW_FAILURE(const char* message) {
  MYPUTS(message, 0);
  FAILED = true;
}

bool FAILURE_SHOWN() {
  return FAILED;
}

void RESET_FAILURES() {
  FAILED = false;
}

void SHOW_FAILURE(const char* message, const char* name, const char* reason) {
  const char* rest = AFTER_FIRST_LINE(message);
  char first[512];
  const auto first_size =
      std::min<std::size_t>(static_cast<std::size_t>(rest - message), sizeof first - 1);
  std::memcpy(first, message, first_size);
  first[first_size] = '\0';
  MYPUTS(first, 0);
  // One column short of the row: a line that fills it would move the cursor down by itself.
  char line[256];
  const int columns = CONSOLE_COLUMNS();
  const std::size_t width = std::min<std::size_t>(
      columns > 1 ? static_cast<std::size_t>(columns - 1) : 1, sizeof line - 1);
  REASON_LINE(line, width, name, reason);
  MYPUTS(CC6, 0);
  for (const char* p = line; *p != '\0'; p++) CONSOLE_PUT_BYTE(static_cast<unsigned char>(*p));
  MYPUTS(CC0 CRLF, 0);
  MYPUTS(rest, 0);
  FAILED = true;
}

const char* SYSTEM_REASON(int error) {
  static char text[256];
  FILE_ERROR_TEXT(error, text, sizeof text);
  return text;
}
