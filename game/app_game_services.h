#pragma once
// What the game uses of the application that holds it: the input and sound devices, and two requests.
// The application hands them to the game it makes; a game without them (headless runs, tests of the
// match) reads no keys, plays no sound and asks nothing.
#include <functional>

class KEXInput;
class KEXSound;

struct TGameServices {
  KEXInput* Input = nullptr;
  KEXSound* Sound = nullptr;
  // The player asked to leave the program (the menu's "Quit").
  std::function<void()> RequestQuit;
  // A goal was scored (once, however often a rollback simulates it again).
  std::function<void()> CountGoal;
};
