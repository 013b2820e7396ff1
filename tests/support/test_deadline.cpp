// A deadline for each test: a test still running after a minute is taken to hang, named, and the
// suite ends there with a failure instead of waiting for the harness's far longer timeout. Runs
// of the program have their own, shorter watchdog; this one catches a loop inside the tests'
// own process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

constexpr unsigned TEST_LIMIT_SECONDS = 60;

// The running test's name, ready for the signal handler to write.
char RUNNING[512];

void ON_ALARM(int) {
  constexpr char prefix[] = "\nThis test ran longer than 60 s and is taken to hang: ";
  (void)!write(STDERR_FILENO, prefix, sizeof prefix - 1);
  (void)!write(STDERR_FILENO, RUNNING, strlen(RUNNING));
  (void)!write(STDERR_FILENO, "\n", 1);
  _exit(124);
}

class DEADLINE : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& test) override {
    std::snprintf(RUNNING, sizeof RUNNING, "%s.%s", test.test_suite_name(), test.name());
    std::signal(SIGALRM, ON_ALARM);
    alarm(TEST_LIMIT_SECONDS);
  }
  void OnTestEnd(const ::testing::TestInfo&) override { alarm(0); }
};

// Registered before main, so gtest_main's run has it.
[[maybe_unused]] const bool REGISTERED = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new DEADLINE);
  return true;
}();

}  // namespace
