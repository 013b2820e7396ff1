// The option reader: the long and the short forms, bundles and values, read step by step.
#include "run/command_options.h"

#include <cstring>

namespace {

OPTION_RESULT FOUND(OPTION_SCAN& scan, int option, bool as_long, const char* value) {
  scan.option = option;
  scan.as_long = as_long;
  scan.value = value;
  return OPTION_RESULT::FOUND;
}

// "--name", "--name=value" or "--abbreviation[=value]", the value perhaps in the next word.
OPTION_RESULT LONG_OPTION(OPTION_SCAN& scan) {
  const char* word = scan.argv[scan.at++];
  const char* name = word + 2;
  const char* equals = std::strchr(name, '=');
  const std::size_t length =
      equals != nullptr ? static_cast<std::size_t>(equals - name) : std::strlen(name);
  int chosen = -1;
  int fits = 0;
  for (int i = 0; i < scan.option_count; i++) {
    const char* long_name = scan.options[i].long_name;
    if (long_name == nullptr || std::strncmp(long_name, name, length) != 0) continue;
    if (long_name[length] == '\0') {  // the whole name: never ambiguous
      chosen = i;
      fits = 1;
      break;
    }
    if (fits++ == 0) chosen = i;
  }
  scan.word = word;
  if (fits == 0) return OPTION_RESULT::UNKNOWN;
  if (fits > 1) return OPTION_RESULT::AMBIGUOUS;
  scan.option = chosen;
  scan.as_long = true;
  if (!scan.options[chosen].takes_value) {
    return equals != nullptr ? OPTION_RESULT::UNWANTED_VALUE : FOUND(scan, chosen, true, nullptr);
  }
  if (equals != nullptr) return FOUND(scan, chosen, true, equals + 1);
  if (scan.options[chosen].value_optional) return FOUND(scan, chosen, true, nullptr);
  if (scan.at >= scan.argc) return OPTION_RESULT::MISSING_VALUE;
  return FOUND(scan, chosen, true, scan.argv[scan.at++]);
}

// The next letter of a bundle of short options; a letter that takes a value takes the rest of
// its word, or else the next word (unless its value may be left out), as the value.
OPTION_RESULT SHORT_OPTION(OPTION_SCAN& scan) {
  const char* word = scan.argv[scan.at];
  const char letter = word[scan.letter++];
  const bool last = word[scan.letter] == '\0';
  if (last) {
    scan.at++;
    scan.letter = 0;
  }
  for (int i = 0; i < scan.option_count; i++) {
    if (scan.options[i].short_name != letter) continue;
    scan.option = i;
    scan.as_long = false;
    if (!scan.options[i].takes_value) return FOUND(scan, i, false, nullptr);
    if (!last) {
      const char* value = word + scan.letter;
      scan.at++;
      scan.letter = 0;
      return FOUND(scan, i, false, value);
    }
    if (scan.options[i].value_optional) return FOUND(scan, i, false, nullptr);
    if (scan.at >= scan.argc) return OPTION_RESULT::MISSING_VALUE;
    return FOUND(scan, i, false, scan.argv[scan.at++]);
  }
  scan.short_word[0] = '-';
  scan.short_word[1] = letter;
  scan.word = scan.short_word;
  return OPTION_RESULT::UNKNOWN;
}

}  // namespace

void OPTION_SCAN_START(OPTION_SCAN& scan, int argc, char** argv, const COMMAND_OPTION* options,
                       int option_count) {
  scan = OPTION_SCAN{};
  scan.argc = argc;
  scan.argv = argv;
  scan.options = options;
  scan.option_count = option_count;
}

OPTION_RESULT OPTION_SCAN_NEXT(OPTION_SCAN& scan) {
  scan.option = -1;
  scan.value = nullptr;
  if (scan.letter > 0) return SHORT_OPTION(scan);
  const char* word = scan.at < scan.argc ? scan.argv[scan.at] : nullptr;
  if (word == nullptr || word[0] != '-' || word[1] == '\0') {
    scan.next = scan.at;
    return OPTION_RESULT::END;
  }
  if (word[1] == '-') {
    if (word[2] == '\0') {
      scan.next = scan.at + 1;
      scan.ended_by_marker = true;
      return OPTION_RESULT::END;
    }
    return LONG_OPTION(scan);
  }
  scan.letter = 1;
  return SHORT_OPTION(scan);
}
