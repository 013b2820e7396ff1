// The stripper's messages to the user, each a colour-coded message text.
#pragma once

#include "screen/colour_codes.h"

inline constexpr char INPUT_OPEN_FAILED_MESSAGE[] =
    CC6 "Unable to open input file for stripping" CC0 CRLF CRLF;
inline constexpr char OUTPUT_OPEN_FAILED_MESSAGE[] =
    CC6 "Unable to open output file for stripping" CC0 CRLF CRLF;
inline constexpr char SAME_FILE_MESSAGE[] = CC6 "Input and output are the same file" CC0 CRLF CRLF;
inline constexpr char READ_FAILED_MESSAGE[] = CC6 "Unable to read input file" CC0 CRLF CRLF;
inline constexpr char WRITE_FAILED_MESSAGE[] = CC6 "Unable to write output file" CC0 CRLF CRLF;
// Shown through FORMAT with the staged file's name.
inline constexpr char COPY_FAILED_MESSAGE[] =
    CC6 "Unable to copy output file; the stripped text is kept in " CC1 "%s" CC0 CRLF;

// -p: the output is whole, but its times could not be made its input's.
inline constexpr char TIMES_FAILED_MESSAGE[] =
    CC6 "Unable to give the output file its input's dates" CC0 CRLF CRLF;

// How the reason lines below a failure name the standard streams.
inline constexpr char STANDARD_INPUT_NAME[] = "standard input";
inline constexpr char STANDARD_OUTPUT_NAME[] = "standard output";
// ... when that name no longer leads to the staged file (removed, moved or replaced by others).
inline constexpr char COPY_FAILED_NOT_AT_NAME_MESSAGE[] =
    CC6 "Unable to copy output file; the staged file is no longer at " CC1 "%s" CC0 CRLF;
// After a good copy back, whose output is whole; shown through FORMAT with the staged name.
inline constexpr char STAGED_LEFT_MESSAGE[] =
    CC2 "The staged file could not be removed; it is left in " CC1 "%s" CC0 CRLF;
inline constexpr char STAGED_NOT_AT_NAME_MESSAGE[] =
    CC2 "The staged file could not be removed; it is no longer at " CC1 "%s" CC0 CRLF;

// What a reason line says of an output that could not be finished and is still there: its
// removal failed (the system's reason follows), or it was moved or replaced meanwhile.
inline constexpr char INCOMPLETE_LEFT_WORDS[] = "incomplete, could not be removed";
inline constexpr char INCOMPLETE_NOT_AT_NAME_WORDS[] = "incomplete, no longer at this name";
// On the row below the bar while a copy back takes long; shown through FORMAT with the
// destination's name.
inline constexpr char COPYING_MESSAGE[] =
    CC2 "Copying the stripped text to " CC1 "%s" CC2 "..." CC0;

// Stripping in place: a file that is not replaced, and why.
inline constexpr char IN_PLACE_LINKED_MESSAGE[] =
    CC6 "Not stripped in place: the file has other names (hard links)" CC0 CRLF CRLF;
inline constexpr char IN_PLACE_NOT_REGULAR_MESSAGE[] =
    CC6 "Not stripped in place: not a regular file" CC0 CRLF CRLF;
inline constexpr char IN_PLACE_CHANGED_MESSAGE[] =
    CC6 "Not stripped in place: the file was replaced while it was read" CC0 CRLF CRLF;
inline constexpr char DIRECTORY_NOT_FLUSHED_MESSAGE[] =
    CC6 "Unable to flush the directory to the disk" CC0 CRLF CRLF;
inline constexpr char IN_PLACE_REPLACE_FAILED_MESSAGE[] =
    CC6 "Unable to put the stripped text in place of the file" CC0 CRLF CRLF;
