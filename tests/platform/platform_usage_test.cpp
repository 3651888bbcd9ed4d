// The process's own figures and the programs it runs, which the render benchmark reads on both systems.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform_process.h"
#include "platform/platform_process_lines.h"
#include "platform/platform_usage.h"

namespace {

TEST(PlatformUsageTest, ProcessorTimeGrowsWhileTheProcessWorks) {
  const double start = platform::ProcessorSeconds();
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // volatile keeps the compiler from removing the counting loop.
  volatile unsigned sink = 0;
  // Busy work goes on until 0.05 s of processor time have been used; the 30 s wall-clock limit
  // turns a clock that never grows into a failure rather than a hang.
  while (platform::ProcessorSeconds() - start < 0.05 && std::chrono::steady_clock::now() < limit) {
    for (int i = 0; i < 100000; ++i) sink = sink + 1;
  }
  EXPECT_GE(platform::ProcessorSeconds() - start, 0.05);
}

TEST(PlatformUsageTest, PeakResidentMemoryCountsBytesTouched) {
  constexpr size_t kBytes = 64u << 20;
  std::vector<char> block(kBytes);
  // Writing every byte touches every page, so all 64 MiB count as resident; the upper bound
  // rejects a figure far too large for this process.
  std::memset(block.data(), 1, block.size());
  EXPECT_GE(platform::PeakResidentBytes(), static_cast<int64_t>(kBytes));
  EXPECT_LT(platform::PeakResidentBytes(), int64_t{64} << 30);
}

TEST(PlatformProcessTest, RunReadingLinesHandsOverEachLineAndTheExitStatus) {
  std::vector<std::string> lines;
  // The command runs through the shell, which chains the commands with &&, and the exit status of
  // 3 must come back as the result.
  const int status = platform::RunReadingLines("echo one&& echo two&& exit 3",
                                               [&](const std::string& line) { lines.push_back(line); });
  EXPECT_EQ(status, 3);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(platform::RunReadingLines("exit 0", [](const std::string&) {}), 0);
}

TEST(PlatformProcessTest, LinesLoseEitherLineEndAndTheLastOneNeedsNone) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "karom_platform_lines.txt";
  std::FILE* stream = std::fopen(file.string().c_str(), "w+b");
  ASSERT_NE(stream, nullptr);
  // CRLF and LF both end a line and are dropped, an empty line is kept, a lone CR stays inside its
  // line, and the unterminated last line is still reported.
  std::fputs("dos\r\nunix\n\nin a\rline\nlast", stream);
  std::rewind(stream);
  std::vector<std::string> lines;
  platform::ForEachLine(stream, [&](const std::string& line) { lines.push_back(line); });
  std::fclose(stream);
  std::filesystem::remove(file);
  EXPECT_EQ(lines, (std::vector<std::string>{"dos", "unix", "", "in a\rline", "last"}));
}

TEST(PlatformProcessTest, SetEnvironmentIsSeenByTheProcess) {
  platform::SetEnvironment("KAROM_PLATFORM_TEST", "a value");
  const char* value = std::getenv("KAROM_PLATFORM_TEST");
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "a value");
  EXPECT_GT(platform::ProcessId(), 0);
}

}  // namespace
