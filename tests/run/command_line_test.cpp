// The grammar of the command line, one table for both systems: the program's own option reader
// reads it on Linux and on Windows alike, and each row must come out the same on both.
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct GRAMMAR_ROW {
  std::vector<std::string> words;  // after the program's name
  REQUEST request;
  bool quiet;
  const char* target;   // null: no -t
  const char* staging;  // the staging choice that counts; null: none made
  std::vector<std::string> names;
  std::string refusal;  // REFUSED: the message
};

constexpr REQUEST RUN = REQUEST::RUN;
constexpr REQUEST REFUSED = REQUEST::REFUSED;

const GRAMMAR_ROW ROWS[] = {
    {{}, RUN, false, nullptr, nullptr, {}, ""},
    {{"IN", "OUT", "E:\\"}, RUN, false, nullptr, "E:\\", {"IN", "OUT", "E:\\"}, ""},
    {{"-"}, RUN, false, nullptr, nullptr, {"-"}, ""},
    // Options end at the first name: what follows is a name however it looks.
    {{"IN", "-x"}, RUN, false, nullptr, nullptr, {"IN", "-x"}, ""},
    {{"IN", "--help"}, RUN, false, nullptr, nullptr, {"IN", "--help"}, ""},
    {{"-q", "IN", "-q"}, RUN, true, nullptr, nullptr, {"IN", "-q"}, ""},
    {{"--", "-x", "--"}, RUN, false, nullptr, nullptr, {"-x", "--"}, ""},
    {{"-q", "--", "--help"}, RUN, true, nullptr, nullptr, {"--help"}, ""},
    // Every way of writing -t DIR.
    {{"-t", "D", "A", "B"}, RUN, false, "D", nullptr, {"A", "B"}, ""},
    {{"-tD", "A"}, RUN, false, "D", nullptr, {"A"}, ""},
    {{"-qt", "D", "A"}, RUN, true, "D", nullptr, {"A"}, ""},
    {{"-qtD", "A"}, RUN, true, "D", nullptr, {"A"}, ""},
    {{"--target-directory=D", "A"}, RUN, false, "D", nullptr, {"A"}, ""},
    {{"--target-directory", "D", "A"}, RUN, false, "D", nullptr, {"A"}, ""},
    {{"--target=D", "--qu", "A"}, RUN, true, "D", nullptr, {"A"}, ""},
    {{"-t", "-q", "A"}, RUN, false, "-q", nullptr, {"A"}, ""},  // a value may look like an option
    {{"-t", "--", "A"}, RUN, false, "--", nullptr, {"A"}, ""},
    {{"-t", "D", "--", "-", "A"}, RUN, false, "D", nullptr, {"-", "A"}, ""},
    {{"-t", "D", "A", "B", "C", "E"}, RUN, false, "D", nullptr, {"A", "B", "C", "E"}, ""},
    // Staging: the options, and a third name after them, which has the last word.
    {{"--staging=/r/", "IN"}, RUN, false, nullptr, "/r/", {"IN"}, ""},
    {{"--staging", "/r/", "IN", "OUT"}, RUN, false, nullptr, "/r/", {"IN", "OUT"}, ""},
    {{"--no-staging", "IN"}, RUN, false, nullptr, "NORAM", {"IN"}, ""},
    {{"--staging=/r/", "--no-s", "IN"}, RUN, false, nullptr, "NORAM", {"IN"}, ""},
    {{"--no-staging", "IN", "OUT", "/r/"}, RUN, false, nullptr, "/r/", {"IN", "OUT", "/r/"}, ""},
    {{"--staging=/r/", "IN", "OUT", "noram"},
     RUN,
     false,
     nullptr,
     "noram",
     {"IN", "OUT", "noram"},
     ""},
    {{"--staging="}, RUN, false, nullptr, "", {}, ""},
    // The value of an option that needs one is the next word, whatever it is: "--" included,
    // which then ends nothing.
    {{"--staging", "--", "IN"}, RUN, false, nullptr, "--", {"IN"}, ""},
    {{"--staging", "--"}, RUN, false, nullptr, "--", {}, ""},
    {{"--staging", "--", "--", "/?"}, RUN, false, nullptr, "--", {"/?"}, ""},
    {{"--staging", "--", "/?"}, REQUEST::USAGE, false, nullptr, nullptr, {"/?"}, ""},
    {{"--target-directory", "--", "--", "A"}, RUN, false, "--", nullptr, {"A"}, ""},
    {{"-qt", "--", "A"}, RUN, true, "--", nullptr, {"A"}, ""},
    // The requests; every option is read before one acts.
    {{"/?"}, REQUEST::USAGE, false, nullptr, nullptr, {"/?"}, ""},
    {{"/?", "A", "B", "C", "D"},
     REQUEST::USAGE,
     false,
     nullptr,
     nullptr,
     {"/?", "A", "B", "C", "D"},
     ""},
    {{"--", "/?"}, RUN, false, nullptr, nullptr, {"/?"}, ""},
    {{"-h"}, REQUEST::HELP, false, nullptr, nullptr, {}, ""},
    {{"--help", "IN"}, REQUEST::HELP, false, nullptr, nullptr, {}, ""},
    {{"--he"}, REQUEST::HELP, false, nullptr, nullptr, {}, ""},
    {{"-qh"}, REQUEST::HELP, true, nullptr, nullptr, {}, ""},
    {{"-V"}, REQUEST::VERSION, false, nullptr, nullptr, {}, ""},
    {{"--vers", "-h"}, REQUEST::VERSION, false, nullptr, nullptr, {}, ""},
    {{"-h", "-x"}, REFUSED, false, nullptr, nullptr, {}, "unknown option '-x'"},
    // Refusals.
    {{"-x"}, REFUSED, false, nullptr, nullptr, {}, "unknown option '-x'"},
    {{"-qx", "IN"}, REFUSED, false, nullptr, nullptr, {}, "unknown option '-x'"},
    {{"-hx"}, REFUSED, false, nullptr, nullptr, {}, "unknown option '-x'"},
    {{"--helpful"}, REFUSED, false, nullptr, nullptr, {}, "unknown option '--helpful'"},
    {{"--frob=1", "IN"}, REFUSED, false, nullptr, nullptr, {}, "unknown option '--frob=1'"},
    {{"-?"}, REFUSED, false, nullptr, nullptr, {}, "unknown option '-?'"},
    {{"-t"}, REFUSED, false, nullptr, nullptr, {}, "option '-t' requires an argument"},
    {{"-q", "--target-directory"},
     REFUSED,
     false,
     nullptr,
     nullptr,
     {},
     "option '--target-directory' requires an argument"},
    {{"--staging"},
     REFUSED,
     false,
     nullptr,
     nullptr,
     {},
     "option '--staging' requires an argument"},
    {{"--help=1"},
     REFUSED,
     false,
     nullptr,
     nullptr,
     {},
     "option '--help' doesn't allow an argument"},
    {{"--quiet=yes", "IN"},
     REFUSED,
     false,
     nullptr,
     nullptr,
     {},
     "option '--quiet' doesn't allow an argument"},
    {{"A", "B", "C", "D"}, REFUSED, false, nullptr, nullptr, {}, "too many arguments"},
    {{"-q", "--", "A", "B", "C", "D"}, REFUSED, false, nullptr, nullptr, {}, "too many arguments"},
    {{"-t", "D"}, REFUSED, false, nullptr, nullptr, {}, "missing input file after '-t D'"},
};

std::string LABEL(const std::vector<std::string>& words) {
  std::string label = "vornstrip";
  for (const std::string& word : words) label += " '" + word + "'";
  return label;
}

// Reads `words` after the program's name, as the system hands them over. The line points into
// `words` (the target directory, the staging choice): they must outlive it.
COMMAND_LINE READ(std::vector<std::string>& words) {
  static char program[] = "vornstrip";
  std::vector<char*> argv = {program};
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return READ_COMMAND_LINE(static_cast<int>(argv.size() - 1), argv.data());
}

TEST(CommandLine, EveryRowOfTheGrammarReadsAsExpected) {
  for (const GRAMMAR_ROW& row : ROWS) {
    std::vector<std::string> words = row.words;
    const COMMAND_LINE line = READ(words);
    const std::string label = LABEL(row.words);
    ASSERT_EQ(line.request, row.request) << label << ": " << line.refusal;
    if (row.request == REFUSED) {
      EXPECT_EQ(line.refusal, row.refusal) << label;
      EXPECT_TRUE(line.refusal_points_to_help) << label;
      continue;
    }
    EXPECT_EQ(line.quiet, row.quiet) << label;
    EXPECT_EQ(line.target_directory == nullptr ? "(none)" : line.target_directory,
              std::string(row.target == nullptr ? "(none)" : row.target))
        << label;
    if (row.request != REQUEST::RUN) continue;
    const char* staging = STAGING_ARGUMENT(line);
    EXPECT_EQ(staging == nullptr ? "(none)" : staging,
              std::string(row.staging == nullptr ? "(none)" : row.staging))
        << label;
    if (row.request == REQUEST::RUN || row.request == REQUEST::USAGE) {
      EXPECT_EQ(line.names, row.names) << label;
    }
  }
}

// The forms of output: --ansi's value only ever after "=", the last form given counting, and a
// value --ansi does not take refusing the whole line.
struct FORM_ROW {
  std::vector<std::string> words;
  OUTPUT_FORM form;
  std::vector<std::string> names;
  std::string refusal;  // empty: not refused
};

const FORM_ROW FORM_ROWS[] = {
    {{"IN"}, OUTPUT_FORM::PLAIN, {"IN"}, ""},
    {{"--ansi", "IN"}, OUTPUT_FORM::ANSI_UTF8, {"IN"}, ""},
    {{"--ansi=utf8", "IN"}, OUTPUT_FORM::ANSI_UTF8, {"IN"}, ""},
    {{"--ansi=cp437", "IN"}, OUTPUT_FORM::ANSI_CP437, {"IN"}, ""},
    {{"--an=cp437", "IN"}, OUTPUT_FORM::ANSI_CP437, {"IN"}, ""},
    {{"--ansi", "cp437", "IN"}, OUTPUT_FORM::ANSI_UTF8, {"cp437", "IN"}, ""},
    {{"--html", "IN", "OUT"}, OUTPUT_FORM::HTML, {"IN", "OUT"}, ""},
    {{"--ht", "--ansi", "IN"}, OUTPUT_FORM::ANSI_UTF8, {"IN"}, ""},
    {{"--ansi=cp437", "--html", "-q", "IN"}, OUTPUT_FORM::HTML, {"IN"}, ""},
    {{"IN", "--html"}, OUTPUT_FORM::PLAIN, {"IN", "--html"}, ""},
    {{"--", "--html"}, OUTPUT_FORM::PLAIN, {"--html"}, ""},
    {{"--ansi=latin1", "IN"},
     OUTPUT_FORM::PLAIN,
     {},
     "invalid argument 'latin1' for '--ansi'; valid arguments are 'utf8' and 'cp437'"},
    {{"--ansi=", "--help"},
     OUTPUT_FORM::PLAIN,
     {},
     "invalid argument '' for '--ansi'; valid arguments are 'utf8' and 'cp437'"},
    {{"--html=1"}, OUTPUT_FORM::PLAIN, {}, "option '--html' doesn't allow an argument"},
    // A value is taken whole: none is abbreviated, and none that only starts as one is taken.
    {{"--ansi=cpXYZ", "IN"},
     OUTPUT_FORM::PLAIN,
     {},
     "invalid argument 'cpXYZ' for '--ansi'; valid arguments are 'utf8' and 'cp437'"},
    {{"--ansi=cp", "IN"},
     OUTPUT_FORM::PLAIN,
     {},
     "invalid argument 'cp' for '--ansi'; valid arguments are 'utf8' and 'cp437'"},
    {{"--ansi=cp4370", "IN"},
     OUTPUT_FORM::PLAIN,
     {},
     "invalid argument 'cp4370' for '--ansi'; valid arguments are 'utf8' and 'cp437'"},
    {{"--ansi=utf", "IN"},
     OUTPUT_FORM::PLAIN,
     {},
     "invalid argument 'utf' for '--ansi'; valid arguments are 'utf8' and 'cp437'"},
    {{"--ansi=utf8x", "IN"},
     OUTPUT_FORM::PLAIN,
     {},
     "invalid argument 'utf8x' for '--ansi'; valid arguments are 'utf8' and 'cp437'"},
    {{"--ansi=UTF8", "IN"},
     OUTPUT_FORM::PLAIN,
     {},
     "invalid argument 'UTF8' for '--ansi'; valid arguments are 'utf8' and 'cp437'"},
};

TEST(CommandLine, FormOptionsReadAsExpected) {
  for (const FORM_ROW& row : FORM_ROWS) {
    std::vector<std::string> words = row.words;
    const COMMAND_LINE line = READ(words);
    const std::string label = LABEL(row.words);
    if (!row.refusal.empty()) {
      ASSERT_EQ(line.request, REFUSED) << label;
      EXPECT_EQ(line.refusal, row.refusal) << label;
      EXPECT_TRUE(line.refusal_points_to_help) << label;
      continue;
    }
    ASSERT_EQ(line.request, RUN) << label << ": " << line.refusal;
    EXPECT_EQ(line.form, row.form) << label;
    EXPECT_EQ(line.names, row.names) << label;
  }
}

// A line of no name: with standard input that is no terminal the filter "- -", with a terminal
// the DOS run of no argument, unless options were given; any other line as it was read.
struct NO_NAME_ROW {
  std::vector<std::string> words;
  bool terminal;  // standard input is a terminal
  REQUEST request;
  std::vector<std::string> names;
};

const NO_NAME_ROW NO_NAME_ROWS[] = {
    {{}, false, RUN, {"-", "-"}},
    {{"--html"}, false, RUN, {"-", "-"}},
    {{"--"}, false, RUN, {"-", "-"}},
    {{}, true, RUN, {}},
    {{"--"}, true, RUN, {}},
    {{"-q"}, true, REFUSED, {}},
    {{"--staging", "--"}, true, REFUSED, {}},
    {{"IN"}, false, RUN, {"IN"}},
    {{"-h"}, true, REQUEST::HELP, {}},
    {{"-V"}, false, REQUEST::VERSION, {}},
    {{"/?"}, false, REQUEST::USAGE, {"/?"}},
};

TEST(CommandLine, NoNameIsTheFilterWithoutATerminalAndOptionsAloneAreRefusedAtOne) {
  for (const NO_NAME_ROW& row : NO_NAME_ROWS) {
    std::vector<std::string> words = row.words;
    const COMMAND_LINE line = SETTLE_NO_NAME(READ(words), row.terminal);
    const std::string label = LABEL(row.words) + (row.terminal ? " at a terminal" : "");
    ASSERT_EQ(line.request, row.request) << label;
    if (row.request == REFUSED) {
      EXPECT_EQ(line.refusal, "missing input file") << label;
      EXPECT_TRUE(line.refusal_points_to_help) << label;
      continue;
    }
    EXPECT_EQ(line.names, row.names) << label;
  }
}

// -n, -u and -p, each in its short and long form, and bundled.
TEST(CommandLine, SkipAndTimeOptionsReadAsExpected) {
  struct ROW {
    std::vector<std::string> words;
    bool no_clobber, update, preserve;
  };
  const ROW rows[] = {
      {{"IN"}, false, false, false},         {{"-n", "IN"}, true, false, false},
      {{"--no-clobber", "IN"}, true, false, false}, {{"-u", "IN"}, false, true, false},
      {{"--up", "IN"}, false, true, false},         {{"-p", "IN"}, false, false, true},
      {{"--preserve", "IN"}, false, false, true},   {{"-qnup", "IN"}, true, true, true},
  };
  for (const ROW& row : rows) {
    std::vector<std::string> words = row.words;
    const COMMAND_LINE line = READ(words);
    const std::string label = LABEL(row.words);
    ASSERT_EQ(line.request, RUN) << label << ": " << line.refusal;
    EXPECT_EQ(line.no_clobber, row.no_clobber) << label;
    EXPECT_EQ(line.update, row.update) << label;
    EXPECT_EQ(line.preserve, row.preserve) << label;
    EXPECT_EQ(line.names, std::vector<std::string>{"IN"}) << label;
  }
}

// -i in each of its forms: every name an input, however many, the same on both systems; and the
// options it cannot go with, in any order.
TEST(CommandLine, InPlaceTakesEveryNameAsAnInput) {
  const std::vector<std::vector<std::string>> taken = {
      {"-i", "A", "B", "C", "D"},
      {"-qi", "A", "B", "C", "D"},
      {"--in-place", "--no-staging", "A", "B", "C", "D"},
      {"-i", "--", "A", "B", "C", "D"},
  };
  for (const std::vector<std::string>& row : taken) {
    std::vector<std::string> words = row;
    const COMMAND_LINE line = READ(words);
    ASSERT_EQ(line.request, RUN) << LABEL(row) << ": " << line.refusal;
    EXPECT_TRUE(line.in_place) << LABEL(row);
    EXPECT_EQ(line.names, (std::vector<std::string>{"A", "B", "C", "D"})) << LABEL(row);
  }
  const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
      {{"-t", "D", "-i", "A"}, "'--in-place' cannot be used with '--target-directory'"},
      {{"-i", "--staging", "S", "A"}, "'--in-place' cannot be used with '--staging'"},
      {{"--no-staging", "--staging=S", "-i", "A"}, "'--in-place' cannot be used with '--staging'"},
      {{"-i", "--ansi", "A"}, "'--in-place' cannot be used with '--ansi'"},
      {{"--html", "-i", "A"}, "'--in-place' cannot be used with '--html'"},
      {{"-i", "-n", "A"}, "'--in-place' cannot be used with '--no-clobber'"},
      {{"-ui", "A"}, "'--in-place' cannot be used with '--update'"},
      {{"-i"}, "missing file name after '--in-place'"},
      {{"-i", "A", "-"}, "standard input ('-') cannot be stripped in place"},
  };
  for (const auto& [row, refusal] : refused) {
    std::vector<std::string> words = row;
    const COMMAND_LINE line = READ(words);
    ASSERT_EQ(line.request, REFUSED) << LABEL(row);
    EXPECT_EQ(line.refusal, refusal) << LABEL(row);
  }
}

// A scan leaves nothing behind for the next: a bundle cut short by a refusal included.
TEST(CommandLine, EachReadStartsAfresh) {
  char program[] = "vornstrip", bundle[] = "-qxq", name[] = "IN";
  char* refused[] = {program, bundle, nullptr};
  EXPECT_EQ(READ_COMMAND_LINE(2, refused).request, REFUSED);
  char* plain[] = {program, name, nullptr};
  const COMMAND_LINE line = READ_COMMAND_LINE(2, plain);
  EXPECT_EQ(line.request, RUN);
  EXPECT_FALSE(line.quiet);
  EXPECT_EQ(line.names, std::vector<std::string>{"IN"});
}

}  // namespace
