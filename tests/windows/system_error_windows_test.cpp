// The system's errors on Windows: a failure's own code travels with it, so its reason is in the
// words of that failure, never of a later one or of one another thread met with the same errno.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>

#include "platform/directory_walk.h"
#include "platform/files.h"
#include "platform/system_error.h"
#include "screen/failure.h"
#include "support/temp_dir.h"

namespace {

// The system errors behind the two ENOENT failures below (winerror.h).
constexpr unsigned long FILE_NOT_FOUND = 2;
constexpr unsigned long PATH_NOT_FOUND = 3;

std::string WORDS(SYSTEM_ERROR error) {
  char text[256];
  SYSTEM_ERROR_TEXT(error, text, sizeof text);
  return text;
}

TEST(SystemErrorWindows, EachFailureKeepsTheWordsOfItsOwnCode) {
  TEMP_DIR dir;
  const std::string missing_file = dir.file("missing.txt");
  const std::string missing_path = dir.file("none/missing.txt");
  ASSERT_NE(WORDS({ENOENT, FILE_NOT_FOUND}), WORDS({ENOENT, PATH_NOT_FOUND}));

  ASSERT_LT(FILE_OPEN_READ(missing_file.c_str()), 0);
  const SYSTEM_ERROR first = LAST_SYSTEM_ERROR();
  EXPECT_EQ(first.number, ENOENT);
  EXPECT_EQ(first.code, FILE_NOT_FOUND);
  ASSERT_LT(FILE_OPEN_READ(missing_path.c_str()), 0);
  const SYSTEM_ERROR second = LAST_SYSTEM_ERROR();
  EXPECT_EQ(second.code, PATH_NOT_FOUND);
  // The first, carried, is told in its own words after the second.
  EXPECT_EQ(std::string(SYSTEM_REASON(first)), WORDS({ENOENT, FILE_NOT_FOUND}));

  // errno set by other code has no code of ours: the usual words for its value.
  SYSTEM_ERROR_ALONE(ENOENT);
  EXPECT_EQ(LAST_SYSTEM_ERROR().code, 0u);
}

TEST(SystemErrorWindows, AnotherThreadsFailureLendsNoWordsToThisOnes) {
  TEMP_DIR dir;
  const std::string missing_file = dir.file("missing.txt");
  const std::string missing_path = dir.file("none/missing.txt");
  ASSERT_LT(FILE_OPEN_READ(missing_file.c_str()), 0);
  const int error = errno;
  // The output layer's writer thread fails too, with the same errno.
  std::thread([&] { FILE_OPEN_READ(missing_path.c_str()); }).join();
  errno = error;
  EXPECT_EQ(std::string(SYSTEM_REASON(error)), WORDS({ENOENT, FILE_NOT_FOUND}));
}

TEST(SystemErrorWindows, AFolderThatCannotBeReadKeepsTheWordsOfItsOwnFailure) {
  // The walk's failures are told after the walk, once other calls have failed too.
  TEMP_DIR dir;
  const std::string missing_folder = dir.file("none");
  SYSTEM_ERROR walked{};
  WALK_DIRECTORY(missing_folder.c_str(), nullptr, [&](WALKED_ENTRY& entry) {
    if (entry.kind == WALKED_KIND::UNREADABLE) walked = entry.error;
  });
  ASSERT_EQ(walked.number, ENOENT);
  ASSERT_NE(walked.code, 0u) << "the system's own error goes with the entry";
  const std::string words = WORDS(walked);
  ASSERT_LT(
      FILE_OPEN_READ(dir.file(walked.code == FILE_NOT_FOUND ? "none/x.txt" : "x.txt").c_str()), 0);
  ASSERT_NE(LAST_SYSTEM_ERROR().code, walked.code) << "a later failure of another code";
  EXPECT_EQ(std::string(SYSTEM_REASON(walked)), words);
}

}  // namespace
