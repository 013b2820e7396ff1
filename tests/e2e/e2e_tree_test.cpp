// Runs over whole trees (-r -t, and -r -i) with what a tree on a POSIX system may hold besides files and
// folders: links to folders, a FIFO, a device node, a link to nowhere, and a folder of the target
// that is a link into another tree.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "e2e/command_table.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace {

PROGRAM_RESULT RUN_IN(const TEMP_DIR& dir, std::vector<std::string> arguments) {
  PROGRAM_OPTIONS options;
  options.arguments = std::move(arguments);
  options.directory = dir.path();
  return RUN_WITHOUT_TERMINAL(options);
}

TEST(E2ETree, LinksToFoldersAndFifosAreSaidAndLeftOutUnopened) {
  TEMP_DIR dir;
  MAKE_TREE(dir, {{"archive/", ""},
                  {"archive/a.txt", BULLETIN},
                  {"archive/sub/", ""},
                  {"archive/sub/b.txt", OTHER},
                  {"outside/", ""},
                  {"outside/x.txt", OTHER},
                  {"out/", ""}});
  std::filesystem::create_directory_symlink("../outside", dir.file("archive/linked"));
  std::filesystem::create_directory_symlink("..", dir.file("archive/sub/up"));
  std::filesystem::create_symlink("nothing-here", dir.file("archive/gone"));
  std::filesystem::create_symlink("sub/b.txt", dir.file("archive/to-file"));
  ASSERT_EQ(mkfifo(dir.file("archive/pipe").c_str(), 0600), 0);

  // A FIFO opened for reading would wait for a writer for ever: one that opens at once shows the
  // program holds it, and lets the run go on.
  bool fifo_opened = false;
  PROGRAM_OPTIONS options;
  options.arguments = {"-r", "-t", "out", "archive"};
  options.directory = dir.path();
  options.when_started = [&](pid_t pid) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (PROCESS_STATE(pid) != '?' && PROCESS_STATE(pid) != 'Z' &&
           std::chrono::steady_clock::now() < until) {
      const int writer = open(dir.file("archive/pipe").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) {
        fifo_opened = true;
        close(writer);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  const PROGRAM_RESULT result = RUN_WITHOUT_TERMINAL(options);
  EXPECT_FALSE(fifo_opened);
  EXPECT_EQ(result.exit_status, 0) << result.error;
  // In order of name, each where it stands; a link to a file is read as that file.
  EXPECT_TRUE(
      result.error.starts_with("archive/a.txt: Stripped into out/archive/a.txt\n"
                               "archive/gone: a link that leads nowhere, skipped\n"
                               "archive/linked: a link to a directory, not followed\n"
                               "archive/pipe: not a regular file, skipped\n"
                               "archive/sub/b.txt: Stripped into out/archive/sub/b.txt\n"
                               "archive/sub/up: a link to a directory, not followed\n"
                               "archive/to-file: Stripped into out/archive/to-file\n"))
      << result.error;
  // Not failures: the count holds the files alone, the list below it says the rest.
  EXPECT_NE(result.error.find("Files stripped: 3 of 3\n"
                              "archive/gone: a link that leads nowhere, skipped\n"
                              "archive/linked: a link to a directory, not followed\n"
                              "archive/pipe: not a regular file, skipped\n"
                              "archive/sub/up: a link to a directory, not followed\n"),
            std::string::npos)
      << result.error;
  EXPECT_EQ(TREE_OF(dir.file("out")), (TREE{{"archive/", ""},
                                            {"archive/a.txt", STRIPPED},
                                            {"archive/sub/", ""},
                                            {"archive/sub/b.txt", OTHER_STRIPPED},
                                            {"archive/to-file", OTHER_STRIPPED}}));

  // Quiet: what is left out is no failure, so nothing is said.
  std::filesystem::remove_all(dir.file("out/archive"));
  const PROGRAM_RESULT quiet = RUN_IN(dir, {"-qr", "-t", "out", "archive"});
  EXPECT_EQ(quiet.exit_status, 0);
  EXPECT_EQ(quiet.error, "");
}

TEST(E2ETree, InPlaceStripsEveryFileOfATreeWhereItStandsAndOnlyThoseIncluded) {
  TEMP_DIR dir;
  MAKE_TREE(dir, {{"archive/", ""},
                  {"archive/a.txt", BULLETIN},
                  {"archive/sub/", ""},
                  {"archive/sub/B.TXT", OTHER},
                  {"archive/sub/keep.dat", OTHER}});
  std::filesystem::create_directory_symlink("..", dir.file("archive/sub/up"));
  const PROGRAM_RESULT result = RUN_IN(dir, {"-r", "-i", "--include=*.txt", "archive"});
  EXPECT_EQ(result.exit_status, 0) << result.error;
  // Each file found is replaced by its own text, the one the pattern leaves out is not touched,
  // and the link back up the tree is not followed (nor said: the pattern leaves it out too).
  EXPECT_EQ(TREE_OF(dir.file("archive")), (TREE{{"a.txt", STRIPPED},
                                                {"sub/", ""},
                                                {"sub/B.TXT", OTHER_STRIPPED},
                                                {"sub/keep.dat", OTHER},
                                                {"sub/up/", ""}}));
  EXPECT_EQ(result.error.find("up"), std::string::npos) << result.error;
  EXPECT_NE(result.error.find("Files stripped: 2 of 2\n"), std::string::npos) << result.error;
}

TEST(E2ETree, ADeviceNodeInTheTreeIsLeftOut) {
  TEMP_DIR dir;
  MAKE_TREE(dir, {{"archive/", ""}, {"archive/a.txt", BULLETIN}, {"out/", ""}});
  if (MAKE_DEVICE_NODE(dir, "archive/null", 1, 3).empty()) {
    GTEST_SKIP() << "no device node can be made here (not root, or a nodev file system)";
  }
  const PROGRAM_RESULT result = RUN_IN(dir, {"-r", "-t", "out", "archive"});
  EXPECT_EQ(result.exit_status, 0) << result.error;
  EXPECT_TRUE(
      result.error.starts_with("archive/a.txt: Stripped into out/archive/a.txt\n"
                               "archive/null: not a regular file, skipped\n"))
      << result.error;
  EXPECT_EQ(TREE_OF(dir.file("out")), (TREE{{"archive/", ""}, {"archive/a.txt", STRIPPED}}));
}

TEST(E2ETree, AFolderThatCannotBeReadFailsAloneAndTheRestIsStripped) {
  TEMP_DIR dir;
  MAKE_TREE(dir, {{"archive/", ""},
                  {"archive/a.txt", BULLETIN},
                  {"archive/locked/", ""},
                  {"archive/locked/x.txt", OTHER},
                  {"archive/z.txt", OTHER},
                  {"out/", ""}});
  // Root reads every folder: the run is then another user's, for whom the modes count.
  PROGRAM_OPTIONS options;
  options.arguments = {"-qr", "-t", "out", "archive"};
  options.directory = dir.path();
  if (geteuid() == 0) options.uid = options.gid = 65534;
  for (const char* name : {"", "archive", "archive/locked"}) chmod(dir.file(name).c_str(), 0755);
  chmod(dir.file("out").c_str(), 0777);
  chmod(dir.file("archive/locked").c_str(), 0);
  const PROGRAM_RESULT result = RUN_WITHOUT_TERMINAL(options);
  chmod(dir.file("archive/locked").c_str(), 0755);
  if (result.exit_status == 0 && FILE_EXISTS(dir.file("out/archive/locked/x.txt"))) {
    GTEST_SKIP() << "this user reads a folder of mode 0 (a capability to pass over modes)";
  }
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.error,
            FAILURE("archive/locked", "That folder was not able to be read: Permission denied"));
  EXPECT_EQ(
      TREE_OF(dir.file("out")),
      (TREE{{"archive/", ""}, {"archive/a.txt", STRIPPED}, {"archive/z.txt", OTHER_STRIPPED}}));
}

TEST(E2ETree, AFolderOfTheTargetThatLeadsIntoAnotherTreeIsRefused) {
  // out/archive leads to the tree "other": archive/a.txt's output would be other/a.txt, written
  // over before that input is read. Neither file's own entry is a link.
  TEMP_DIR dir;
  const TREE before = {{"archive/", ""},
                       {"archive/a.txt", BULLETIN},
                       {"other/", ""},
                       {"other/a.txt", OTHER},
                       {"out/", ""}};
  MAKE_TREE(dir, before);
  std::filesystem::create_directory_symlink("../other", dir.file("out/archive"));
  const PROGRAM_RESULT result = RUN_IN(dir, {"-qr", "-t", "out", "archive", "other"});
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_EQ(result.error,
            REFUSAL("'out/archive/a.txt', the output of 'archive/a.txt', is the input "
                    "'other/a.txt' by another name",
                    false));
  EXPECT_EQ(READ_FILE(dir.file("other/a.txt")), OTHER);
  EXPECT_FALSE(FILE_EXISTS(dir.file("out/other")));

  // Leading into its own tree, each output is its own input: refused file by file, unstaged.
  std::filesystem::remove(dir.file("out/archive"));
  std::filesystem::create_directory_symlink("../archive", dir.file("out/archive"));
  const PROGRAM_RESULT own = RUN_IN(dir, {"-qr", "-t", "out", "archive"});
  EXPECT_EQ(own.exit_status, 1);
  EXPECT_EQ(own.error, FAILURE("archive/a.txt", "Input and output are the same file"));
  EXPECT_EQ(READ_FILE(dir.file("archive/a.txt")), BULLETIN);
}

TEST(E2ETree, NamesOfOneSpellingButForCaseAreTwoOutputsHere) {
  TEMP_DIR dir;
  MAKE_TREE(dir, {{"Archive/", ""},
                  {"Archive/a.txt", BULLETIN},
                  {"old/", ""},
                  {"old/ARCHIVE/", ""},
                  {"old/ARCHIVE/a.txt", OTHER},
                  {"out/", ""}});
  const PROGRAM_RESULT result = RUN_IN(dir, {"-qr", "-t", "out", "Archive", "old/ARCHIVE"});
  EXPECT_EQ(result.exit_status, 0) << result.error;
  EXPECT_EQ(TREE_OF(dir.file("out")), (TREE{{"ARCHIVE/", ""},
                                            {"ARCHIVE/a.txt", OTHER_STRIPPED},
                                            {"Archive/", ""},
                                            {"Archive/a.txt", STRIPPED}}));
}

}  // namespace
