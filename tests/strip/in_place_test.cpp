// STRIP_IN_PLACE on real files: the file replaced whole by its stripped text, and a file that
// another program puts in its place while it is read, which is left as that program left it.
#include "strip/in_place.h"

#include <filesystem>
#include <string>

#include "screen/failure.h"
#include "strip/strip_report.h"
#include "strip_test_support.h"

namespace {

class StripInPlace : public StripFixture {
 protected:
  // The run the files are stripped in place for: a fresh one for each test.
  IN_PLACE_RUN replacing;

  // True when `directory` holds no temporary file of an in-place run.
  static bool NO_TEMPORARY_FILE_IN(const std::string& directory) {
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      if (entry.path().filename().string().starts_with(".vornstrip-")) return false;
    }
    return true;
  }
};

// Set by the test for the hook: the file to put in place of `swapped_name` at the first block.
std::string swap_in;
std::string swapped_name;
bool swap_refused = false;

TEST_F(StripInPlace, FileIsReplacedByItsStrippedText) {
  std::mt19937 random(7);
  const std::string text = RANDOM_BYTES(random, 3 << 20, {2, 2, 2});
  const std::string name = dir.write("A.TXT", text);
  int why_not = 0;
  const char* stripped_as = nullptr;
  STRIP_OUTCOME outcome;
  EXPECT_EQ(STRIP_IN_PLACE(replacing, name.c_str(), why_not, stripped_as, outcome), 0);
  EXPECT_FALSE(outcome.UNFINISHED());
  REPORT_STRIP_OUTCOME(outcome);
  EXPECT_FALSE(FAILURE_SHOWN()) << MODEL_ROW(1);
  EXPECT_TRUE(READ_FILE(name) == STRIP_MODEL(text));
  EXPECT_TRUE(NO_TEMPORARY_FILE_IN(dir.path()));
}

// Another program renames its own file over the name while the old file is read: the run fails
// for that file, the newcomer is left as it is (neither stripped nor replaced by the stripped old
// text), and the temporary file is removed.
TEST_F(StripInPlace, FileReplacedWhileItIsReadIsLeftToItsNewcomer) {
  std::mt19937 random(11);
  const std::string text = RANDOM_BYTES(random, 2 << 20, {2, 2, 2});
  const std::string name = dir.write("A.TXT", text);
  const std::string newcomer =
      "A\x03"
      "4 newcomer\n";
  swap_in = dir.write("NEW.TXT", newcomer);
  swapped_name = name;
  swap_refused = false;
  STRIP_BLOCK_HOOK = [](std::int64_t count, std::int64_t, int) {
    std::error_code error;
    if (count == 0) std::filesystem::rename(swap_in, swapped_name, error);
    swap_refused = swap_refused || error;
  };
  int why_not = 0;
  const char* stripped_as = nullptr;
  STRIP_OUTCOME outcome;
  EXPECT_EQ(STRIP_IN_PLACE(replacing, name.c_str(), why_not, stripped_as, outcome), 0);
  if (swap_refused) {
    GTEST_SKIP() << "this system puts no file in place of one that is open (Windows, Wine)";
  }
  // The stripper tells nothing itself: the failure is in the outcome until it is reported.
  EXPECT_FALSE(FAILURE_SHOWN());
  REPORT_STRIP_OUTCOME(outcome);
  EXPECT_TRUE(FAILURE_SHOWN());
  EXPECT_EQ(MODEL_ROW(13), "Not stripped in place: the file was replaced while it was read");
  EXPECT_EQ(READ_FILE(name), newcomer);
  EXPECT_TRUE(NO_TEMPORARY_FILE_IN(dir.path()));
}

}  // namespace
