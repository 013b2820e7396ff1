// The C library's getopt_long reads the options, stopping at the first name ("+"), with its own
// messages off; the findings are put in the program's terms.
#include <getopt.h>

#include <cstring>

#include "platform/command_options.h"

namespace {

// More than the program will ever know; the table and the option string are built here once.
constexpr int MAX_OPTIONS = 32;
// getopt_long gives a long option's finding as this plus its index, a short one as its letter.
constexpr int LONG_BASE = 256;

struct option LONG_OPTIONS[MAX_OPTIONS + 1];
char SHORT_OPTIONS[2 + 3 * MAX_OPTIONS + 1];

// The index of the option that getopt_long's finding `found` stands for, -1 for none.
int INDEX_OF(const OPTION_SCAN& scan, int found, bool& as_long) {
  as_long = found >= LONG_BASE;
  if (as_long) return found - LONG_BASE < scan.option_count ? found - LONG_BASE : -1;
  for (int i = 0; i < scan.option_count; i++) {
    if (found != 0 && scan.options[i].short_name == found) return i;
  }
  return -1;
}

// getopt_long gives no finding of its own for an abbreviation that fits several long names.
bool IS_AMBIGUOUS(const OPTION_SCAN& scan, const char* word) {
  const char* name = word + 2;
  const char* equals = std::strchr(name, '=');
  const std::size_t length =
      equals != nullptr ? static_cast<std::size_t>(equals - name) : std::strlen(name);
  int fits = 0;
  for (int i = 0; i < scan.option_count; i++) {
    const char* long_name = scan.options[i].long_name;
    if (long_name == nullptr) continue;
    if (std::strlen(long_name) == length && std::strncmp(long_name, name, length) == 0)
      return false;
    if (std::strncmp(long_name, name, length) == 0) fits++;
  }
  return fits > 1;
}

}  // namespace

void OPTION_SCAN_START(OPTION_SCAN& scan, int argc, char** argv, const COMMAND_OPTION* options,
                       int option_count) {
  scan = OPTION_SCAN_AT_START(argc, argv, options,
                              option_count < MAX_OPTIONS ? option_count : MAX_OPTIONS);
  int used = 0;
  int longs = 0;
  SHORT_OPTIONS[used++] = '+';  // stop at the first name; never reorder the words
  SHORT_OPTIONS[used++] = ':';  // a missing value is told apart from an unknown option
  for (int i = 0; i < scan.option_count; i++) {
    if (options[i].short_name != 0) {
      SHORT_OPTIONS[used++] = options[i].short_name;
      if (options[i].takes_value) SHORT_OPTIONS[used++] = ':';
      if (options[i].takes_value && options[i].value_optional) SHORT_OPTIONS[used++] = ':';
    }
    if (options[i].long_name != nullptr) {
      const int value = !options[i].takes_value     ? no_argument
                        : options[i].value_optional ? optional_argument
                                                    : required_argument;
      LONG_OPTIONS[longs++] = {options[i].long_name, value, nullptr, LONG_BASE + i};
    }
  }
  SHORT_OPTIONS[used] = '\0';
  LONG_OPTIONS[longs] = {nullptr, 0, nullptr, 0};
  opterr = 0;
  optind = 0;  // a fresh start, forgetting any bundle a scan before left half read
}

OPTION_RESULT OPTION_SCAN_NEXT(OPTION_SCAN& scan) {
  const int before = optind == 0 ? 1 : optind;
  const int found = getopt_long(scan.argc, scan.argv, SHORT_OPTIONS, LONG_OPTIONS, nullptr);
  scan.value = nullptr;
  scan.option = -1;
  if (found == -1) {
    scan.next = optind;
    // "--" was taken as the end of the options, not as the value of the option before it.
    scan.ended_by_marker = optind > before && std::strcmp(scan.argv[optind - 1], "--") == 0;
    return OPTION_RESULT::END;
  }
  if (found == ':' || found == '?') {
    scan.option = INDEX_OF(scan, optopt, scan.as_long);
    if (found == ':') return OPTION_RESULT::MISSING_VALUE;
    if (scan.option >= 0) return OPTION_RESULT::UNWANTED_VALUE;
    const char* word = scan.argv[optind - 1];
    if (optopt != 0) {
      scan.short_word[0] = '-';
      scan.short_word[1] = static_cast<char>(optopt);
      scan.word = scan.short_word;
      return OPTION_RESULT::UNKNOWN;
    }
    scan.word = word;
    return IS_AMBIGUOUS(scan, word) ? OPTION_RESULT::AMBIGUOUS : OPTION_RESULT::UNKNOWN;
  }
  scan.option = INDEX_OF(scan, found, scan.as_long);
  scan.value = optarg;
  return OPTION_RESULT::FOUND;
}
