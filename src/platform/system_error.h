// A failure's error as the system gave it, carried from where it was met to where it is told:
// errno, and on Windows the system's own error code behind it, whose words are the ones shown.
#pragma once

#include <cstddef>

struct SYSTEM_ERROR {
  int number = 0;          // the errno value
  unsigned long code = 0;  // Windows: the system error it stands for; 0 when none (always on POSIX)
};

// The error of this thread's last failed call of this layer: errno, with the system code that
// call gave (never an older failure's, nor one another thread met).
SYSTEM_ERROR LAST_SYSTEM_ERROR();

// Makes `error` this thread's last error again, errno included: for a failure handed over from
// another thread, or put back after calls made since it was met.
void SET_SYSTEM_ERROR(SYSTEM_ERROR error);

// A failure no system call gave, with errno `number`: its words are the system's usual ones for
// that value. Also makes it this thread's last error.
SYSTEM_ERROR SYSTEM_ERROR_ALONE(int number);

// The system's own words for `error` (on Windows, those of its code, or of the code that stands
// for its errno when it has none), as UTF-8 in `text` of `size` bytes, cut to fit. The words may
// span several lines and end in a line end.
void SYSTEM_ERROR_TEXT(SYSTEM_ERROR error, char* text, std::size_t size);
