/*
 * Runs bodies that write to standard output and compares the text captureStandardOutput gives
 * back. Output from stdio, iostream, the bare descriptor and a child process has to arrive, and
 * the descriptor has to be restored even when a body throws. The time limit bounds the wait for a
 * writer that outlives the body.
 */
#include "Platform/Processes/standard_output_capture.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace tolv::platform {
namespace {

using namespace std::chrono_literals;

TEST(StandardOutputCapture, TakesEveryWayOfWritingAndGivesTheOutputBack) {
  const auto captured = captureStandardOutput(
      [] {
        std::printf("printf\n");
        std::cout << "stream\n";
        // The expected order needs the buffered printf and stream text to reach the descriptor
        // before this write does.
        EXPECT_EQ(::write(STDOUT_FILENO, "raw\n", 4), 4);
        // Written by a child that inherited the descriptor.
        EXPECT_EQ(std::system("echo child"), 0);
      },
      3s);
  ASSERT_TRUE(captured);
  EXPECT_EQ(*captured, "printf\nstream\nraw\nchild\n");

  // Standard output is the process's own again: nothing more is captured,
  // and a second capture starts empty.
  std::printf("after\n");
  EXPECT_EQ(captureStandardOutput([] {}, 1s), "");
}

TEST(StandardOutputCapture, ABodyThatThrowsLeavesStandardOutputAsItWas) {
  EXPECT_THROW(captureStandardOutput(
                   [] {
                     std::printf("partial\n");
                     throw std::runtime_error("failed");
                   },
                   3s),
               std::runtime_error);
  const auto captured = captureStandardOutput([] { std::printf("next\n"); }, 3s);
  EXPECT_EQ(captured, "next\n");
}

TEST(StandardOutputCapture, TakesMoreThanThePipeHolds) {
  const std::string line(999, 'x');
  const auto captured = captureStandardOutput(
      [&] {
        for (int i = 0; i < 200; ++i) std::cout << line << '\n';
      },
      3s);
  ASSERT_TRUE(captured);
  // 200 lines of 999 characters and a line feed. A Linux pipe holds 64 KiB by default, so it has
  // to be drained while the body is still writing.
  EXPECT_EQ(captured->size(), 200'000u);
}

TEST(StandardOutputCapture, AChildKeepingThePipeOpenDelaysNoLongerThanTheLimit) {
  const auto started = std::chrono::steady_clock::now();
  // The background sleep inherits standard output and holds it open for 3 s, so the 300 ms limit
  // has to end the capture, not the end of the file.
  const auto captured =
      captureStandardOutput([] { EXPECT_EQ(std::system("echo early; sleep 3 2>/dev/null &"), 0); }, 300ms);
  const auto waited = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(captured);
  EXPECT_EQ(*captured, "early\n");
  EXPECT_LT(waited, 2500ms);
}

}  // namespace
}  // namespace tolv::platform
