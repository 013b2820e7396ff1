// vornstrip_start_bench: whole-process wall time of short commands, such as a run on a small file,
// each started straight from this program (no shell), interleaved, many times; prints the median
// and the quartiles of each in milliseconds.
//
// usage: vornstrip_start_bench [--pty] [--runs=N] [--remove=FILE]... NAME=COMMAND...
//                              [-- NAME=COMMAND...]...
//   NAME=COMMAND words up to the next "--" form one contender: `cp=cp IN OUT -- vornstrip=...`.
//   Without --pty each child runs in a new session with no controlling terminal and with its
//   standard streams on /dev/null. With --pty each child gets a fresh 80x25 pseudo-terminal as its
//   controlling terminal and standard streams, and this program reads everything written to it.
//   The time runs from just before fork() to the child's exit and the last byte read. Each FILE
//   is removed before every run, off the clock, so that no run pays for cutting the last one's
//   output.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

struct CONTENDER {
  std::string name;
  std::vector<char*> argv;  // null-terminated
  std::vector<double> ms;
};

double NOW_MS() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

[[noreturn]] void DIE(const char* what) {
  std::fprintf(stderr, "vornstrip_start_bench: %s: %s\n", what, std::strerror(errno));
  std::exit(1);
}

// A new pseudo-terminal pair of 80x25; the master is returned, the slave's name left in `name`.
int OPEN_PTY(std::string& name) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) DIE("posix_openpt");
  name = ptsname(master);
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  ioctl(master, TIOCSWINSZ, &size);
  return master;
}

// Runs `argv` once and returns its wall time in milliseconds; a failing child ends the bench.
double RUN_ONCE(CONTENDER& contender, bool pty, const std::vector<const char*>& removed) {
  for (const char* name : removed) unlink(name);
  std::string slave_name;
  const int master = pty ? OPEN_PTY(slave_name) : -1;
  const double start = NOW_MS();
  const pid_t child = fork();
  if (child < 0) DIE("fork");
  if (child == 0) {
    setsid();
    const int fd = pty ? open(slave_name.c_str(), O_RDWR) : open("/dev/null", O_RDWR);
    if (fd < 0) _exit(126);
    if (pty) ioctl(fd, TIOCSCTTY, 0);
    for (int standard = 0; standard < 3; ++standard) dup2(fd, standard);
    if (fd > 2) close(fd);
    execvp(contender.argv[0], contender.argv.data());
    _exit(127);
  }
  if (pty) {
    // Read until every holder of the slave has closed it: EIO on Linux.
    char sink[65536];
    for (;;) {
      const ssize_t got = read(master, sink, sizeof sink);
      if (got > 0) continue;
      if (got < 0 && errno == EINTR) continue;
      break;
    }
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  const double end = NOW_MS();
  if (master >= 0) close(master);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "vornstrip_start_bench: %s failed (status %d)\n", contender.name.c_str(),
                 status);
    std::exit(1);
  }
  return end - start;
}

double QUANTILE(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5)];
}

int USAGE() {
  std::fprintf(stderr,
               "usage: vornstrip_start_bench [--pty] [--runs=N] [--remove=FILE]... "
               "NAME=COMMAND... [-- NAME=COMMAND...]...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool pty = false;
  long runs = 500;
  std::vector<const char*> removed;
  int at = 1;
  for (; at < argc && std::strncmp(argv[at], "--", 2) == 0 && argv[at][2] != '\0'; ++at) {
    if (std::strcmp(argv[at], "--pty") == 0) {
      pty = true;
    } else if (std::strncmp(argv[at], "--remove=", 9) == 0) {
      removed.push_back(argv[at] + 9);
    } else if (std::strncmp(argv[at], "--runs=", 7) == 0) {
      runs = std::strtol(argv[at] + 7, nullptr, 10);
      if (runs < 1) return USAGE();
    } else {
      return USAGE();
    }
  }
  std::vector<CONTENDER> contenders;
  while (at < argc) {
    char* equals = std::strchr(argv[at], '=');
    if (equals == nullptr || equals == argv[at]) return USAGE();
    CONTENDER contender;
    contender.name.assign(argv[at], equals);
    contender.argv.push_back(equals + 1);
    for (++at; at < argc && std::strcmp(argv[at], "--") != 0; ++at)
      contender.argv.push_back(argv[at]);
    contender.argv.push_back(nullptr);
    contenders.push_back(std::move(contender));
    if (at < argc) ++at;  // the "--"
  }
  if (contenders.empty()) return USAGE();

  // A few rounds off the record bring the files and the programs into the page cache.
  for (long round = 0; round < std::min(runs, 10L); ++round) {
    for (CONTENDER& contender : contenders) RUN_ONCE(contender, pty, removed);
  }
  for (long round = 0; round < runs; ++round) {
    for (CONTENDER& contender : contenders)
      contender.ms.push_back(RUN_ONCE(contender, pty, removed));
  }
  std::printf("%-12s %10s %10s %10s\n", "contender", "median/ms", "q1/ms", "q3/ms");
  for (const CONTENDER& contender : contenders) {
    std::printf("%-12s %10.3f %10.3f %10.3f\n", contender.name.c_str(), QUANTILE(contender.ms, 0.5),
                QUANTILE(contender.ms, 0.25), QUANTILE(contender.ms, 0.75));
  }
  return 0;
}
