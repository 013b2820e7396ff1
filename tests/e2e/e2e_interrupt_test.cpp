// Runs disturbed from outside: SIGINT, SIGTERM or SIGQUIT in mid-run, one on a terminal whose
// output is paused, a terminal that goes away with or without nohup, an input that grows while it
// is read, and a standard error that is closed or a pipe nobody reads.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/fault_files.h"
#include "e2e/screen_expect.h"
#include "e2e/stream_handles.h"
#include "support/byte_rule.h"
#include "support/failing_file.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/terminal_screen.h"

namespace {

// Once the right end of the track is on the terminal, the block loop has begun.
const std::string TRACK_END = "┤";
// What shows the terminal's cursor again (DECTCEM): the end of a run sends it once.
const std::string SHOW_CURSOR = "\x1b[?25h";

// A large input that costs no disk space and whose output can still be checked: text at the
// start, in the middle and at the end, NUL bytes between. Reading it takes long enough that a
// signal or a hang-up sent as the bar appears lands in mid-run.
class E2EInterrupt : public ::testing::Test {
 protected:
  TEMP_DIR dir;
  const off_t size = off_t{1} << 30;
  const std::string head = COLOURED_TEXT(100000);
  const std::string middle = COLOURED_TEXT(3000);
  const std::string tail = COLOURED_TEXT(7000);

  void SetUp() override {
    if (!MAKE_SPARSE_FILE(dir.file("BIG.BIN"), size,
                          {{0, head}, {size / 2, middle}, {size - 7000, tail}})) {
      GTEST_SKIP() << "no 1 GiB sparse file here";
    }
    ASSERT_EQ(mkdir(dir.file("ram").c_str(), 0755), 0);
  }
  std::string stripped() const {
    return STRIP_MODEL(head) + STRIP_MODEL(middle) + STRIP_MODEL(tail);
  }
  // Sends `signal_number` once the program has read (and written, a little) a sixteenth of the
  // input's size; `sent` tells whether it went.
  std::function<void(pid_t)> signal_once_read(int signal_number, bool& sent) const {
    return [this, signal_number, &sent](pid_t program) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (std::chrono::steady_clock::now() < deadline) {
        if (IO_BYTES(program) > size / 16) {
          sent = kill(program, signal_number) == 0;
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    };
  }
  PROGRAM_OPTIONS options(const std::string& staging) const {
    PROGRAM_OPTIONS options;
    options.arguments = {"BIG.BIN", "OUT.TXT", staging};
    options.directory = dir.path();
    options.wait_for = TRACK_END;
    return options;
  }
};

TEST_F(E2EInterrupt, SignalInMidRunLeavesASaneTerminalAndNoStagedFile) {
  // SIGQUIT ends the run by its own default action, a core dump: none is wanted here.
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  for (const int signal_number : {SIGINT, SIGTERM, SIGQUIT}) {
    for (const std::string staging : {"NORAM", "ram/"}) {
      const std::string label = std::string(strsignal(signal_number)) + ", " + staging;
      PROGRAM_OPTIONS interrupted = options(staging);
      interrupted.when_seen = [signal_number](pid_t program) { kill(program, signal_number); };
      const PROGRAM_RESULT result = RUN_IN_TERMINAL(interrupted);
      ASSERT_TRUE(result.seen_mid_run) << label << ": the run ended before the signal";
      EXPECT_EQ(result.signal, signal_number) << label << ", exit " << result.exit_status;

      EXPECT_EQ(LAST_SGR(result.terminal), "\x1b[0m") << label << ": attribute reset";
      TERMINAL_SCREEN screen(80, 25);
      screen.feed(result.terminal);
      EXPECT_EQ(screen.cursor_column(), 1) << label;
      EXPECT_GT(screen.cursor_row(), LAST_USED_ROW(screen)) << label << ": a fresh line";

      EXPECT_TRUE(NAMES_IN(dir.file("ram")).empty()) << label;
      // Staged, the destination is not made yet; written directly, the part is removed.
      EXPECT_FALSE(FILE_EXISTS(dir.file("OUT.TXT"))) << label;
      if (staging == "NORAM") {
        EXPECT_EQ(FIND_ON_SCREEN(screen, "OUT.TXT: removed, incomplete").first, 1) << label;
      }
      unlink(dir.file("OUT.TXT").c_str());
    }
  }
}

TEST_F(E2EInterrupt, QuietRunSaysWhatTheInterruptionRemovedAsOneOfItsLines) {
  // The handler's note shows a name as every line on standard error does: an ESC sequence, a BEL
  // and an LF in it as their glyphs, the note one line.
  const std::pair<std::string, std::string> names[] = {
      {"OUT.TXT", "OUT.TXT"},
      {"O\x1b[2J\x1b]2;X\a\nUT.TXT", "O\u2190[2J\u2190]2;X\u2022\u25D9UT.TXT"},
  };
  for (const auto& [name, shown] : names) {
    PROGRAM_OPTIONS quiet;
    quiet.arguments = {"-q", "BIG.BIN", name, "NORAM"};
    quiet.directory = dir.path();
    bool sent = false;
    // Nothing shows, and the output stays empty for most of the run (its text is at the input's
    // ends): the signal goes once the program has read (and written, a little) a sixteenth of the
    // input's size.
    quiet.when_started = signal_once_read(SIGINT, sent);
    const PROGRAM_RESULT result = RUN_WITHOUT_TERMINAL(quiet);
    ASSERT_TRUE(sent) << "the input was never read";
    EXPECT_EQ(result.signal, SIGINT) << "exit " << result.exit_status;
    EXPECT_EQ(result.error, "vornstrip: " + shown + ": removed, incomplete\n");
    EXPECT_FALSE(FILE_EXISTS(dir.file(name)));
  }
}

TEST_F(E2EInterrupt, SignalInMidRunRemovesTheFileALinkedOutputLeadsTo) {
  // The run cut the file the link leads to: that is the file it removes and names; the link is
  // not the run's to remove.
  ASSERT_EQ(mkdir(dir.file("real").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.file("into").c_str(), 0755), 0);
  const std::vector<std::pair<std::string, std::vector<std::string>>> runs = {
      {"LINK.TXT", {"BIG.BIN", "LINK.TXT", "NORAM"}},
      {"into/BIG.BIN", {"--no-staging", "-t", "into", "BIG.BIN"}},
  };
  for (const auto& [link, arguments] : runs) {
    dir.write("real/TARGET.TXT", "old");
    const std::string target = REAL_PATH(dir.file("real/TARGET.TXT"));
    ASSERT_EQ(symlink(target.c_str(), dir.file(link).c_str()), 0);
    PROGRAM_OPTIONS interrupted = options("NORAM");
    interrupted.arguments = arguments;
    interrupted.when_seen = [](pid_t program) { kill(program, SIGTERM); };
    const PROGRAM_RESULT result = RUN_IN_TERMINAL(interrupted);
    ASSERT_TRUE(result.seen_mid_run) << link << ": the run ended before the signal";
    EXPECT_EQ(result.signal, SIGTERM) << link << ", exit " << result.exit_status;
    TERMINAL_SCREEN screen(80, 25);
    screen.feed(result.terminal);
    EXPECT_EQ(FIND_ON_SCREEN(screen, target + ": removed, incomplete").first, 1) << link;
    EXPECT_FALSE(FILE_EXISTS(target)) << link << ": the cut target is left";
    struct stat entry {};
    EXPECT_EQ(lstat(dir.file(link).c_str(), &entry), 0) << link;
    EXPECT_TRUE(S_ISLNK(entry.st_mode)) << link;
  }
}

TEST_F(E2EInterrupt, FileTheInterruptionCannotRemoveIsNamed) {
  // An append-only directory: the output cut short, or the staged file, stays there.
  ASSERT_EQ(mkdir(dir.file("locked").c_str(), 0755), 0);
  const APPEND_ONLY_DIRECTORY locked(dir.file("locked"));
  if (!locked.why_not().empty()) GTEST_SKIP() << locked.why_not();
  const struct {
    std::vector<std::string> arguments;
    std::string note;
    std::string left;
  } cases[] = {
      {{"BIG.BIN", "locked/OUT.TXT", "NORAM"},
       "locked/OUT.TXT: incomplete, could not be removed",
       "OUT.TXT"},
      {{"BIG.BIN", "OUT.TXT", "locked/"},
       "The staged file could not be removed; it is left in locked/TMP1.$$$",
       "TMP1.$$$"},
  };
  for (const auto& c : cases) {
    PROGRAM_OPTIONS interrupted = options("NORAM");
    interrupted.arguments = c.arguments;
    interrupted.when_seen = [](pid_t program) { kill(program, SIGINT); };
    const PROGRAM_RESULT result = RUN_IN_TERMINAL(interrupted);
    ASSERT_TRUE(result.seen_mid_run) << c.left << ": the run ended before the signal";
    EXPECT_EQ(result.signal, SIGINT) << c.left << ", exit " << result.exit_status;
    TERMINAL_SCREEN screen(80, 25);
    screen.feed(result.terminal);
    EXPECT_EQ(FIND_ON_SCREEN(screen, c.note).first, 1) << c.left;
    EXPECT_EQ(NAMES_IN(dir.file("locked")).count(c.left), 1u) << c.left;
  }
}

TEST_F(E2EInterrupt, InterruptionAsTheOutputIsOpenedRemovesWhatTheOpenCut) {
  // strace sends SIGINT as the program enters the open of its output (the name, relative to the
  // program's directory, is the one it opens), which cuts it, or creates it where there was
  // none; the signal takes effect as the open returns, before the first write.
  if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/strace";
  dir.write("IN.TXT", head);
  for (const std::string staging : {"NORAM", "ram/", "NORAM, no output yet"}) {
    std::filesystem::remove(dir.file("OUT.TXT"));
    if (!staging.ends_with("yet")) dir.write("OUT.TXT", "old");
    PROGRAM_OPTIONS interrupted;
    interrupted.arguments = {"-q", "IN.TXT", "OUT.TXT", staging.substr(0, staging.find(','))};
    interrupted.directory = dir.path();
    interrupted.command = {"/usr/bin/strace",
                           "-o",
                           dir.file("trace.log"),
                           "-P",
                           staging != "ram/" ? "OUT.TXT" : "ram/TMP1.$$$",
                           "-e",
                           "trace=openat",
                           "-e",
                           "inject=openat:signal=SIGINT:when=1",
                           "--",
                           PROGRAM_PATH()};
    const PROGRAM_RESULT result = RUN_WITHOUT_TERMINAL(interrupted);
    const std::string trace = READ_FILE(dir.file("trace.log"));
    if (trace.find("SIGINT") == std::string::npos) {
      GTEST_SKIP() << "strace could not trace the program here: " << result.error;
    }
    EXPECT_NE(result.exit_status, 0) << staging;
    if (staging != "ram/") {
      // After what strace says of the path it traces, when the open found a file to cut.
      const std::string said = staging == "NORAM" ? result.error : "\n" + result.error;
      EXPECT_TRUE(said.ends_with("\nvornstrip: OUT.TXT: removed, incomplete\n")) << result.error;
      EXPECT_FALSE(FILE_EXISTS(dir.file("OUT.TXT")))
          << staging << ": the output the open made is left";
    } else {
      EXPECT_EQ(READ_FILE(dir.file("OUT.TXT")), "old") << "the destination is not touched";
    }
    EXPECT_TRUE(NAMES_IN(dir.file("ram")).empty()) << staging;
  }
}

TEST_F(E2EInterrupt, OnATerminalThatTakesNothingTheEndRemovesTheStagedFileAtOnce) {
  // The terminal's output paused (Ctrl-S): the run waits in its next write to it, and the end
  // must neither wait for the terminal nor leave the staged file to a second interruption.
  bool ended_while_paused = false;
  std::set<std::string> staged_after;
  PROGRAM_OPTIONS paused = options("ram/");
  paused.wait_for.clear();
  paused.during_run = [&](const RUNNING_PROGRAM& program) {
    if (program.wait_for(TRACK_END, 0) == std::string::npos) return;
    program.type("\x13");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(program.job, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!ended_while_paused && std::chrono::steady_clock::now() < deadline) {
      siginfo_t info{};
      ended_while_paused =
          waitid(P_PID, static_cast<id_t>(program.job), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
          info.si_pid == program.job;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    staged_after = NAMES_IN(dir.file("ram"));
    program.type("\x11");
  };
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(paused);
  EXPECT_TRUE(ended_while_paused) << "the end waited for the terminal";
  EXPECT_TRUE(staged_after.empty()) << "the staged file outlived the end";
  EXPECT_EQ(result.signal, SIGTERM) << "exit " << result.exit_status;
  EXPECT_TRUE(NAMES_IN(dir.file("ram")).empty());
}

// Stops the program with SIGSTOP, which it cannot catch, and waits until the system has stopped
// it. False when it does not stop.
bool STOP(pid_t program) {
  kill(program, SIGSTOP);
  const std::string stat_path = "/proc/" + std::to_string(program) + "/stat";
  for (int tries = 0; tries < 5000; ++tries) {
    std::ifstream stat(stat_path);
    std::string line;
    std::getline(stat, line);
    // The state follows the command name, which is in parentheses.
    const size_t name_end = line.rfind(')');
    if (name_end != std::string::npos && name_end + 2 < line.size() && line[name_end + 2] == 'T') {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST_F(E2EInterrupt, StagedFileTamperedWithWhileStoppedIsNeverReadByItsName) {
  // What another user may do in a staging directory anyone may rename entries in, while the run
  // is stopped between the making of the staged file and its copy back.
  const std::string ram = dir.file("ram");
  const std::string staged = ram + "/TMP1.$$$";
  const std::string secret = dir.write("SECRET.TXT", "not for the output\n");
  const struct {
    const char* what;
    std::function<void()> tamper;
    std::string moved;  // where the real staged file is afterwards
  } cases[] = {
      {"the staged name swapped for a link",
       [&] {
         EXPECT_EQ(rename(staged.c_str(), (ram + "/moved").c_str()), 0);
         EXPECT_EQ(symlink(secret.c_str(), staged.c_str()), 0);
       },
       ram + "/moved"},
      {"the staging directory renamed, another staged name planted",
       [&] {
         EXPECT_EQ(rename(ram.c_str(), (ram + ".old").c_str()), 0);
         EXPECT_EQ(mkdir(ram.c_str(), 0777), 0);
         dir.write("ram/TMP1.$$$", "planted\n");
       },
       ram + ".old/TMP1.$$$"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(ram);
    std::filesystem::remove_all(ram + ".old");
    ASSERT_EQ(mkdir(ram.c_str(), 0777), 0);
    PROGRAM_OPTIONS tampered = options("ram/");
    bool done = false;
    tampered.when_seen = [&](pid_t program) {
      if (!STOP(program)) return;
      if (FILE_EXISTS(staged)) {
        c.tamper();
        done = true;
      }
      kill(program, SIGCONT);
    };
    const PROGRAM_RESULT result = RUN_IN_TERMINAL(tampered);
    ASSERT_TRUE(result.seen_mid_run && done) << c.what << ": the run ended before the tampering";
    // The output is the stripped text, or the run fails: never what the name leads to now.
    const std::string output = READ_FILE(dir.file("OUT.TXT"));
    EXPECT_EQ(result.exit_status, 0) << c.what;
    EXPECT_TRUE(output == stripped())
        << c.what << ": the output holds " << output.size() << " bytes: " << output.substr(0, 40);
    EXPECT_EQ(READ_FILE(secret), "not for the output\n") << c.what;
    // What the other user put there is not removed, and the real staged file is told of.
    EXPECT_TRUE(FILE_EXISTS(staged)) << c.what;
    EXPECT_TRUE(READ_FILE(c.moved) == stripped()) << c.what;
    const TERMINAL_SCREEN screen = SHOW(result);
    const auto [column, row] = FIND_ON_SCREEN(
        screen, "The staged file could not be removed; it is no longer at ram/TMP1.$$$");
    EXPECT_EQ(column, 1) << c.what;
    if (row > 0) {
      EXPECT_EQ(screen.cell(1, row).attribute(), YELLOW) << c.what;
    }
    unlink(dir.file("OUT.TXT").c_str());
  }
}

TEST_F(E2EInterrupt, StagedFileThatCannotBeRemovedAfterAGoodCopyIsReported) {
  // Root removes files anywhere, so the program runs as nobody in a staging directory that is
  // made read-only while the run is stopped.
  if (geteuid() != 0) GTEST_SKIP() << "running the program as another user needs root";
  constexpr uid_t NOBODY = 65534;
  constexpr gid_t NOGROUP = 65534;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(chown(dir.file("ram").c_str(), NOBODY, NOGROUP), 0);
  ASSERT_EQ(mkdir(dir.file("out").c_str(), 0755), 0);
  ASSERT_EQ(chown(dir.file("out").c_str(), NOBODY, NOGROUP), 0);
  PROGRAM_OPTIONS locked = options("ram/");
  locked.arguments[1] = "out/OUT.TXT";
  locked.uid = NOBODY;
  locked.gid = NOGROUP;
  bool done = false;
  locked.when_seen = [&](pid_t program) {
    if (!STOP(program)) return;
    done = chmod(dir.file("ram").c_str(), 0555) == 0;
    kill(program, SIGCONT);
  };
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(locked);
  ASSERT_TRUE(result.seen_mid_run && done) << "the run ended before the directory was locked";
  EXPECT_EQ(result.exit_status, 0) << "the output is whole";
  EXPECT_TRUE(READ_FILE(dir.file("out/OUT.TXT")) == stripped());
  EXPECT_TRUE(READ_FILE(dir.file("ram/TMP1.$$$")) == stripped());
  const TERMINAL_SCREEN screen = SHOW(result);
  EXPECT_SEGMENTS(
      screen, 13, 1,
      {{U"The staged file could not be removed; it is left in ", YELLOW}, {U"ram/TMP1.$$$", CYAN}});
  EXPECT_SEGMENTS(screen, 15, 1, {{U"Done Stripping.", MAGENTA}});
  EXPECT_EQ(COUNT(screen.text_at(1, 11, 80), "█"), 40u) << "the run did not fail";
}

TEST_F(E2EInterrupt, HangupEndsTheRunByItsSignalWithNoStagedFile) {
  PROGRAM_OPTIONS hung_up = options("ram/");
  hung_up.close_terminal = true;
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(hung_up);
  ASSERT_TRUE(result.seen_mid_run) << "the run ended before the hang-up";
  EXPECT_EQ(result.signal, SIGHUP) << "exit " << result.exit_status;
  EXPECT_TRUE(NAMES_IN(dir.file("ram")).empty());
  EXPECT_FALSE(FILE_EXISTS(dir.file("OUT.TXT")));
}

TEST_F(E2EInterrupt, UnderNohupALostTerminalLosesNoOutput) {
  for (const std::string staging : {"NORAM", "ram/"}) {
    PROGRAM_OPTIONS detached = options(staging);
    detached.ignore_hangup = true;
    detached.close_terminal = true;
    const PROGRAM_RESULT result = RUN_IN_TERMINAL(detached);
    ASSERT_TRUE(result.seen_mid_run) << staging << ": the run ended before the terminal went";
    EXPECT_EQ(result.signal, 0) << staging;
    EXPECT_EQ(result.exit_status, 0) << staging;
    EXPECT_TRUE(READ_FILE(dir.file("OUT.TXT")) == stripped()) << staging << ": output incomplete";
    EXPECT_TRUE(NAMES_IN(dir.file("ram")).empty()) << staging;
    unlink(dir.file("OUT.TXT").c_str());
  }
}

TEST_F(E2EInterrupt, InputThatGrowsDuringTheRunKeepsTheBarOnItsTrack) {
  // A file still being written: once the bar is up, the input doubles in length.
  PROGRAM_OPTIONS growing = options("NORAM");
  const std::string path = dir.file("BIG.BIN");
  growing.when_seen = [&path, this](pid_t) { EXPECT_EQ(truncate(path.c_str(), 2 * size), 0); };
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(growing);
  ASSERT_TRUE(result.seen_mid_run) << "the run ended before the input grew";
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_TRUE(READ_FILE(dir.file("OUT.TXT")) == stripped());
  TERMINAL_SCREEN screen(80, 25);
  screen.feed(result.terminal);
  EXPECT_EQ(screen.row_text(11), std::string(9, ' ') + REPEATED("█", 40));
  EXPECT_EQ(screen.row_text(12),
            std::string(9, ' ') + "0" + REPEATED("─", 18) + "½" + REPEATED("─", 18) + "100");
}

// A copy back whose destination stalls (a FUSE file whose writes past its first megabyte hang
// until released, or until the writer is interrupted), so that interruptions land in it for sure.
// Once `output`'s write has stalled (`stalled` says whether it did), one interruption; then the
// write is let go, and the copy back goes on while the interruption is put off.
std::function<void(pid_t)> INTERRUPT_ONCE_STALLED(FAILING_FILE& output, bool& stalled) {
  return [&output, &stalled](pid_t program) {
    stalled = output.stalled(30);
    kill(program, SIGINT);
    (void)output.stalled(5);  // the write tried again after the interruption was put off
    output.release();
  };
}

class E2ECopyBackInterrupt : public ::testing::Test {
 protected:
  TEMP_DIR dir;
  const std::string input = COLOURED_TEXT(4 << 20);
  std::string mount_point = MAKE_DIRECTORY(dir.file("mnt"));
  FAILING_FILE output{mount_point, "OUT.TXT", "", {.write_stalls_at = 1 << 20}};

  static std::string MAKE_DIRECTORY(const std::string& path) {
    mkdir(path.c_str(), 0755);
    return path;
  }
  void SetUp() override {
    if (!output.mounted()) GTEST_SKIP() << output.why_not();
    dir.write("IN.TXT", input);
    ASSERT_EQ(mkdir(dir.file("ram").c_str(), 0755), 0);
  }
  PROGRAM_OPTIONS options(std::function<void(pid_t)> when_seen) const {
    PROGRAM_OPTIONS options;
    options.arguments = {"IN.TXT", "mnt/OUT.TXT", "ram/"};
    options.directory = dir.path();
    options.wait_for = TRACK_END;
    options.when_seen = std::move(when_seen);
    return options;
  }
};

TEST_F(E2ECopyBackInterrupt, FirstInterruptionWaitsForTheCopyToEnd) {
  bool stalled = false;
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(options(INTERRUPT_ONCE_STALLED(output, stalled)));
  ASSERT_TRUE(stalled) << "the copy back never reached the stalling write";
  EXPECT_EQ(result.signal, SIGINT) << "exit " << result.exit_status;
  EXPECT_TRUE(READ_FILE(output.path()) == STRIP_MODEL(input)) << "the destination was cut";
  EXPECT_TRUE(NAMES_IN(dir.file("ram")).empty());
  // The end comes once, after the copy: one restore of the terminal, and a line that says the
  // output is whole, below what the restore left.
  const std::string note = "mnt/OUT.TXT: interrupted after the copy back; the output is whole";
  EXPECT_EQ(COUNT(result.terminal, note), 1u)
      << result.terminal.substr(result.terminal.size() - 300);
  EXPECT_EQ(COUNT(result.terminal, SHOW_CURSOR), 1u) << "the terminal restored more than once";
  const TERMINAL_SCREEN screen = SHOW(result);
  const auto [column, row] = FIND_ON_SCREEN(screen, note);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(row, LAST_USED_ROW(screen));
}

TEST_F(E2ECopyBackInterrupt, QuietRunSaysOnceThatTheOutputIsWholeAfterAPutOffInterruption) {
  PROGRAM_OPTIONS quiet = options(nullptr);
  quiet.arguments.insert(quiet.arguments.begin(), "-q");
  bool stalled = false;
  quiet.when_started = INTERRUPT_ONCE_STALLED(output, stalled);
  const PROGRAM_RESULT result = RUN_WITHOUT_TERMINAL(quiet);
  ASSERT_TRUE(stalled) << "the copy back never reached the stalling write";
  EXPECT_EQ(result.signal, SIGINT) << "exit " << result.exit_status;
  EXPECT_EQ(result.error,
            "vornstrip: mnt/OUT.TXT: interrupted after the copy back; the output is whole\n");
  EXPECT_TRUE(READ_FILE(output.path()) == STRIP_MODEL(input)) << "the destination was cut";
  EXPECT_TRUE(NAMES_IN(dir.file("ram")).empty());
}

TEST_F(E2ECopyBackInterrupt, WithStandardErrorStartedClosedTheNotesNeverLandInTheKeptFile) {
  // `vornstrip -q - mnt/OUT.TXT ram/ <IN.TXT 2>&-`: the staged file is the first file the run
  // opens. Had it taken the free number 2, the notes of the end would be written into it, the one
  // whole copy.
  const OWNED_FD in = OPEN_TO_READ(dir.file("IN.TXT"));
  PROGRAM_OPTIONS quiet = options(nullptr);
  quiet.arguments = {"-q", "-", "mnt/OUT.TXT", "ram/"};
  quiet.stdin_handle = in.get();
  quiet.stderr_target = STDERR_TARGET::CLOSED;
  bool stalled = false;
  bool stalled_again = false;
  quiet.when_started = [&](pid_t program) {
    stalled = output.stalled(30);
    kill(program, SIGINT);
    stalled_again = output.stalled(10);
    kill(program, SIGINT);
  };
  const PROGRAM_RESULT result = RUN_WITHOUT_TERMINAL(quiet);
  ASSERT_TRUE(stalled) << "the copy back never reached the stalling write";
  EXPECT_TRUE(stalled_again) << "the first interruption was not put off";
  EXPECT_EQ(result.signal, SIGINT) << "exit " << result.exit_status;
  const std::string kept = READ_FILE(dir.file("ram/TMP1.$$$"));
  EXPECT_TRUE(kept == STRIP_MODEL(input))
      << "the kept file holds " << kept.size() << " bytes, ending in "
      << kept.substr(kept.size() > 120 ? kept.size() - 120 : 0);
}

TEST_F(E2ECopyBackInterrupt, ACopyBackStuckInOneWriteSaysSoBelowTheBar) {
  // The row shows while the write hangs, the main thread waiting in it.
  bool stalled = false;
  bool said = false;
  PROGRAM_OPTIONS stuck = options(nullptr);
  stuck.wait_for.clear();
  stuck.during_run = [&](const RUNNING_PROGRAM& program) {
    stalled = output.stalled(30);
    const size_t at = program.wait_for("Copying the stripped text to ", 0);
    said = at != std::string::npos && program.wait_for("mnt/OUT.TXT", at) != std::string::npos;
    output.release();
  };
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(stuck);
  ASSERT_TRUE(stalled) << "the copy back never reached the stalling write";
  EXPECT_TRUE(said) << "no row said that the copy back was under way";
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_TRUE(READ_FILE(output.path()) == STRIP_MODEL(input));
  const TERMINAL_SCREEN screen = SHOW(result);
  EXPECT_EMPTY_ROWS(screen, {13, 14});
  EXPECT_SEGMENTS(screen, 15, 1, {{U"Done Stripping.", MAGENTA}});
}

TEST_F(E2ECopyBackInterrupt, SecondInterruptionEndsTheRunAtOnceKeepingTheStagedFile) {
  bool stalled = false;
  bool stalled_again = false;
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(options([&](pid_t program) {
    stalled = output.stalled(30);
    kill(program, SIGINT);
    stalled_again = output.stalled(10);
    kill(program, SIGINT);
  }));
  ASSERT_TRUE(stalled) << "the copy back never reached the stalling write";
  EXPECT_TRUE(stalled_again) << "the first interruption was not put off";
  EXPECT_EQ(result.signal, SIGINT) << "exit " << result.exit_status;
  EXPECT_TRUE(READ_FILE(dir.file("ram/TMP1.$$$")) == STRIP_MODEL(input));
  // Below what the restore left, on lines of their own.
  TERMINAL_SCREEN screen(80, 25);
  screen.feed(result.terminal);
  const auto [column, row] = FIND_ON_SCREEN(screen, "mnt/OUT.TXT: removed, incomplete");
  EXPECT_EQ(column, 1) << result.terminal.substr(result.terminal.size() - 200);
  EXPECT_EQ(screen.row_text(row + 1),
            "Interrupted in the copy back; the stripped text is kept in ram/TMP1.$$$");
  EXPECT_FALSE(FILE_EXISTS(output.path())) << "the partial copy";
}

// The copy back an interruption waited for fails (the destination's close reports that the text
// never arrived): the end names the staged file, kept, rather than leave it there unsaid.
TEST(E2ECopyBackFailure, InterruptionPutOffUntilAFailedCopyEndsNamingTheKeptFile) {
  TEMP_DIR dir;
  const std::string input = COLOURED_TEXT(4 << 20);
  dir.write("IN.TXT", input);
  ASSERT_EQ(mkdir(dir.file("ram").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.file("mnt").c_str(), 0755), 0);
  FAILING_FILE output{
      dir.file("mnt"), "OUT.TXT", "", {.close_fails = true, .write_stalls_at = 1 << 20}};
  if (!output.mounted()) GTEST_SKIP() << output.why_not();
  PROGRAM_OPTIONS quiet;
  quiet.arguments = {"-q", "IN.TXT", "mnt/OUT.TXT", "ram/"};
  quiet.directory = dir.path();
  bool stalled = false;
  quiet.when_started = INTERRUPT_ONCE_STALLED(output, stalled);
  const PROGRAM_RESULT result = RUN_WITHOUT_TERMINAL(quiet);
  ASSERT_TRUE(stalled) << "the copy back never reached the stalling write";
  EXPECT_EQ(result.signal, SIGINT) << "exit " << result.exit_status;
  EXPECT_EQ(result.error,
            "vornstrip: Interrupted in the copy back; the stripped text is kept in ram/TMP1.$$$\n");
  EXPECT_TRUE(READ_FILE(dir.file("ram/TMP1.$$$")) == STRIP_MODEL(input));
}

// A copy back to a slow destination (each write answered 20 ms late) says on the row below the
// bar that it copies, naming the destination as the screen names files, and clears the row at
// its end.
TEST(E2ECopyBackRow, LongCopyBackSaysSoBelowTheBarUntilItEnds) {
  TEMP_DIR dir;
  const std::string input = COLOURED_TEXT(4 << 20);
  dir.write("IN.TXT", input);
  ASSERT_EQ(mkdir(dir.file("ram").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.file("mnt").c_str(), 0755), 0);
  // A bell and an escape in the name: shown as their glyphs, never sent to the terminal raw.
  const std::string name = "OUT\a\x1b.TXT";
  FAILING_FILE output{dir.file("mnt"), name, "", {.write_delay_ms = 20}};
  if (!output.mounted()) GTEST_SKIP() << output.why_not();
  PROGRAM_OPTIONS slow;
  slow.arguments = {"IN.TXT", "mnt/" + name, "ram/"};
  slow.directory = dir.path();
  std::string while_copying;
  slow.during_run = [&](const RUNNING_PROGRAM& program) {
    const size_t at = program.wait_for("Copying the stripped text to ", 0, 30);
    if (at == std::string::npos || program.wait_for("...", at, 30) == std::string::npos) return;
    while_copying = program.terminal();
  };
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(slow);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_TRUE(READ_FILE(output.path()) == STRIP_MODEL(input));
  ASSERT_FALSE(while_copying.empty()) << "no row said that the copy back was under way";
  TERMINAL_SCREEN copying(80, 25);
  copying.feed(while_copying);
  EXPECT_SEGMENTS(
      copying, 13, 1,
      {{U"Copying the stripped text to ", YELLOW}, {U"mnt/OUT•←.TXT", CYAN}, {U"...", YELLOW}});
  EXPECT_EQ(result.terminal.find_first_of("\a"), std::string::npos) << "a raw bell";
  EXPECT_EQ(COUNT(result.terminal, "\x1b.TXT"), 0u) << "a raw escape from the name";
  // The end is as after a quick copy.
  const TERMINAL_SCREEN screen = SHOW(result);
  EXPECT_FULL_BAR(screen);
  EXPECT_EMPTY_ROWS(screen, {13, 14});
  EXPECT_SEGMENTS(screen, 15, 1, {{U"Done Stripping.", MAGENTA}});
  EXPECT_TRUE(NAMES_IN(dir.file("ram")).empty());
}

TEST(E2EDetached, ClosedOrUnreadStandardErrorLosesNoOutput) {
  // Without a terminal the screen goes to standard error at the very end; when that cannot be
  // written, the work is done all the same.
  TEMP_DIR dir;
  const std::string text = COLOURED_TEXT(1 << 20);
  dir.write("IN.TXT", text);
  ASSERT_EQ(mkdir(dir.file("ram").c_str(), 0755), 0);
  for (const STDERR_TARGET target : {STDERR_TARGET::CLOSED, STDERR_TARGET::CLOSED_PIPE}) {
    for (const std::string staging : {"NORAM", "ram/"}) {
      const std::string label =
          (target == STDERR_TARGET::CLOSED ? "closed, " : "pipe with no reader, ") + staging;
      PROGRAM_OPTIONS options;
      options.arguments = {"IN.TXT", "OUT.TXT", staging};
      options.directory = dir.path();
      options.stderr_target = target;
      const PROGRAM_RESULT result = RUN_WITHOUT_TERMINAL(options);
      EXPECT_EQ(result.signal, 0) << label;
      EXPECT_EQ(result.exit_status, 0) << label;
      EXPECT_TRUE(READ_FILE(dir.file("OUT.TXT")) == STRIP_MODEL(text)) << label;
      EXPECT_TRUE(NAMES_IN(dir.file("ram")).empty()) << label;
      unlink(dir.file("OUT.TXT").c_str());
    }
  }
}

}  // namespace

namespace {

// A run of several files ends at the interruption, with the clean-up of a run of one: the files
// after it are not begun, and no staged file is left.
TEST_F(E2EInterrupt, SignalDuringARunOfSeveralFilesEndsTheWholeRun) {
  dir.write("first.txt", "a\n");
  dir.write("third.txt", "c\n");
  ASSERT_EQ(mkdir(dir.file("out").c_str(), 0755), 0);
  PROGRAM_OPTIONS interrupted;
  interrupted.arguments = {"--staging=ram/", "-t", "out", "first.txt", "BIG.BIN", "third.txt"};
  interrupted.directory = dir.path();
  // The name shows first on the big file's own input line.
  interrupted.wait_for = "BIG.BIN";
  interrupted.when_seen = [](pid_t program) { kill(program, SIGINT); };
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(interrupted);
  ASSERT_TRUE(result.seen_mid_run) << "the run ended before the signal";
  EXPECT_EQ(result.signal, SIGINT) << "exit " << result.exit_status;
  EXPECT_EQ(READ_FILE(dir.file("out/first.txt")), "a\r\n");
  EXPECT_FALSE(FILE_EXISTS(dir.file("out/BIG.BIN"))) << "destination made early";
  EXPECT_FALSE(FILE_EXISTS(dir.file("out/third.txt"))) << "the run went on";
  EXPECT_TRUE(NAMES_IN(dir.file("ram")).empty());
}

TEST_F(E2EInterrupt, RunOfSeveralFilesSaysWhatItRemovedInsideTheWindow) {
  // A run into a directory clears each file's rows down to the bottom one: the note of what the
  // interruption removed still goes below what is drawn, not below row 25, which would scroll the
  // banner away.
  dir.write("first.txt", "a\n");
  ASSERT_EQ(mkdir(dir.file("out").c_str(), 0755), 0);
  PROGRAM_OPTIONS interrupted;
  interrupted.arguments = {"--no-staging", "-t", "out", "first.txt", "BIG.BIN"};
  interrupted.directory = dir.path();
  interrupted.wait_for = "BIG.BIN";
  // Once the second file's output holds some of its text, its rows are drawn and it is cut
  // short.
  bool sent = false;
  interrupted.when_seen = signal_once_read(SIGINT, sent);
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(interrupted);
  ASSERT_TRUE(sent) << "the second input was never read";
  EXPECT_EQ(result.signal, SIGINT) << "exit " << result.exit_status;
  const TERMINAL_SCREEN screen = SHOW(result);
  const auto [column, row] = FIND_ON_SCREEN(screen, "out/BIG.BIN: removed, incomplete");
  EXPECT_EQ(column, 1);
  EXPECT_EQ(row, 13) << "below the bar, as in a run of one file";
  EXPECT_NE(screen.row_text(2).find("The VORN Project"), std::string::npos) << "banner kept";
  EXPECT_FALSE(FILE_EXISTS(dir.file("out/BIG.BIN")));
}

}  // namespace
