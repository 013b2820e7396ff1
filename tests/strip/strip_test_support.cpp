// The random inputs and the fixture shared by the stripper tests.
#include "strip_test_support.h"

#include "console/console.h"
#include "console/console_testing.h"
#include "screen/failure.h"
#include "screen/failure_testing.h"

// The recording hook is a lambda with no captures, so it has no fixture object to reach through
// and the record has to be static. Being shared by all tests, it must be cleared in SetUp.
std::vector<BLOCK_CALL> StripFixture::block_calls;

std::string RANDOM_BYTES(std::mt19937& random, std::size_t size, const BYTE_MIX& mix) {
  std::uniform_int_distribution<int> share(0, 15);
  std::uniform_int_distribution<int> any(0, 255);
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    const int pick = share(random);
    // The tests stack up in order, so for {3, 10, 1} picks 0-2 give 0x03, 3-12 a low byte, 13 an
    // LF and 14-15 any byte.
    if (pick < mix.codes) {
      byte = 0x03;
    } else if (pick < mix.codes + mix.low) {
      byte = static_cast<char>(any(random) & 0x0F);
    } else if (pick < mix.codes + mix.low + mix.lf) {
      byte = '\n';
    } else {
      byte = static_cast<char>(any(random));
    }
  }
  return bytes;
}

void StripFixture::SetUp() {
  CONSOLE_RESET_FOR_TESTS(80, 25);
  RESET_FAILURES();
  block_calls.clear();
  STRIP_BLOCK_HOOK = [](std::int64_t count, std::int64_t total_size, int status_bar_length) {
    block_calls.push_back({count, total_size, status_bar_length});
  };
}

void StripFixture::TearDown() {
  STRIP_BLOCK_HOOK = nullptr;
}

std::string StripFixture::strip(const std::string& input) {
  const std::string in = dir.write("in.txt", input);
  const std::string out = dir.file("out.txt");
  // A failed run can return 0 as well, so the next check is what tells success.
  EXPECT_EQ(STRIP_FILE(in.c_str(), out.c_str()), 0);
  EXPECT_FALSE(FAILURE_SHOWN()) << MODEL_ROW(1);
  return READ_FILE(out);
}
