// The screen log's entries, how a full log is folded, and the replay.
#include "console/screen_log.h"

#include <algorithm>

namespace {

enum KIND : std::uint8_t { CLEAR, CLEAR_ROWS, GOTO, ATTRIBUTE, BYTE, GLYPH };

constexpr std::uint8_t BEL = 0x07;
constexpr std::uint8_t BS = 0x08;
constexpr std::uint8_t LF = 0x0A;
constexpr std::uint8_t CR = 0x0D;

std::uint16_t SIDE(int value) {
  return static_cast<std::uint16_t>(std::clamp(value, 0, 0xFFFF));
}

// Draws one cell and moves nothing else: the cursor only advances.
bool DRAWS_ONE_CELL(const SCREEN_LOG_ENTRY& entry) {
  if (entry.kind == GLYPH) return true;
  return entry.kind == BYTE && entry.value != BEL && entry.value != BS && entry.value != LF &&
         entry.value != CR;
}

// The entries of a segment (a move and what follows it up to the next move) that draw cells,
// or -1 when something else than cells and attributes is in it.
int CELLS_OF(const SCREEN_LOG_ENTRY* entries, int first, int end) {
  int cells = 0;
  for (int i = first + 1; i < end; ++i) {
    if (DRAWS_ONE_CELL(entries[i])) {
      ++cells;
    } else if (entries[i].kind != ATTRIBUTE) {
      return -1;
    }
  }
  return cells;
}

bool HAS_ATTRIBUTE(const SCREEN_LOG_ENTRY* entries, int first, int end) {
  for (int i = first + 1; i < end; ++i) {
    if (entries[i].kind == ATTRIBUTE) return true;
  }
  return false;
}

// True when the segment [b, b_end) leaves the window as it would be had the segment [a, b) before
// it never been: both draw plain cells from one place, the later as many or more, and the later
// sets its own attribute first (or the earlier sets none). A move with nothing after it is spent
// by any next move. Exact wherever the cells drawn stay inside the window without scrolling it.
bool SUPERSEDES(const SCREEN_LOG_ENTRY* entries, int a, int b, int b_end) {
  if (b - a == 1) return true;
  const SCREEN_LOG_ENTRY& first = entries[a];
  const SCREEN_LOG_ENTRY& later = entries[b];
  if (first.column != later.column || first.row != later.row) return false;
  const int earlier_cells = CELLS_OF(entries, a, b);
  const int later_cells = CELLS_OF(entries, b, b_end);
  if (earlier_cells < 0 || later_cells < earlier_cells) return false;
  return (b + 1 < b_end && entries[b + 1].kind == ATTRIBUTE) || !HAS_ATTRIBUTE(entries, a, b);
}

// The start of the segment that ends at `end` (its move), or -1 when there is none.
int SEGMENT_BEFORE(const SCREEN_LOG_ENTRY* entries, int end) {
  for (int i = end - 1; i >= 0; --i) {
    if (entries[i].kind == GOTO) return i;
    if (entries[i].kind == CLEAR || entries[i].kind == CLEAR_ROWS) return -1;
  }
  return -1;
}

// Folds every segment that a later one draws over whole, in place.
void FOLD(SCREEN_LOG& log) {
  SCREEN_LOG_ENTRY* entries = log.entries;
  int out = 0;
  int in = 0;
  while (in < log.used) {
    // The segment starting at `in`, or the single entry there when it is no move.
    int end = in + 1;
    if (entries[in].kind == GOTO) {
      while (end < log.used && entries[end].kind != GOTO && entries[end].kind != CLEAR &&
             entries[end].kind != CLEAR_ROWS) {
        ++end;
      }
    }
    std::copy(entries + in, entries + end, entries + out);
    int start = out;
    out += end - in;
    in = end;
    if (entries[start].kind != GOTO) continue;
    // The segments kept before it that it draws over go, one after the other.
    for (int before = SEGMENT_BEFORE(entries, start);
         before >= 0 && SUPERSEDES(entries, before, start, out);
         before = SEGMENT_BEFORE(entries, start)) {
      const int length = out - start;
      std::copy(entries + start, entries + out, entries + before);
      start = before;
      out = before + length;
    }
  }
  log.used = out;
}

void ADD(SCREEN_LOG& log, SCREEN_LOG_ENTRY entry) {
  if (!log.whole) return;
  if (log.used == SCREEN_LOG_CAPACITY) FOLD(log);
  if (log.used == SCREEN_LOG_CAPACITY) {
    // What cannot be laid out again whole is not laid out again at all.
    SCREEN_LOG_FORGET(log);
    return;
  }
  log.entries[log.used++] = entry;
}

}  // namespace

void SCREEN_LOG_CLEAR(SCREEN_LOG& log, std::uint8_t attribute) {
  log.used = 0;
  log.whole = true;
  ADD(log, {CLEAR, attribute, 0, 0});
}

void SCREEN_LOG_CLEAR_ROWS(SCREEN_LOG& log, int first_row, int last_row) {
  ADD(log, {CLEAR_ROWS, 0, SIDE(first_row), SIDE(last_row)});
}

void SCREEN_LOG_GOTO(SCREEN_LOG& log, int column, int row) {
  ADD(log, {GOTO, 0, SIDE(column), SIDE(row)});
}

void SCREEN_LOG_ATTRIBUTE(SCREEN_LOG& log, std::uint8_t attribute) {
  // Only the last of several in a row counts.
  if (log.whole && log.used > 0 && log.entries[log.used - 1].kind == ATTRIBUTE) {
    log.entries[log.used - 1].value = attribute;
    return;
  }
  ADD(log, {ATTRIBUTE, attribute, 0, 0});
}

void SCREEN_LOG_BYTE(SCREEN_LOG& log, std::uint8_t byte) {
  ADD(log, {BYTE, byte, 0, 0});
}

void SCREEN_LOG_GLYPH(SCREEN_LOG& log, std::uint8_t byte) {
  ADD(log, {GLYPH, byte, 0, 0});
}

void SCREEN_LOG_FORGET(SCREEN_LOG& log) {
  log.whole = false;
  log.used = 0;
}

bool SCREEN_LOG_REPLAY(const SCREEN_LOG& log, SCREEN_MODEL& screen, int columns, int rows) {
  if (!log.whole) return false;
  const SCREEN_SINK* sink = screen.sink;
  const long bells = screen.bells;
  SCREEN_RESET(screen, columns, rows, 1, 1, nullptr);
  for (int i = 0; i < log.used; ++i) {
    const SCREEN_LOG_ENTRY& entry = log.entries[i];
    switch (entry.kind) {
      case CLEAR:
        screen.attribute = entry.value;
        SCREEN_CLEAR(screen);
        break;
      case CLEAR_ROWS:
        SCREEN_CLEAR_ROWS(screen, entry.column, entry.row);
        break;
      case GOTO:
        SCREEN_GOTO(screen, entry.column, entry.row);
        break;
      case ATTRIBUTE:
        screen.attribute = entry.value;
        break;
      case BYTE:
        SCREEN_PUT_BYTE(screen, entry.value);
        break;
      default:
        SCREEN_DRAW_GLYPH(screen, entry.value);
        break;
    }
  }
  screen.bells = bells;
  screen.sink = sink;
  return true;
}
