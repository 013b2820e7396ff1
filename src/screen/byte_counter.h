// The count of input bytes read, shown above the progress bar while an input of unknown length
// (a pipe, a FIFO) is read: the bar has no share to show until its end, the count shows that the
// work goes on.
#pragma once

#include <cstdint>

// The count is shown at most this often.
inline constexpr int BYTE_COUNTER_INTERVAL_MS = 250;

// When the count was shown last; the stripper keeps one for its input.
struct BYTE_COUNTER {
  bool shown = false;
  std::int64_t shown_at_ms = 0;
  std::int64_t shown_count = 0;
};

// Shows `count` unless it was shown less than BYTE_COUNTER_INTERVAL_MS ago.
void BYTE_COUNTER_UPDATE(BYTE_COUNTER& counter, std::int64_t count);

// For the moment before the input may wait: how many milliseconds until `count` (the bytes read
// so far, those still to be handed out included) may be shown at the counter's rate, 0 for now,
// -1 when the screen shows it already. A wait that lasts that long then calls for
// BYTE_COUNTER_CATCH_UP, so that a pause never leaves an old count on the screen.
int BYTE_COUNTER_DUE_IN_MS(const BYTE_COUNTER& counter, std::int64_t count);

// Shows `count` if it is more than the screen shows.
void BYTE_COUNTER_CATCH_UP(BYTE_COUNTER& counter, std::int64_t count);

// Shows `count` as the last one, however soon after the one before.
void BYTE_COUNTER_FINISH(BYTE_COUNTER& counter, std::int64_t count);
