// Windows only: the errno a failure of the platform layer gives and the system error behind it,
// set together as this thread's last error (see system_error.h), so that the reason shown is
// always the one of this failure.
#pragma once

// Sets errno for the system error `error` and keeps `error` as what it stands for.
void SET_ERRNO(unsigned long error);

// Sets errno to `value` for a failure no system call gave: its reason is then the system's usual
// words for that value, never those of an older failure that gave the same value.
void SET_ERRNO_ALONE(int value);
