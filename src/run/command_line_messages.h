// The command line's texts: the usage as plain text, and the refusals, each said after
// "vornstrip: " on standard error.
#pragma once

inline constexpr char PROGRAM_NAME[] = "vornstrip";

// The usage text above the options, one entry a line.
inline constexpr const char* HELP_HEAD[] = {
    "Usage: vornstrip [OPTION]... [--] INPUT [OUTPUT [STAGING | NORAM]]",
    "  or:  vornstrip [OPTION]... -t DIRECTORY [--] INPUT...",
    "  or:  vornstrip [OPTION]... < INPUT > OUTPUT",
    "  or:  vornstrip [OPTION]... -i [--] FILE...",
    "  or:  vornstrip '/?'",
    "Strip the colour codes and control bytes from INPUT into OUTPUT, a DOS text",
    "file with CR LF line ends, showing a progress screen on the terminal.",
    "",
};

// The usage text below the options.
inline constexpr const char* HELP_TAIL[] = {
    "",
    "INPUT    the file to strip; - reads standard input",
    "OUTPUT   the file to write, 1.OUT when omitted; - writes standard output",
    "STAGING  a directory to build the output in first, a plain prefix of the",
    "         staged file's name (end it with a separator); NORAM, in any case,",
    "         builds none. Without either, and without --staging or --no-staging,",
    "         the environment variable TEMP names the staging directory. An",
    "         existing file other than a directory is refused as STAGING.",
    "With no name, standard input that is no terminal is stripped to standard",
    "output, as with - -; at a terminal, options with no name are refused.",
    "A name that starts with - is written ./-name, or after --.",
    "'/?' as the only argument draws the usage screen.",
    "",
    "Exit status:",
    " 0  the run did its job",
    " 1  a failure was shown: a file was not stripped, or not whole",
    " 2  the command line was refused",
    "",
    "See vornstrip(1).",
};

// The usage of the options: the column their descriptions start in.
inline constexpr int HELP_DESCRIPTION_COLUMN = 36;

inline constexpr char HELP_POINTER[] = "Try 'vornstrip --help' for more information.";

// When the help or the version could not be written to standard output, with the system's reason.
inline constexpr char WRITE_ERROR_MESSAGE[] = "write error: %s";

// Refusals, through printf-style formatting with the words they name.
inline constexpr char UNKNOWN_OPTION_MESSAGE[] = "unknown option '%s'";
inline constexpr char AMBIGUOUS_OPTION_MESSAGE[] = "option '%s' is ambiguous";
inline constexpr char MISSING_VALUE_MESSAGE[] = "option '%s' requires an argument";
inline constexpr char UNWANTED_VALUE_MESSAGE[] = "option '%s' doesn't allow an argument";
inline constexpr char TOO_MANY_ARGUMENTS_MESSAGE[] = "too many arguments";
inline constexpr char MISSING_INPUT_MESSAGE[] = "missing input file after '-t %s'";
inline constexpr char NO_INPUT_MESSAGE[] = "missing input file";
inline constexpr char THIRD_NAME_IS_A_FILE_MESSAGE[] = "'%s' is a file, not a staging directory";
inline constexpr char NOT_A_DIRECTORY_MESSAGE[] = "target '%s' is not a directory";
// ... and for a target that cannot be looked at, with the system's reason.
inline constexpr char TARGET_FAILURE_MESSAGE[] = "target '%s': %s";
inline constexpr char STANDARD_INPUT_IN_TARGET_MESSAGE[] =
    "standard input ('-') has no name to be written under in '%s'";
inline constexpr char ANSI_VALUE_MESSAGE[] =
    "invalid argument '%s' for '--ansi'; valid arguments are 'utf8' and 'cp437'";
inline constexpr char SAME_OUTPUT_MESSAGE[] = "'%s' and '%s' would both be written to '%s'";
inline constexpr char OUTPUT_IS_ANOTHER_INPUT_MESSAGE[] =
    "'%s', the output of '%s', is the input '%s' by another name";
// -r and --include.
inline constexpr char TREE_HOLDS_TARGET_MESSAGE[] =
    "the tree '%s' holds the target directory '%s' (as '%s')";
inline constexpr char WITHOUT_TARGET_MESSAGE[] = "option '%s' works only with '-t DIRECTORY' or '-i'";
// Stripping in place: what cannot go with it.
inline constexpr char IN_PLACE_WITH_MESSAGE[] = "'--in-place' cannot be used with '%s'";
inline constexpr char IN_PLACE_MISSING_INPUT_MESSAGE[] = "missing file name after '--in-place'";
inline constexpr char IN_PLACE_STANDARD_INPUT_MESSAGE[] =
    "standard input ('-') cannot be stripped in place";
