#pragma once
// Layers: targets at the picture's resolution holding what a place of the 640 x 480 virtual screen shows,
// drawn into once and then shown on that place frame after frame.
#include <cstdint>
#include <memory>

class GLRenderToTexture;
class KRTexture;

namespace kx::gl2d {
// Replaces the layer by a new quiet target of that content size, sampled at the nearest texel.
void CreateLayer(GLRenderToTexture& targets, std::unique_ptr<KRTexture>& layer, int32_t width, int32_t height);
// Draws go into the layer as the virtual screen shows them between left and right, top and bottom, the
// place's bottom on the layer's first row, until EndDrawingOver.
void BeginDrawingOver(GLRenderToTexture& targets, KRTexture& layer, float left, float top, float right,
                      float bottom);
void EndDrawingOver(GLRenderToTexture& targets);
// A layer drawn into that way, shown on its place with whatever material is current.
void DrawLayerQuad(const KRTexture& layer, float left, float top, float right, float bottom);
}  // namespace kx::gl2d
