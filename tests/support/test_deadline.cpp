// A deadline for each test: a test that has used more processor time than any test needs is
// taken to be in a loop, named, and the suite ends there with a failure instead of waiting for the
// harness's far longer timeout. It counts this process's processor time, not the clock's, so that
// a machine that runs it slowly (many tests at once, a busy host) does not end a test that is only
// waiting its turn. Runs of the program have their own watchdog that stops a stalled one in
// seconds; a test that waits for good is ended by CTest's timeout.
#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

// The slowest unit test takes some 8 s of processor time in a sanitizer build, the end-to-end
// tests' own process far less: the program's time is its own.
constexpr long UNIT_LIMIT_SECONDS = 30;
constexpr long E2E_LIMIT_SECONDS = 120;

// The running test's name, ready for the signal handler to write.
char RUNNING[512];

void ON_LIMIT(int) {
  constexpr char prefix[] =
      "\nThis test used more processor time than any test needs and is "
      "taken to hang: ";
  (void)!write(STDERR_FILENO, prefix, sizeof prefix - 1);
  (void)!write(STDERR_FILENO, RUNNING, strlen(RUNNING));
  (void)!write(STDERR_FILENO, "\n", 1);
  _exit(124);
}

// From now on, SIGPROF once this process (all its threads, user and system time) has used
// `seconds` of processor time more; 0 stops the count. A child made by fork starts without it.
void SET_PROCESSOR_TIME_LIMIT(long seconds) {
  itimerval limit{};
  limit.it_value.tv_sec = seconds;
  setitimer(ITIMER_PROF, &limit, nullptr);
}

class DEADLINE : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& test) override {
    std::snprintf(RUNNING, sizeof RUNNING, "%s.%s", test.test_suite_name(), test.name());
    std::signal(SIGPROF, ON_LIMIT);
    const bool e2e = std::strncmp(test.test_suite_name(), "E2E", 3) == 0;
    SET_PROCESSOR_TIME_LIMIT(e2e ? E2E_LIMIT_SECONDS : UNIT_LIMIT_SECONDS);
  }
  void OnTestEnd(const ::testing::TestInfo&) override { SET_PROCESSOR_TIME_LIMIT(0); }
};

// Registered before main, so gtest_main's run has it.
[[maybe_unused]] const bool REGISTERED = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new DEADLINE);
  return true;
}();

}  // namespace
