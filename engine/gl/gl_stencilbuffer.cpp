/*
 * Maps numbered stencil modes onto glStencilFunc and glStencilOp through the kModes table. The
 * table's operation codes are turned into GL operations by Operation, which picks the wrapping
 * increment and decrement when the extension is present and UseWrap is on. StartUp applies mode 0
 * and then settles the wrap choice.
 */
#include "engine/gl/gl_stencilbuffer.h"

#include <GL/glext.h>

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/gl/gl_main.h"

namespace {

struct StencilMode {
  GLenum Function;
  GLint Reference;
  GLuint Mask;
  int32_t StencilFail, DepthFail, DepthPass;
};

// Each row holds a function, a reference, a mask, and operation codes for stencil-fail, depth-fail
// and depth-pass. Example: mode 1 passes where the stencil's low bit equals 0 and increments on
// depth-pass, so a second draw over the same pixel fails the test.
constexpr StencilMode kModes[] = {
    {GL_ALWAYS, 1, 1, 0, 0, 2},     {GL_EQUAL, 0, 1, 0, 0, 3},      {GL_EQUAL, 0, 255, 0, 0, 0},
    {GL_NOTEQUAL, 0, 255, 0, 0, 0}, {GL_ALWAYS, 0, 255, 0, 3, 0},   {GL_ALWAYS, 0, 255, 0, 4, 0},
    {GL_ALWAYS, 0, 255, 0, 0, 3},   {GL_ALWAYS, 0, 255, 0, 0, 4},
};

}  // namespace

GLStencilBuffer::GLStencilBuffer(KEXObject* parent) : KEXObject(parent, "KEX GL Stencil Buffer") {}

void GLStencilBuffer::StartUp() {
  SetMode(0);
  WrapSupported = ExtensionSupported("GL_EXT_stencil_wrap");
  if (WrapSupported) KEXEngine::Current()->Console->AddLine("KEX GL: Extension \"GL_EXT_stencil_wrap\" initialized!");
  UseWrap = WrapSupported;
  KEXEngine::Current()->Console->AddLine("KEX GL: Stencil Buffer initialized!");
}

void GLStencilBuffer::Enable() { glEnable(GL_STENCIL_TEST); }
void GLStencilBuffer::Disable() { glDisable(GL_STENCIL_TEST); }
void GLStencilBuffer::Clear() { glClear(GL_STENCIL_BUFFER_BIT); }

GLenum GLStencilBuffer::Operation(int32_t code) const {
  switch (code) {
    case 1: return GL_ZERO;
    case 2: return GL_REPLACE;
    case 3: return UseWrap ? GL_INCR_WRAP_EXT : GL_INCR;
    case 4: return UseWrap ? GL_DECR_WRAP_EXT : GL_DECR;
    case 5: return GL_INVERT;
    default: return GL_KEEP;
  }
}

void GLStencilBuffer::SetMode(int32_t mode) {
  // An out-of-range mode changes nothing, and the previous mode stays in force.
  if (mode < 0 || mode >= static_cast<int32_t>(std::size(kModes))) return;
  const StencilMode& m = kModes[mode];
  glStencilFunc(m.Function, m.Reference, m.Mask);
  glStencilOp(Operation(m.StencilFail), Operation(m.DepthFail), Operation(m.DepthPass));
}
