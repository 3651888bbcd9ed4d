// The log on a full disk, stood in for by a limit on the size of this process's files (a POSIX
// resource limit; Windows has none a test can set).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "tests/support/engine_fixture.h"

namespace {

using karom_test::EngineTest;

struct Subscriber {
  std::vector<std::string> lines;
  ~Subscriber() {
    if (kex()) kex()->Console->RemoveCallProc(Proc());
  }
  static void Receive(void* self, const std::string& line) { static_cast<Subscriber*>(self)->lines.push_back(line); }
  TCallProcAddLine Proc() { return {this, &Subscriber::Receive}; }
};

// Stands in for a full disk: files of this process may not grow past the given size, and a write
// that would is refused with EFBIG (SIGXFSZ, which would end the process, is ignored meanwhile).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit saved_{};
  sighandler_t previousHandler_;
};

// Captures standard error through a pipe: gtest's capture goes to a file, which the limit above would cut.
class StandardErrorPipe {
 public:
  StandardErrorPipe() {
    std::fflush(stderr);
    if (pipe(ends_) != 0) return;
    saved_ = dup(2);
    dup2(ends_[1], 2);
  }
  std::string Take() {
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    close(ends_[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n = read(ends_[0], buffer, sizeof buffer); n > 0; n = read(ends_[0], buffer, sizeof buffer)) {
      text.append(buffer, static_cast<size_t>(n));
    }
    close(ends_[0]);
    return text;
  }

 private:
  int ends_[2] = {-1, -1};
  int saved_ = -1;
};

int CountAnnouncements(const std::string& text) {
  int count = 0;
  for (size_t at = text.find("the log is not written"); at != std::string::npos;
       at = text.find("the log is not written", at + 1)) {
    ++count;
  }
  return count;
}

TEST_F(EngineTest, ALogThatFillsUpIsAnnouncedOnceAndTheShutDownGoesOn) {
  Subscriber a;
  Engine().Console->AddCallProc(a.Proc());
  const std::string before = Folder().ReadFile("log.txt");
  StandardErrorPipe capture;
  {
    FileSizeLimit full(before.size() + 10);
    Engine().Console->AddLine("fits");
    Engine().Console->AddLine("does not fit any more");
    Engine().Console->AddLine("nor does this");
    Engine().ShutDown();  // its shut-down lines cannot be written either
  }
  const std::string standardError = capture.Take();

  EXPECT_EQ(CountAnnouncements(standardError), 1) << standardError;
  EXPECT_NE(standardError.find("File too large"), std::string::npos) << standardError;
  EXPECT_EQ(Folder().ReadFile("log.txt").substr(0, before.size() + 6), before + "fits\r\n");
  EXPECT_THAT(a.lines, ::testing::Contains("KEX Main: Shut down..."));
}

}  // namespace
