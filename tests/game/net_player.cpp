// A scripted online player without a window, for the tests of rooms on real networks (network
// namespaces, routers that translate addresses) and for trying a meeting server by hand:
//
//   karom_net_player FOLDER SECONDS (--create-room | --join-room CODE) --server HOST[:PORT]
//   karom_net_player FOLDER SECONDS (--host PORT | --join HOST[:PORT])
//
// It runs the game's own online session (the same packets, rollback and checksums as the game) with
// a scripted paddle, writes the game's log to FOLDER/log.txt, prints "Room code: CODE" on standard
// output as the game does, prints "step STEP score P1:P2" for the settled state of every tenth
// second of the match (the score line both sides show then), plays SECONDS of the match, leaves it and
// exits: 0 when a match was played, 1 when the session failed (the log says why). It is built for
// Windows too, to play the Linux build across systems.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "app/app_main.h"
#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/core/kex_timer.h"
#include "engine/services/file_file.h"
#include "engine/sound/sound_main.h"
#include "game/app_game_main.h"
#include "game/app_game_player.h"
#include "game/app_game_rollback.h"
#include "game/app_game_state.h"
#include "game/app_net_session.h"

namespace {
// Up, still and down in turns of different lengths, so that the two sides' inputs keep changing.
int8_t ScriptedDrive(int32_t step, void* context) {
  const int32_t side = *static_cast<int32_t*>(context);
  const int32_t phase = (step / (side == 1 ? 37 : 53)) % 3;
  return static_cast<int8_t>((phase - 1) * 100);
}

constexpr int32_t kScoreLineSteps = 1000;

// Prints the score line of the settled state of each step of kScoreLineSteps up to the latest one.
void PrintScoreLines(KEXApp* application, const KANetSession& session, int32_t& next) {
  const KAGRollback* rollback = session.Rollback();
  if (rollback == nullptr) return;
  while (next <= rollback->LatestFinalStep()) {
    const KAGStateBuffer* settled = rollback->FinalState(next);
    if (settled == nullptr) return;
    KAGStateBuffer state = *settled;
    KAGame game(application);
    if (LoadGameState(game, state)) {
      std::printf("step %d score %d:%d\n", next, game.Player1->Score, game.Player2->Score);
      std::fflush(stdout);
    }
    next += kScoreLineSteps;
  }
}

int Usage() {
  std::fprintf(stderr,
               "usage: karom_net_player FOLDER SECONDS (--create-room | --join-room CODE) --server HOST[:PORT]\n"
               "       karom_net_player FOLDER SECONDS (--host PORT | --join HOST[:PORT])\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
#ifdef _WIN32
  _putenv_s("KAROM_NO_DIALOGS", "1");
#else
  setenv("KAROM_NO_DIALOGS", "1", 1);
#endif
  const std::filesystem::path folder = argv[1];
  const double seconds = std::atof(argv[2]);
  std::string mode, value, server;
  for (int i = 3; i < argc; ++i) {
    const std::string argument = argv[i];
    const std::string next = i + 1 < argc ? argv[i + 1] : "";
    if (argument == "--server") {
      server = next;
      ++i;
    } else if (argument == "--create-room") {
      mode = argument;
    } else if (argument == "--join-room" || argument == "--host" || argument == "--join") {
      mode = argument;
      value = next;
      ++i;
    } else {
      return Usage();
    }
  }
  if (mode.empty()) return Usage();

  std::filesystem::create_directories(folder / "data");
  auto* engine = new KEXEngine();
  engine->FileSystem->SetRoot(folder.string() + "/");
  engine->Console->Open("log", true);
  engine->Timer->SetFrameTime(0.01f);
  auto* application = new KEXApp(nullptr);
  application->Sound->SetAutoLoad(false);
  KAGame& game = *application->Game;
  auto* session = new KANetSession(application, game);
  int32_t side = mode == "--create-room" || mode == "--host" ? 1 : 2;
  session->SetDriveSource(ScriptedDrive, &side);
  if (mode == "--create-room") {
    session->CreateRoom(server);
  } else if (mode == "--join-room") {
    session->JoinRoom(server, value);
  } else if (mode == "--host") {
    uint16_t port = 0;
    if (!KANetSession::ParsePort(value, port)) return Usage();
    session->Host(port);
  } else {
    std::string host;
    uint16_t port = 0;
    if (!KANetSession::ParseAddress(value, host, port)) return Usage();
    session->Join(host, port);
  }

  using Clock = std::chrono::steady_clock;
  Clock::time_point matchEnd{};
  bool printed = false, played = false;
  int32_t nextScoreLine = kScoreLineSteps;
  while (session->Phase() != KANetSession::kEnded) {
    session->UpdateFrame();
    if (session->InMatch()) PrintScoreLines(application, *session, nextScoreLine);
    if (!printed && !session->RoomCode().empty()) {
      printed = true;
      std::printf("Room code: %s\n", session->RoomCode().c_str());
      std::fflush(stdout);
    }
    if (session->InMatch() && !played) {
      played = true;
      matchEnd = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    }
    if (played && Clock::now() >= matchEnd) session->Leave();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  delete session;
  delete application;
  delete engine;
  return played ? 0 : 1;
}
