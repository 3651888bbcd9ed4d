/*
 * Holds one side's identity and score; the constructor and Join both set it through SetIdentity,
 * which resets the score and cuts the name to kx::kShortStringLength.
 */
#include "game/app_game_player.h"

#include "engine/core/kex_constant.h"
#include "game/app_game_match.h"

KAGPlayer::KAGPlayer(KAGMatch* match, int32_t control, const std::string& name, int32_t number)
    : KEXObject(match, "Game Player"), Number(number), match_(match) {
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
  // Absent sides are skipped, and the match supplies the human name for this side's Number.
  for (KAGPlayer* player : {match_->Player1, match_->Player2}) {
    if (player) player->Score = 0;
  }
  SetIdentity(match_->HumanName(Number), kControlHuman);
}
