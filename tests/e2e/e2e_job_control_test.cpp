// A run under a job-control shell in a pseudo-terminal, with real signals: stops and continues
// however they come (Ctrl-Z, kill -STOP, a continue right after the stop), a resize, the cursor
// hidden while the window is drawn, and a run in the background that draws nothing until fg.
// Needs Linux: a pseudo-terminal, job control and /proc.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "e2e/fault_files.h"
#include "e2e/job_control.h"
#include "e2e/screen_expect.h"
#include "e2e/stream_handles.h"
#include "support/byte_rule.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/terminal_screen.h"

namespace {

// The right end of the bar's track: the window is drawn and the input is being read.
const std::string TRACK_END = "┤";
// Part of the banner, which only the first drawing and a repaint send.
const std::string REPAINTED = "Presents";
const std::string HIDE_CURSOR = "\x1b[?25l";

// A run reading a pipe the test fills, so that it lasts as long as the test wants: `-` in,
// OUT.TXT out, as a job of a small shell.
class E2EJobControl : public ::testing::Test {
 protected:
  TEMP_DIR dir;
  PIPE input;
  const std::string text = COLOURED_TEXT(60000);

  PROGRAM_OPTIONS options() {
    PROGRAM_OPTIONS options;
    options.arguments = {"-", "OUT.TXT", "NORAM"};
    options.directory = dir.path();
    options.stdin_handle = input.read_end.get();
    options.as_shell_job = true;
    return options;
  }
  // Puts the `part`-th of four parts of the text into the pipe; the last one ends the input.
  void feed(int part) {
    const size_t quarter = text.size() / 4;
    EXPECT_TRUE(WRITE_ALL_OF(input.write_end.get(),
                             text.substr(part * quarter, part == 3 ? std::string::npos : quarter)));
    if (part == 3) input.write_end.reset();
  }
  // Waits until the program has taken everything from the pipe so far.
  bool wait_until_read() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int waiting = 0;
    while (ioctl(input.write_end.get(), FIONREAD, &waiting) == 0 && waiting > 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // The run went on to the end and wrote the whole output.
  void expect_whole_run(const PROGRAM_RESULT& result, const std::string& label) {
    EXPECT_EQ(result.exit_status, 0) << label << ", signal " << result.signal;
    EXPECT_TRUE(READ_FILE(dir.file("OUT.TXT")) == STRIP_MODEL(text)) << label;
    const TERMINAL_SCREEN screen = SHOW(result);
    EXPECT_EQ(screen.row_text(2), BANNER) << label;
    EXPECT_NE(FIND_ON_SCREEN(screen, "Run Complete").first, 0) << label;
    EXPECT_EQ(FIND_ON_SCREEN(screen, "Stopped").first, 0) << label << ": not repainted";
    EXPECT_TRUE(screen.cursor_visible()) << label;
  }
};

TEST_F(E2EJobControl, AContinueWhileTheStopIsPreparedNeverLeavesTheRunStopped) {
  // A continue that comes while the stop is being prepared cancels it; one spent before the stop
  // took effect made the stop last for good. Here the stop is prepared on a terminal whose output
  // is paused (Ctrl-S), which the preparing must not wait for, and the continue comes meanwhile.
  const off_t size = off_t{1} << 30;
  if (!MAKE_SPARSE_FILE(dir.file("BIG.BIN"), size, {{0, text}})) {
    GTEST_SKIP() << "no 1 GiB sparse file here";
  }
  bool stuck = true;
  PROGRAM_OPTIONS run = options();
  run.arguments = {"BIG.BIN", "OUT.TXT", "NORAM"};
  run.stdin_handle = -1;
  run.during_run = [&](const RUNNING_PROGRAM& program) {
    if (program.wait_for(TRACK_END, 0) == std::string::npos) return;
    program.type("\x13");
    kill(program.job, SIGTSTP);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(program.job, SIGCONT);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    program.type("\x11");
    stuck = !WAIT_UNTIL_RUNNING(program.job);
    if (stuck) kill(program.job, SIGCONT);
  };
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(run);
  EXPECT_FALSE(stuck) << "stopped for good";
  EXPECT_EQ(result.exit_status, 0) << "signal " << result.signal;
  EXPECT_TRUE(READ_FILE(dir.file("OUT.TXT")) == STRIP_MODEL(text));
  EXPECT_EQ(SHOW(result).row_text(2), BANNER);
}

// How the job is stopped: with the suspend key, which the program sees, or by SIGSTOP, which it
// never sees; each is continued as fg continues it.
struct STOP_CASE {
  const char* how;
  int signal_number;
};

TEST_F(E2EJobControl, EveryStopInARunEndsInARepaintAndEachSuspendKeyResetsTheTerminal) {
  const STOP_CASE cases[] = {{"Ctrl-Z", SIGTSTP}, {"kill -STOP", SIGSTOP}};
  for (const STOP_CASE& stop : cases) {
    input = PIPE();
    bool stopped[2] = {false, false};
    bool repainted[2] = {false, false};
    PROGRAM_OPTIONS run = options();
    run.during_run = [&](const RUNNING_PROGRAM& program) {
      feed(0);
      if (program.wait_for(TRACK_END, 0) == std::string::npos) return feed(3);
      size_t from = 0;
      for (int round = 0; round < 2; ++round) {
        stopped[round] = STOP_OVERWRITE_AND_CONTINUE(
            program.job, [] {}, stop.signal_number);
        const size_t shell_at = program.wait_for(SHELL_TEXT, from);
        if (shell_at == std::string::npos) break;
        from = shell_at + SHELL_TEXT.size();
        // More input: the program reads it and draws, the repaint first.
        feed(round + 1);
        repainted[round] = program.wait_for(REPAINTED, from) != std::string::npos;
      }
      feed(3);
    };
    const PROGRAM_RESULT result = RUN_IN_TERMINAL(run);
    for (int round = 0; round < 2; ++round) {
      EXPECT_TRUE(stopped[round]) << stop.how << " " << round + 1 << " did not stop the run";
      EXPECT_TRUE(repainted[round]) << stop.how << " " << round + 1 << ": no repaint";
    }
    expect_whole_run(result, stop.how);
    if (stop.signal_number != SIGTSTP) continue;
    // At each stop the shell's text came out in the terminal's own colours, its cursor shown.
    size_t at = 0;
    for (int round = 0; round < 2; ++round) {
      at = result.terminal.find(SHELL_TEXT, at);
      ASSERT_NE(at, std::string::npos) << round + 1;
      at += SHELL_TEXT.size();
      TERMINAL_SCREEN at_stop(80, 25);
      at_stop.feed(result.terminal.substr(0, at));
      EXPECT_TRUE(at_stop.cell(1, 1).default_colour) << "stop " << round + 1;
      EXPECT_TRUE(at_stop.cursor_visible()) << "stop " << round + 1;
    }
  }
}

// Resizes the terminal the program draws on, as a terminal window does when dragged: the system
// sends SIGWINCH to the terminal's foreground group.
void RESIZE_ITS_TERMINAL(pid_t program, int columns, int rows) {
  const OWNED_FD terminal(open(("/proc/" + std::to_string(program) + "/fd/2").c_str(), O_WRONLY));
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  EXPECT_EQ(ioctl(terminal.get(), TIOCSWINSZ, &size), 0);
}

TEST_F(E2EJobControl, AResizeRepaintsTheWindow) {
  bool repainted = false;
  PROGRAM_OPTIONS run = options();
  run.during_run = [&](const RUNNING_PROGRAM& program) {
    feed(0);
    if (program.wait_for(TRACK_END, 0) == std::string::npos) return feed(3);
    // Something else wrote over the window (the terminal's own reflow, say), then the resize.
    WRITE_TO_ITS_TERMINAL(program.job, SHELL_TEXT);
    const size_t shell_at = program.wait_for(SHELL_TEXT, 0);
    RESIZE_ITS_TERMINAL(program.job, 100, 30);
    feed(1);
    repainted = shell_at != std::string::npos &&
                program.wait_for(REPAINTED, shell_at, 4) != std::string::npos;
    for (int part = 2; part < 4; ++part) feed(part);
  };
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(run);
  EXPECT_TRUE(repainted) << "no repaint after the resize";
  expect_whole_run(result, "resized");
}

// The screen `stream` leaves up to the first `marker` at `from` or after it, the marker included.
TERMINAL_SCREEN SHOWN_UP_TO(const std::string& stream, const std::string& marker, size_t from = 0) {
  TERMINAL_SCREEN screen(80, 25);
  const size_t at = stream.find(marker, from);
  EXPECT_NE(at, std::string::npos) << "no \"" << marker << "\"";
  screen.feed(stream.substr(0, at == std::string::npos ? 0 : at + marker.size()));
  return screen;
}

TEST_F(E2EJobControl, TheCursorIsHiddenWhileTheWindowIsDrawnAndShownHoweverTheRunEnds) {
  dir.write("IN.TXT", text);
  const std::vector<std::string> runs[] = {{"IN.TXT", "OUT.TXT"}, {"MISSING"}, {}};
  for (const auto& arguments : runs) {
    const std::string label = arguments.empty() ? "no argument" : arguments[0];
    const PROGRAM_RESULT result = RUN_IN_TERMINAL(arguments, dir.path());
    EXPECT_NE(result.terminal.find(HIDE_CURSOR), std::string::npos) << label;
    if (!arguments.empty()) {
      EXPECT_FALSE(SHOWN_UP_TO(result.terminal, REPAINTED).cursor_visible()) << label;
    }
    EXPECT_TRUE(SHOW(result).cursor_visible()) << label << ": at the end";
  }

  // Ended by an interruption, and stopped and continued in mid-run.
  for (const int signal_number : {SIGINT, SIGTERM, SIGTSTP}) {
    input = PIPE();
    PROGRAM_OPTIONS run = options();
    run.during_run = [&](const RUNNING_PROGRAM& program) {
      feed(0);
      if (program.wait_for(TRACK_END, 0) == std::string::npos) return feed(3);
      if (signal_number != SIGTSTP) {
        kill(program.job, signal_number);
        return feed(3);
      }
      STOP_OVERWRITE_AND_CONTINUE(program.job, [] {});
      for (int part = 1; part < 4; ++part) feed(part);
    };
    const PROGRAM_RESULT result = RUN_IN_TERMINAL(run);
    const std::string label = strsignal(signal_number);
    EXPECT_FALSE(SHOWN_UP_TO(result.terminal, TRACK_END).cursor_visible()) << label;
    EXPECT_TRUE(SHOW(result).cursor_visible()) << label << ": at the end";
    if (signal_number != SIGTSTP) {
      EXPECT_EQ(result.signal, signal_number) << label;
      continue;
    }
    EXPECT_EQ(result.exit_status, 0) << label;
    EXPECT_TRUE(SHOWN_UP_TO(result.terminal, SHELL_TEXT).cursor_visible()) << "at the stop";
    const size_t shell_at = result.terminal.find(SHELL_TEXT);
    EXPECT_FALSE(SHOWN_UP_TO(result.terminal, REPAINTED, shell_at).cursor_visible())
        << "hidden again for the repaint";
  }

  // A terminal that takes no escape sequences is sent none.
  PROGRAM_OPTIONS dumb;
  dumb.arguments = {"IN.TXT", "OUT.TXT"};
  dumb.directory = dir.path();
  dumb.environment = {"TERM=dumb"};
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(dumb);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.terminal.find("\x1b[?25"), std::string::npos);
}

// Waits until the job has the terminal (`has_it`) or not, as the shell's fg or bg left it.
bool WAIT_UNTIL_FOREGROUND(const RUNNING_PROGRAM& program, bool has_it) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while ((tcgetpgrp(program.master) == program.job) != has_it) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// How the run comes to be in the background: started there (`vornstrip ... &`) or stopped and
// sent there (Ctrl-Z, then `bg`); with or without `stty tostop`.
struct BACKGROUND_CASE {
  const char* how;
  bool started_there;
  bool tostop;
};

TEST_F(E2EJobControl, ARunInTheBackgroundDrawsNothingNeverStopsAndRepaintsOnFg) {
  const BACKGROUND_CASE cases[] = {
      {"started with &", true, false},
      {"started with &, tostop", true, true},
      {"Ctrl-Z then bg, tostop", false, true},
  };
  // Written to the terminal when the run goes to the background and when it comes back: what the
  // program sent between them, it sent from the background.
  const std::string went = "\x1b]2;background\x07";
  const std::string came = "\x1b]2;foreground\x07";
  for (const BACKGROUND_CASE& background : cases) {
    input = PIPE();
    bool read_meanwhile = false;
    char state_meanwhile = '?';
    PROGRAM_OPTIONS run = options();
    run.in_background = background.started_there;
    run.stop_background_writes = background.tostop;
    run.during_run = [&](const RUNNING_PROGRAM& program) {
      if (!background.started_there) {
        feed(0);
        if (program.wait_for(TRACK_END, 0) == std::string::npos) return feed(3);
        kill(program.job, SIGTSTP);
        WAIT_UNTIL_STOPPED(program.job);
      }
      WRITE_TO_ITS_TERMINAL(program.job, went);
      if (!background.started_there) {
        kill(program.shell, SIGUSR2);
        EXPECT_TRUE(WAIT_UNTIL_FOREGROUND(program, false)) << background.how;
      }
      // It goes on reading and stripping there, and would draw if it drew at all.
      feed(background.started_there ? 0 : 1);
      read_meanwhile = wait_until_read();
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      state_meanwhile = PROCESS_STATE(program.job);
      WRITE_TO_ITS_TERMINAL(program.job, came);
      kill(program.shell, SIGUSR1);
      EXPECT_TRUE(WAIT_UNTIL_FOREGROUND(program, true)) << background.how;
      for (int part = background.started_there ? 1 : 2; part < 4; ++part) feed(part);
    };
    const PROGRAM_RESULT result = RUN_IN_TERMINAL(run);
    EXPECT_TRUE(read_meanwhile) << background.how << ": the run did not go on in the background";
    EXPECT_NE(state_meanwhile, 'T') << background.how << ": stopped in the background";
    const size_t went_at = result.terminal.find(went);
    const size_t came_at = result.terminal.find(came);
    ASSERT_NE(came_at, std::string::npos) << background.how;
    ASSERT_NE(went_at, std::string::npos) << background.how;
    EXPECT_EQ(came_at, went_at + went.size())
        << background.how
        << ": drawn from the background: " << result.terminal.substr(went_at + went.size(), 200);
    expect_whole_run(result, background.how);
  }
}

}  // namespace
