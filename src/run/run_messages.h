// The texts the run flow shows: banner, credit, usage, file lines and the closing lines.
#pragma once

#include "screen/colour_codes.h"

// "1.00" and the code page 437 sign shaped like a beta.
inline constexpr char VERSION_TEXT[] = "1.00\xE1";
inline constexpr char DEFAULT_OUTPUT_NAME[] = "1.OUT";
inline constexpr char HELP_ARGUMENT[] = "/?";

// Shown through FORMAT with VERSION_TEXT.
inline constexpr char BANNER_LINE[] =
    CRLF CC1 "The VORN Project " CC2 "Presents " CC1 "The VORN File Stripper." CC2 " " CC0
             "Version " CC3 "%s." CRLF;
inline constexpr char CREDIT_LINE[] = CC3 "Written by the VORN File Stripper contributors" CRLF;
// The line ends below are the screen's own and not slips: the file lines end in LF alone (the
// console moves down one row and keeps the column, so the next line's leading CR LF starts it
// afresh), and the open-failure line ends in LF then CR. The screen, the transcript and their
// tests depend on these exact bytes; do not make them CR LF.
// Shown through FORMAT with the file's name.
inline constexpr char INPUT_LINE[] = CRLF CC1 "Striping File" CC0 ":" CC2 " %s" CC0 "\n";
inline constexpr char OUTPUT_LINE[] = CRLF CC2 "Output File  " CC0 ":" CC1 " %s" CC0 "\n";
inline constexpr char OPEN_FAILURE_LINE[] = CC6 "That file was not able to be opened" CC0 "\n\r";
// The reason line's words for an input that is there but holds nothing to strip.
inline constexpr char EMPTY_FILE_REASON[] = "the file is empty";
inline constexpr char COMPLETION_LINE[] = CRLF CC3 "Done Stripping." CC0 CRLF;
// Shown through FORMAT with the seconds taken.
inline constexpr char TIME_LINE[] =
    CC1 "Total Time was" CC0 ":" CC2 " %3.2f " CC1 "Seconds" CC0 CRLF;
inline constexpr char CLOSING_LINE[] = CRLF CC3 "Run Complete" CC0 CRLF;

// A run of several files (-t). After the time line, through FORMAT with the files stripped whole
// and the files named.
inline constexpr char FILES_LINE[] =
    CC1 "Files stripped" CC0 ":" CC2 " %ld " CC1 "of" CC2 " %ld" CC0 CRLF;
// Below it one row for each file that failed: its name, drawn as the file lines draw names, in
// this colour, a colon in the next, and what failed, with the system's reason, in the failure
// colour ...
inline constexpr char FILE_LISTED_NAME_COLOUR[] = CC2;
inline constexpr char FILE_LISTED_COLON_COLOUR[] = CC0;
inline constexpr char FILE_FAILED_COLOUR[] = CC6;
// ... and so, in the notice's own colour, a file stripped whole that left something behind.
inline constexpr char FILE_NOTICE_COLOUR[] = CC2;
// Without a terminal, each file's outcome as a line of the transcript, as it is known.
inline constexpr char FILE_STRIPPED_TEXT[] = "%s: Stripped into %s";
inline constexpr char FILE_FAILED_TEXT[] = "%s: %s";
// In place: a file stripped, and a second name of a file stripped already, not stripped again.
inline constexpr char FILE_STRIPPED_IN_PLACE_TEXT[] = "%s: Stripped in place";
inline constexpr char SAME_FILE_AGAIN_TEXT[] = "the same file as %s; stripped once";

// -n, -u: an output left as it is, on the row below the file lines; without the colour codes and
// line ends, the words the transcript and the list of a run of several give.
inline constexpr char SKIPPED_EXISTING_LINE[] =
    CRLF CC2 "Skipped: the output is already there" CC0 CRLF;
inline constexpr char SKIPPED_UP_TO_DATE_LINE[] =
    CRLF CC2 "Skipped: the output is up to date" CC0 CRLF;
// After "Files stripped" when some were skipped, through FORMAT with their count.
inline constexpr char FILES_SKIPPED_LINE[] = CC1 "Files skipped" CC0 ":" CC2 " %ld" CC0 CRLF;
// -u: the time of the input or the output could not be read, so neither can be taken for newer.
inline constexpr char DATES_FAILED_MESSAGE[] =
    CC6 "Unable to compare the files' dates" CC0 CRLF CRLF;

// The usage text, one entry a line, in the order shown.
inline constexpr const char* USAGE_LINES[] = {
    CRLF CC1 "Format of command is" CC0 ": " CC2 "<input> " CC3 "<output> " CC5 "<option>" CRLF,
    CRLF CC0 "Where: " CRLF CRLF,
    CC2 "<input>   " CC0 "The name of the file to be stripped." CRLF,
    CC3 "<output>  " CC0 "The name of the file to be created.  If no filename is specified," CRLF,
    "            " CC0 "\"" CC1 "1.OUT" CC0 "\" is the default" CRLF,
    CC5 "<option>  " CC0 "Either the path to a RAM drive or NORAM to specify not to use" CRLF,
    "            " CC0 "the DOS Environment file TEMP to specify the path to the RAM drive" CRLF,
};

// A run over trees (-r): what is said of an entry that is no input, after its name.
inline constexpr char DIRECTORY_LINK_WORDS[] = "a link to a directory, not followed";
inline constexpr char SPECIAL_FILE_WORDS[] = "not a regular file, skipped";
inline constexpr char DANGLING_LINK_WORDS[] = "a link that leads nowhere, skipped";
inline constexpr char UNREADABLE_FOLDER_WORDS[] = "That folder was not able to be read";
// The failure of a folder that could not be read, shown as an input's open failure is.
inline constexpr char FOLDER_FAILURE_LINE[] = CC6 "That folder was not able to be read" CC0 "\n\r";
