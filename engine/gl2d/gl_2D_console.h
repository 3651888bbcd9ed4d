/*
 * Holds the console's style, a fixed line buffer whose newest line sits at LastLine, and a
 * visibility fader; Show and Hide only set the fader's mode, and Draw moves it. SetCapacity sets
 * Lines, LastLine and Capacity together.
 */
#pragma once
// The on-screen console: the most recent log lines over a translucent band, faded in and out.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/kex_constant.h"
#include "engine/core/kex_object.h"
#include "engine/gl2d/gl_2D.h"

class KRFont;

class GLConsole : public KEXObject {
 public:
  struct TLine {
    std::string Text;
    vec3 Colour = {1.0f, 1.0f, 1.0f};
  };

  explicit GLConsole(KEXObject* owner);
  ~GLConsole() override;

  void SetUp();
  void SetStyle(KRFont* font, const vec3& colour, float alpha, float size, float lineHeight, float x,
                float y, bool showEmptyLines);
  void SetBackground(const vec3& colour, float alpha);
  void SetCapacity(int32_t lines);
  void Show();
  void Hide();
  void AddLine(const std::string& text) { AddLine(text, DefaultColour); }
  void AddLine(const std::string& text, const vec3& colour);
  void Draw();
  int32_t ShownLineCount() const;

  KRFont* Font = nullptr;
  vec3 DefaultColour = {1.0f, 1.0f, 1.0f};
  float Alpha = 1.0f;
  float TextSize = 1.0f;
  float LineHeight = 11.0f;
  float X = 10.0f;
  float Y = 10.0f;
  bool ShowEmptyLines = false;
  vec3 BackgroundColour = {0.1f, 0.2f, 0.3f};
  float BackgroundAlpha = 0.7f;
  std::vector<TLine> Lines;
  int32_t LastLine = 14;
  int32_t Capacity = 15;
  TFader Visibility;
  bool Enabled = true;

 private:
  // Set once SetUp registers, so a second SetUp adds no second listener.
  bool listening_ = false;
};
