#pragma once
// The replays screen (the list, its keys, the question before deleting) and what the viewer draws over
// the match it plays (the "Replay" mark, the speed, the time, the pause and the end).
#include <cstdint>
#include <string>

#include "engine/core/kex_object.h"

class KAGLScene;
class KAGame;

class KAGLSReplays : public KEXObject {
 public:
  // Where the list's rows stand: a row's title line, then its grey details line below it.
  static constexpr float kFirstRowY = 100.0f;
  static constexpr float kRowSpacing = 44.0f;
  static constexpr float kDetailsOffset = 18.0f;
  static constexpr float kRowX = 60.0f;
  static constexpr float kCursorX = 38.0f;
  static constexpr float kScoreX = 600.0f;
  static constexpr float kMessageY = 412.0f;
  static constexpr float kKeysY = 448.0f;

  // The screen draws that game.
  KAGLSReplays(KAGLScene* scene, const KAGame& game);

  void LoadResources() {}
  void RenderList();
  // Over the board while a replay plays.
  void RenderViewer();

  KAGLScene* Scene = nullptr;

 private:
  void RenderRows();
  void RenderDeleteQuestion();
  // "1:23 / 4:05", made again only when a whole second has passed.
  const std::string& TimeText(float clock, float length);

  const KAGame& game_;
  std::string countText_;
  int32_t countItem_ = -1;
  size_t countRows_ = 0;
  std::string timeText_;
  int32_t timeShown_ = -1;
  int32_t lengthShown_ = -1;
};
