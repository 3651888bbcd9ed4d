// The process's own figures and the programs it runs, which the render benchmark reads on both systems.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform_process.h"
#include "platform/platform_usage.h"

namespace {

TEST(PlatformUsageTest, ProcessorTimeGrowsWhileTheProcessWorks) {
  const double start = platform::ProcessorSeconds();
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  volatile unsigned sink = 0;
  while (platform::ProcessorSeconds() - start < 0.05 && std::chrono::steady_clock::now() < limit) {
    for (int i = 0; i < 100000; ++i) sink = sink + 1;
  }
  EXPECT_GE(platform::ProcessorSeconds() - start, 0.05);
}

TEST(PlatformUsageTest, PeakResidentMemoryCountsBytesTouched) {
  constexpr size_t kBytes = 64u << 20;
  std::vector<char> block(kBytes);
  std::memset(block.data(), 1, block.size());
  EXPECT_GE(platform::PeakResidentBytes(), static_cast<int64_t>(kBytes));
  EXPECT_LT(platform::PeakResidentBytes(), int64_t{64} << 30);
}

TEST(PlatformProcessTest, RunReadingLinesHandsOverEachLineAndTheExitStatus) {
  std::vector<std::string> lines;
  const int status = platform::RunReadingLines("echo one&& echo two&& exit 3",
                                               [&](const std::string& line) { lines.push_back(line); });
  EXPECT_EQ(status, 3);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(platform::RunReadingLines("exit 0", [](const std::string&) {}), 0);
}

TEST(PlatformProcessTest, SetEnvironmentIsSeenByTheProcess) {
  platform::SetEnvironment("KAROM_PLATFORM_TEST", "a value");
  const char* value = std::getenv("KAROM_PLATFORM_TEST");
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "a value");
  EXPECT_GT(platform::ProcessId(), 0);
}

}  // namespace
