#pragma once
// The 2D system: the virtual screen of 640 units across, faders and the 2D drawing operations.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/kex_constant.h"
#include "engine/core/kex_object.h"

class GLFont;
class GLConsole;
class GLScreen;
class GL2DCamera;
class KRTexture;

// A value that rises or falls at a fixed speed per second. Modes: 0 idle, 1 rising, 2 falling.
struct TFader {
  float Value = 0.0f;
  int32_t Mode = 0;
  float Maximum = 1.0f;
  float Minimum = 0.0f;
  float Speed = 2.0f;
};

// Text alignment codes.
inline constexpr int32_t kAlignLeft = 0;
inline constexpr int32_t kAlignRight = 1;
inline constexpr int32_t kAlignCentre = 2;

// A rectangle of a texture in texture coordinates (the whole texture by default).
struct TTextureWindow {
  float Left = 0.0f, Bottom = 0.0f, Right = 1.0f, Top = 1.0f;
};

class GL_2DSystem : public KEXObject {
 public:
  explicit GL_2DSystem(KEXObject* owner);

  void SetVirtualScreen(bool centredOrigin, bool keepAspect, float width, float height);
  void SetDepthRange(float value) { DepthRange = value; }
  // Called by the GL subsystem whenever it sets the viewport (pixels).
  void UpdateAspect(int32_t x, int32_t y, int32_t width, int32_t height);
  bool Is2DMode() const { return In2DMode; }
  void Begin2D();
  void End2D();

  // A textured quad from (-1, -1) to (1, 1) in the current transform, texture row 0 at y = -1; upright
  // puts it at y = 1, so that a picture stands upright on the y-down virtual screen.
  static void DrawCentredUnitQuad(bool upright = false);
  static void InitFader(TFader& fader, int32_t startMode = 0);
  static float UpdateFader(TFader& fader);
  static bool FaderIsDown(const TFader& fader);
  static void StartRising(TFader& fader) { fader.Mode = 1; }
  static void StartFalling(TFader& fader) { fader.Mode = 2; }

  // Texts are views, so that drawing a literal every frame allocates nothing.
  void DrawText(std::string_view fontName, int32_t alignment, float x, float y, const vec3& colour, float alpha,
                float size, std::string_view text);
  void DrawRect(const vec3& colour, float x1, float y1, float x2, float y2, float alpha);
  void DrawQuad(int32_t blendMode, const vec3& colour, float x1, float y1, float x2, float y2, float alpha);
  void DrawTexturedQuad(KRTexture* texture, int32_t blendMode, float x1, float y1, float x2, float y2,
                        const vec3& colour, float alpha);
  // Draws one cell of a grid texture with whatever material is current.
  void DrawSpriteCell(int32_t column, int32_t row, float cellWidth, float cellHeight, float centreX,
                      float centreY, float halfSize);
  void DrawSprite(KRTexture* texture, int32_t blendMode, const vec3& colour, float alpha, int32_t column,
                  int32_t row, float cellWidth, float cellHeight, float centreX, float centreY,
                  float halfSize);
  // Quads gathered into one vertex array and drawn with one call, with whatever material is current:
  // BeginQuads, any number of AddQuad or AddSpriteCell, EndQuads. With colours each quad brings its
  // own; without, the current colour holds for all. The array keeps its storage between frames.
  void BeginQuads(bool withColours);
  // Corners in drawing order with their texture coordinates.
  void AddQuad(const std::array<vec2, 4>& corners, const std::array<vec2, 4>& texCoords, const vec3& colour = {1, 1, 1},
               float alpha = 1.0f);
  // A square turned by angle degrees (counter-clockwise, as glRotatef turns) about its centre, half
  // its side across; upright puts texture row 0 at the bottom, so that a picture stands upright on the
  // y-down virtual screen.
  void AddTurnedSquare(const vec2& centre, float half, float angle, bool upright, const vec3& colour, float alpha);
  // Only the part of such a square that shows the texture between (left, bottom) and (right, top) in
  // texture coordinates: the same pixels with the same texels, where the rest needs not be drawn.
  void AddTurnedSquarePart(const vec2& centre, float half, float angle, bool upright, const TTextureWindow& window,
                           const vec3& colour, float alpha);
  // One cell of a grid texture, as DrawSpriteCell draws it.
  void AddSpriteCell(int32_t column, int32_t row, float cellWidth, float cellHeight, float centreX, float centreY,
                     float halfSize);
  void EndQuads();

  // Console and screen overlay, once per frame after the current scene.
  void RenderOverlay();
  void AnnounceInitialized();

  GLFont* Font = nullptr;
  GLConsole* Console = nullptr;
  GLScreen* Screen = nullptr;
  GL2DCamera* Camera = nullptr;
  bool In2DMode = false;
  bool CentredOrigin = false;
  float Width = 640.0f;
  float Height = 480.0f;
  bool KeepAspect = true;
  float DepthRange = 100.0f;

 private:
  struct TQuadVertex {
    float X, Y, U, V, R, G, B, A;
  };
  std::vector<TQuadVertex> quads_;
  bool quadColours_ = false;
};
