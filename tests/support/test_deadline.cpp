// A deadline for each test: a test still running past it is taken to hang, named, and the suite
// ends there with a failure instead of waiting for the harness's far longer timeout. Runs of the
// program have their own watchdog that stops a stalled one in seconds; this one catches a loop
// inside the tests' own process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

// The slowest unit test takes some 6 s in a sanitizer build, the slowest end-to-end one 25 s.
// Above the program runs' watchdog (90 s), which names the run, and below CTest's timeouts (60 s
// and 180 s), which name nothing.
constexpr unsigned UNIT_LIMIT_SECONDS = 30;
constexpr unsigned E2E_LIMIT_SECONDS = 120;

// The running test's name, ready for the signal handler to write.
char RUNNING[512];

void ON_ALARM(int) {
  constexpr char prefix[] = "\nThis test ran past its time limit and is taken to hang: ";
  (void)!write(STDERR_FILENO, prefix, sizeof prefix - 1);
  (void)!write(STDERR_FILENO, RUNNING, strlen(RUNNING));
  (void)!write(STDERR_FILENO, "\n", 1);
  _exit(124);
}

class DEADLINE : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& test) override {
    std::snprintf(RUNNING, sizeof RUNNING, "%s.%s", test.test_suite_name(), test.name());
    std::signal(SIGALRM, ON_ALARM);
    const bool e2e = std::strncmp(test.test_suite_name(), "E2E", 3) == 0;
    alarm(e2e ? E2E_LIMIT_SECONDS : UNIT_LIMIT_SECONDS);
  }
  void OnTestEnd(const ::testing::TestInfo&) override { alarm(0); }
};

// Registered before main, so gtest_main's run has it.
[[maybe_unused]] const bool REGISTERED = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new DEADLINE);
  return true;
}();

}  // namespace
