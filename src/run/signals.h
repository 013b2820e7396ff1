// Ending on SIGINT, SIGTERM or SIGHUP: a sane terminal and nothing left behind.
#pragma once

// Installs the handlers, leaving alone any of the three signals that was ignored at start (as under
// nohup). The handler restores the terminal, removes a staged file, then ends by the same signal.
void INSTALL_SIGNAL_HANDLERS();
