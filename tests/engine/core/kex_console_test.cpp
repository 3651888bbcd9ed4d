/*
 * Tests the console's log file and its subscribers on the engine fixture, reading back log.txt
 * under Root(). Lines end in CRLF and reach each subscriber in the order it was added, and a
 * disabled console does nothing. Removing a subscriber leaves an empty slot, and subscribers may
 * log from inside their own call. A log that is missing or cannot be created is reported once, and
 * subscribers keep receiving lines.
 */
#include "engine/core/kex_console.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/kex_main.h"
#include "engine/services/file_file.h"
#include "tests/support/engine_fixture.h"

namespace {

using karom_test::EngineTest;
using ::testing::ElementsAre;

// Subscribers take themselves off the console when they go, as the on-screen console does.
struct Subscriber {
  std::vector<std::string> lines;
  // The procedure is removed only while an engine exists, so the console keeps no callback into a
  // destroyed object.
  ~Subscriber() {
    if (kex()) kex()->Console->RemoveCallProc(Proc());
  }
  static void Receive(void* self, const std::string& line) { static_cast<Subscriber*>(self)->lines.push_back(line); }
  TCallProcAddLine Proc() { return {this, &Subscriber::Receive}; }
};

// What the system says when a folder is opened as a file.
#ifdef _WIN32
const std::string kFolderOpenedAsFile = std::strerror(EACCES);
#else
// The expected text comes from strerror, so it matches however the platform words the error.
const std::string kFolderOpenedAsFile = std::strerror(EISDIR);
#endif

// A second procedure that also writes into a Subscriber. The test below shows that removal matches
// the procedure alone: removing first.Proc() also empties second's slot but spares this one.
struct OtherProc {
  static void Receive(void* self, const std::string& line) {
    static_cast<Subscriber*>(self)->lines.push_back("other " + line);
  }
};

// Open with true starts log.txt over, so "first run" is gone. The file then holds Open's line, a
// single-space line from AddBlank and 42 dashes from AddSeparator, each ended by CRLF.
TEST_F(EngineTest, OpenStartsTheLogAfreshAndLinesEndInCrLf) {
  KEXConsole& console = *Engine().Console;
  console.AddLine("first run");
  console.Open("console", true);
  console.AddBlank();
  console.AddSeparator();
  EXPECT_EQ(Folder().ReadFile("log.txt"), "Console created!\r\n \r\n \r\n" + std::string(42, '-') + "\r\n");
}

// Subscribers are called in the order they were added: a before b.
TEST_F(EngineTest, LinesGoToFileAndSubscribersInOrder) {
  Subscriber a, b;
  Engine().Console->AddCallProc(a.Proc());
  Engine().Console->AddCallProc(b.Proc());
  Engine().Console->AddLine("hello");
  EXPECT_EQ(LogLines().back(), "hello");
  EXPECT_THAT(a.lines, ElementsAre("hello"));
  EXPECT_THAT(b.lines, ElementsAre("hello"));
}

TEST_F(EngineTest, DisabledConsoleTouchesNothing) {
  Subscriber a;
  KEXConsole& console = *Engine().Console;
  console.AddCallProc(a.Proc());
  console.Enable(false);
  console.AddLine("dropped");
  std::filesystem::remove(Root() + "log.txt");
  console.AddLine("dropped too");  // no existence test, so no report either
  EXPECT_TRUE(a.lines.empty());
  EXPECT_FALSE(std::filesystem::exists(Root() + "log.txt"));
}

TEST_F(EngineTest, RemovedSubscribersLeaveHolesAndReAddingAppends) {
  KEXConsole& console = *Engine().Console;
  Subscriber first, second, third;
  console.AddCallProc(first.Proc());
  // third listens through another procedure, so removing the Subscriber procedure spares it
  console.AddCallProc(second.Proc());  // same procedure, other object
  console.AddCallProc({&third, &OtherProc::Receive});
  console.RemoveCallProc(first.Proc());
  const TCallProcs& procs = console.Settings.CallProcs;
  // Removal nulls slots 0 and 1 and leaves Last at 2. Re-adding then appends at 3 instead of
  // reusing a hole.
  ASSERT_EQ(procs.Last, 2);
  EXPECT_EQ(procs.Items[0].Proc, nullptr);
  EXPECT_EQ(procs.Items[1].Proc, nullptr);
  EXPECT_EQ(procs.Items[2].Object, &third);

  console.AddCallProc(first.Proc());
  EXPECT_EQ(procs.Last, 3);
  console.AddLine("x");
  EXPECT_THAT(first.lines, ElementsAre("x"));
  EXPECT_TRUE(second.lines.empty());
  EXPECT_THAT(third.lines, ElementsAre("other x"));

  console.ClearCallProcs();  // also takes third off
  EXPECT_EQ(procs.Last, -1);
  EXPECT_TRUE(procs.Items.empty());
}

// A subscriber that logs from inside its own call still gets both lines, in order.
struct Echo {
  std::vector<std::string> lines;
  ~Echo() { kex()->Console->RemoveCallProc({this, &Echo::Receive}); }
  static void Receive(void* self, const std::string& line) {
    auto* echo = static_cast<Echo*>(self);
    echo->lines.push_back(line);
    if (line == "ping") kex()->Console->AddLine("pong");
  }
};

// The nested AddLine reaches the subscriber after the outer line, not in the middle of it, and the
// log gets both lines in the same order.
TEST_F(EngineTest, SubscribersMayLogFromTheirOwnCall) {
  Echo echo;
  Engine().Console->AddCallProc({&echo, &Echo::Receive});
  Engine().Console->AddLine("ping");
  EXPECT_THAT(echo.lines, ElementsAre("ping", "pong"));
  const auto lines = LogLines();
  EXPECT_THAT(std::vector<std::string>(lines.end() - 2, lines.end()), ElementsAre("ping", "pong"));
}

// The not-found error reaches subscribers once, before the first line. Standard error gets it
// without its 9-character "  ERROR: " prefix. AddLine does not recreate log.txt; only Open does.
TEST_F(EngineTest, MissingLogFileIsReportedOnceAndSubscribersStillListen) {
  Subscriber a;
  KEXConsole& console = *Engine().Console;
  console.AddCallProc(a.Proc());
  std::filesystem::remove(Root() + "log.txt");
  const std::string notFound = "  ERROR: KX_FILE: File \"" + Root() + "log.txt\" not found!";

  ::testing::internal::CaptureStderr();
  console.AddLine("one");
  console.AddLine("two");
  const std::string dialogs = ::testing::internal::GetCapturedStderr();

  EXPECT_THAT(a.lines, ElementsAre(notFound, "one", "two"));
  EXPECT_EQ(dialogs, notFound.substr(9) + "\n");
  EXPECT_FALSE(std::filesystem::exists(Root() + "log.txt"));

  console.Open("console", true);
  console.AddLine("back");
  EXPECT_EQ(LogLines().back(), "back");
}

// With a folder at the log's path, Open fails. Standard error gets one announcement although two
// more lines follow, and subscribers still get the error line, Open's line and every later line.
TEST_F(EngineTest, ALogThatCannotBeCreatedIsAnnouncedOnceAndTheLinesStillReachTheSubscribers) {
  Subscriber a;
  KEXConsole& console = *Engine().Console;
  console.AddCallProc(a.Proc());
  std::filesystem::remove(Root() + "log.txt");
  std::filesystem::create_directory(Root() + "log.txt");  // a folder in its place
  const std::string announcement = "KX_FILE: Cannot open \"" + Root() + "log.txt\": " + kFolderOpenedAsFile +
                                   "; the log is not written";

  ::testing::internal::CaptureStderr();
  console.Open("console", true);
  console.AddLine("one");
  console.AddLine("two");
  const std::string standardError = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(standardError, announcement + "\n");
  EXPECT_THAT(a.lines, ElementsAre("  ERROR: " + announcement, "Console created!", " ", "one", "two"));
  EXPECT_TRUE(std::filesystem::is_directory(Root() + "log.txt"));
}

}  // namespace
