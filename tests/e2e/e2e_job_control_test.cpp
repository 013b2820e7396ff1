// A run under a job-control shell in a pseudo-terminal, with real signals: stops and continues
// however they come (Ctrl-Z, kill -STOP, a continue right after the stop), resizes, the cursor
// hidden and typed keys not echoed while the window is drawn, and a run in the background that
// draws nothing until fg.
// Needs Linux: a pseudo-terminal, job control and /proc.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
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

TEST_F(E2EJobControl, AStopWithAContinueRightBehindItNeverLeavesTheRunStopped) {
  // A supervisor's `kill -TSTP` and `kill -CONT` at once, hundreds of times, the continue a little
  // later each time, so that it comes at every point of the stop's preparing: the run always goes
  // on. A continue spent between a handler's look and its own stop made about one pair in fifty
  // stop for good.
  constexpr int pairs = 1000;
  int stuck_at = -1;
  PROGRAM_OPTIONS run = options();
  run.during_run = [&](const RUNNING_PROGRAM& program) {
    feed(0);
    if (program.wait_for(TRACK_END, 0) == std::string::npos) return feed(3);
    for (int pair = 0; pair < pairs && stuck_at < 0; ++pair) {
      kill(program.job, SIGTSTP);
      std::atomic<int> spin = 0;
      while (spin.fetch_add(1, std::memory_order_relaxed) < pair * 331 % 100000) {
      }
      kill(program.job, SIGCONT);
      // A run left stopped reads nothing more.
      EXPECT_TRUE(WRITE_ALL_OF(input.write_end.get(), "x"));
      if (!wait_until_read()) stuck_at = pair;
    }
    if (stuck_at >= 0) kill(program.job, SIGCONT);
    input.write_end.reset();
  };
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(run);
  EXPECT_EQ(stuck_at, -1) << "left stopped after pair " << stuck_at + 1;
  EXPECT_EQ(result.exit_status, 0) << "signal " << result.signal;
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

// The count the window shows once `bytes` have been read, as the terminal receives it: " 15,000"
// (the words before it come in other colours).
std::string COUNT_TEXT(size_t bytes) {
  const std::string digits = std::to_string(bytes);
  std::string text = " ";
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

// The rows of a screen, the time of the run (which two runs need not share) left out.
std::vector<std::string> ROWS_OF(const TERMINAL_SCREEN& screen) {
  std::vector<std::string> rows;
  for (int row = 1; row <= screen.rows(); ++row) {
    const std::string text = screen.row_text(row);
    rows.push_back(text.rfind("Total Time was:", 0) == 0 ? "Total Time was: ..." : text);
  }
  return rows;
}

// The window a run started at `columns` x `rows` shows once the first `parts` quarters of `text`
// have been read from its pipe (all four: at its end).
std::vector<std::string> STARTED_AT(const PROGRAM_OPTIONS& like, const std::string& text, int parts,
                                    int columns, int rows) {
  PIPE input;
  PROGRAM_OPTIONS run = like;
  run.stdin_handle = input.read_end.get();
  run.columns = columns;
  run.rows = rows;
  const size_t quarter = text.size() / 4;
  std::vector<std::string> shown;
  run.during_run = [&](const RUNNING_PROGRAM& program) {
    EXPECT_TRUE(WRITE_ALL_OF(input.write_end.get(), text.substr(0, parts * quarter)));
    if (parts < 4) {
      EXPECT_NE(program.wait_for(COUNT_TEXT(parts * quarter), 0), std::string::npos);
      TERMINAL_SCREEN screen(columns, rows);
      screen.feed(program.terminal());
      shown = ROWS_OF(screen);
    }
    EXPECT_TRUE(WRITE_ALL_OF(input.write_end.get(), text.substr(parts * quarter)));
    input.write_end.reset();
  };
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(run);
  if (parts < 4) return shown;
  TERMINAL_SCREEN screen(columns, rows);
  screen.feed(result.terminal);
  return ROWS_OF(screen);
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

TEST_F(E2EJobControl, AResizedWindowIsDrawnAsARunStartedAtItsSizeWouldDrawIt) {
  // Narrower, then as wide as at the start again, then shorter to the end: after each resize the
  // window, and everything drawn later, stands where a run started at that size puts it, even
  // over what something else wrote meanwhile. The bar's track stays on its own row, never on the
  // scale below it, and the closing lines scroll as at that size rather than pile up.
  struct STEP {
    int columns;
    int rows;
  };
  const STEP steps[] = {{60, 25}, {80, 25}, {80, 15}};
  const size_t quarter = text.size() / 4;
  // The stream as a terminal resized at those points shows it, and where it was resized.
  std::vector<size_t> resized_at;
  std::vector<std::string> seen[3];
  PROGRAM_OPTIONS run = options();
  run.during_run = [&](const RUNNING_PROGRAM& program) {
    feed(0);
    if (program.wait_for(COUNT_TEXT(quarter), 0) == std::string::npos) return feed(3);
    WRITE_TO_ITS_TERMINAL(program.job, SHELL_TEXT);
    if (program.wait_for(SHELL_TEXT, 0) == std::string::npos) return feed(3);
    for (int step = 0; step < 3; ++step) {
      // The program has drawn all it read and waits for more: nothing of it crosses the resize.
      resized_at.push_back(program.terminal().size());
      RESIZE_ITS_TERMINAL(program.job, steps[step].columns, steps[step].rows);
      feed(step + 1);
      if (step == 2) break;
      const size_t count_at = program.wait_for(COUNT_TEXT((step + 2) * quarter), resized_at.back());
      EXPECT_NE(count_at, std::string::npos) << "step " << step + 1;
      TERMINAL_SCREEN screen(80, 25);
      const std::string stream = program.terminal();
      size_t from = 0;
      for (int done = 0; done <= step; ++done) {
        screen.feed(stream.substr(from, resized_at[done] - from));
        screen.resize(steps[done].columns, steps[done].rows);
        from = resized_at[done];
      }
      screen.feed(stream.substr(from));
      seen[step] = ROWS_OF(screen);
    }
  };
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(run);
  ASSERT_EQ(resized_at.size(), 3U);
  TERMINAL_SCREEN screen(80, 25);
  size_t from = 0;
  for (int step = 0; step < 3; ++step) {
    screen.feed(result.terminal.substr(from, resized_at[step] - from));
    screen.resize(steps[step].columns, steps[step].rows);
    from = resized_at[step];
  }
  screen.feed(result.terminal.substr(from));
  seen[2] = ROWS_OF(screen);
  for (int step = 0; step < 3; ++step) {
    const STEP& size = steps[step];
    const std::string label = std::to_string(size.columns) + "x" + std::to_string(size.rows);
    EXPECT_EQ(seen[step],
              STARTED_AT(options(), text, step == 2 ? 4 : step + 2, size.columns, size.rows))
        << "resized to " << label;
  }
  EXPECT_EQ(result.exit_status, 0) << "signal " << result.signal;
  EXPECT_TRUE(READ_FILE(dir.file("OUT.TXT")) == STRIP_MODEL(text));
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
// sent there (Ctrl-Z or kill -STOP, then `bg`); with or without `stty tostop`; and how it comes
// back: fg with a continue, or for a job that runs, the terminal handed back alone.
struct BACKGROUND_CASE {
  const char* how;
  bool started_there;
  bool tostop;
  int stop_signal = SIGTSTP;
  int fg_request = SIGUSR1;
};

TEST_F(E2EJobControl, ARunInTheBackgroundDrawsNothingNeverStopsAndRepaintsOnFg) {
  const BACKGROUND_CASE cases[] = {
      {"started with &", true, false},
      {"started with &, tostop", true, true},
      {"Ctrl-Z then bg, tostop", false, true},
      {"kill -STOP then bg, tostop", false, true, SIGSTOP},
      {"started with &, fg with no continue", true, false, SIGTSTP, SIGURG},
      {"Ctrl-Z then bg, fg with no continue", false, false, SIGTSTP, SIGURG},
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
        kill(program.job, background.stop_signal);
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
      kill(program.shell, background.fg_request);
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

// The modes the program finds its terminal in: those of a new pseudo-terminal, as each run's is.
termios NEW_TERMINAL_MODES() {
  int master = -1;
  int slave = -1;
  termios modes{};
  EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(tcgetattr(slave, &modes), 0);
  close(slave);
  close(master);
  return modes;
}

bool SAME_MODES(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

// Waits until the job has ended (its process is gone or waits to be reaped).
bool WAIT_UNTIL_ENDED(pid_t job) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (char state = PROCESS_STATE(job); state != 'Z' && state != '?'; state = PROCESS_STATE(job)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST_F(E2EJobControl, TypedKeysAreNotEchoedOverTheWindowAndItsModesComeBackHoweverItEnds) {
  // Letters typed while the window is drawn, then the run's end: at the end of its input, by
  // Ctrl-C, or by Ctrl-Z and a continue. The terminal echoes none of them, nor ^C or ^Z, over
  // the bar; at the stop and after the run its modes are those it had before the run.
  struct ENDING {
    const char* how;
    std::string key;
  };
  const ENDING endings[] = {{"at the end", ""}, {"Ctrl-C", "\x03"}, {"Ctrl-Z, then fg", "\x1a"}};
  const termios before = NEW_TERMINAL_MODES();
  for (const ENDING& ending : endings) {
    input = PIPE();
    termios at_stop = before;
    termios after{};
    bool ended = false;
    PROGRAM_OPTIONS run = options();
    run.during_run = [&](const RUNNING_PROGRAM& program) {
      feed(0);
      if (program.wait_for(TRACK_END, 0) == std::string::npos) return feed(3);
      // The line discipline takes the letters before the key after them: the run is stopped or
      // ended only once they would have been echoed.
      program.type("qzx" + ending.key);
      if (ending.key == "\x1a") {
        EXPECT_TRUE(WAIT_UNTIL_STOPPED(program.job));
        EXPECT_EQ(tcgetattr(program.master, &at_stop), 0);
        WRITE_TO_ITS_TERMINAL(program.job, SHELL_TEXT);
        kill(program.job, SIGCONT);
      }
      for (int part = 1; part < 4; ++part) feed(part);
      ended = WAIT_UNTIL_ENDED(program.job);
      EXPECT_EQ(tcgetattr(program.master, &after), 0);
    };
    const PROGRAM_RESULT result = RUN_IN_TERMINAL(run);
    EXPECT_TRUE(ended) << ending.how;
    for (const char* echo : {"qzx", "^C", "^Z"}) {
      EXPECT_EQ(result.terminal.find(echo), std::string::npos) << ending.how << ": " << echo;
    }
    EXPECT_TRUE(SAME_MODES(after, before)) << ending.how << ": the modes after the run";
    EXPECT_TRUE(SAME_MODES(at_stop, before)) << ending.how << ": the modes at the stop";
    if (ending.key == "\x03") {
      EXPECT_EQ(result.signal, SIGINT);
    } else {
      expect_whole_run(result, ending.how);
    }
  }
}

TEST_F(E2EJobControl, TypedKeysThatAreTheRunsInputAreEchoed) {
  // Standard input on the terminal, or the terminal by a name: the keys typed are the input, and
  // the terminal echoes them as ever, once, before the program writes their stripped copy.
  for (const char* input : {"-", "/dev/tty"}) {
    PROGRAM_OPTIONS run = RUN_OPTIONS({input, "OUT.TXT"}, dir.path());
    run.wait_for = "Output File";
    run.typed = std::string("typed line\n") + "\x04";
    const PROGRAM_RESULT result = RUN_IN_TERMINAL(run);
    EXPECT_EQ(result.exit_status, 0) << input;
    EXPECT_NE(result.terminal.find("typed line\r\n"), std::string::npos) << input << ": no echo";
    EXPECT_EQ(READ_FILE(dir.file("OUT.TXT")), "typed line\r\n") << input;
  }
}

}  // namespace
