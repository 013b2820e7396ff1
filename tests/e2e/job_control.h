// What a job-control shell does to a job on its terminal, for the end-to-end tests: stops and
// continues, its own text written over the program's window, and the state the system shows.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <functional>
#include <string>

#include "support/program_run.h"

// Waits up to a few seconds until `pid` has stopped. False when it did not.
bool WAIT_UNTIL_STOPPED(pid_t pid);

// Waits up to a few seconds until `pid` runs again (is not stopped). False when it stays stopped.
bool WAIT_UNTIL_RUNNING(pid_t pid);

// Writes `text` to the terminal the program draws on (its standard error), behind all it drew.
void WRITE_TO_ITS_TERMINAL(pid_t program, const std::string& text);

// What a shell writes while the job is stopped: a clear, its job line and a prompt. No LF, which
// the terminal driver would turn into CR LF.
extern const std::string SHELL_TEXT;

// The banner as the window shows it, which a repaint sends again.
extern const std::string BANNER;

// Ctrl-Z (or `stop_signal`), the shell's text over the window, then fg: the stop, a wait until the
// job has stopped, `while_stopped`, SHELL_TEXT on its terminal, SIGCONT. False when the job did
// not stop.
bool STOP_OVERWRITE_AND_CONTINUE(pid_t job, const std::function<void()>& while_stopped,
                                 int stop_signal = SIGTSTP);
