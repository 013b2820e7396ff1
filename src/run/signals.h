// Ending on SIGINT, SIGTERM, SIGHUP or SIGQUIT: a sane terminal and nothing left behind; a stop and
// continue that leave the terminal sane and the window whole; and no end by SIGPIPE at all.
#pragma once

// Installs the handlers, leaving alone any of the four signals that was ignored at start (as under
// nohup). The handler removes a staged file (kept, and named on standard error, when a second
// interruption cuts its copy back short) and an output cut short (saying so), restores the
// terminal as far as it takes the bytes at once, then ends by the same signal. SIGTSTP resets the
// terminal's colours, shows its cursor and stops; after SIGCONT or SIGWINCH the window is
// repainted. SIGPIPE is ignored, so that writing to a pipe with no reader fails with EPIPE and is
// reported; SIGTTOU too, so that a run in the background never stops for its terminal.
void INSTALL_SIGNAL_HANDLERS();

// For a quiet run, which draws nothing: the lines the handler writes start with "vornstrip: " and
// end as the run's failure lines do.
void NOTE_INTERRUPTIONS_QUIETLY();
