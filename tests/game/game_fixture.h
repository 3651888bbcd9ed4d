#pragma once
// Test support for the game: an engine in a temporary folder, an application layer without a window
// (so without devices), a fixed frame time and a seeded random generator. Keys can be pressed through
// the real input manager, fed with SDL key events.
// The device layer before SDL: it declares SDL_Joystick itself.
#include "platform/platform_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app_ini.h"
#include "app/app_main.h"
#include "engine/core/kex_timer.h"
#include "engine/input/input_main.h"
#include "engine/math/math_random.h"
#include "game/app_entity_main.h"
#include "game/app_game_main.h"
#include "tests/support/engine_fixture.h"

namespace karom_test {

// Records what the game asks of its presentation.
class RecordingView : public KAGameView {
 public:
  KRTexture* BoardTexture(std::string_view name) override {
    textures.emplace_back(name);
    return nullptr;
  }
  void FlashNewBall() override { ++newBalls; }
  void FlashScore(int32_t ownGoal) override { scores.push_back(ownGoal); }
  void FlashMenuFadeIn() override { ++menuFades; }
  void SetBlurStrength(float strength) override { blur = strength; }
  void SetBackgroundSpin(float value) override { spin = value; }
  GLStencilBuffer* BoardStencil() override { return nullptr; }

  std::vector<std::string> textures;
  int newBalls = 0;
  std::vector<int32_t> scores;
  int menuFades = 0;
  float blur = -1.0f;
  float spin = 0.0f;
};

// DirectInput scan codes of the keys the tests press.
namespace key {
inline constexpr uint8_t kEscape = 1, kReturn = 28, kW = 17, kS = 31, kP = 25, kF1 = 59, kF5 = 63;
inline constexpr uint8_t kUp = 200, kDown = 208, kLeft = 203, kRight = 205;
}  // namespace key

class GameTest : public EngineTest {
 protected:
  static constexpr float kFrame = 0.01f;

  void SetUp() override {
    EngineTest::SetUp();
    std::filesystem::create_directories(Root() + "data");
    KMRandom::SetSeed(20261212);
    app_ = std::make_unique<KEXApp>(nullptr);
    app_->Game->SetView(&view_);
    SetFrameTime(kFrame);
    // No test looks for games on the machine's own networks; those that look ask the loopback.
    app_->Game->DiscoveryPort = 0;
  }

  void TearDown() override {
    app_.reset();
    EngineTest::TearDown();
  }

  // The frame timer's time, and the match's for an entity updated on its own outside a frame.
  void SetFrameTime(float seconds) {
    Engine().Timer->SetFrameTime(seconds);
    Game().Match().SetStepContext({.Seconds = seconds, .Random = &KMRandom::Simulation()});
  }

  KEXApp& App() { return *app_; }
  KAGame& Game() { return *app_->Game; }
  KAIni& Settings() { return *app_->Ini; }
  RecordingView& View() { return view_; }

  // One pass of the frame loop as far as the game is concerned.
  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) {
      if (app_->Input) app_->Input->Poll();
      Game().UpdateFrame();
    }
  }
  void Seconds(float seconds) { Frame(static_cast<int>(seconds / Engine().Timer->GetFrameTime() + 0.5f)); }

  // Starts the keyboard (and the joysticks, when asked) and binds the game's actions, as the
  // application's start-up does.
  void StartKeyboard(bool joysticks = false) {
    KEXInput& input = *app_->Input;
    input.StartUp(nullptr, true, false, joysticks);
    input.AddAction("Quit", "Menu", key::kEscape);
    input.AddAction("Help", "Menu", key::kF1);
    input.AddAction("Hint", "Menu", key::kF5);
    input.AddAction("Up", "Menu", key::kUp);
    input.AddAction("Down", "Menu", key::kDown);
    input.AddAction("Left", "Menu", key::kLeft);
    input.AddAction("Right", "Menu", key::kRight);
    input.AddAction("Accept", "Menu", key::kReturn, 57);
    input.AddAction("Pause", "Menu", key::kP);
    input.AddAction("Up", "Player1", key::kW);
    input.AddAction("Down", "Player1", key::kS);
    input.AddAction("Up", "Player2", key::kUp);
    input.AddAction("Down", "Player2", key::kDown);
    if (joysticks) app_->BindPadActions();
  }
  static void SetKey(uint8_t scanCode, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(platform::SDLScancodeFromScanCode(scanCode));
    SDL_PushEvent(&event);  // the input layer's event watch sees it at once
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  // Press for one frame, release for one frame.
  void Tap(uint8_t scanCode) {
    SetKey(scanCode, true);
    Frame();
    SetKey(scanCode, false);
    Frame();
  }

  template <class T>
  T* Create(int32_t kind, vec2 position = {0.0f, 0.0f}) {
    auto* entity = static_cast<T*>(Game().CreateEntity(kind));
    entity->SetPosition(position);
    return entity;
  }
  int CountKind(int32_t kind) {
    int count = 0;
    for (int32_t i = 0; i <= Game().LastEntity(); ++i) count += Game().EntityAt(i)->Kind == kind;
    return count;
  }

 private:
  RecordingView view_;
  std::unique_ptr<KEXApp> app_;
};

}  // namespace karom_test
