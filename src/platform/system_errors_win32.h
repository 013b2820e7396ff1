// Windows only: the errno a failure of the platform layer gives and the system error behind it,
// set together as this thread's last error (see system_error.h), so that the reason shown is
// always the one of this failure.
#pragma once

// Sets errno for the system error `error` and keeps `error` as what it stands for. A failure
// no system call gave is set by SYSTEM_ERROR_ALONE (system_error.h).
void SET_ERRNO(unsigned long error);
