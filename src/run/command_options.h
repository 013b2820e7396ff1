// Reading options off the front of a command line in the usual GNU form: short options, bundled
// (-qt DIR), with their value attached (-tDIR) or in the next word; long options with "=value" or
// the value in the next word, and any unambiguous abbreviation of a long name. Options end at the
// first word that is not one ("-" alone is a name) or after "--"; the words after it are names.
// A value is the next word whatever it is ("--staging --" takes "--"). Portable code, one reader
// for every system: it calls nothing of the system and never reorders or changes `argv`.
#pragma once

// One option the program knows.
struct COMMAND_OPTION {
  const char* long_name;  // without the leading "--"; null for none
  char short_name;        // 0 for none
  bool takes_value;
  // With `takes_value`: the value may be left out. It is then only ever the "=value" of the long
  // form or the rest of a short option's word, never the next word; left out, `value` is null.
  bool value_optional = false;
};

// What one step of the scan found.
enum class OPTION_RESULT {
  FOUND,           // `option` is the index of the option in the table, `value` its value or null
  END,             // no more options: the names start at `next`
  UNKNOWN,         // no such option; `word` is it as written ("-x", "--frob=1")
  AMBIGUOUS,       // a long abbreviation that fits several options; `word` as written
  MISSING_VALUE,   // `option` takes a value and the command line ended before one
  UNWANTED_VALUE,  // `option`, a long one, was given "=value" and takes none
};

// The scan's state and the last step's findings.
struct OPTION_SCAN {
  int argc = 0;
  char** argv = nullptr;
  const COMMAND_OPTION* options = nullptr;
  int option_count = 0;
  int option = -1;
  bool as_long = false;  // the option was written in its long form
  const char* value = nullptr;
  const char* word = nullptr;
  // After END: the index in `argv` of the first name, and whether "--" came before it.
  int next = 1;
  bool ended_by_marker = false;
  // Where the scan stands: the word, and the letter within a bundle of short options (0: none).
  int at = 1;
  int letter = 0;
  char short_word[3] = {};
};

// Starts a scan of `argv`[1] onwards against `options`. The strings stay the caller's.
void OPTION_SCAN_START(OPTION_SCAN& scan, int argc, char** argv, const COMMAND_OPTION* options,
                       int option_count);

// Takes the next step. After END, or any result other than FOUND, the scan is over.
OPTION_RESULT OPTION_SCAN_NEXT(OPTION_SCAN& scan);
