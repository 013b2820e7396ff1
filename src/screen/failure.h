// Failure messages: shown through the colour-code writer and remembered for the exit status.
#pragma once

// Writes a failure message with MYPUTS and records that the run has failed.
void SHOW_FAILURE(const char* message);

// True once any failure message has been shown in this run.
bool FAILURE_SHOWN();

// Writes "NAME: removed, incomplete" in the failure colour on the row right below the failure
// line just shown: an output that could not be finished was removed.
void SHOW_REMOVED_INCOMPLETE(const char* name);
