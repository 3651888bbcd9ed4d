// Rooms of a meeting server as the game's session meets them: a host creates a room, a joiner types
// its code (any case, stray spaces) and both play one match; and each way a room can fail ends the
// session with a text that says what happened and what to do, in the log and in the game's error box.
// The meeting server runs in this process on a real UDP socket of the loopback.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/app_game_main.h"
#include "game/app_net_session.h"
#include "karom-server/meeting_server.h"
#include "net/net_datagram.h"
#include "platform/platform_clock.h"
#include "tests/game/net_session_fixture.h"

namespace karom_test {
namespace {

using ::testing::HasSubstr;

// A meeting server on a free port of the loopback, served by Pump.
class TLocalServer : public MeetingServerOutput {
 public:
  TLocalServer() : server_(MeetingServer::TLimits{}, *this, 5) {
    std::string error;
    EXPECT_TRUE(socket_.Open(0, error)) << error;
  }
  void Pump() {
    uint8_t buffer[2048];
    NetAddress from;
    for (size_t size = socket_.Receive(buffer, sizeof buffer, from); size > 0;
         size = socket_.Receive(buffer, sizeof buffer, from)) {
      server_.Received(from, buffer, size, platform::ClockMilliseconds());
    }
    server_.Tick(platform::ClockMilliseconds());
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(socket_.LocalPort()); }
  void Send(const NetAddress& to, const uint8_t* data, size_t size) override { socket_.Send(to, data, size); }
  void Log(const std::string& line) override { log.push_back(line); }

  std::vector<std::string> log;

 private:
  NetDatagramSocket socket_;
  MeetingServer server_;
};

class NetRoomTest : public NetSessionTest {
 protected:
  // Creates a room on the server and returns its code.
  std::string CreateRoom() {
    host_->CreateRoom(server_.Address());
    EXPECT_TRUE(RunUntil([&] { return !host_->RoomCode().empty(); }, 10.0, nullptr, pump_));
    return host_->RoomCode();
  }
  // Runs the session alone until it ends; its error text.
  std::string FailureOf(KANetSession& session, KAGame& game, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (session.Phase() != KANetSession::kEnded && std::chrono::steady_clock::now() < end) {
      server_.Pump();
      host_->UpdateFrame();
      session.UpdateFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(session.Phase(), KANetSession::kEnded);
    return game.OnlineError;
  }

  TLocalServer server_;
  std::function<void()> pump_ = [this] { server_.Pump(); };
};

TEST_F(NetRoomTest, PlayersMeetByTheRoomCodeAndPlayOneMatch) {
  const std::string code = CreateRoom();
  ASSERT_TRUE(IsRoomCode(code)) << code;
  EXPECT_EQ(host_->Phase(), KANetSession::kWaiting);
  std::string typed = code;
  for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  join_->JoinRoom(server_.Address(), " " + typed.substr(0, 2) + " " + typed.substr(2));
  ASSERT_TRUE(RunUntil([&] { return BothPlaying(); }, 20.0, nullptr, pump_));
  EXPECT_TRUE(AgreeAfter(join_->Rollback()->NextStep(), nullptr, pump_));
  EXPECT_TRUE(LogContains("Online: room " + code + " created; waiting for a player"));
  EXPECT_TRUE(LogContains("Online: path direct to 127.0.0.1:"));
  EXPECT_THAT(server_.log, ::testing::Contains(HasSubstr("room " + code + " joined by 127.0.0.1:")));
}

TEST_F(NetRoomTest, EveryFailureSaysWhatHappenedAndWhatToDo) {
  struct TCase {
    const char* name;
    std::function<void(KANetSession&)> start;
    const char* shown;
    double seconds;
  };
  const std::vector<TCase> cases = {
      {"no server set", [](KANetSession& s) { s.JoinRoom("", "ABCDE"); },
       "no meeting server is set; give --server HOST[:PORT] or set one in the options", 1},
      {"no code", [this](KANetSession& s) { s.JoinRoom(server_.Address(), "0O1IL"); },
       "is no room code", 1},
      {"unknown code", [this](KANetSession& s) { s.JoinRoom(server_.Address(), "ZZZZZ"); },
       "There is no room ZZZZZ on the meeting server (or it expired): check the code with the host", 10},
      {"room full",
       [this](KANetSession& s) {
         const std::string code = CreateRoom();
         join_->JoinRoom(server_.Address(), code);
         RunUntil([&] { return BothPlaying(); }, 20.0, nullptr, pump_);
         s.JoinRoom(server_.Address(), code);
       },
       "already has both its players: ask the host for a new room", 10},
      {"server unreachable",
       [](KANetSession& s) {
         NetDatagramSocket closed;
         std::string error;
         closed.Open(0, error);
         const uint16_t port = closed.LocalPort();
         closed.Close();
         s.JoinRoom("127.0.0.1:" + std::to_string(port), "ABCDE");
       },
       "No answer from the meeting server at 127.0.0.1:", 15},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    KAGame game(&App());
    KANetSession session(&App(), game);
    c.start(session);
    EXPECT_THAT(FailureOf(session, game, c.seconds), HasSubstr(c.shown));
    EXPECT_TRUE(LogContains(c.shown)) << "the log says it too";
    host_ = std::make_unique<KANetSession>(&App(), *hostGame_);
    join_ = std::make_unique<KANetSession>(&App(), *joinGame_);
  }
}

}  // namespace
}  // namespace karom_test
