// Fuzz target: any bytes as a packet of online play. A packet is read whole or rejected; one that is
// read writes back to the same bytes, and the match state a Start or Resync packet carries is loaded
// into a game, or rejected, without harm.
#include <cstring>

#include "app/app_main.h"
#include "game/app_game_main.h"
#include "game/app_game_state.h"
#include "game/app_net_protocol.h"
#include "tests/fuzz/engine/fuzz_support.h"

namespace {
void WriteBack(const KANetMessage& message, KANetWriter& writer) {
  switch (message.Kind) {
    case kNetHello: writer.Hello(message.Protocol, message.Version, message.Rules); break;
    case kNetWelcome: writer.Welcome(message.Protocol, message.Version); break;
    case kNetRefuse: writer.Refuse(message.Reason, message.Protocol, message.Version); break;
    case kNetRejoin: writer.Rejoin(message.Protocol, message.Version, message.Rules, message.Token); break;
    case kNetStart: writer.Start(message.Step, message.Token, message.State, message.StateSize); break;
    case kNetInputs: writer.Inputs(message.Ack, message.Step, message.First, message.Drives, message.Count); break;
    case kNetChecksum: writer.Checksum(message.Step, message.Checksum); break;
    case kNetResync: writer.Resync(message.Step, message.State, message.StateSize); break;
    case kNetLeave: writer.Leave(); break;
  }
}

KAGame& Game() {
  static KEXApp* application = [] {
    fuzz::Engine();
    return new KEXApp(nullptr);
  }();
  return *application->Game;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KAGame& game = Game();
  KANetMessage message;
  if (!ReadNetMessage(data, size, message)) return 0;
  fuzz::Check(message.Count >= 0 && message.Count <= kNetMostInputs);
  fuzz::Check(message.Version.size() <= kNetLongestVersion);
  KANetWriter writer;
  WriteBack(message, writer);
  fuzz::Check(writer.Size() == size && std::memcmp(writer.Data(), data, size) == 0);
  if (message.Kind != kNetStart && message.Kind != kNetResync) return 0;

  KAGStateBuffer state;
  state.Assign(message.State, message.StateSize);
  if (!LoadGameState(game, state)) return 0;
  // A state that loads saves and loads again to itself.
  KAGStateBuffer saved, again;
  SaveGameState(game, saved);
  fuzz::Check(LoadGameState(game, saved));
  SaveGameState(game, again);
  fuzz::Check(saved.Size() == again.Size() && std::memcmp(saved.Data(), again.Data(), saved.Size()) == 0);
  game.StepDriven = true;
  game.StepMatch(KAGStepInput{});
  return 0;
}
