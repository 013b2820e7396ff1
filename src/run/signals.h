// Ending on SIGINT, SIGTERM or SIGHUP: a sane terminal and nothing left behind; a stop and continue
// that leave the terminal sane and the window whole; and no end by SIGPIPE at all.
#pragma once

// Installs the handlers, leaving alone any of the three signals that was ignored at start (as under
// nohup). The handler restores the terminal, removes a staged file (kept, and named on standard
// error, when a second interruption cuts its copy back short) and an output cut short (saying
// so), then ends by the same signal. SIGTSTP resets the terminal's colours and stops; after SIGCONT
// the window is repainted. SIGPIPE is ignored, so that writing to a pipe with no reader fails with
// EPIPE and is reported.
void INSTALL_SIGNAL_HANDLERS();
