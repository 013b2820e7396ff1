// The file layer on its own: whole blocks from an input that arrives in pieces, and a read
// failure that is never taken for data.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "strip/input_file.h"

namespace {

INPUT_FILE INPUT;

TEST(StripFileLayer, InputArrivingInPiecesStillGivesWholeBlocks) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  std::string sent;
  for (int i = 0; i < 1500; ++i) sent += static_cast<char>('a' + i % 26);
  // Each piece is written only once the one before has been read, so every read is short.
  std::thread writer([&] {
    const std::size_t pieces[] = {100, 300, 7, 600, 493};
    std::size_t at = 0;
    for (std::size_t piece : pieces) {
      EXPECT_EQ(write(pipe_ends[1], sent.data() + at, piece), static_cast<ssize_t>(piece));
      at += piece;
      int waiting = 1;
      while (waiting > 0 && ioctl(pipe_ends[1], FIONREAD, &waiting) == 0) std::this_thread::yield();
    }
    close(pipe_ends[1]);
  });
  const std::string name = "/proc/self/fd/" + std::to_string(pipe_ends[0]);
  ASSERT_TRUE(INPUT_OPEN(INPUT, name.c_str()));
  std::vector<int> lengths;
  std::string received;
  unsigned char block[512];
  int got;
  while ((got = INPUT_READ(INPUT, block, 512)) > 0) {
    lengths.push_back(got);
    received.append(reinterpret_cast<char*>(block), got);
  }
  writer.join();
  EXPECT_EQ(got, 0);
  EXPECT_EQ(lengths, (std::vector<int>{512, 512, 476}));
  EXPECT_EQ(received, sent);
  EXPECT_TRUE(INPUT_CLOSE(INPUT));
  close(pipe_ends[0]);
}

TEST(StripFileLayer, FailedReadIsReportedAndStaysReported) {
  // Reading this process's memory at address 0 fails: nothing is mapped there.
  ASSERT_TRUE(INPUT_OPEN(INPUT, "/proc/self/mem"));
  unsigned char block[512];
  EXPECT_EQ(INPUT_READ(INPUT, block, 512), -1);
  EXPECT_EQ(INPUT_READ(INPUT, block, 512), -1);
  EXPECT_TRUE(INPUT_CLOSE(INPUT));
}

}  // namespace
