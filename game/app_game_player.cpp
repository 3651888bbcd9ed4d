#include "game/app_game_player.h"

#include "engine/core/kex_constant.h"
#include "game/app_game_main.h"

KAGPlayer::KAGPlayer(KAGame* game, int32_t control, const std::string& name, int32_t number)
    : KEXObject(game, "Game Player"), Number(number), game_(game) {
  SetIdentity(name, control);
}

void KAGPlayer::SetIdentity(const std::string& name, int32_t control) {
  Name = name.substr(0, kx::kShortStringLength);
  Score = 0;
  Control = control;
}

bool KAGPlayer::IsHuman() const { return Control == kControlHuman; }

bool KAGPlayer::IsComputer() const { return Control == kControlComputer; }

void KAGPlayer::Join() {
  for (KAGPlayer* player : {game_->Player1, game_->Player2}) {
    if (player) player->Score = 0;
  }
  SetIdentity(game_->HumanName(Number), kControlHuman);
}
