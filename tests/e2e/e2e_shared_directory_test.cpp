// Outputs named in a sticky directory that anyone may write to (/tmp): a symbolic link that
// another user planted there is never written through, whether or not the system's own guard
// (fs.protected_symlinks) is on, for a single output, each output of -t and the destination of a
// staged copy back; a link of the user's own or of the directory's owner is followed as before.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/temp_dir.h"

namespace {

// A user and a group that are not the test's.
constexpr uid_t OTHER_USER = 65534;
constexpr gid_t OTHER_GROUP = 65534;

const std::string SECRET = "root only\n";

// A shared directory `shared` in `dir` owned by `directory_owner`, with `mode`, holding the link
// `name` owned by `link_owner` that leads to `dir`/secret, a file only its owner may read. False
// when a step failed.
bool PLANT(const TEMP_DIR& dir, mode_t mode, uid_t directory_owner, const std::string& name,
           uid_t link_owner) {
  const std::string shared = dir.file("shared");
  dir.write("secret", SECRET);
  const std::string link = shared + "/" + name;
  return chmod(dir.file("secret").c_str(), 0600) == 0 && mkdir(shared.c_str(), 0700) == 0 &&
         chown(shared.c_str(), directory_owner, 0) == 0 && chmod(shared.c_str(), mode) == 0 &&
         symlink(dir.file("secret").c_str(), link.c_str()) == 0 &&
         lchown(link.c_str(), link_owner, OTHER_GROUP) == 0;
}

PROGRAM_RESULT RUN_QUIET(const TEMP_DIR& dir, const std::vector<std::string>& arguments) {
  PROGRAM_OPTIONS options;
  options.arguments = arguments;
  options.directory = dir.path();
  return RUN_WITHOUT_TERMINAL(options);
}

TEST(E2ESharedDirectory, AnotherUsersLinkThereIsNeverWrittenThrough) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give the planted link another owner";
  struct CASE {
    const char* what;
    std::vector<std::string> arguments;
    const char* link;  // its name in the shared directory
  };
  const CASE cases[] = {
      {"a single output", {"-q", "in.txt", "shared/out.txt", "NORAM"}, "out.txt"},
      {"-t", {"-q", "-t", "shared", "in.txt"}, "in.txt"},
      {"the destination of a copy back", {"-q", "in.txt", "shared/out.txt", "ram/"}, "out.txt"},
  };
  for (const CASE& c : cases) {
    TEMP_DIR dir;
    dir.write("in.txt", "planted\n");
    ASSERT_EQ(mkdir(dir.file("ram").c_str(), 0700), 0);
    ASSERT_TRUE(PLANT(dir, 01777, 0, c.link, OTHER_USER)) << c.what;
    const PROGRAM_RESULT result = RUN_QUIET(dir, c.arguments);
    EXPECT_EQ(result.exit_status, 1) << c.what;
    EXPECT_EQ(READ_FILE(dir.file("secret")), SECRET) << c.what << ": written through the link";
    EXPECT_NE(result.error.find("Unable to"), std::string::npos) << c.what << ": " << result.error;
    EXPECT_NE(result.error.find(std::string("shared/") + c.link + ": Permission denied"),
              std::string::npos)
        << c.what << ": " << result.error;
    EXPECT_TRUE(FILE_EXISTS(dir.file(std::string("shared/") + c.link))) << "the link stays";
    if (c.arguments.back() == "ram/") {
      EXPECT_EQ(READ_FILE(dir.file("ram/TMP1.$$$")), "planted\r\n") << "the stripped text is kept";
    }
  }
}

// The system's rule, the same here: a link is followed there when it is the user's own or the
// directory owner's, and anywhere that is not both sticky and open to all.
TEST(E2ESharedDirectory, OwnLinksAndLinksOutsideSharedDirectoriesAreFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give the links and directories owners";
  struct CASE {
    const char* what;
    mode_t mode;
    uid_t directory_owner;
    uid_t link_owner;
  };
  const CASE cases[] = {
      {"the user's own link", 01777, 0, 0},
      {"the directory owner's link", 01777, OTHER_USER, OTHER_USER},
      {"a directory that is not sticky", 0777, 0, OTHER_USER},
      {"a sticky directory only its owner may write to", 01755, 0, OTHER_USER},
  };
  for (const CASE& c : cases) {
    TEMP_DIR dir;
    dir.write("in.txt", "followed\n");
    ASSERT_TRUE(PLANT(dir, c.mode, c.directory_owner, "out.txt", c.link_owner)) << c.what;
    const PROGRAM_RESULT result = RUN_QUIET(dir, {"-q", "in.txt", "shared/out.txt", "NORAM"});
    EXPECT_EQ(result.exit_status, 0) << c.what << ": " << result.error;
    EXPECT_EQ(READ_FILE(dir.file("secret")), "followed\r\n") << c.what;
  }
}

}  // namespace
