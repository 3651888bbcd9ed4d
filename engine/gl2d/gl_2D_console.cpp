/*
 * Mirrors the engine log on screen. SetUp registers this console once as a listener of the engine
 * console, so each logged line reaches AddLine, which drops the oldest entry and writes the new
 * one last. Draw advances the visibility fader, then draws a band as tall as the shown lines and
 * the lines from the top down. The destructor unregisters only if SetUp registered and the engine
 * console still exists.
 */
#include "engine/gl2d/gl_2D_console.h"

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/gl/gl_main.h"
#include "engine/gl2d/gl_2D_font.h"
#include "engine/gl2d/resource_font.h"

namespace {
void AddLogLine(void* console, const std::string& line) { static_cast<GLConsole*>(console)->AddLine(line); }

// The destructor builds the same object and function pair that SetUp registered.
TCallProcAddLine Listener(GLConsole* console) {
  TCallProcAddLine proc;
  proc.Object = console;
  proc.Proc = &AddLogLine;
  return proc;
}
}  // namespace

GLConsole::GLConsole(KEXObject* owner) : KEXObject(owner, "KEX GL 2D Console") {}

GLConsole::~GLConsole() {
  KEXEngine* engine = kex();
  if (listening_ && engine != nullptr && engine->Console != nullptr) engine->Console->RemoveCallProc(Listener(this));
}

void GLConsole::SetUp() {
  GL_2DSystem::InitFader(Visibility, 0);
  // With no font set, Draw draws nothing.
  SetStyle(nullptr, {1.0f, 1.0f, 1.0f}, 1.0f, 1.0f, 11.0f, 10.0f, 10.0f, false);
  SetBackground({0.1f, 0.2f, 0.3f}, 0.7f);
  SetCapacity(15);
  // Hide starts the fader falling from Minimum, so the console stays down.
  Hide();
  if (!listening_) {
    kex()->Console->AddCallProc(Listener(this));
    listening_ = true;
  }
  kex()->Console->AddLine("KEX GL: GL Console initialized!");
}

void GLConsole::SetStyle(KRFont* font, const vec3& colour, float alpha, float size, float lineHeight, float x,
                         float y, bool showEmptyLines) {
  Font = font;
  DefaultColour = colour;
  Alpha = alpha;
  TextSize = size;
  LineHeight = lineHeight;
  X = x;
  Y = y;
  ShowEmptyLines = showEmptyLines;
}

void GLConsole::SetBackground(const vec3& colour, float alpha) {
  BackgroundColour = colour;
  BackgroundAlpha = alpha;
}

void GLConsole::SetCapacity(int32_t lines) {
  // Fewer than one line becomes one.
  if (lines < 1) lines = 1;
  Capacity = lines;
  LastLine = lines - 1;
  Lines.assign(static_cast<size_t>(lines), TLine{});
  for (int32_t i = 0; i < lines; ++i) AddLine("");
}

void GLConsole::Show() { GL_2DSystem::StartRising(Visibility); }

void GLConsole::Hide() { GL_2DSystem::StartFalling(Visibility); }

void GLConsole::AddLine(const std::string& text, const vec3& colour) {
  if (!Enabled || Lines.empty()) return;
  // Index 0 holds the oldest line and LastLine the newest; with capacity 15 each new line costs 14
  // moves.
  for (int32_t i = 0; i < LastLine; ++i) Lines[i] = std::move(Lines[i + 1]);
  Lines[LastLine] = TLine{text, colour};
}

int32_t GLConsole::ShownLineCount() const {
  if (ShowEmptyLines) return static_cast<int32_t>(Lines.size());
  int32_t shown = 0;
  for (const TLine& line : Lines) shown += line.Text.empty() ? 0 : 1;
  return shown;
}

void GLConsole::Draw() {
  if (!Enabled) return;
  const float visibility = GL_2DSystem::UpdateFader(Visibility);
  // The fader is updated before this check, so a hidden console still settles.
  if (GL_2DSystem::FaderIsDown(Visibility)) return;
  const int32_t shown = ShownLineCount();
  if (shown == 0 || Font == nullptr) return;
  GL_2DSystem* system2D = kexgl()->System2D;
  // Band height: shown lines times LineHeight plus 1.2 times the top margin, e.g. 3 * 11 + 1.2 *
  // 10 = 45.
  system2D->DrawRect(BackgroundColour, 0, 0, system2D->Width, static_cast<float>(shown) * LineHeight + 1.2f * Y,
                     BackgroundAlpha * visibility);
  float penY = Y;
  for (const TLine& line : Lines) {
    // Skipped blanks take no height, matching the count used for the band.
    if (line.Text.empty() && !ShowEmptyLines) continue;
    system2D->Font->DrawString(*Font, kAlignLeft, X, penY, line.Colour, Alpha * visibility, TextSize, line.Text);
    penY += LineHeight;
  }
}
