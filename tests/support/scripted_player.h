#pragma once
// A scripted player with a human's reaction time, for the tests and the benchmark of the computer's
// levels. It looks at the board 20 times a second and acts on what it saw one reaction time earlier:
// it predicts where the ball will cross its paddle's hit line (bouncing off the walls, spin ignored),
// off by a share drawn once per approach of AimNoise units plus GuessPerTravel of the vertical distance
// the ball still has to travel (a far guess is a rough one), goes back to the middle while the
// ball moves away, and holds "Up" or "Down" until its paddle is within Tolerance of its target. Its
// own paddle it sees at once, as a player knows which key they hold. It steers through the real input
// manager: its keys are SDL key events.
// The device layer before SDL: it declares SDL_Joystick itself.
#include "platform/platform_input.h"

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <random>

#include "game/app_entity_ball.h"
#include "game/app_entity_main.h"
#include "game/app_entity_paddle.h"
#include "game/app_game_main.h"

namespace karom_test {

class ScriptedPlayer {
 public:
  struct TSkill {
    float ReactionTime = 0.25f;
    float LookInterval = 0.05f;
    float Tolerance = 8.0f;
    float AimNoise = 10.0f;     // the guess is off by up to this much at the paddle
    float GuessPerTravel = 0.1f;  // and by this share of the ball's vertical travel still to come
  };

  // upKey, downKey: the DirectInput scan codes bound to the side's "Up" and "Down".
  ScriptedPlayer(KAGame& game, int32_t side, uint8_t upKey, uint8_t downKey, TSkill skill, uint32_t seed)
      : game_(game), side_(side), upKey_(upKey), downKey_(downKey), skill_(skill), random_(seed) {}
  ~ScriptedPlayer() { Hold(0); }

  // Before each frame of the game: the time that frame will last.
  void Frame(float frameTime) {
    clock_ += frameTime;
    if (clock_ < nextLook_) return;
    nextLook_ += skill_.LookInterval;
    looks_.push_back(Look());
    while (looks_.size() > 1 && looks_[1].Time <= clock_ - skill_.ReactionTime) looks_.pop_front();
    if (looks_.front().Time <= clock_ - skill_.ReactionTime) Decide(looks_.front());
  }

 private:
  struct TLook {
    float Time;
    bool Ball;
    float X, Y, VX, VY;
  };

  TLook Look() const {
    const KAEBall* ball = nullptr;
    for (int32_t i = 0; i <= game_.LastEntity(); ++i) {
      if (game_.EntityAt(i)->Kind == kEntityBall) ball = static_cast<const KAEBall*>(game_.EntityAt(i));
    }
    if (ball == nullptr) return {clock_, false, 0, 0, 0, 0};
    const vec2 direction = KAEntity::DirectionOf(ball->Angle);
    return {clock_, true, ball->Position.x, ball->Position.y, direction.x * ball->Speed, direction.y * ball->Speed};
  }

  void Decide(const TLook& look) {
    const float lineX = side_ == 1 ? -board::kPaddleX + 5.0f : board::kPaddleX - 5.0f;
    const bool approaching = look.Ball && (side_ == 1 ? look.VX < 0.0f : look.VX > 0.0f);
    if (approaching && !approaching_) guessError_ = std::uniform_real_distribution<float>(-1.0f, 1.0f)(random_);
    approaching_ = approaching;
    float target = 0.0f;
    if (approaching) {
      const float travel = std::fabs(look.VY * (lineX - look.X) / look.VX);
      target = Crossing(look, lineX) + guessError_ * (skill_.AimNoise + skill_.GuessPerTravel * travel);
    }
    const float y = Paddle().Position.y;
    if (y < target - skill_.Tolerance) {
      Hold(downKey_);
    } else if (y > target + skill_.Tolerance) {
      Hold(upKey_);
    } else {
      Hold(0);
    }
  }

  // Where the ball crosses x = lineX on a straight path folded between the walls.
  static float Crossing(const TLook& look, float lineX) {
    const float time = (lineX - look.X) / look.VX;
    const float wall = board::kWallY;
    float y = std::fmod(look.Y + look.VY * time + wall, 4.0f * wall);
    if (y < 0.0f) y += 4.0f * wall;
    return y <= 2.0f * wall ? y - wall : 3.0f * wall - y;
  }

  KAEPaddle& Paddle() const {
    for (int32_t i = 0; i <= game_.LastEntity(); ++i) {
      KAEntity* entity = game_.EntityAt(i);
      if (entity->Kind == kEntityPaddle && static_cast<KAEPaddle*>(entity)->Player == side_) {
        return *static_cast<KAEPaddle*>(entity);
      }
    }
    return *static_cast<KAEPaddle*>(game_.EntityAt(side_ - 1));
  }

  // Holds one key (0: none) and releases the other.
  void Hold(uint8_t key) {
    if (key == held_) return;
    if (held_ != 0) Send(held_, false);
    if (key != 0) Send(key, true);
    held_ = key;
  }

  static void Send(uint8_t scanCode, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(platform::SDLScancodeFromScanCode(scanCode));
    SDL_PushEvent(&event);  // the input layer's event watch sees it at once
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

  KAGame& game_;
  int32_t side_;
  uint8_t upKey_, downKey_;
  TSkill skill_;
  std::mt19937 random_;
  std::deque<TLook> looks_;
  float clock_ = 0.0f;
  float nextLook_ = 0.0f;
  bool approaching_ = false;
  float guessError_ = 0.0f;
  uint8_t held_ = 0;
};

}  // namespace karom_test
