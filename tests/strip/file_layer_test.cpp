// The file layer on its own: whole blocks from an input that arrives in pieces, and a read
// failure that is never taken for data.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "strip/input_file.h"
#include "support/temp_dir.h"

namespace {

INPUT_FILE INPUT;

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
  std::string sent(INPUT_CHUNK_SIZE * 2 + 700, '\0');
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 131 + i / 512);
  ASSERT_TRUE(INPUT_OPEN(INPUT, dir.write("in", sent).c_str()));
  std::string received;
  std::vector<int> expected(INPUT_CHUNK_SIZE * 2 / 512 + 1, 512);
  expected.push_back(700 - 512);
  expected.push_back(0);
  EXPECT_EQ(READ_BLOCKS(received), expected);
  EXPECT_EQ(received, sent);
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

}  // namespace
