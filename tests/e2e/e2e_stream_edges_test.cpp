// Standard streams and named streams at their edges: streams the program was started without,
// streams another program made non-blocking, a slow reader while signals arrive, standard input
// typed at the terminal, and inputs named by a FIFO, /dev/stdin or a process substitution's
// descriptor.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "e2e/fault_files.h"
#include "e2e/screen_expect.h"
#include "e2e/stream_handles.h"
#include "support/byte_rule.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/terminal_screen.h"

namespace {

constexpr int BLINKING_RED = 0x84;
constexpr int MAGENTA = 0x0D;
const std::string TRACK_END = "┤";

// Everything `fd` gives until its end, read a piece at a time with a pause between pieces, so
// that a writer on the other side keeps finding the pipe full. `between` runs before each piece,
// given the bytes read so far.
template <typename BETWEEN>
std::string READ_SLOWLY(int fd, size_t piece, BETWEEN between) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    between(bytes.size());
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 10000) <= 0) break;  // the watchdog of the run ends a stall before this
    const ssize_t got = read(fd, buffer, piece < sizeof buffer ? piece : sizeof buffer);
    if (got > 0) {
      bytes.append(buffer, static_cast<size_t>(got));
    } else if (got == 0 || errno != EAGAIN) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return bytes;
}

// Makes a write of this thread to a pipe nobody reads fail rather than end the test.
void HOLD_BROKEN_PIPE_SIGNAL() {
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
}

// Writes `bytes` into the FIFO `path` once a reader has opened it, as a shell's `printf ... >FIFO`
// does, and closes it. Gives up after a while, and on a reader that went away.
void WRITE_WHEN_READ(const std::string& path, const std::string& bytes) {
  HOLD_BROKEN_PIPE_SIGNAL();
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int fd = -1;
  while ((fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 &&
         std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (fd < 0) return;
  fcntl(fd, F_SETFL, 0);
  WRITE_ALL_OF(fd, bytes);
  close(fd);
}

class E2EStreamEdges : public ::testing::Test {
 protected:
  TEMP_DIR dir;
  // A word only the input holds, so that where the text went shows on the terminal.
  const std::string text = "ONLY-IN-THE-INPUT\n" + COLOURED_TEXT(100000);
  PROGRAM_OPTIONS options(std::vector<std::string> arguments) const {
    return RUN_OPTIONS(std::move(arguments), dir.path());
  }
};

TEST_F(E2EStreamEdges, DashNamingAStreamStartedClosedIsItsFailureAndNothingElseTakesItsPlace) {
  // Without the claim of closed numbers, the terminal (or the input file, without one) opened
  // next took descriptor 1 or 0: the text went over the screen, or the input was refused as the
  // output, or closing the input closed the screen.
  struct CASE {
    std::vector<std::string> arguments;
    bool stdin_closed;
    bool stdout_closed;
    const char* failure;  // the line shown, or null for the version line, which only says the
                          // write error
  };
  const CASE cases[] = {
      {{"IN.TXT", "-", "NORAM"}, false, true, "Unable to write output file"},
      {{"-", "-"}, false, true, "Unable to write output file"},
      {{"-", "OUT.TXT", "NORAM"}, true, false, "Unable to open input file for stripping"},
      {{"-", "OUT.TXT", "ram/"}, true, false, "Unable to open input file for stripping"},
      {{"-", "-"}, true, true, "Unable to open input file for stripping"},
      {{"--version"}, false, true, nullptr},
  };
  ASSERT_EQ(mkdir(dir.file("ram").c_str(), 0755), 0);
  dir.write("IN.TXT", text);
  for (const CASE& run : cases) {
    for (const bool with_terminal : {true, false}) {
      std::string label = with_terminal ? "terminal:" : "no terminal:";
      for (const auto& word : run.arguments) label += " " + word;
      label += run.stdin_closed ? " <&-" : "";
      label += run.stdout_closed ? " >&-" : "";
      PROGRAM_OPTIONS o = options(run.arguments);
      OWNED_FD in = OPEN_TO_READ(dir.file("IN.TXT"));
      if (!run.stdin_closed) o.stdin_handle = in.get();
      o.stdin_closed = run.stdin_closed;
      o.stdout_closed = run.stdout_closed;
      const PROGRAM_RESULT result = with_terminal ? RUN_IN_TERMINAL(o) : RUN_WITHOUT_TERMINAL(o);
      EXPECT_EQ(result.signal, 0) << label;
      EXPECT_EQ(result.exit_status, 1) << label;
      EXPECT_TRUE(READ_FILE(dir.file("IN.TXT")) == text) << label;
      EXPECT_FALSE(FILE_EXISTS(dir.file("OUT.TXT"))) << label;
      EXPECT_TRUE(NAMES_IN(dir.file("ram")).empty()) << label;
      const std::string& shown = with_terminal ? result.terminal : result.error;
      EXPECT_EQ(shown.find("ONLY-IN-THE-INPUT"), std::string::npos) << label << ": " << shown;
      EXPECT_EQ(shown.find("same file"), std::string::npos) << label;
      if (run.failure == nullptr) {
        EXPECT_EQ(shown, std::string("vornstrip: write error: Bad file descriptor") +
                             (with_terminal ? "\r\n" : "\n"))
            << label;
        continue;
      }
      EXPECT_NE(shown.find(run.failure), std::string::npos) << label << ": " << shown;
      EXPECT_NE(shown.find("Run Complete"), std::string::npos) << label << ": " << shown;
      if (with_terminal) {
        const TERMINAL_SCREEN screen = SHOW(result);
        const auto [column, row] = FIND_ON_SCREEN(screen, run.failure);
        ASSERT_NE(row, 0) << label;
        EXPECT_EQ(screen.cell(column, row).attribute(), BLINKING_RED) << label;
        EXPECT_SEGMENTS(screen, 18, 1, {{U"Run Complete", MAGENTA}});
      }
    }
  }
}

TEST_F(E2EStreamEdges, NamesLeadingToAStreamStartedClosedAreItsFailureAndTheOutputKeepsItsText) {
  // /dev/stdin, /dev/fd/N and /proc/self/fd/N lead to the stand-in that took the closed number:
  // read, it gave an empty input that cut the output to nothing; written, it lost the text; both
  // with exit status 0. Each of the three standard descriptors is checked: a run with standard
  // error closed says nothing, and shows its failure by its exit status and the files it left.
  // An output is named through a link of the test's own to /dev/stdout or /dev/fd/1, or as
  // /proc/self/fd/2, never by a shared name such as /dev/stderr, which a fault that removes
  // outputs would take away.
  struct CASE {
    std::vector<std::string> arguments;
    int closed;           // the descriptor the program starts without
    const char* failure;  // the line said on standard error, when it is open
  };
  const CASE cases[] = {
      {{"/dev/stdin", "OUT.TXT", "NORAM"}, 0, "Unable to open input file for stripping"},
      {{"/proc/self/fd/0", "OUT.TXT", "ram/"}, 0, "Unable to open input file for stripping"},
      {{"-t", "into", "/dev/fd/0"}, 0, "Unable to open input file for stripping"},
      {{"IN.TXT", "stdout", "NORAM"}, 1, "Unable to open output file for stripping"},
      {{"IN.TXT", "fd1", "ram/"}, 1, "Unable to open output file for stripping"},
      {{"-q", "/dev/stderr", "OUT.TXT", "NORAM"}, 2, nullptr},
      {{"/dev/fd/2", "OUT.TXT", "ram/"}, 2, nullptr},
      {{"-t", "into", "/proc/self/fd/2"}, 2, nullptr},
      {{"IN.TXT", "/proc/self/fd/2", "NORAM"}, 2, nullptr},
  };
  ASSERT_EQ(symlink("/dev/stdout", dir.file("stdout").c_str()), 0);
  ASSERT_EQ(symlink("/dev/fd/1", dir.file("fd1").c_str()), 0);
  ASSERT_EQ(mkdir(dir.file("ram").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.file("into").c_str(), 0755), 0);
  dir.write("IN.TXT", text);
  for (const CASE& run : cases) {
    std::string label;
    for (const auto& word : run.arguments) label += " " + word;
    label += run.closed == 0 ? " <&-" : run.closed == 1 ? " >&-" : " 2>&-";
    dir.write("OUT.TXT", "old");
    PROGRAM_OPTIONS o = options(run.arguments);
    o.stdin_closed = run.closed == 0;
    o.stdout_closed = run.closed == 1;
    if (run.closed == 2) o.stderr_target = STDERR_TARGET::CLOSED;
    const PROGRAM_RESULT result = RUN_WITHOUT_TERMINAL(o);
    EXPECT_EQ(result.exit_status, 1) << label;
    if (run.failure != nullptr) {
      EXPECT_NE(result.error.find(run.failure), std::string::npos) << label << ": " << result.error;
    }
    EXPECT_EQ(READ_FILE(dir.file("OUT.TXT")), "old") << label;
    EXPECT_TRUE(READ_FILE(dir.file("IN.TXT")) == text) << label;
    EXPECT_TRUE(NAMES_IN(dir.file("ram")).empty()) << label;
    EXPECT_TRUE(NAMES_IN(dir.file("into")).empty()) << label;
  }
}

TEST_F(E2EStreamEdges, StandardInputThatIsADirectoryIsTheOpenFailureAndTheOutputKeepsItsText) {
  // `vornstrip - OUT.TXT <DIR`: no read gets anything from a directory, so the output is never
  // opened (and cut) for an input that cannot come.
  ASSERT_EQ(mkdir(dir.file("SUB").c_str(), 0755), 0);
  dir.write("OUT.TXT", "old");
  OWNED_FD sub(open(dir.file("SUB").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  PROGRAM_OPTIONS o = options({"-", "OUT.TXT", "NORAM"});
  o.stdin_handle = sub.get();
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(o);
  EXPECT_EQ(result.exit_status, 1);
  const TERMINAL_SCREEN screen = SHOW(result);
  EXPECT_NE(FIND_ON_SCREEN(screen, "Unable to open input file for stripping").second, 0);
  EXPECT_EQ(READ_FILE(dir.file("OUT.TXT")), "old");
}

TEST_F(E2EStreamEdges, DashDashTypedAtTheTerminalEndsAtTheFirstCtrlD) {
  // Standard input and output are both the terminal: one file, but a stream, which a write cannot
  // destroy. One Ctrl-D ends the input; a second one would never come and the run would stall.
  // The text goes to the terminal the screen would be drawn on, so no screen is drawn: the
  // terminal holds the echo of the typed line and its stripped copy alone.
  PROGRAM_OPTIONS o = options({"-", "-"});
  o.during_run = [](const RUNNING_PROGRAM& run) { run.type(std::string("typed line\n") + "\x04"); };
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(o);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exit_status, 0);
  // The echo ends in CR LF; the copy's CR LF reaches the terminal as CR CR LF.
  EXPECT_EQ(result.terminal, "typed line\r\ntyped line\r\r\n");
}

TEST_F(E2EStreamEdges, TextOnTheTerminalIsTheTextAloneInEveryForm) {
  // `FILE -` with standard output on the program's own terminal: the bytes there are the text
  // and nothing of the screen, in each form; a failure is still told, on standard error.
  dir.write("a.txt",
            "\x1b[2J\x03"
            "1A\xb0\n");
  const struct {
    std::vector<std::string> arguments;
    std::string terminal;
  } runs[] = {
      {{"--utf8", "a.txt", "-"}, "←[2JA░\r\r\n"},
      {{"--utf8", "--lf", "a.txt", "-"}, "←[2JA░\r\n"},
      {{"--ansi", "--lf", "a.txt", "-"}, "\x1b[0;37;40m←[2J\x1b[0;96;40mA░\x1b[0m\r\n"},
  };
  for (const auto& run : runs) {
    const PROGRAM_RESULT result = RUN_IN_TERMINAL(options(run.arguments));
    EXPECT_EQ(result.exit_status, 0) << run.arguments[0];
    EXPECT_EQ(result.terminal, run.terminal) << run.arguments[0];
  }
  const PROGRAM_RESULT missing = RUN_IN_TERMINAL(options({"--utf8", "missing.txt", "-"}));
  EXPECT_EQ(missing.exit_status, 1);
  EXPECT_TRUE(missing.terminal.starts_with(
      "vornstrip: missing.txt: That file was not able to be opened: No such file"))
      << missing.terminal;
}

TEST_F(E2EStreamEdges, NonBlockingStandardStreamsAreWaitedOn) {
  // Another program sharing the pipes set O_NONBLOCK on them: the input has no data yet and the
  // output no room, again and again, and neither is a failure.
  const std::string big = COLOURED_TEXT(3 << 20);
  PIPE in;
  PIPE out;
  ASSERT_EQ(fcntl(in.read_end.get(), F_SETFL, O_NONBLOCK), 0);
  ASSERT_EQ(fcntl(out.write_end.get(), F_SETFL, O_NONBLOCK), 0);
  ASSERT_EQ(fcntl(out.read_end.get(), F_SETFL, O_NONBLOCK), 0);
  PROGRAM_OPTIONS o = options({"-", "-"});
  o.stdin_handle = in.read_end.get();
  o.stdout_handle = out.write_end.get();
  // The input comes a piece at a time, later than the program first asks for it.
  std::thread feeder([&] {
    HOLD_BROKEN_PIPE_SIGNAL();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (size_t at = 0; at < big.size(); at += 65536) {
      if (!WRITE_ALL_OF(in.write_end.get(), big.substr(at, 65536))) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    in.write_end.reset();
  });
  std::string written;
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    written = READ_SLOWLY(out.read_end.get(), 32768, [](size_t) {});
  });
  // Its end of the output pipe goes once the program holds its own, so that the reader sees the
  // end of the output when the program closes it.
  o.wait_for = TRACK_END;
  o.when_seen = [&](pid_t) { out.write_end.reset(); };
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(o);
  in.read_end.reset();  // a program that gave up early leaves the feeder no reader
  feeder.join();
  out.write_end.reset();
  reader.join();
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.terminal.find("Unable"), std::string::npos) << result.terminal;
  EXPECT_TRUE(written == STRIP_MODEL(big)) << written.size() << " of " << STRIP_MODEL(big).size();
}

TEST_F(E2EStreamEdges, ASlowReaderWhileContinuesArriveGetsTheWholeOutput) {
  // Each SIGCONT (as `fg` sends) runs the program's handler while a write waits for room in the
  // pipe, and the write returns with only part of its bytes taken: the rest must follow.
  dir.write("IN.TXT", text);
  PIPE out;
  constexpr size_t pipe_size = 4096;
  ASSERT_EQ(fcntl(out.write_end.get(), F_SETPIPE_SZ, pipe_size), static_cast<int>(pipe_size));
  PROGRAM_OPTIONS o = options({"IN.TXT", "-"});
  // Continues are sent only while more than a pipe's worth is still to come, so that each finds
  // the program in a write that waits for room. None is sent as it ends: in the sanitizer build
  // the leak check at the exit stops every thread through ptrace, and a continue then can stall
  // that check, which has nothing to do with this program.
  const size_t expected = STRIP_MODEL(text).size();
  o.stdout_handle = out.write_end.get();
  std::string written;
  // Read on a thread of its own: the terminal must go on being read meanwhile, or the repaints
  // each continue asks for would fill it and stop the program in its next write there.
  std::thread reader;
  o.wait_for = TRACK_END;
  o.when_seen = [&](pid_t program) {
    out.write_end.reset();
    reader = std::thread([&, program] {
      written = READ_SLOWLY(out.read_end.get(), 1024, [program, expected](size_t read_so_far) {
        if (read_so_far + pipe_size < expected) kill(program, SIGCONT);
      });
    });
  };
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(o);
  if (reader.joinable()) reader.join();
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_TRUE(written == STRIP_MODEL(text)) << written.size() << " of " << STRIP_MODEL(text).size();
}

TEST_F(E2EStreamEdges, NamedPipesFifosAndCharacterDevicesAreReadAsStreams) {
  // Read as "-" is: their length shows only at their end. An empty file still cannot be opened.
  const std::string fifo = dir.file("FIFO");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  dir.write("EMPTY.TXT", "");
  struct CASE {
    std::string input;
    bool from_pipe;        // standard input is a pipe holding the text
    bool writer_on_fifo;   // a writer puts the text into the FIFO once the program opens it
    std::string expected;  // what OUT.TXT holds; "none" when the open fails
  };
  const std::string model = STRIP_MODEL(text);
  const CASE cases[] = {
      {"FIFO", false, true, model},        {"/dev/stdin", true, false, model},
      {"/dev/fd/0", true, false, model},   {"/dev/null", false, false, ""},
      {"EMPTY.TXT", false, false, "none"},
  };
  for (const CASE& run : cases) {
    const std::string& label = run.input;
    std::filesystem::remove(dir.file("OUT.TXT"));
    PROGRAM_OPTIONS o = options({run.input, "OUT.TXT", "NORAM"});
    PIPE pipe;
    if (run.from_pipe) {
      ASSERT_TRUE(WRITE_ALL_OF(pipe.write_end.get(), text));
      pipe.write_end.reset();
      o.stdin_handle = pipe.read_end.get();
    }
    std::thread writer([&] {
      if (run.writer_on_fifo) WRITE_WHEN_READ(fifo, text);
    });
    const PROGRAM_RESULT result = RUN_IN_TERMINAL(o);
    writer.join();
    const TERMINAL_SCREEN screen = SHOW(result);
    if (run.expected == "none") {
      EXPECT_EQ(result.exit_status, 1) << label;
      EXPECT_NE(FIND_ON_SCREEN(screen, "That file was not able to be opened").first, 0) << label;
      EXPECT_FALSE(FILE_EXISTS(dir.file("OUT.TXT"))) << label;
      continue;
    }
    EXPECT_EQ(result.exit_status, 0) << label;
    EXPECT_EQ(FIND_ON_SCREEN(screen, "not able").first, 0) << label;
    EXPECT_TRUE(READ_FILE(dir.file("OUT.TXT")) == run.expected) << label;
    EXPECT_SEGMENTS(screen, 15, 1, {{U"Done Stripping.", MAGENTA}});
  }
}

}  // namespace
