// The run flow: the order of one run from the command line to the closing line.
#pragma once

// Runs the program on its command line and returns the exit status: 0 when the run did its job
// (stripped, showed the usage text or the version, or had no argument), 1 when a failure message
// was shown or the version line could not be written.
int MAIN(int argc, char** argv);

// Writes the seven lines of the usage text.
void DISPLAY_HELP();
