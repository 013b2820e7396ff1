// The file layer on its own: whole blocks from an input that arrives in pieces, a read failure
// that is never taken for data, and the reader thread's ring on files that shrink, grow or fail
// while they are read.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "strip/input_file.h"
#include "strip/output_file.h"
#include "support/failing_file.h"
#include "support/same_bytes.h"
#include "support/temp_dir.h"

namespace {

INPUT_FILE INPUT;
OUTPUT_FILE OUTPUT;

// Bytes that differ from chunk to chunk and from block to block, so that a chunk handed out twice,
// out of turn or from a stale slot of the ring shows.
std::string NUMBERED_BYTES(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>(i * 131 + i / 512 + i / 65521);
  return bytes;
}

// More chunks than the ring holds: the reader cannot reach the end before the caller has read
// past the first ring's worth.
constexpr std::size_t RING_PAST = (INPUT_CHUNK_COUNT + 3) * INPUT_CHUNK_SIZE;

// Reads the open INPUT to its end in blocks of 512 as the stripper does, and gives the lengths
// of the blocks and the bytes; each block is overwritten in place once read, as the filter may.
std::vector<int> READ_BLOCKS(std::string& received) {
  std::vector<int> lengths;
  unsigned char* block = nullptr;
  int got;
  while ((got = INPUT_NEXT_BLOCK(INPUT, &block, 512)) > 0) {
    lengths.push_back(got);
    received.append(reinterpret_cast<char*>(block), got);
    std::fill(block, block + got, 0x03);
  }
  lengths.push_back(got);
  return lengths;
}

TEST(StripFileLayer, InputArrivingInPiecesStillGivesWholeBlocks) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  std::string sent;
  for (int i = 0; i < 1500; ++i) sent += static_cast<char>('a' + i % 26);
  // Each piece is written only once the one before has been read, so every read is short. A
  // reader that stops early is waited for a few seconds, not for ever.
  std::thread writer([&] {
    const std::size_t pieces[] = {100, 300, 7, 600, 493};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::size_t at = 0;
    for (std::size_t piece : pieces) {
      EXPECT_EQ(write(pipe_ends[1], sent.data() + at, piece), static_cast<ssize_t>(piece));
      at += piece;
      int waiting = 1;
      while (waiting > 0 && ioctl(pipe_ends[1], FIONREAD, &waiting) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
          ADD_FAILURE() << "the reader stopped reading after " << at - waiting << " bytes";
          close(pipe_ends[1]);
          return;
        }
        std::this_thread::yield();
      }
    }
    close(pipe_ends[1]);
  });
  const std::string name = "/proc/self/fd/" + std::to_string(pipe_ends[0]);
  ASSERT_TRUE(INPUT_OPEN(INPUT, name.c_str()));
  std::string received;
  const std::vector<int> lengths = READ_BLOCKS(received);
  writer.join();
  EXPECT_EQ(lengths, (std::vector<int>{512, 512, 476, 0}));
  EXPECT_EQ(received, sent);
  EXPECT_TRUE(INPUT_CLOSE(INPUT));
  close(pipe_ends[0]);
}

TEST(StripFileLayer, RegularFileGivesWholeBlocksAcrossChunks) {
  TEMP_DIR dir;
  const std::string sent = NUMBERED_BYTES(INPUT_CHUNK_SIZE * 2 + 700);
  ASSERT_TRUE(INPUT_OPEN(INPUT, dir.write("in", sent).c_str()));
  std::string received;
  std::vector<int> expected(INPUT_CHUNK_SIZE * 2 / 512 + 1, 512);
  expected.push_back(700 - 512);
  expected.push_back(0);
  EXPECT_EQ(READ_BLOCKS(received), expected);
  EXPECT_TRUE(SAME_BYTES(received, sent));
  EXPECT_TRUE(INPUT_CLOSE(INPUT));
}

TEST(StripFileLayer, FailedReadIsReportedAndStaysReported) {
  // Reading this process's memory at address 0 fails: nothing is mapped there.
  ASSERT_TRUE(INPUT_OPEN(INPUT, "/proc/self/mem"));
  unsigned char* block = nullptr;
  EXPECT_EQ(INPUT_NEXT_BLOCK(INPUT, &block, 512), -1);
  EXPECT_EQ(INPUT_NEXT_BLOCK(INPUT, &block, 512), -1);
  EXPECT_TRUE(INPUT_CLOSE(INPUT));
}

// Reads one block, which starts the reader thread on a file larger than a chunk.
void READ_FIRST_BLOCK(std::string& received) {
  unsigned char* block = nullptr;
  ASSERT_EQ(INPUT_NEXT_BLOCK(INPUT, &block, 512), 512);
  received.append(reinterpret_cast<char*>(block), 512);
  ASSERT_TRUE(INPUT.threaded) << "a file larger than a chunk is read ahead on a thread";
}

TEST(StripFileLayer, InputCutShortWhileReadAheadGivesExactlyWhatIsLeft) {
  // Cut past what the ring can hold, inside a block: every byte up to the cut, then the end.
  TEMP_DIR dir;
  const std::string sent = NUMBERED_BYTES(RING_PAST + 5000);
  const std::string path = dir.write("in", sent);
  const std::size_t cut = (INPUT_CHUNK_COUNT + 1) * INPUT_CHUNK_SIZE + 700;
  ASSERT_TRUE(INPUT_OPEN(INPUT, path.c_str()));
  std::string received;
  READ_FIRST_BLOCK(received);
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(cut)), 0);
  const std::vector<int> lengths = READ_BLOCKS(received);
  EXPECT_EQ(lengths.back(), 0) << "the end, not a failure";
  EXPECT_EQ(received.size(), cut);
  EXPECT_TRUE(received == sent.substr(0, cut));
  EXPECT_TRUE(INPUT_CLOSE(INPUT));
}

TEST(StripFileLayer, InputThatGrowsWhileReadAheadIsReadToItsNewEnd) {
  TEMP_DIR dir;
  std::string sent = NUMBERED_BYTES(RING_PAST + 300);
  const std::string path = dir.write("in", sent);
  ASSERT_TRUE(INPUT_OPEN(INPUT, path.c_str()));
  std::string received;
  READ_FIRST_BLOCK(received);
  const std::string more = NUMBERED_BYTES(INPUT_CHUNK_SIZE + 900).substr(77);
  std::ofstream(path, std::ios::binary | std::ios::app) << more;
  sent += more;
  EXPECT_EQ(READ_BLOCKS(received).back(), 0);
  EXPECT_TRUE(received == sent) << received.size() << " bytes of " << sent.size();
  EXPECT_TRUE(INPUT_CLOSE(INPUT));
}

TEST(StripFileLayer, FileAdoptedWithItsLookedLengthIsReadToItsRealEnd) {
  // A small file read in one call stops at the length its look gave only when the read ends
  // there: one that grew or shrank since the look is read to its end as it is now, and one that
  // fails inside that length gives its failure after its bytes.
  TEMP_DIR dir;
  const std::string mount_point = dir.file("mnt");
  ASSERT_TRUE(std::filesystem::create_directory(mount_point));
  const std::string looked = NUMBERED_BYTES(1536);
  FAILING_FILE failing(mount_point, "IN", looked, {.read_fails_at = 700});
  struct CASE {
    const char* change;
    std::string now;  // the file's bytes at the read
    bool fails;       // its read fails after `now`
  };
  const CASE cases[] = {
      {"unchanged", looked, false},
      {"grown", looked + NUMBERED_BYTES(900).substr(11), false},
      {"shrunk", looked.substr(0, 1000), false},
      {"failing", looked.substr(0, 700), true},
  };
  for (const CASE& c : cases) {
    std::string path = dir.write(c.change, looked);
    if (c.fails) {
      // The last case: those before it have run.
      if (!failing.mounted()) GTEST_SKIP() << failing.why_not();
      path = failing.path();
    }
    FILE_STATUS status{};
    const int handle = FILE_OPEN_READ_WITH_STATUS(path.c_str(), status);
    ASSERT_GE(handle, 0) << c.change;
    ASSERT_EQ(status.length, static_cast<std::int64_t>(looked.size())) << c.change;
    if (!c.fails) std::ofstream(path, std::ios::binary | std::ios::trunc) << c.now;
    ASSERT_TRUE(INPUT_ADOPT(INPUT, handle, status.length));
    std::string received;
    EXPECT_EQ(READ_BLOCKS(received).back(), c.fails ? -1 : 0) << c.change;
    EXPECT_TRUE(received == c.now) << c.change << ": " << received.size() << " bytes read";
    EXPECT_TRUE(INPUT_CLOSE(INPUT));
  }
}

TEST(StripFileLayer, ReadFailureOnTheReaderThreadComesAfterItsBytesWithItsErrno) {
  // A real EIO from a FUSE file, past the first ring's worth and inside a block.
  TEMP_DIR dir;
  const std::string mount_point = dir.file("mnt");
  ASSERT_TRUE(std::filesystem::create_directory(mount_point));
  const std::string sent = NUMBERED_BYTES(RING_PAST + 4096);
  const off_t fail_at = static_cast<off_t>((INPUT_CHUNK_COUNT + 1) * INPUT_CHUNK_SIZE + 700);
  FAILING_FILE input(mount_point, "IN", sent, {.read_fails_at = fail_at});
  if (!input.mounted()) GTEST_SKIP() << input.why_not();
  ASSERT_TRUE(INPUT_OPEN(INPUT, input.path().c_str()));
  std::string received;
  READ_FIRST_BLOCK(received);
  const std::vector<int> lengths = READ_BLOCKS(received);
  EXPECT_EQ(lengths.back(), -1);
  EXPECT_EQ(errno, EIO);
  EXPECT_TRUE(received == sent.substr(0, fail_at)) << received.size() << " bytes read";
  unsigned char* block = nullptr;
  errno = 0;
  EXPECT_EQ(INPUT_NEXT_BLOCK(INPUT, &block, 512), -1) << "the failure stays";
  EXPECT_EQ(errno, EIO);
  EXPECT_TRUE(INPUT_CLOSE(INPUT));
}

TEST(StripFileLayer, InputSlowerThanItsCallerIsReadOnTheCallersThreadAfterAWhile) {
  // A FUSE file answering each read 20 ms late, and a caller that only compares the bytes: it
  // waits for every chunk, so the reader is stopped and the rest read on the caller's thread,
  // the chunks already in the ring handed out first.
  TEMP_DIR dir;
  const std::string mount_point = dir.file("mnt");
  ASSERT_TRUE(std::filesystem::create_directory(mount_point));
  const std::string sent = NUMBERED_BYTES(24 * INPUT_CHUNK_SIZE + 900);
  FAILING_FILE input(mount_point, "IN", sent, {.read_delay_ms = 20});
  if (!input.mounted()) GTEST_SKIP() << input.why_not();
  ASSERT_TRUE(INPUT_OPEN(INPUT, input.path().c_str()));
  std::string received;
  READ_FIRST_BLOCK(received);
  std::size_t at = received.size();
  bool same = true;
  unsigned char* block = nullptr;
  int got;
  while ((got = INPUT_NEXT_BLOCK(INPUT, &block, 512)) > 0) {
    same = same && at + got <= sent.size() && std::memcmp(block, sent.data() + at, got) == 0;
    at += static_cast<std::size_t>(got);
  }
  EXPECT_EQ(got, 0);
  EXPECT_FALSE(INPUT.reader.thread.joinable()) << "the reader still runs";
  EXPECT_TRUE(same && at == sent.size()) << at << " bytes of " << sent.size();
  EXPECT_TRUE(INPUT_CLOSE(INPUT));
}

TEST(StripFileLayer, CloseInMidReadEndsTheReaderAndTheNextOpenStartsAfresh) {
  TEMP_DIR dir;
  const std::string first = NUMBERED_BYTES(RING_PAST);
  ASSERT_TRUE(INPUT_OPEN(INPUT, dir.write("first", first).c_str()));
  std::string received;
  READ_FIRST_BLOCK(received);
  EXPECT_TRUE(INPUT_CLOSE(INPUT));
  EXPECT_FALSE(INPUT.threaded);
  // A file of one block less than a chunk: no thread, and nothing of the first file's ring.
  const std::string second = NUMBERED_BYTES(INPUT_CHUNK_SIZE - 512).substr(3);
  ASSERT_TRUE(INPUT_OPEN(INPUT, dir.write("second", second).c_str()));
  received.clear();
  READ_BLOCKS(received);
  EXPECT_FALSE(INPUT.threaded);
  EXPECT_TRUE(received == second);
  EXPECT_TRUE(INPUT_CLOSE(INPUT));
}

// The signals a thread of this process blocks, from /proc.
unsigned long long BLOCKED_SIGNALS(const std::string& task) {
  std::ifstream status("/proc/self/task/" + task + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigBlk:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
  }
  return 0;
}

std::set<std::string> TASKS() {
  std::set<std::string> tasks;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    tasks.insert(entry.path().filename().string());
  }
  return tasks;
}

TEST(StripFileLayer, ReaderAndWriterThreadsBlockEverySignalTheProgramHandles) {
  // Every signal must reach the main thread: its handlers restore the terminal and draw the
  // screen, and a stop taken on another thread would race the main thread's drawing.
  if (!std::filesystem::exists("/proc/self/task")) GTEST_SKIP() << "no /proc/self/task here";
  TEMP_DIR dir;
  // A sanitizer starts a thread of its own with the first thread made: let that come first.
  std::thread([] {}).join();
  const std::set<std::string> before = TASKS();
  ASSERT_TRUE(INPUT_OPEN(INPUT, dir.write("in", NUMBERED_BYTES(RING_PAST)).c_str()));
  std::string received;
  READ_FIRST_BLOCK(received);
  ASSERT_TRUE(OUTPUT_OPEN(OUTPUT, dir.file("out").c_str()));
  const std::string bytes(OUTPUT_BUFFER_SIZE, 'a');
  ASSERT_TRUE(
      OUTPUT_WRITE(OUTPUT, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
  ASSERT_TRUE(OUTPUT.threaded);
  std::vector<std::string> started;
  for (const std::string& task : TASKS()) {
    if (before.count(task) == 0) started.push_back(task);
  }
  EXPECT_EQ(started.size(), 2u) << "the reader and the writer";
  for (const std::string& task : started) {
    const unsigned long long blocked = BLOCKED_SIGNALS(task);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH}) {
      EXPECT_TRUE(blocked >> (signal_number - 1) & 1)
          << "thread " << task << " takes " << strsignal(signal_number);
    }
  }
  EXPECT_TRUE(OUTPUT_CLOSE(OUTPUT));
  EXPECT_TRUE(INPUT_CLOSE(INPUT));
}

}  // namespace
