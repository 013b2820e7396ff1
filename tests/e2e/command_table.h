// Command lines with one expectation each, run as they are on Linux and under Wine: the exit
// status, standard output and standard error in full (lines end in LF here; the Windows runner
// expects CR LF, the system's line end there), and every file and directory afterwards with its
// bytes. Each run has no terminal and "TEMP" unset unless the row sets it.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/temp_dir.h"

// A file and its bytes; a name ending in "/" is a directory.
using TREE = std::map<std::string, std::string>;

// Standard output that is the help text: checked by its first and last lines.
inline constexpr char HELP_OUTPUT[] = "(the help text)";

// The rows are plain aggregate initialisers, so the order of the fields is the order of the values
// in the table. A new field belongs at the end with a default, as "temp" has; put anywhere else,
// it means rewriting the rows.
struct COMMAND_CASE {
  const char* what;
  // What follows the program's name. Wildcards over inputs are written out as the names they
  // expand to (a.txt, b.txt and so on), while the pattern in "--include=*.TXT" is meant for the
  // program itself to match.
  std::vector<std::string> arguments;
  // The working directory before the run, in the form MAKE_TREE takes: a folder is created from a
  // name ending in "/", so an empty folder such as "out/" needs an entry of its own.
  TREE before;
  // The table uses 0 for success, which includes skipped outputs, 1 when at least one file failed,
  // even if others were written, and 2 when the command line was refused before a file was
  // touched.
  int status;
  // The whole text, or HELP_OUTPUT as a marker that OUTPUT_AS_EXPECTED checks by its ends. Only
  // the help and version rows have text here.
  std::string output;
  // One REFUSAL with status 2, or one FAILURE line per failed file with status 1, joined in the
  // order the files are reached. The order is part of the expectation, as the text is given in
  // full.
  std::string error;
  // Each folder on the way to an output needs its own entry, since TREE_OF lists folders too:
  // "out/archive/" must stand beside "out/archive/b.txt". A staging file left behind, say
  // TMP1.$$$, would show up as an extra name. A refused row repeats its "before" tree here.
  TREE after;             // the whole directory afterwards
  // It is a prefix put before the staging file's name, so "missing/" leads into a folder that is
  // not there. A row that sets it and still expects status 0 shows thereby that TEMP was not used,
  // as with --no-staging or -i.
  const char* temp = "";  // "TEMP" for the run; empty: unset
};

// Holds one case of each change: a colour code (0x03 and its "6"), a control byte (0x01), a line
// ending in CR LF and one ending in LF alone. The literal is split because a hex escape takes
// every hex digit after it: "\x036B" would be one escape, and so would "\x01C".
inline const std::string BULLETIN =
    "A\x03"
    "6B\r\n\x01"
    "C\n";
// BULLETIN after stripping: 0x03 goes together with the "6" after it, 0x01 goes alone, CR LF stays
// as it is and the bare LF after "C" becomes CR LF. Nine bytes become seven.
inline const std::string STRIPPED = "AB\r\nC\r\n";
// A second text, different from BULLETIN both before and after stripping, so that a run that mixes
// up two files or writes one under the other's name cannot pass.
inline const std::string OTHER = "x\ty\n";
// The tab is dropped like other control bytes, and the LF becomes CR LF.
inline const std::string OTHER_STRIPPED = "xy\r\n";

// Defined above REFUSAL's first use on purpose: the table is filled while the program starts, and
// these inline variables are initialised in the order they stand in the header. A constant the
// rows use has to come before COMMAND_CASES.
inline const std::string TRY_HELP = "Try 'vornstrip --help' for more information.\n";
// The text for a command line turned down with status 2. REFUSAL("too many arguments") gives two
// lines, the message and the hint. Rows pass false where the trouble lies with the target
// directory rather than the usage, such as a target that is missing or two inputs that would land
// on one name; then the message stands alone.
inline std::string REFUSAL(const std::string& message, bool points_to_help = true) {
  return "vornstrip: " + message + "\n" + (points_to_help ? TRY_HELP : "");
}
// The line for one file that failed while the run went on. "name" is the input even when the
// output was the trouble: for "missing/" as staging prefix the line starts "vornstrip: a.txt:
// Unable to open output file for stripping: missing/TMP1.$$$: " and ends in the system's words.
inline std::string FAILURE(const std::string& name, const std::string& what) {
  return "vornstrip: " + name + ": " + what + "\n";
}

// The system's words for a name that leads nowhere, as the failure lines give them.
#ifdef _WIN32
inline const std::string NO_SUCH_FILE = "File not found.";
// Windows tells a missing folder on the way to a file from a missing file. Rows use this one where
// the folder is missing, as in "missing/TMP1.$$$", and NO_SUCH_FILE where the last name itself is,
// as with nothing.txt.
inline const std::string NO_SUCH_PATH = "Path not found.";
#else
inline const std::string NO_SUCH_FILE = "No such file or directory";
// POSIX reports both cases with the same error, ENOENT, so the words are the same. Rows must still
// pick the constant that fits, or they fail on Windows.
inline const std::string NO_SUCH_PATH = NO_SUCH_FILE;
#endif
// Stands outside the #ifdef: the row in which a file sits where an output folder is needed expects
// these words on both systems.
inline const std::string NOT_A_DIRECTORY = "Not a directory";

// The separator the program puts between a walked folder and a name in it.
#ifdef _WIN32
inline const std::string SEPARATOR = "\\";
#else
// Only the parts the program joins itself get this separator; what was typed keeps its own
// slashes. Hence a row writes "old/" + WALKED("archive/b.txt") for the typed tree old/archive,
// which on Windows reads "old/archive\b.txt".
inline const std::string SEPARATOR = "/";
#endif
// `path` with the program's separator between its parts ("a/b" as "a\\b" on Windows).
inline std::string WALKED(const std::string& path) {
  std::string walked;
  // Both arms have to be strings for the conditional to have one type, which is why the single
  // character is wrapped. On Linux the path comes out unchanged.
  for (const char c : path) walked += c == '/' ? SEPARATOR : std::string(1, c);
  return walked;
}

// A tree for -r: two levels of folders, a name with a dot in a folder's name.
inline const TREE ARCHIVE = {{"archive/", ""},
                             {"archive/b.txt", OTHER},
                             {"archive/news.d/", ""},
                             {"archive/news.d/A.TXT", BULLETIN},
                             {"archive/news.d/deep/", ""},
                             {"archive/news.d/deep/NOTE", OTHER},
                             {"out/", ""}};
// "tree" is taken by value, so the shared constant passed in, such as ARCHIVE, stays as it was for
// the other rows. Entries can be added or replaced but not removed; a row whose run takes a name
// away has to spell out its tree.
inline TREE WITH(TREE tree, const TREE& more) {
  // Assignment through [] lets "more" win where both hold a name; insert would keep the old bytes.
  for (const auto& [name, bytes] : more) tree[name] = bytes;
  return tree;
}

// For rows refused before anything is opened, so the same tree serves as before and after. It has
// no "out/" folder, and c.txt is empty.
inline const TREE FOUR = {{"a.txt", BULLETIN}, {"b.txt", OTHER}, {"c.txt", ""}, {"d.txt", OTHER}};
// Here c.txt exists as a file, which is what makes it unacceptable as a third name. The same place
// on the command line takes a folder ("out"), a prefix ("missing/") or NORAM in other rows.
inline const TREE THREE = {{"a.txt", BULLETIN}, {"b.txt", OTHER}, {"c.txt", ""}};
// The folder "out/" serves as target or staging place and starts empty. Where it is only the
// staging place, rows expect it empty again afterwards, so the staged file must be gone.
inline const TREE TWO = {{"a.txt", BULLETIN}, {"b.txt", OTHER}, {"out/", ""}};

// Values follow the fields of COMMAND_CASE: label, arguments, tree before, status, output, error,
// tree after and, if needed, TEMP. Rows that get as far as processing files carry -q in some form,
// so that standard error holds failure lines alone and can be compared in full. File names in
// messages appear as typed, with WALKED around the parts that come from walking a folder or
// building an output path under the target.
inline const std::vector<COMMAND_CASE> COMMAND_CASES = {
    // Refused: nothing is opened, drawn or written.
    {"four names, as *.txt over four files gives",
     {"a.txt", "b.txt", "c.txt", "d.txt"},
     FOUR,
     2,
     "",
     REFUSAL("too many arguments"),
     FOUR},
    {"an unknown option", {"-x", "a.txt"}, FOUR, 2, "", REFUSAL("unknown option '-x'"), FOUR},
    {"an unknown option in a bundle",
     {"-qx", "a.txt", "b.txt"},
     FOUR,
     2,
     "",
     REFUSAL("unknown option '-x'"),
     FOUR},
    {"a help word with more after it", {"-hx"}, FOUR, 2, "", REFUSAL("unknown option '-x'"), FOUR},
    {"a long word that starts as a help word",
     {"--helpful", "a.txt"},
     FOUR,
     2,
     "",
     REFUSAL("unknown option '--helpful'"),
     FOUR},
    {"a value for an option that takes none",
     {"--quiet=1", "a.txt", "b.txt"},
     FOUR,
     2,
     "",
     REFUSAL("option '--quiet' doesn't allow an argument"),
     FOUR},
    {"an --ansi value that only starts as one it takes",
     {"--ansi=cpXYZ", "a.txt", "b.txt"},
     FOUR,
     2,
     "",
     REFUSAL("invalid argument 'cpXYZ' for '--ansi'; valid arguments are 'utf8' and 'cp437'"),
     FOUR},
    {"-t with no directory",
     {"-t"},
     FOUR,
     2,
     "",
     REFUSAL("option '-t' requires an argument"),
     FOUR},
    {"-t with no input",
     {"-t", "out/"},
     TWO,
     2,
     "",
     REFUSAL("missing input file after '-t out/'"),
     TWO},
    {"-t into a directory that is not there",
     {"-t", "nowhere", "a.txt"},
     TWO,
     2,
     "",
     REFUSAL("target 'nowhere': " + NO_SUCH_FILE, false),
     TWO},
    {"-t into a file",
     {"-t", "b.txt", "a.txt"},
     TWO,
     2,
     "",
     REFUSAL("target 'b.txt' is not a directory", false),
     TWO},
    {"-t with two inputs of one base name",
     {"-qt", "out/", "b.txt", "a.txt", "sub/a.txt"},
     {{"a.txt", BULLETIN}, {"b.txt", OTHER}, {"out/", ""}, {"sub/", ""}, {"sub/a.txt", OTHER}},
     2,
     "",
     REFUSAL("'a.txt' and 'sub/a.txt' would both be written to 'out/a.txt'", false),
     {{"a.txt", BULLETIN}, {"b.txt", OTHER}, {"out/", ""}, {"sub/", ""}, {"sub/a.txt", OTHER}}},
    {"-t with standard input",
     {"-t", "out/", "a.txt", "-"},
     TWO,
     2,
     "",
     REFUSAL("standard input ('-') has no name to be written under in 'out/'", false),
     TWO},

    {"a third name that is a file, as *.txt over three files gives",
     {"a.txt", "b.txt", "c.txt"},
     THREE,
     2,
     "",
     REFUSAL("'c.txt' is a file, not a staging directory"),
     THREE},
    {"a third name that is a file, after options",
     {"-q", "--no-staging", "a.txt", "b.txt", "c.txt"},
     THREE,
     2,
     "",
     REFUSAL("'c.txt' is a file, not a staging directory"),
     THREE},

    {"-r without -t",
     {"-r", "archive"},
     ARCHIVE,
     2,
     "",
     REFUSAL("option '--recursive' works only with '-t DIRECTORY' or '-i'"),
     ARCHIVE},
    {"--include without -t",
     {"--include=*.txt", "a.txt"},
     TWO,
     2,
     "",
     REFUSAL("option '--include' works only with '-t DIRECTORY' or '-i'"),
     TWO},
    {"--include with no pattern",
     {"-t", "out", "--include"},
     TWO,
     2,
     "",
     REFUSAL("option '--include' requires an argument"),
     TWO},
    {"-r over a tree that holds the target directory",
     {"-qr", "-t", "archive/news.d/deep", "archive"},
     ARCHIVE,
     2,
     "",
     REFUSAL("the tree 'archive' holds the target directory 'archive/news.d/deep' (as '" +
                 WALKED("archive/news.d/deep") + "')",
             false),
     ARCHIVE},
    {"-r over the target directory itself",
     {"-qr", "-t", "out", "archive", "out/"},
     ARCHIVE,
     2,
     "",
     REFUSAL("the tree 'out/' holds the target directory 'out' (as 'out/')", false),
     ARCHIVE},
    {"-r over the current directory, which holds the target",
     {"-qr", "-t", "out", "."},
     ARCHIVE,
     2,
     "",
     REFUSAL("the tree '.' holds the target directory 'out' (as '" + WALKED("./out") + "')", false),
     ARCHIVE},
    {"-r over two trees of one name",
     {"-qr", "-t", "out", "archive", "old/archive"},
     WITH(ARCHIVE, {{"old/", ""}, {"old/archive/", ""}, {"old/archive/b.txt", OTHER}}),
     2,
     "",
     REFUSAL("'" + WALKED("archive/b.txt") + "' and 'old/" + WALKED("archive/b.txt") +
                 "' would both be written to '" + WALKED("out/archive/b.txt") + "'",
             false),
     WITH(ARCHIVE, {{"old/", ""}, {"old/archive/", ""}, {"old/archive/b.txt", OTHER}})},
    // Help and version: text on standard output, nothing else.
    {"--help", {"--help", "a.txt", "b.txt"}, TWO, 0, HELP_OUTPUT, "", TWO},
    {"-h", {"-h"}, TWO, 0, HELP_OUTPUT, "", TWO},
    {"an abbreviated --help", {"--he"}, TWO, 0, HELP_OUTPUT, "", TWO},
    {"-V", {"-V", "a.txt"}, TWO, 0, "vornstrip 1.00\xC3\x9F\n", "", TWO},
    {"--version", {"--version"}, TWO, 0, "vornstrip 1.00\xC3\x9F\n", "", TWO},

    // Quiet runs: no transcript, a line for each failure.
    {"-q, two names",
     {"-q", "a.txt", "b.txt"},
     TWO,
     0,
     "",
     "",
     {{"a.txt", BULLETIN}, {"b.txt", STRIPPED}, {"out/", ""}}},
    {"-q, one name: 1.OUT",
     {"--quiet", "b.txt"},
     TWO,
     0,
     "",
     "",
     {{"a.txt", BULLETIN}, {"b.txt", OTHER}, {"1.OUT", OTHER_STRIPPED}, {"out/", ""}}},
    {"-q, a missing input",
     {"-q", "nothing.txt", "b.txt"},
     TWO,
     1,
     "",
     FAILURE("nothing.txt", "That file was not able to be opened: " + NO_SUCH_FILE),
     TWO},
    {"-q, input and output the same file",
     {"-q", "a.txt", "./a.txt"},
     TWO,
     1,
     "",
     FAILURE("a.txt", "Input and output are the same file"),
     TWO},
    {"options end at the first name",
     {"-q", "a.txt", "-x"},
     TWO,
     0,
     "",
     "",
     {{"a.txt", BULLETIN}, {"b.txt", OTHER}, {"-x", STRIPPED}, {"out/", ""}}},
    {"a name starting with - after --",
     {"-q", "--", "-x", "-y"},
     {{"-x", BULLETIN}},
     0,
     "",
     "",
     {{"-x", BULLETIN}, {"-y", STRIPPED}}},
    {"a name starting with - as ./-x",
     {"-q", "./-x"},
     {{"-x", BULLETIN}},
     0,
     "",
     "",
     {{"-x", BULLETIN}, {"1.OUT", STRIPPED}}},

    // Staging: the options, the third name after them, and TEMP.
    {"--staging into a directory that is not there",
     {"-q", "--staging=missing/", "a.txt", "b.txt"},
     TWO,
     1,
     "",
     FAILURE("a.txt",
             "Unable to open output file for stripping: missing/TMP1.$$$: " + NO_SUCH_PATH),
     TWO},
    {"--staging into a directory",
     {"-q", "--staging", "out/", "a.txt", "b.txt"},
     TWO,
     0,
     "",
     "",
     {{"a.txt", BULLETIN}, {"b.txt", STRIPPED}, {"out/", ""}}},
    {"--no-staging over TEMP",
     {"-q", "--no-staging", "a.txt", "b.txt"},
     TWO,
     0,
     "",
     "",
     {{"a.txt", BULLETIN}, {"b.txt", STRIPPED}, {"out/", ""}},
     "missing/"},
    {"TEMP when no staging is chosen",
     {"-q", "a.txt", "b.txt"},
     TWO,
     1,
     "",
     FAILURE("a.txt",
             "Unable to open output file for stripping: missing/TMP1.$$$: " + NO_SUCH_PATH),
     TWO,
     "missing/"},
    {"a third name after --no-staging",
     {"-q", "--no-staging", "a.txt", "b.txt", "missing/"},
     TWO,
     1,
     "",
     FAILURE("a.txt",
             "Unable to open output file for stripping: missing/TMP1.$$$: " + NO_SUCH_PATH),
     TWO},
    {"-- as the value of --staging: a prefix, not the end of the options",
     {"-q", "--staging", "--", "a.txt", "b.txt"},
     TWO,
     0,
     "",
     "",
     {{"a.txt", BULLETIN}, {"b.txt", STRIPPED}, {"out/", ""}},
     "missing/"},
    {"NORAM after --staging",
     {"-q", "--staging=missing/", "a.txt", "b.txt", "noram"},
     TWO,
     0,
     "",
     "",
     {{"a.txt", BULLETIN}, {"b.txt", STRIPPED}, {"out/", ""}}},

    {"a third name that is a directory stages there",
     {"-q", "a.txt", "b.txt", "out"},
     TWO,
     0,
     "",
     "",
     {{"a.txt", BULLETIN}, {"b.txt", STRIPPED}, {"out/", ""}}},

    // -n and -u: an output left as it is is skipped, which is no failure and says nothing under
    // -q. The table makes its files in order of name, so b.txt is never older than a.txt.
    {"-n over an output that is there", {"-qn", "a.txt", "b.txt"}, TWO, 0, "", "", TWO},
    {"-n with an output that is not there",
     {"--quiet", "--no-clobber", "a.txt", "new.txt"},
     TWO,
     0,
     "",
     "",
     {{"a.txt", BULLETIN}, {"b.txt", OTHER}, {"new.txt", STRIPPED}, {"out/", ""}}},
    {"-n still fails a missing input",
     {"-qn", "nothing.txt", "b.txt"},
     TWO,
     1,
     "",
     FAILURE("nothing.txt", "That file was not able to be opened: " + NO_SUCH_FILE),
     TWO},
    {"-u over an output not older than its input", {"-qu", "a.txt", "b.txt"}, TWO, 0, "", "", TWO},
    {"-u with an output that is not there",
     {"-q", "--update", "a.txt", "new.txt"},
     TWO,
     0,
     "",
     "",
     {{"a.txt", BULLETIN}, {"b.txt", OTHER}, {"new.txt", STRIPPED}, {"out/", ""}}},
    {"-n with -t: the output there is skipped, the other written",
     {"-qn", "-t", "out", "a.txt", "b.txt"},
     {{"a.txt", BULLETIN}, {"b.txt", OTHER}, {"out/", ""}, {"out/a.txt", OTHER}},
     0,
     "",
     "",
     {{"a.txt", BULLETIN},
      {"b.txt", OTHER},
      {"out/", ""},
      {"out/a.txt", OTHER},
      {"out/b.txt", OTHER_STRIPPED}}},
    {"-p: the text as without it",
     {"-qp", "a.txt", "new.txt"},
     TWO,
     0,
     "",
     "",
     {{"a.txt", BULLETIN}, {"b.txt", OTHER}, {"new.txt", STRIPPED}, {"out/", ""}}},

    // Several files into a directory.
    {"-t, a failing file in the middle",
     {"-q", "-t", "out/", "a.txt", "nothing.txt", "b.txt"},
     TWO,
     1,
     "",
     FAILURE("nothing.txt", "That file was not able to be opened: " + NO_SUCH_FILE),
     {{"a.txt", BULLETIN},
      {"b.txt", OTHER},
      {"out/", ""},
      {"out/a.txt", STRIPPED},
      {"out/b.txt", OTHER_STRIPPED}}},
    {"-t written every way",
     {"-qtout", "--target-directory=out", "--target-directory", "out", "b.txt", "./a.txt"},
     TWO,
     0,
     "",
     "",
     {{"a.txt", BULLETIN},
      {"b.txt", OTHER},
      {"out/", ""},
      {"out/a.txt", STRIPPED},
      {"out/b.txt", OTHER_STRIPPED}}},
    {"-r: nested folders below the target, the tree's own name kept",
     {"-qr", "-t", "out", "archive"},
     ARCHIVE,
     0,
     "",
     "",
     WITH(ARCHIVE, {{"out/archive/", ""},
                    {"out/archive/b.txt", OTHER_STRIPPED},
                    {"out/archive/news.d/", ""},
                    {"out/archive/news.d/A.TXT", STRIPPED},
                    {"out/archive/news.d/deep/", ""},
                    {"out/archive/news.d/deep/NOTE", OTHER_STRIPPED}})},
    {"-r --include, any case, named files too; what is left out makes no folder",
     {"-qr", "--include=*.TXT", "-t", "out", "archive", "b.txt", "c.doc"},
     WITH(ARCHIVE, {{"b.txt", BULLETIN}, {"c.doc", OTHER}}),
     0,
     "",
     "",
     WITH(ARCHIVE, {{"b.txt", BULLETIN},
                    {"c.doc", OTHER},
                    {"out/b.txt", STRIPPED},
                    {"out/archive/", ""},
                    {"out/archive/b.txt", OTHER_STRIPPED},
                    {"out/archive/news.d/", ""},
                    {"out/archive/news.d/A.TXT", STRIPPED}})},
    {"-r, an output folder taken by a file fails that folder's files alone",
     {"-qr", "-t", "out", "archive"},
     WITH(ARCHIVE, {{"out/archive/", ""}, {"out/archive/news.d", OTHER}}),
     1,
     "",
     FAILURE(WALKED("archive/news.d/A.TXT"),
             "Unable to open output file for stripping: " + WALKED("out/archive/news.d") + ": " +
                 NOT_A_DIRECTORY) +
         FAILURE(WALKED("archive/news.d/deep/NOTE"),
                 "Unable to open output file for stripping: " + WALKED("out/archive/news.d") +
                     ": " + NOT_A_DIRECTORY),
     WITH(ARCHIVE, {{"out/archive/", ""},
                    {"out/archive/news.d", OTHER},
                    {"out/archive/b.txt", OTHER_STRIPPED}})},
    {"-t into the inputs' own directory, unstaged",
     {"-q", "-t", ".", "a.txt", "b.txt"},
     TWO,
     1,
     "",
     FAILURE("a.txt", "Input and output are the same file") +
         FAILURE("b.txt", "Input and output are the same file"),
     TWO},
    {"-t into the inputs' own directory, staged: in place",
     {"-q", "--staging=out/", "-t", ".", "a.txt", "b.txt"},
     TWO,
     0,
     "",
     "",
     {{"a.txt", STRIPPED}, {"b.txt", OTHER_STRIPPED}, {"out/", ""}}},

    // In place: every name an input, replaced by its stripped text; no other file is left.
    {"-i over two files",
     {"-q", "-i", "a.txt", "b.txt"},
     TWO,
     0,
     "",
     "",
     {{"a.txt", STRIPPED}, {"b.txt", OTHER_STRIPPED}, {"out/", ""}}},
    {"-i, two names of one file: stripped once",
     {"-q", "--in-place", "a.txt", "./a.txt"},
     TWO,
     0,
     "",
     "",
     {{"a.txt", STRIPPED}, {"b.txt", OTHER}, {"out/", ""}}},
    {"-i, a failing file in the middle",
     {"-q", "-i", "a.txt", "nothing.txt", "b.txt"},
     TWO,
     1,
     "",
     FAILURE("nothing.txt", "That file was not able to be opened: " + NO_SUCH_FILE),
     {{"a.txt", STRIPPED}, {"b.txt", OTHER_STRIPPED}, {"out/", ""}}},
    {"-i stages nothing: --no-staging is harmless, TEMP is not looked at",
     {"-q", "--no-staging", "-i", "a.txt"},
     TWO,
     0,
     "",
     "",
     {{"a.txt", STRIPPED}, {"b.txt", OTHER}, {"out/", ""}},
     "missing/"},
    {"-i with -t",
     {"-i", "-t", "out", "a.txt"},
     TWO,
     2,
     "",
     REFUSAL("'--in-place' cannot be used with '--target-directory'"),
     TWO},
    {"-i with --staging",
     {"-i", "--staging=out/", "a.txt"},
     TWO,
     2,
     "",
     REFUSAL("'--in-place' cannot be used with '--staging'"),
     TWO},
    {"-i with --ansi",
     {"--ansi=cp437", "-i", "a.txt"},
     TWO,
     2,
     "",
     REFUSAL("'--in-place' cannot be used with '--ansi'"),
     TWO},
    {"-i with --html",
     {"-i", "--html", "a.txt"},
     TWO,
     2,
     "",
     REFUSAL("'--in-place' cannot be used with '--html'"),
     TWO},
    {"-i with no name", {"-qi"}, TWO, 2, "", REFUSAL("missing file name after '--in-place'"), TWO},
    {"-i with standard input",
     {"-i", "a.txt", "-"},
     TWO,
     2,
     "",
     REFUSAL("standard input ('-') cannot be stripped in place"),
     TWO},
};

// Every file and directory under `root`, by its name there with "/" between the parts.
inline TREE TREE_OF(const std::string& root) {
  // A sorted map, so the order in which the iterator finds the entries, which the standard leaves
  // open, has no effect on a comparison with a row's tree.
  TREE tree;
  const std::filesystem::path base(root);
  // Without an error_code argument the iterator throws when "root" is missing or cannot be read,
  // so a failed listing does not pass for an empty tree.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(base)) {
    // The generic form has "/" on Windows too, so the names match the keys the rows are written
    // with. lexically_relative works on the text alone: for base /tmp/x, the entry
    // /tmp/x/out/a.txt gives out/a.txt.
    const std::u8string relative = entry.path().lexically_relative(base).generic_u8string();
    // In C++20 generic_u8string returns char8_t text, which does not convert to std::string, so it
    // is copied unit by unit. The bytes stay UTF-8 whatever the system's narrow encoding is.
    std::string name(relative.begin(), relative.end());
    if (entry.is_directory()) {
      // The added "/" makes a folder's key differ from a file's of the same name:
      // "out/archive/news.d" as a file does not equal "out/archive/news.d/".
      tree[name + "/"] = "";
    } else {
      // Read by the entry's full path, because the relative name would be looked up from the
      // test's current directory.
      tree[name] = READ_FILE(entry.path().string());
    }
  }
  return tree;
}

// Makes `tree` in `dir`.
inline void MAKE_TREE(const TEMP_DIR& dir, const TREE& tree) {
  // Folders go first, so they are all there before a file is written into one. create_directories
  // also makes missing parents and accepts a folder that already exists.
  for (const auto& [name, bytes] : tree) {
    if (name.ends_with("/")) std::filesystem::create_directories(dir.file(name));
  }
  // The map yields names in sorted order, and the -u row depends on it: a.txt is written before
  // b.txt, so b.txt is not older and must be skipped. Writing in another order could make b.txt
  // the older one, and the run would then replace it.
  for (const auto& [name, bytes] : tree) {
    if (!name.ends_with("/")) dir.write(name, bytes);
  }
}

// True when `output` is what a row expects on standard output, where `line_end` ends each line.
inline bool OUTPUT_AS_EXPECTED(const std::string& output, const std::string& expected,
                               const std::string& line_end) {
  // Compared by content, since "expected" is a std::string. Any other text must match exactly and
  // "line_end" is not applied to it, so the caller hands it over with the line ends the run really
  // writes.
  if (expected != HELP_OUTPUT) return output == expected;
  // Only the two ends are fixed, so the option descriptions between them can change without
  // touching the table. The "line_end" before "See vornstrip(1)." makes that a whole line rather
  // than the tail of a longer one, and the one after it means nothing may follow.
  return output.starts_with("Usage: vornstrip [OPTION]... [--] INPUT [OUTPUT [STAGING | NORAM]]" +
                            line_end) &&
         output.ends_with(line_end + "See vornstrip(1)." + line_end);
}
