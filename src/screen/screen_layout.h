// Where the run's screen puts things below the file lines: the progress bar and the rows after it.
#pragma once

// The progress bar: a 40-cell track on row 11, its scales on rows 10 and 12, from column 10.
inline constexpr int PROGRESS_LENGTH = 40;
inline constexpr int PROGRESS_X = 10;
inline constexpr int PROGRESS_Y = 10;

// The count of bytes read from an input of unknown length: the row above the bar, from its column.
inline constexpr int BYTE_COUNTER_ROW = 9;

// The row for a failure message once the bar is on the screen.
inline constexpr int BELOW_PROGRESS_ROW = 13;

// The row the cursor moves to after the stripper, for the completion lines.
inline constexpr int COMPLETION_ROW = 14;
