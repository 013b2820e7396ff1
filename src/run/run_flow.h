// The run flow: the order of one run from the command line to the closing line.
#pragma once

// Runs the program on its command line and returns the exit status: 0 when the run did its job
// (stripped every file, showed the usage or the version, or had no name), 1 when a failure
// message was shown or the help or version could not be written, 2 when the command line was
// refused (then nothing is opened or drawn).
int MAIN(int argc, char** argv);

// Writes the seven lines of the usage text.
void DISPLAY_HELP();
