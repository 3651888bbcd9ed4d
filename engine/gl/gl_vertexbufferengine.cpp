/*
 * Fills the vertex-buffer engine's function pointers at start-up. glClientActiveTextureARB is
 * fetched in every case, but the ten buffer-object entry points only when
 * GL_ARB_vertex_buffer_object is reported, so callers must check Supported before using them.
 */
#include "engine/gl/gl_vertexbufferengine.h"

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/gl/gl_main.h"
#include "platform/platform_gl.h"

namespace {

// Proc is deduced from the field passed in, so each looked-up address is cast to that field's own
// function-pointer type.
template <class Proc>
void Fetch(Proc& proc, const char* name) {
  proc = reinterpret_cast<Proc>(platform::GLProcAddress(name));
}

}  // namespace

GLVertexBufferEngine::GLVertexBufferEngine(KEXObject* parent) : KEXObject(parent, "KEX GL Vertex Buffer Engine") {}

void GLVertexBufferEngine::StartUp() {
  KEXConsole* console = KEXEngine::Current()->Console;
  Fetch(glClientActiveTextureARB, "glClientActiveTextureARB");
  Supported = ExtensionSupported("GL_ARB_vertex_buffer_object");
  if (Supported) {
    Fetch(glBindBufferARB, "glBindBufferARB");
    Fetch(glDeleteBuffersARB, "glDeleteBuffersARB");
    Fetch(glGenBuffersARB, "glGenBuffersARB");
    Fetch(glIsBufferARB, "glIsBufferARB");
    Fetch(glBufferDataARB, "glBufferDataARB");
    Fetch(glBufferSubDataARB, "glBufferSubDataARB");
    Fetch(glMapBufferARB, "glMapBufferARB");
    Fetch(glUnmapBufferARB, "glUnmapBufferARB");
    Fetch(glGetBufferPointervARB, "glGetBufferPointervARB");
    Fetch(glGetBufferParameterivARB, "glGetBufferParameterivARB");
    console->AddLine("KEX GL: Extension \"GL_ARB_vertex_buffer_object\" initialized!");
  }
  console->AddLine("KEX GL: Vertex Buffer Engine initialized!");
}
