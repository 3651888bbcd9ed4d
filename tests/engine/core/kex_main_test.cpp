/*
 * Tests the engine object: that it owns its services as children in a fixed creation order, the
 * log blocks written at start-up and shut-down, how errors reach stderr and the log, the count of
 * objects left alive at shut-down, the fatal exit and the frame step. Most tests take their engine
 * and its log lines from the EngineTest fixture. Tests that must watch the engine's destructor
 * build their own with ScopedEngine or a plain KEXEngine.
 */
#include "engine/core/kex_main.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/kex_console.h"
#include "engine/core/kex_constant.h"
#include "engine/core/kex_timer.h"
#include "platform/platform_window.h"
#include "tests/support/engine_fixture.h"

namespace {

using karom_test::EngineTest;
using karom_test::ScopedEngine;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Lists the child names in the order Children() returns them, so the test can assert the
// registration order as strings.
std::vector<std::string> ChildNames(const KEXObject& object) {
  std::vector<std::string> names;
  for (const KEXObject* child : object.Children()) names.push_back(child->GetName());
  return names;
}

// kex() must point at the fixture's engine, and Started stays false until StartUp runs.
TEST_F(EngineTest, OwnsItsServicesInCreationOrder) {
  EXPECT_EQ(kex(), &Engine());
  EXPECT_EQ(Engine().GetName(), "KEX Engine Main");
  EXPECT_THAT(ChildNames(Engine()),
              ElementsAre("KEX Engine File System", "KEX Engine Console", "KEX Engine Math", "KEX Engine Convert",
                          "KEX Engine Timer", "KEX Engine Script", "KEX Engine Parser"));
  EXPECT_FALSE(Engine().Started);
}

TEST_F(EngineTest, StartUpWritesItsBlock) {
  // All three arguments are null, so start-up runs with no window and no timers.
  Engine().StartUp(nullptr, nullptr, nullptr);
  EXPECT_TRUE(Engine().Started);
  // Each " " is a log line holding a single space, and the separator frames the block above and
  // below.
  EXPECT_THAT(LogLines(),
              ElementsAre("Console created!", " ", kx::kSeparator, "KEX Main: Initializing...", " ",
                          "Engine:      KEX Engine", "Version:     0.0.1.0", " ", "KEX Main: File System initialized!",
                          "KEX Main: Math Class initialized!", "KEX Main: Convert Class initialized!",
                          "KEX Main: Timer Class initialized!", "KEX Main: Script Class initialized!",
                          "KEX Main: Script Parser Class initialized!", kx::kSeparator, " "));
}

TEST_F(EngineTest, StartUpSwapsTheTimersAndShutDownStopsTheFrameTimer) {
  // The start-up timer is built enabled and the frame timer disabled, so the asserts show StartUp
  // switched both of them.
  PlatformTimer startUpTimer(nullptr, 1, true, [] {});
  PlatformTimer frameTimer(nullptr, 10, false, [] {});
  Engine().StartUp(nullptr, &startUpTimer, &frameTimer);
  EXPECT_FALSE(startUpTimer.Enabled());
  EXPECT_TRUE(frameTimer.Enabled());
  Engine().ShutDown();
  EXPECT_FALSE(frameTimer.Enabled());
  Engine().FrameTimer = nullptr;  // the timer goes before the engine
}

TEST(EngineShutDown, LogsShutDownBlockAndClearsTheCurrentEngine) {
  karom_test::TempFolder folder;
  {
    // Built directly, not through the fixture, so the asserts can run after its destructor;
    // opening the console sends the log to log.txt under the temporary root.
    KEXEngine engine;
    engine.FileSystem->SetRoot(folder.Path());
    engine.Console->Open("console", true);
  }
  EXPECT_EQ(kex(), nullptr);
  // The log file ends its lines with \r\n, and the shut-down block is a separator, the message, a
  // separator and a one-space line.
  EXPECT_THAT(folder.ReadFile("log.txt"),
              HasSubstr(std::string(kx::kSeparator) + "\r\nKEX Main: Shut down...\r\n" + kx::kSeparator + "\r\n \r\n"));
  EXPECT_EQ(KEXObject::LiveObjectCount(), 0);
}

TEST_F(EngineTest, ReportErrorLogsAndShowsTheMessage) {
  ::testing::internal::CaptureStderr();
  // With dialogs on, stderr gets "source: message" and the log gets the same text after "  ERROR:
  // ".
  Engine().ReportError("KEX_GL", "Something broke");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "KEX_GL: Something broke\n");
  EXPECT_EQ(LogLines().back(), "  ERROR: KEX_GL: Something broke");

  // Switching dialogs off silences stderr only; the log line is still written.
  Engine().SetShowErrorDialogs(false);
  ::testing::internal::CaptureStderr();
  Engine().ReportError("KR_IMAGE", "quiet");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(LogLines().back(), "  ERROR: KR_IMAGE: quiet");
}

TEST(EngineLeakReport, CountsObjectsLeftAliveAtShutDown) {
  KEXObject* leaked = nullptr;
  ::testing::internal::CaptureStderr();
  {
    ScopedEngine engine;
    // An object without a parent is not freed with the engine, so it is still counted when the
    // engine checks at shut-down.
    leaked = new KEXObject(nullptr, "leaked");
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "There are still 1 instances of KEX Objects left!\n");
  // It is deleted only after that engine has gone, so the second engine starts and ends with no
  // live objects and prints nothing.
  delete leaked;

  ::testing::internal::CaptureStderr();
  { ScopedEngine engine; }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(EngineLeakReport, IsSilentWhenSwitchedOff) {
  KEXObject* leaked = nullptr;
  ::testing::internal::CaptureStderr();
  {
    ScopedEngine engine;
    engine->SetReportLeaks(false);
    leaked = new KEXObject(nullptr, "leaked");
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  delete leaked;
}

TEST_F(EngineTest, FileObjectsForgottenByTheirUsersGoWithTheFileSystem) {
  Folder().WriteFile("data.bin", "x");
  // The returned file object is dropped; the test expects that destroying the engine frees it with
  // no leak report.
  Engine().FileSystem->OpenRead(Root() + "data.bin", 0);  // never destroyed by its user
  ::testing::internal::CaptureStderr();
  DestroyEngine();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(EngineFatalErrorDeathTest, LogsAndExitsWithTheCode) {
  ScopedEngine engine;
  // The code given to FatalError becomes the exit status, and the pattern is matched against the
  // stderr of the dying process.
  EXPECT_EXIT(engine->FatalError(3, "The GL context is gone"), ::testing::ExitedWithCode(3),
              "KX_ERRORSHUTDOWN: Error Code: 3\r\rERROR: The GL context is gone");
  // A death test on Windows runs the test again in a new process, whose engine has a folder of its own.
#ifndef _WIN32
  EXPECT_EQ(engine.LogLines().back(), "  ERROR: KX_ERRORSHUTDOWN: Error Code: 3\r\rERROR: The GL context is gone");
#endif
}

TEST_F(EngineTest, StepAdvancesTheFrameTimer) {
  const float before = Engine().Timer->GetElapsed();
  // One step must move elapsed time forward and leave a positive frame time.
  Engine().Step();
  EXPECT_GT(Engine().Timer->GetElapsed(), before);
  EXPECT_GT(Engine().Timer->GetFrameTime(), 0.0f);
}

}  // namespace
