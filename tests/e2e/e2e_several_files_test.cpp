// A run of several files into a directory (-t) on a real pseudo-terminal read back by libvterm:
// one screen, each file's lines and bar where a run of one file draws them, the previous file's
// cleared first, and the closing rows that count the files and name each one that failed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "e2e/screen_expect.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/terminal_screen.h"

namespace {

constexpr int MAGENTA = 0x0D;
constexpr int FILLED_BLUE = 0x01;

// The screen the terminal showed once it had received the stream up to the end of `text`'s first
// occurrence.
TERMINAL_SCREEN SHOWN_UP_TO(const PROGRAM_RESULT& result, const std::string& text) {
  TERMINAL_SCREEN screen(80, 25);
  const std::size_t at = result.terminal.find(text);
  EXPECT_NE(at, std::string::npos) << text;
  screen.feed(result.terminal.substr(0, at == std::string::npos ? 0 : at + text.size()));
  return screen;
}

TEST(E2ESeveralFiles, OneScreenEachFileInTheRowsOfOneAndTheCountAtTheEnd) {
  TEMP_DIR dir;
  dir.write("first.txt", std::string(3000, 'a') + "\n");
  dir.write("third.txt",
            "c\x03"
            "1d\n");
  std::filesystem::create_directory(dir.file("out"));
  PROGRAM_OPTIONS options;
  options.arguments = {"-t", "out", "first.txt", "missing.txt", "third.txt"};
  options.directory = dir.path();
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(options);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(COUNT(result.terminal, "\x1b[2J"), 1u) << "the screen is cleared once";
  EXPECT_TRUE(READ_FILE(dir.file("out/first.txt")) == std::string(3000, 'a') + "\r\n");
  EXPECT_EQ(READ_FILE(dir.file("out/third.txt")), "cd\r\n");

  // The second file has begun: the first one's lines and full bar are gone.
  const TERMINAL_SCREEN second = SHOWN_UP_TO(result, "missing.txt");
  EXPECT_EQ(second.row_text(2).rfind("The VORN Project Presents", 0), 0u);
  EXPECT_EQ(second.row_text(5), "Striping File: missing.txt");
  for (int row : {7, 8, 10, 11, 12, 13}) EXPECT_EQ(second.row_text(row), "") << "row " << row;

  // The third has begun: the second one's failure is gone from its rows too.
  const TERMINAL_SCREEN third = SHOWN_UP_TO(result, "third.txt");
  EXPECT_EQ(third.row_text(5), "Striping File: third.txt");
  for (int row : {7, 8, 10, 11, 12, 13}) EXPECT_EQ(third.row_text(row), "") << "row " << row;

  const TERMINAL_SCREEN end = SHOW(result);
  EXPECT_EQ(end.row_text(2).rfind("The VORN Project Presents", 0), 0u);
  EXPECT_EQ(end.row_text(5), "Striping File: third.txt");
  EXPECT_EQ(end.row_text(7), "Output File  : out/third.txt");
  EXPECT_EQ(end.row_text(8), "");
  EXPECT_SEGMENTS(end, 11, 10, {{std::u32string(40, U'\u2588'), FILLED_BLUE}});
  EXPECT_EQ(end.row_text(15), "Done Stripping.");
  EXPECT_EQ(end.row_text(16).rfind("Total Time was: ", 0), 0u);
  EXPECT_EQ(end.row_text(17), "Files stripped: 2 of 3");
  EXPECT_EQ(end.row_text(18),
            "missing.txt: That file was not able to be opened: No such file or directory");
  EXPECT_SEGMENTS(end, 20, 1, {{U"Run Complete", MAGENTA}});
}

// An output already in the directory that is another input through a link would be written over
// before or after that input is read: the run is refused, and no file changes.
TEST(E2ESeveralFiles, AnOutputThatIsAnotherInputByALinkIsRefusedBeforeAnythingIsWritten) {
  // Two inputs and the directory, and the run into it.
  const auto make_inputs = [](const TEMP_DIR& dir) {
    dir.write("a.txt", "first\n");
    dir.write("b.txt", "second\n");
    std::filesystem::create_directory(dir.file("out"));
  };
  const auto run = [](const TEMP_DIR& dir) {
    return RUN_WITHOUT_TERMINAL(RUN_OPTIONS({"-t", "out", "a.txt", "b.txt"}, dir.path()));
  };
  const struct {
    const char* what;
    void (*make)(const TEMP_DIR& dir);
  } cases[] = {
      {"out/a.txt is a hard link of b.txt",
       [](const TEMP_DIR& dir) {
         ASSERT_EQ(link(dir.file("b.txt").c_str(), dir.file("out/a.txt").c_str()), 0);
       }},
      {"out/a.txt is a symbolic link to b.txt",
       [](const TEMP_DIR& dir) {
         ASSERT_EQ(symlink("../b.txt", dir.file("out/a.txt").c_str()), 0);
       }},
      {"b.txt is a symbolic link to out/a.txt",
       [](const TEMP_DIR& dir) {
         std::filesystem::rename(dir.file("b.txt"), dir.file("out/a.txt"));
         ASSERT_EQ(symlink("out/a.txt", dir.file("b.txt").c_str()), 0);
       }},
  };
  for (const auto& c : cases) {
    TEMP_DIR dir;
    make_inputs(dir);
    c.make(dir);
    const PROGRAM_RESULT result = run(dir);
    EXPECT_EQ(result.exit_status, 2) << c.what;
    EXPECT_NE(result.error.find("'out/a.txt', the output of 'a.txt', is the input 'b.txt'"),
              std::string::npos)
        << c.what << ": " << result.error;
    EXPECT_EQ(READ_FILE(dir.file("a.txt")), "first\n") << c.what;
    EXPECT_EQ(READ_FILE(dir.file("b.txt")), "second\n") << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir.file("out/b.txt"))) << c.what;
  }
  // An output already there that is a file of its own is written over as before.
  TEMP_DIR dir;
  make_inputs(dir);
  dir.write("out/a.txt", "old\n");
  EXPECT_EQ(run(dir).exit_status, 0);
  EXPECT_EQ(READ_FILE(dir.file("out/a.txt")), "first\r\n");
}

// An output that is its own input, by its own name or through a link, is no other input: the run
// is not refused. Staged, the file is stripped in place; written directly, that one file fails as
// the same file, and the run goes on.
TEST(E2ESeveralFiles, AnOutputThatIsItsOwnInputIsNoOtherInput) {
  const struct {
    const char* what;
    const char* input;
    void (*make)(const TEMP_DIR& dir);
  } cases[] = {
      {"out/a.txt is its own output, and has a hard link", "out/a.txt",
       [](const TEMP_DIR& dir) {
         dir.write("out/a.txt", "first\n");
         ASSERT_EQ(link(dir.file("out/a.txt").c_str(), dir.file("hard.txt").c_str()), 0);
       }},
      {"a.txt is a symbolic link to its own output", "a.txt",
       [](const TEMP_DIR& dir) {
         dir.write("out/a.txt", "first\n");
         ASSERT_EQ(symlink("out/a.txt", dir.file("a.txt").c_str()), 0);
       }},
  };
  for (const auto& c : cases) {
    for (const std::string staging : {"--staging=ram/", "--no-staging"}) {
      const std::string label = std::string(c.what) + ", " + staging;
      TEMP_DIR dir;
      std::filesystem::create_directory(dir.file("out"));
      std::filesystem::create_directory(dir.file("ram"));
      dir.write("b.txt", "second\n");
      c.make(dir);
      const PROGRAM_RESULT result = RUN_WITHOUT_TERMINAL(
          RUN_OPTIONS({"-q", staging, "-t", "out", c.input, "b.txt"}, dir.path()));
      EXPECT_EQ(READ_FILE(dir.file("out/b.txt")), "second\r\n") << label << ": " << result.error;
      if (staging == "--no-staging") {
        EXPECT_EQ(result.exit_status, 1) << label;
        EXPECT_NE(result.error.find("Input and output are the same file"), std::string::npos)
            << label << ": " << result.error;
        EXPECT_EQ(READ_FILE(dir.file("out/a.txt")), "first\n") << label;
      } else {
        EXPECT_EQ(result.exit_status, 0) << label << ": " << result.error;
        EXPECT_EQ(READ_FILE(dir.file("out/a.txt")), "first\r\n") << label;
        EXPECT_TRUE(std::filesystem::is_empty(dir.file("ram"))) << label;
      }
    }
  }
}

// Without a terminal the transcript lists each file and its outcome as it is known (a failure with
// its reason, which the final screen's list has no room for), then the final screen; with -q only
// the failures are said, and nothing else.
TEST(E2ESeveralFiles, WithoutATerminalTheTranscriptListsEveryFileAndQuietOnlyTheFailures) {
  TEMP_DIR dir;
  dir.write("first.txt", "a\n");
  dir.write("third.txt", "c\n");
  std::filesystem::create_directory(dir.file("out"));
  PROGRAM_OPTIONS options;
  options.arguments = {"-t", "out", "first.txt", "missing.txt", "third.txt"};
  options.directory = dir.path();
  const PROGRAM_RESULT listed = RUN_WITHOUT_TERMINAL(options);
  EXPECT_EQ(listed.exit_status, 1);
  EXPECT_TRUE(
      listed.error.starts_with("first.txt: Stripped into out/first.txt\n"
                               "missing.txt: That file was not able to be opened: No such "
                               "file or directory\n"
                               "third.txt: Stripped into out/third.txt\n"
                               "The VORN Project Presents"))
      << listed.error;
  EXPECT_NE(listed.error.find("\nFiles stripped: 2 of 3\n"
                              "missing.txt: That file was not able to be opened: No such "
                              "file or directory\n"),
            std::string::npos)
      << listed.error;
  EXPECT_TRUE(listed.error.ends_with("\nRun Complete\n")) << listed.error;

  options.arguments.insert(options.arguments.begin(), "-q");
  const PROGRAM_RESULT quiet = RUN_WITHOUT_TERMINAL(options);
  EXPECT_EQ(quiet.exit_status, 1);
  EXPECT_EQ(quiet.error,
            "vornstrip: missing.txt: That file was not able to be opened: No such file or "
            "directory\n");
  EXPECT_EQ(READ_FILE(dir.file("out/third.txt")), "c\r\n");
}

// A directory made append-only (chattr +a): files are created in it, and none can be removed,
// not even by root. Made ordinary again at the end, so that it can go.
class APPEND_ONLY_DIRECTORY {
 public:
  explicit APPEND_ONLY_DIRECTORY(const std::string& path) : path_(path) {
    std::filesystem::create_directory(path);
    set(true);
  }
  ~APPEND_ONLY_DIRECTORY() { set(false); }
  APPEND_ONLY_DIRECTORY(const APPEND_ONLY_DIRECTORY&) = delete;
  APPEND_ONLY_DIRECTORY& operator=(const APPEND_ONLY_DIRECTORY&) = delete;
  bool made() const { return made_; }

 private:
  void set(bool append_only) {
    const int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    int flags = 0;
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags = append_only ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
      made_ = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0 && append_only;
    }
    close(fd);
  }
  std::string path_;
  bool made_ = false;
};

// A staged file that cannot be removed after a good copy back leaves the run whole (exit status
// 0), but is told all the same: in a run of several its row is gone by the end, so the list below
// the count names it, as the transcript does; a quiet run says it on standard error.
TEST(E2ESeveralFiles, AStagedFileLeftBehindIsListedAtTheEndAndSaidByAQuietRun) {
  TEMP_DIR dir;
  const APPEND_ONLY_DIRECTORY keep(dir.file("keep"));
  if (!keep.made()) GTEST_SKIP() << "no append-only directory here (chattr +a needs root, ext4)";
  dir.write("first.txt", "a\n");
  std::filesystem::create_directory(dir.file("out"));
  PROGRAM_OPTIONS options;
  options.arguments = {"--staging=keep", "-t", "out", "first.txt", "missing.txt"};
  options.directory = dir.path();
  const std::string left = "The staged file could not be removed; it is left in keep/TMP1.$$$";

  const TERMINAL_SCREEN end = SHOW(RUN_IN_TERMINAL(options));
  EXPECT_EQ(end.row_text(17), "Files stripped: 1 of 2");
  EXPECT_EQ(end.row_text(18), "first.txt: " + left);
  EXPECT_EQ(end.row_text(19),
            "missing.txt: That file was not able to be opened: No such file or directory");
  EXPECT_EQ(READ_FILE(dir.file("out/first.txt")), "a\r\n");

  const PROGRAM_RESULT listed = RUN_WITHOUT_TERMINAL(options);
  EXPECT_EQ(listed.exit_status, 1) << "the missing file";
  EXPECT_TRUE(
      listed.error.starts_with("first.txt: Stripped into out/first.txt\n"
                               "first.txt: The staged file could not be removed; it is "
                               "left in keep/TMP2.$$$\n"))
      << listed.error;

  options.arguments = {"-q", "first.txt", "second.out", "keep"};
  const PROGRAM_RESULT quiet = RUN_WITHOUT_TERMINAL(options);
  EXPECT_EQ(quiet.exit_status, 0) << "the output is whole";
  EXPECT_EQ(quiet.error,
            "vornstrip: first.txt: The staged file could not be removed; it is left in "
            "keep/TMP3.$$$\n");
  EXPECT_EQ(READ_FILE(dir.file("second.out")), "a\r\n");
}

}  // namespace
