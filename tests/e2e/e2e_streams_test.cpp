// "-" as the input or the output: standard input and output as real files and pipes, the screen
// on the terminal all the same, progress for a file and for a pipe, the empty input, an output
// nobody can take, and standard input that is the output file itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "e2e/fault_files.h"
#include "e2e/screen_expect.h"
#include "e2e/stream_handles.h"
#include "strip/strip_test_support.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/terminal_screen.h"

namespace {

constexpr int BLINKING_RED = 0x84;
constexpr int MAGENTA = 0x0D;
constexpr int FILLED_BLUE = 0x01;
const std::string FULL_BLOCK = "█";
const std::string TRACK_END = "┤";

// Checks the finished bar: 40 filled cells in row 11, columns 10 to 49, under a scale of 41
// characters in row 10 (0, 18 dashes, ½, 18 dashes, 100). Only the scale check carries `label`; a
// failure of the cells shows without it.
void EXPECT_FULL_TRACK(const TERMINAL_SCREEN& screen, const std::string& label) {
  EXPECT_SEGMENTS(screen, 11, 10, {{std::u32string(40, U'█'), FILLED_BLUE}});
  EXPECT_EQ(screen.text_at(10, 10, 41), "0──────────────────½──────────────────100") << label;
}

class E2EStreams : public ::testing::Test {
 protected:
  TEMP_DIR dir;
  // The tests below rely on this length: the byte count must end at 70,000, and the pipe tests
  // split the text at 20,000.
  const std::string text = COLOURED_TEXT(70000);
  PROGRAM_OPTIONS options(std::vector<std::string> arguments) const {
    return RUN_OPTIONS(std::move(arguments), dir.path());
  }
};

// Each case runs with standard output on the file STDOUT, even when the output is named, so the
// test can tell both that the text reached the right place and that nothing went to the other one.
TEST_F(E2EStreams, DashReadsStandardInputAndWritesStandardOutputExactly) {
  dir.write("IN.TXT", text);
  struct CASE {
    std::vector<std::string> arguments;
    bool input_from_pipe;
    std::string output;  // where the text lands: "-" for standard output
  };
  const CASE cases[] = {
      {{"-", "-"}, false, "-"},
      {{"-", "-"}, true, "-"},
      {{"-", "OUT.TXT"}, true, "OUT.TXT"},
      {{"IN.TXT", "-"}, false, "-"},
      // Staging is off for standard output: a staging directory that does not exist is no matter.
      {{"IN.TXT", "-", "no/such/dir/"}, false, "-"},
  };
  for (const CASE& run : cases) {
    std::string label;
    for (const auto& word : run.arguments) label += word + " ";
    label += run.input_from_pipe ? "(pipe)" : "(file)";
    // Files left by the case before would let a run that wrote nothing pass, since each case
    // expects the same text.
    std::filesystem::remove(dir.file("OUT.TXT"));
    std::filesystem::remove(dir.file("STDOUT"));
    PROGRAM_OPTIONS o = options(run.arguments);
    OWNED_FD in = OPEN_TO_READ(dir.file("IN.TXT"));
    PIPE pipe;
    if (run.input_from_pipe) {
      ASSERT_TRUE(WRITE_ALL_OF(pipe.write_end.get(), text));
      // The test's own write end has to go before the run: while it is open, the program would
      // wait for more input instead of seeing the end.
      pipe.write_end.reset();
      o.stdin_handle = pipe.read_end.get();
    } else {
      o.stdin_handle = in.get();
    }
    OWNED_FD out = OPEN_TO_WRITE(dir.file("STDOUT"));
    o.stdout_handle = out.get();
    const PROGRAM_RESULT result = RUN_IN_TERMINAL(o);
    EXPECT_EQ(result.exit_status, 0) << label;
    const std::string written = READ_FILE(dir.file(run.output == "-" ? "STDOUT" : run.output));
    EXPECT_TRUE(written == STRIP_MODEL(text)) << label << ": " << written.size() << " bytes";
    // With a named output, standard output must stay empty: neither text nor screen drawing may
    // land there.
    if (run.output != "-") {
      EXPECT_EQ(READ_FILE(dir.file("STDOUT")), "") << label;
    }
    // A "-" taken for an ordinary name would have left a file called that in the directory.
    EXPECT_FALSE(FILE_EXISTS(dir.file("-"))) << label;

    // The screen is on the terminal, as for files, with the names as typed.
    const TERMINAL_SCREEN screen = SHOW(result);
    EXPECT_EQ(screen.row_text(5), "Striping File: " + run.arguments[0]) << label;
    EXPECT_EQ(screen.row_text(7), "Output File  : " + run.arguments[1]) << label;
    EXPECT_FULL_TRACK(screen, label);
    EXPECT_SEGMENTS(screen, 18, 1, {{U"Run Complete", MAGENTA}});
  }
}

// The length of a file on standard input can be known in advance, so the bar can grow during the
// read. The 1 GiB makes the run long enough to see that: spread evenly over 40 cells, one cell
// stands for about 26.8 million bytes.
TEST_F(E2EStreams, FileOnStandardInputShowsRealProgress) {
  const off_t size = off_t{1} << 30;
  if (!MAKE_SPARSE_FILE(dir.file("BIG.BIN"), size, {{0, text}})) GTEST_SKIP() << "no sparse file";
  OWNED_FD in = OPEN_TO_READ(dir.file("BIG.BIN"));
  OWNED_FD out = OPEN_TO_WRITE(dir.file("OUT.TXT"));
  PROGRAM_OPTIONS o = options({"-", "-"});
  o.stdin_handle = in.get();
  o.stdout_handle = out.get();
  o.wait_for = FULL_BLOCK;
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(o);
  EXPECT_TRUE(result.seen_mid_run) << "the bar grows while the input is read";
  EXPECT_EQ(result.exit_status, 0);
  // Only the first 70,000 bytes were written; the rest of the sparse file reads as zero bytes, and
  // none of them may reach the output.
  EXPECT_TRUE(READ_FILE(dir.file("OUT.TXT")) == STRIP_MODEL(text));
  // Counted in the raw terminal output, not on the final screen, so a cell drawn twice fails as
  // well.
  EXPECT_EQ(COUNT(result.terminal, FULL_BLOCK), 40u);
  EXPECT_EQ(COUNT(result.terminal, "Bytes Read"), 0u) << "a known length needs no count";
}

TEST_F(E2EStreams, PipeOnStandardInputShowsTheFrameAndFillsTheBarAtItsEnd) {
  PIPE pipe;
  OWNED_FD out = OPEN_TO_WRITE(dir.file("OUT.TXT"));
  // Written to the terminal once the program has had the first part and time to show it, just
  // before the input ends: every filled cell must come after it.
  const std::string marker = "\x1b]2;input ends\x07";
  const std::string first = text.substr(0, 20000);
  const std::string rest = text.substr(20000);
  // Nobody reads the pipe before the run starts, so this first part must fit its buffer (65,536
  // bytes by default on Linux); a longer one could block here for good.
  ASSERT_TRUE(WRITE_ALL_OF(pipe.write_end.get(), first));
  PROGRAM_OPTIONS o = options({"-", "-"});
  o.stdin_handle = pipe.read_end.get();
  o.stdout_handle = out.get();
  o.wait_for = TRACK_END;
  o.when_seen = [&](pid_t program) {
    WRITE_ALL_OF(pipe.write_end.get(), rest);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Standard input and output are redirected, so the program's descriptor 2 is what still leads
    // to the terminal. Writing through it puts the marker in the same byte stream as the drawing,
    // which makes their order comparable.
    const int terminal = open(("/proc/" + std::to_string(program) + "/fd/2").c_str(), O_WRONLY);
    if (terminal >= 0) {
      WRITE_ALL_OF(terminal, marker);
      close(terminal);
    }
    // Must come after the marker: closing the pipe ends the input, and from then on the program
    // may fill the bar.
    pipe.write_end.reset();
  };
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(o);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_TRUE(READ_FILE(dir.file("OUT.TXT")) == STRIP_MODEL(text));
  const size_t marker_at = result.terminal.find(marker);
  // Without this stop a lost marker would be npos, and the check that the frame comes before it
  // would pass for nothing.
  ASSERT_NE(marker_at, std::string::npos);
  EXPECT_LT(result.terminal.find(TRACK_END), marker_at) << "the frame is drawn at once";
  // A block that never came would be npos and pass here too; the count of 40 below rules that out.
  EXPECT_GT(result.terminal.find(FULL_BLOCK), marker_at) << "no cell before the input ends";
  EXPECT_EQ(COUNT(result.terminal, FULL_BLOCK), 40u);
  EXPECT_FULL_TRACK(SHOW(result), "pipe");
}

TEST_F(E2EStreams, PipeShowsTheBytesReadAboveTheBarAFewTimesASecondAtMost) {
  PIPE pipe;
  OWNED_FD out = OPEN_TO_WRITE(dir.file("OUT.TXT"));
  const std::string label = "Bytes Read";
  ASSERT_TRUE(WRITE_ALL_OF(pipe.write_end.get(), text.substr(0, 20000)));
  PROGRAM_OPTIONS o = options({"-", "-"});
  o.stdin_handle = pipe.read_end.get();
  o.stdout_handle = out.get();
  o.wait_for = label;
  // The rest of the input and its end come only after the label has been seen, so a program that
  // showed the count only at the end would wait for an end that does not come.
  o.when_seen = [&](pid_t) {
    WRITE_ALL_OF(pipe.write_end.get(), text.substr(20000));
    pipe.write_end.reset();
  };
  const auto started = std::chrono::steady_clock::now();
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(o);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_TRUE(result.seen_mid_run) << "the count shows while the pipe is still open";
  EXPECT_TRUE(READ_FILE(dir.file("OUT.TXT")) == STRIP_MODEL(text));
  // Each showing draws the label: once at the start, once at the end, and at most four times a
  // second in between, however long the run took.
  EXPECT_LE(COUNT(result.terminal, label), 2u + static_cast<size_t>(4 * seconds) + 1u);
  const TERMINAL_SCREEN screen = SHOW(result);
  EXPECT_SEGMENTS(screen, 9, 10, {{U"Bytes Read", CYAN}, {U":", WHITE}, {U" 70,000", YELLOW}});
  // The whole row is compared, so digits left over from an earlier count would show up here.
  EXPECT_EQ(screen.row_text(9), "         Bytes Read: 70,000");
  EXPECT_FULL_TRACK(screen, "pipe");
  EXPECT_EMPTY_ROWS(screen, {8, 13, 14});
  EXPECT_SEGMENTS(screen, 15, 1, {{U"Done Stripping.", MAGENTA}});
}

TEST_F(E2EStreams, APipeThatPausesShowsEveryByteReadBeforeThePause) {
  // The first part comes at once, far faster than the count's rate; then the writer pauses with
  // the pipe open. The count of the whole first part must show while the program waits.
  PIPE pipe;
  OWNED_FD out = OPEN_TO_WRITE(dir.file("OUT.TXT"));
  ASSERT_TRUE(WRITE_ALL_OF(pipe.write_end.get(), text.substr(0, 20000)));
  PROGRAM_OPTIONS o = options({"-", "-"});
  o.stdin_handle = pipe.read_end.get();
  o.stdout_handle = out.get();
  // The exact count of the first part. The writer goes on only once it appears, so a last update
  // held back by the rate limit and never made up for would leave both sides waiting.
  o.wait_for = "20,000";
  o.when_seen = [&](pid_t) {
    WRITE_ALL_OF(pipe.write_end.get(), text.substr(20000));
    pipe.write_end.reset();
  };
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(o);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_TRUE(result.seen_mid_run) << "the count stood behind the bytes read";
  EXPECT_TRUE(READ_FILE(dir.file("OUT.TXT")) == STRIP_MODEL(text));
  EXPECT_EQ(SHOW(result).row_text(9), "         Bytes Read: 70,000");
}

// An empty file given by name is refused, but an empty standard input is a good run with an empty
// result, be it a pipe or a file.
TEST_F(E2EStreams, EmptyStandardInputIsAnEmptyOutput) {
  dir.write("EMPTY.TXT", "");
  for (const bool from_pipe : {false, true}) {
    const std::string label = from_pipe ? "pipe" : "file";
    // Old content makes the check mean something: the run must cut the file to nothing, not just
    // leave it alone.
    dir.write("OUT.TXT", "old");
    PIPE pipe;
    pipe.write_end.reset();
    OWNED_FD in = OPEN_TO_READ(dir.file("EMPTY.TXT"));
    PROGRAM_OPTIONS o = options({"-", "OUT.TXT"});
    o.stdin_handle = from_pipe ? pipe.read_end.get() : in.get();
    const PROGRAM_RESULT result = RUN_IN_TERMINAL(o);
    EXPECT_EQ(result.exit_status, 0) << label;
    EXPECT_EQ(READ_FILE(dir.file("OUT.TXT")), "") << label;
    const TERMINAL_SCREEN screen = SHOW(result);
    EXPECT_EQ(FIND_ON_SCREEN(screen, "That file was not able to be opened").first, 0) << label;
    // Even with no bytes to measure progress by, the bar must end full.
    EXPECT_FULL_TRACK(screen, label);
    EXPECT_SEGMENTS(screen, 15, 1, {{U"Done Stripping.", MAGENTA}});
  }
}

TEST_F(E2EStreams, StandardOutputThatTakesNothingIsAWriteFailure) {
  dir.write("IN.TXT", text);
  for (const bool to_pipe : {true, false}) {
    const std::string label = to_pipe ? "pipe without a reader" : "/dev/full";
    PIPE pipe;
    // With no reader left, a write to the pipe raises SIGPIPE, which by default kills the writer.
    // The check for signal 0 below shows that the program lives on to report the failure;
    // /dev/full fails each write with "no space" instead.
    pipe.read_end.reset();
    OWNED_FD full(open("/dev/full", O_WRONLY | O_CLOEXEC));
    PROGRAM_OPTIONS o = options({"IN.TXT", "-"});
    o.stdout_handle = to_pipe ? pipe.write_end.get() : full.get();
    const PROGRAM_RESULT result = RUN_IN_TERMINAL(o);
    EXPECT_EQ(result.signal, 0) << label;
    EXPECT_EQ(result.exit_status, 1) << label;
    const TERMINAL_SCREEN screen = SHOW(result);
    EXPECT_SEGMENTS(screen, 13, 1, {{U"Unable to write output file", BLINKING_RED}});
    EXPECT_SEGMENTS(screen, 18, 1, {{U"Run Complete", MAGENTA}});
    EXPECT_TRUE(READ_FILE(dir.file("IN.TXT")) == text) << label;
  }
}

// The same file must be recognised by what it is, not by its name: HARD.TXT is a second name for
// IN.TXT, and "-" gives no name at all.
TEST_F(E2EStreams, StandardStreamThatIsTheOtherFileIsRefused) {
  struct CASE {
    std::vector<std::string> arguments;
    bool stdin_is_input;   // standard input is IN.TXT
    bool stdout_is_input;  // standard output appends to IN.TXT
  };
  const CASE cases[] = {
      {{"-", "IN.TXT"}, true, false},
      {{"-", "HARD.TXT"}, true, false},
      {{"IN.TXT", "-"}, false, true},
      {{"-", "-"}, true, true},
  };
  for (const CASE& run : cases) {
    const std::string label = run.arguments[0] + " " + run.arguments[1];
    // link() fails when the new name already exists, so the one from the case before has to go
    // first.
    std::filesystem::remove(dir.file("HARD.TXT"));
    dir.write("IN.TXT", text);
    ASSERT_EQ(link(dir.file("IN.TXT").c_str(), dir.file("HARD.TXT").c_str()), 0);
    OWNED_FD in = OPEN_TO_READ(dir.file("IN.TXT"));
    // Opened in every case, even where it is not handed over, so the open itself must leave the
    // text whole. Whatever a run did write through it would land behind the text and fail the
    // comparison below.
    OWNED_FD append = OPEN_TO_WRITE(dir.file("IN.TXT"), O_APPEND);
    PROGRAM_OPTIONS o = options(run.arguments);
    if (run.stdin_is_input) o.stdin_handle = in.get();
    if (run.stdout_is_input) o.stdout_handle = append.get();
    const PROGRAM_RESULT result = RUN_IN_TERMINAL(o);
    EXPECT_EQ(result.exit_status, 1) << label;
    EXPECT_TRUE(READ_FILE(dir.file("IN.TXT")) == text) << label << ": the input must be untouched";
    const TERMINAL_SCREEN screen = SHOW(result);
    // The message stands in the row below the output name and starts in the column just after it.
    // "Output File  : " takes 15 columns, so the name starts in column 16: "-" puts the message at
    // 17, "IN.TXT" at 22.
    const int column = 16 + static_cast<int>(run.arguments[1].size());
    EXPECT_SEGMENTS(screen, 8, column, {{U"Input and output are the same file", BLINKING_RED}});
    EXPECT_EQ(result.terminal.find(TRACK_END), std::string::npos) << label << ": no bar";
  }
}

// With no terminal the messages come out on standard error. The exact comparison of OUT.TXT shows
// that none of them got into the stripped text.
TEST_F(E2EStreams, WithoutATerminalOnlyTheTextGoesToStandardOutput) {
  dir.write("IN.TXT", text);
  OWNED_FD in = OPEN_TO_READ(dir.file("IN.TXT"));
  OWNED_FD out = OPEN_TO_WRITE(dir.file("OUT.TXT"));
  PROGRAM_OPTIONS o = options({"-", "-"});
  o.stdin_handle = in.get();
  o.stdout_handle = out.get();
  const PROGRAM_RESULT result = RUN_WITHOUT_TERMINAL(o);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_TRUE(READ_FILE(dir.file("OUT.TXT")) == STRIP_MODEL(text));
  // The line end right after the name shows that the message is a plain line, with no colour or
  // cursor codes behind it.
  EXPECT_NE(result.error.find("Striping File: -\n"), std::string::npos) << result.error;
  EXPECT_NE(result.error.find("Run Complete\n"), std::string::npos) << result.error;
}

}  // namespace
