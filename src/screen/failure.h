// Failure messages: shown through the colour-code writer and remembered for the exit status.
#pragma once

// Writes a failure message with MYPUTS and records that the run has failed.
void SHOW_FAILURE(const char* message);

// True once any failure message has been shown in this run.
bool FAILURE_SHOWN();

// Writes a failure message whose one "%s" takes a file's name, shown as MYPUTS_NAME shows it, and
// records that the run has failed.
void SHOW_FAILURE_NAMING(const char* message, const char* name);
