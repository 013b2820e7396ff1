// The output layer on its own: the exact bytes across its ring of buffers and its writer thread,
// a slow reader, failed writes seen at the next call or at the close, and interruptions kept off
// the writer thread.
#include "strip/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/interruptions.h"
#include "support/same_bytes.h"
#include "support/temp_dir.h"

namespace {

OUTPUT_FILE OUTPUT;

// Text with an LF every few bytes, and LFs side by side now and then.
std::string TEXT(std::size_t size) {
  std::string text(size, 'a');
  for (std::size_t at = 0; at < size; ++at) {
    text[at] = at % 37 == 36 || at % 1001 == 1000 ? '\n' : static_cast<char>('a' + at % 26);
  }
  return text;
}

std::string WITH_CR_LF(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Stores `text` in pieces of `piece` bytes; false as soon as a call fails.
bool WRITE_IN_PIECES(const std::string& text, std::size_t piece) {
  for (std::size_t at = 0; at < text.size(); at += piece) {
    const std::size_t size = std::min(piece, text.size() - at);
    if (!OUTPUT_WRITE(OUTPUT, reinterpret_cast<const unsigned char*>(text.data() + at), size)) {
      return false;
    }
  }
  return true;
}

TEST(OutputFile, StoresExactBytesAcrossBuffersAndTheRing) {
  TEMP_DIR dir;
  const std::string name = dir.file("out");
  constexpr std::size_t buffer = OUTPUT_BUFFER_SIZE;
  constexpr std::size_t ring = OUTPUT_BUFFER_SIZE * OUTPUT_BUFFER_COUNT;
  struct CASE {
    std::size_t size;
    std::size_t piece;
  };
  // Nothing, one buffer or less (no thread), just over one, a ring and over, many rings; in the
  // stripper's blocks and in pieces that end anywhere.
  const CASE cases[] = {
      {0, 512},         {1, 512},        {buffer / 2, 512},       {buffer / 2 + 1, 512},
      {buffer, 4096},   {ring + 3, 512}, {3 * ring + 12345, 511}, {2 * ring, buffer / 2},
      {ring + 1, 70000}};
  for (const CASE& each : cases) {
    SCOPED_TRACE("size " + std::to_string(each.size) + ", pieces of " + std::to_string(each.piece));
    const std::string text = TEXT(each.size);
    ASSERT_TRUE(OUTPUT_OPEN(OUTPUT, name.c_str()));
    EXPECT_TRUE(WRITE_IN_PIECES(text, each.piece));
    EXPECT_TRUE(OUTPUT_CLOSE(OUTPUT));
    EXPECT_TRUE(SAME_BYTES(READ_FILE(name), WITH_CR_LF(text)));
  }
}

// Puts `text` in pieces of `piece` bytes into the room the layer gives, alternating with stored
// pieces when `mixed`; false as soon as a call fails. Bytes put in place are kept as they are.
bool PUT_IN_PLACE(const std::string& text, std::size_t piece, bool mixed) {
  for (std::size_t at = 0, turn = 0; at < text.size(); at += piece, ++turn) {
    const std::size_t size = std::min(piece, text.size() - at);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data() + at);
    if (mixed && turn % 2 == 1) {
      if (!OUTPUT_WRITE(OUTPUT, bytes, size)) return false;
      continue;
    }
    // More room asked than used, as a converter asks for its worst case.
    unsigned char* room = OUTPUT_ROOM(OUTPUT, std::min(3 * size, OUTPUT_ROOM_MAX));
    if (room == nullptr) return false;
    std::memcpy(room, bytes, size);
    OUTPUT_COMMIT(OUTPUT, size);
  }
  return true;
}

TEST(OutputFile, BytesPutInPlaceAreStoredAsTheyAreAcrossTheRing) {
  TEMP_DIR dir;
  const std::string name = dir.file("out");
  const std::size_t ring = OUTPUT_BUFFER_SIZE * OUTPUT_BUFFER_COUNT;
  for (const bool mixed : {false, true}) {
    for (const std::size_t piece : {std::size_t{512}, std::size_t{40000}, OUTPUT_ROOM_MAX / 3}) {
      SCOPED_TRACE(std::string(mixed ? "mixed" : "in place") + ", pieces of " +
                   std::to_string(piece));
      const std::string text = TEXT(2 * ring + 777);
      ASSERT_TRUE(OUTPUT_OPEN(OUTPUT, name.c_str()));
      EXPECT_TRUE(PUT_IN_PLACE(text, piece, mixed));
      EXPECT_TRUE(OUTPUT_CLOSE(OUTPUT));
      std::string expected;
      for (std::size_t at = 0, turn = 0; at < text.size(); at += piece, ++turn) {
        const std::string part = text.substr(at, piece);
        expected += mixed && turn % 2 == 1 ? WITH_CR_LF(part) : part;
      }
      EXPECT_TRUE(SAME_BYTES(READ_FILE(name), expected));
    }
  }
}

TEST(OutputFile, RoomIsRefusedOnceAWriteHasFailed) {
  TEMP_DIR dir;
  const std::string full = MAKE_DEVICE_NODE(dir, "full", 1, 7);
  if (full.empty()) GTEST_SKIP() << "needs root, to make a full disk's device node of its own";
  ASSERT_TRUE(OUTPUT_OPEN(OUTPUT, full.c_str()));
  errno = 0;
  EXPECT_FALSE(PUT_IN_PLACE(TEXT((OUTPUT_BUFFER_COUNT + 2) * OUTPUT_BUFFER_SIZE), 512, false));
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(OUTPUT_ROOM(OUTPUT, 1), nullptr);
  EXPECT_FALSE(OUTPUT_CLOSE(OUTPUT));
}

TEST(OutputFile, SlowReaderGetsEveryByteInOrder) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string text = TEXT(2 * OUTPUT_BUFFER_SIZE * OUTPUT_BUFFER_COUNT + 999);
  std::string received;
  // The reader takes small bites with pauses, so the caller has to wait for free buffers.
  std::thread reader([&] {
    char bite[8192];
    ssize_t got;
    int bites = 0;
    while ((got = read(ends[0], bite, sizeof bite)) > 0) {
      received.append(bite, static_cast<std::size_t>(got));
      if (++bites % 64 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  OUTPUT_ADOPT(OUTPUT, ends[1]);
  EXPECT_TRUE(WRITE_IN_PIECES(text, 512));
  EXPECT_TRUE(OUTPUT_CLOSE(OUTPUT));
  reader.join();
  close(ends[0]);
  EXPECT_TRUE(SAME_BYTES(received, WITH_CR_LF(text)));
}

TEST(OutputFile, FullDiskFailsAtTheCloseOrAtTheNextWrite) {
  TEMP_DIR dir;
  const std::string full = MAKE_DEVICE_NODE(dir, "full", 1, 7);
  if (full.empty()) GTEST_SKIP() << "needs root, to make a full disk's device node of its own";
  // What fits one buffer is written only at the close.
  ASSERT_TRUE(OUTPUT_OPEN(OUTPUT, full.c_str()));
  EXPECT_TRUE(WRITE_IN_PIECES(TEXT(1000), 512));
  errno = 0;
  EXPECT_FALSE(OUTPUT_CLOSE(OUTPUT));
  EXPECT_EQ(errno, ENOSPC);

  // A larger output: the writer thread's failure shows at a write within a ring of the first
  // buffer, stays, and the close reports it too.
  ASSERT_TRUE(OUTPUT_OPEN(OUTPUT, full.c_str()));
  errno = 0;
  EXPECT_FALSE(WRITE_IN_PIECES(TEXT((OUTPUT_BUFFER_COUNT + 2) * OUTPUT_BUFFER_SIZE), 512));
  EXPECT_EQ(errno, ENOSPC);
  const unsigned char byte = 'x';
  EXPECT_FALSE(OUTPUT_WRITE(OUTPUT, &byte, 1));
  EXPECT_FALSE(OUTPUT_CLOSE(OUTPUT));
}

TEST(OutputFile, PipeWithNoReaderFailsAndTheFileWorksAgainAfter) {
  IGNORE_BROKEN_PIPES();
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  OUTPUT_ADOPT(OUTPUT, ends[1]);
  errno = 0;
  const bool wrote = WRITE_IN_PIECES(TEXT(4 * OUTPUT_BUFFER_SIZE), 512);
  const int write_errno = errno;
  EXPECT_FALSE(OUTPUT_CLOSE(OUTPUT));
  EXPECT_FALSE(wrote);
  EXPECT_EQ(write_errno, EPIPE);

  // Nothing of the failed file is left for the next one.
  TEMP_DIR dir;
  const std::string name = dir.file("out");
  const std::string text = TEXT(2 * OUTPUT_BUFFER_SIZE);
  ASSERT_TRUE(OUTPUT_OPEN(OUTPUT, name.c_str()));
  EXPECT_TRUE(WRITE_IN_PIECES(text, 512));
  EXPECT_TRUE(OUTPUT_CLOSE(OUTPUT));
  EXPECT_TRUE(SAME_BYTES(READ_FILE(name), WITH_CR_LF(text)));
}

// Whether the thread `task` of this process blocks every signal the program handles (an
// interruption, a stop, a continue, a resize), from its SigBlk line.
bool BLOCKS_INTERRUPT(const std::string& task) {
  std::ifstream status("/proc/self/task/" + task + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigBlk:", 0) == 0) {
      const unsigned long long mask = std::strtoull(line.c_str() + 7, nullptr, 16);
      bool all = true;
      for (const int signal_number : {SIGINT, SIGTERM, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH}) {
        all = all && ((mask >> (signal_number - 1)) & 1) != 0;
      }
      return all;
    }
  }
  return false;
}

// Waits until the pipe that `read_end` reads is full: whoever writes to it has run up to a write
// that waits for room. False after some seconds without.
bool WAIT_UNTIL_FULL(int read_end) {
  const int capacity = fcntl(read_end, F_GETPIPE_SZ);
  for (int waited = 0; waited < 10000; ++waited) {
    int held = 0;
    if (ioctl(read_end, FIONREAD, &held) == 0 && held >= capacity) return true;
    usleep(1000);
  }
  return false;
}

// The threads of this process other than the main one, and how many of them take SIGINT; sets
// `main_blocks` to whether the main thread blocks it.
int OTHER_THREADS(int& taking_interrupt, bool& main_blocks) {
  int others = 0;
  taking_interrupt = 0;
  main_blocks = false;
  if (DIR* listing = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(listing)) {
      const std::string task = entry->d_name;
      if (task[0] == '.') continue;
      if (task == std::to_string(getpid())) {
        main_blocks = BLOCKS_INTERRUPT(task);
        continue;
      }
      ++others;
      if (!BLOCKS_INTERRUPT(task)) ++taking_interrupt;
    }
    closedir(listing);
  }
  return others;
}

TEST(OutputFile, InterruptionsNeverReachTheWriterThread) {
  int taking = 0;
  bool main_blocked_before = false;
  const int others_before = OTHER_THREADS(taking, main_blocked_before);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  OUTPUT_ADOPT(OUTPUT, ends[1]);
  // More than one buffer into a pipe nobody reads yet: the writer thread is started and waits
  // inside its write.
  ASSERT_TRUE(WRITE_IN_PIECES(TEXT(OUTPUT_BUFFER_SIZE), 512));
  // Its mask is read once it has run, not while it may still be starting.
  ASSERT_TRUE(WAIT_UNTIL_FULL(ends[0])) << "the writer thread never wrote";
  bool main_blocks = false;
  EXPECT_GT(OTHER_THREADS(taking, main_blocks), others_before) << "the writer thread runs";
  EXPECT_EQ(taking, 0) << "only the main thread takes interruptions";
  EXPECT_EQ(main_blocks, main_blocked_before) << "the main thread takes them as before";

  std::thread reader([&] {
    char bite[65536];
    while (read(ends[0], bite, sizeof bite) > 0) {
    }
  });
  EXPECT_TRUE(OUTPUT_CLOSE(OUTPUT));
  reader.join();
  close(ends[0]);
}

}  // namespace
