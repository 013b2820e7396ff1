// The byte count's row: its text, its place beside the bar and how often it is drawn.
#include "screen/byte_counter.h"

#include <chrono>

#include "console/console.h"
#include "screen/colour_codes.h"
#include "screen/myputs.h"
#include "screen/screen_layout.h"

namespace {

// Shown through FORMAT with the count, its digits in groups of three.
constexpr char BYTES_READ_LINE[] = CC1 "Bytes Read" CC0 ":" CC2 " %s" CC0;
// Room for the digits of any 64-bit count and its group separators.
constexpr int GROUPED_MAX = 32;

std::int64_t NOW_MS() {
  using std::chrono::steady_clock;
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             steady_clock::now().time_since_epoch())
      .count();
}

// Writes `count` (not negative) with a comma between groups of three digits: "1,234,567".
const char* GROUPED(std::int64_t count, char (&text)[GROUPED_MAX]) {
  char* at = text + GROUPED_MAX - 1;
  *at = '\0';
  auto left = static_cast<std::uint64_t>(count < 0 ? 0 : count);
  int digits = 0;
  do {
    if (digits > 0 && digits % 3 == 0) *--at = ',';
    *--at = static_cast<char>('0' + left % 10);
    left /= 10;
    ++digits;
  } while (left != 0);
  return at;
}

void SHOW(BYTE_COUNTER& counter, std::int64_t count, std::int64_t now_ms) {
  char text[GROUPED_MAX];
  // A count only grows, so each one covers the one before it whole.
  GOTOXY(PROGRESS_X, BYTE_COUNTER_ROW);
  MYPUTS(FORMAT(BYTES_READ_LINE, GROUPED(count, text)), 0);
  counter.shown = true;
  counter.shown_at_ms = now_ms;
  counter.shown_count = count;
}

}  // namespace

void BYTE_COUNTER_UPDATE(BYTE_COUNTER& counter, std::int64_t count) {
  // A count caught up before a wait may run ahead of the blocks handed out since: never back.
  if (counter.shown && count <= counter.shown_count) return;
  const std::int64_t now_ms = NOW_MS();
  if (counter.shown && now_ms - counter.shown_at_ms < BYTE_COUNTER_INTERVAL_MS) return;
  SHOW(counter, count, now_ms);
}

int BYTE_COUNTER_DUE_IN_MS(const BYTE_COUNTER& counter, std::int64_t count) {
  if (!counter.shown || count <= counter.shown_count) return -1;
  const std::int64_t since = NOW_MS() - counter.shown_at_ms;
  return since >= BYTE_COUNTER_INTERVAL_MS ? 0 : static_cast<int>(BYTE_COUNTER_INTERVAL_MS - since);
}

void BYTE_COUNTER_CATCH_UP(BYTE_COUNTER& counter, std::int64_t count) {
  if (counter.shown && count > counter.shown_count) SHOW(counter, count, NOW_MS());
}

void BYTE_COUNTER_FINISH(BYTE_COUNTER& counter, std::int64_t count) {
  SHOW(counter, count, NOW_MS());
}
