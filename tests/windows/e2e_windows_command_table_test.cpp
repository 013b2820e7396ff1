// The table of command lines, run under Windows with no console: each row's exit status, standard
// output and error (lines ending in CR LF here), and the files afterwards, byte for byte; and the
// wildcards the program expands itself, since no Windows shell does.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "e2e/command_table.h"
#include "support/temp_dir.h"
#include "windows/windows_run.h"

namespace {

std::string WINDOWS_LINES(const std::string& text) {
  std::string lines;
  for (const char c : text) {
    if (c == '\n') lines += '\r';
    lines += c;
  }
  return lines;
}

WINDOWS_RUN RUN_ROW(const TEMP_DIR& dir, const std::vector<std::string>& arguments,
                    const char* temp) {
  WINDOWS_RUN_OPTIONS options = UNSTAGED_RUN(dir.path(), arguments);
  if (temp[0] != '\0') options.environment = {std::string("TEMP=") + temp};
  options.output = STREAM_END::PIPE;
  return RUN_DETACHED(options);
}

TEST(E2EWindowsCommandTable, EveryRowEndsAsExpected) {
  for (const COMMAND_CASE& row : COMMAND_CASES) {
    TEMP_DIR dir;
    MAKE_TREE(dir, row.before);
    const WINDOWS_RUN result = RUN_ROW(dir, row.arguments, row.temp);
    EXPECT_TRUE(result.finished) << row.what;
    EXPECT_EQ(result.exit_code, static_cast<unsigned long>(row.status)) << row.what;
    EXPECT_TRUE(OUTPUT_AS_EXPECTED(result.output, WINDOWS_LINES(row.output), "\r\n"))
        << row.what << ": " << result.output;
    EXPECT_EQ(result.error, WINDOWS_LINES(row.error)) << row.what;
    EXPECT_EQ(TREE_OF(dir.path()), row.after) << row.what;
  }
}

void HIDE(const TEMP_DIR& dir, const char* name, DWORD attribute) {
  const std::wstring path = std::filesystem::path(dir.file(name)).wstring();
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), attribute)) << name;
}

TEST(E2EWindowsCommandTable, WildcardsAreExpandedInOrderOfNameLeavingOutHiddenAndSystemFiles) {
  TEMP_DIR dir;
  MAKE_TREE(dir, {{"b.txt", OTHER},
                  {"A.TXT", BULLETIN},
                  {"c.txt", BULLETIN},
                  {"hidden.txt", OTHER},
                  {"system.txt", OTHER},
                  {"keep.doc", OTHER},
                  {"out/", ""}});
  HIDE(dir, "hidden.txt", FILE_ATTRIBUTE_HIDDEN);
  HIDE(dir, "system.txt", FILE_ATTRIBUTE_SYSTEM);

  // Three visible files match *.txt. Without -t an input's pattern may stand for one file only:
  // else the first file's text would be written over the second, as the names fall in the places
  // of the output and the staging directory. Nothing is written.
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"*.txt"}, {"*.txt", "x.out"}, {"-q", "?.txt"}}) {
    const WINDOWS_RUN refused = RUN_ROW(dir, arguments, "");
    EXPECT_EQ(refused.exit_code, 2u) << arguments[0];
    EXPECT_EQ(refused.error, WINDOWS_LINES(REFUSAL("too many arguments"))) << arguments[0];
  }
  EXPECT_EQ(TREE_OF(dir.path()).size(), 7u) << "no file made";
  EXPECT_EQ(READ_FILE(dir.file("b.txt")), OTHER);

  // Into a directory: every match in order, then a pattern that matches nothing, which fails for
  // that name alone. Without a console the transcript lists each file as it is done.
  const WINDOWS_RUN several = RUN_ROW(dir, {"-t", "out", "*.txt", "?.doc", "no*.txt"}, "");
  EXPECT_EQ(several.exit_code, 1u);
  EXPECT_TRUE(
      several.error.starts_with("A.TXT: Stripped into out\\A.TXT\r\n"
                                "b.txt: Stripped into out\\b.txt\r\n"
                                "c.txt: Stripped into out\\c.txt\r\n"
                                "?.doc: That file was not able to be opened: Invalid name.\r\n"
                                "no*.txt: That file was not able to be opened: Invalid "
                                "name.\r\n"))
      << several.error;
  EXPECT_NE(several.error.find("Files stripped: 3 of 5"), std::string::npos) << several.error;
  const TREE out = TREE_OF(dir.file("out"));
  EXPECT_EQ(out, (TREE{{"A.TXT", STRIPPED}, {"b.txt", OTHER_STRIPPED}, {"c.txt", STRIPPED}}));

  // With a directory part, which the matches keep; one match is one input.
  const WINDOWS_RUN doc = RUN_ROW(dir, {"-q", ".\\*.doc", "doc.out"}, "");
  EXPECT_EQ(doc.exit_code, 0u) << doc.error;
  EXPECT_EQ(READ_FILE(dir.file("doc.out")), OTHER_STRIPPED);
}

TEST(E2EWindowsCommandTable, TreesLeaveOutHiddenFilesAndRefuseOutputsOneButForCase) {
  TEMP_DIR dir;
  MAKE_TREE(dir, {{"Archive/", ""},
                  {"Archive/a.txt", BULLETIN},
                  {"Archive/hidden.txt", OTHER},
                  {"Archive/system.txt", OTHER},
                  {"Archive/secret/", ""},
                  {"Archive/secret/b.txt", OTHER},
                  {"Archive/sub/", ""},
                  {"Archive/sub/B.TXT", OTHER},
                  {"old/", ""},
                  {"old/ARCHIVE/", ""},
                  {"old/ARCHIVE/a.txt", OTHER},
                  {"out/", ""}});
  HIDE(dir, "Archive/hidden.txt", FILE_ATTRIBUTE_HIDDEN);
  HIDE(dir, "Archive/system.txt", FILE_ATTRIBUTE_SYSTEM);
  HIDE(dir, "Archive/secret", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);

  // Two trees whose names differ only by case write one folder here: refused, nothing written.
  const WINDOWS_RUN refused = RUN_ROW(dir, {"-qr", "-t", "out", "Archive", "old\\ARCHIVE"}, "");
  EXPECT_EQ(refused.exit_code, 2u);
  EXPECT_EQ(refused.error,
            WINDOWS_LINES(REFUSAL("'Archive\\a.txt' and 'old\\ARCHIVE\\a.txt' would both be "
                                  "written to 'out\\ARCHIVE\\a.txt'",
                                  false)));
  EXPECT_EQ(TREE_OF(dir.file("out")), TREE{});

  // Hidden and system entries are left out as dir leaves them, unsaid.
  const WINDOWS_RUN tree = RUN_ROW(dir, {"-qr", "-t", "out", "Archive"}, "");
  EXPECT_EQ(tree.exit_code, 0u) << tree.error;
  EXPECT_EQ(tree.error, "");
  EXPECT_EQ(TREE_OF(dir.file("out")), (TREE{{"Archive/", ""},
                                            {"Archive/a.txt", STRIPPED},
                                            {"Archive/sub/", ""},
                                            {"Archive/sub/B.TXT", OTHER_STRIPPED}}));
}

}  // namespace

namespace {

TEST(E2EWindowsCommandTable, SeveralFilesShowOneScreenWithTheCountInAConsoleWindow) {
  TEMP_DIR dir;
  MAKE_TREE(dir, {{"first.txt", BULLETIN}, {"third.txt", OTHER}, {"out/", ""}});
  const CONSOLE_SHOT shot = RUN_IN_CONSOLE(
      UNSTAGED_RUN(dir.path(), {"-t", "out", "first.txt", "missing.txt", "third.txt"}));
  if (!shot.taken) GTEST_SKIP() << "no console window read back";
  EXPECT_EQ(shot.exit_code, 1u);
  EXPECT_EQ(shot.row_text(2).rfind("The VORN Project Presents", 0), 0u);
  EXPECT_EQ(shot.row_text(5), "Striping File: third.txt");
  EXPECT_EQ(shot.row_text(7), "Output File  : out\\third.txt");
  EXPECT_EQ(shot.row_text(8), "") << "the second file's failure is cleared";
  EXPECT_EQ(shot.row_text(15), "Done Stripping.");
  EXPECT_EQ(shot.row_text(17), "Files stripped: 2 of 3");
  // With the system's reason, as the transcript gives it.
  EXPECT_EQ(shot.row_text(18), "missing.txt: That file was not able to be opened: " + NO_SUCH_FILE);
  EXPECT_EQ(shot.row_text(20), "Run Complete");
  EXPECT_EQ(READ_FILE(dir.file("out/first.txt")), STRIPPED);
  EXPECT_EQ(READ_FILE(dir.file("out/third.txt")), OTHER_STRIPPED);
}

}  // namespace
