/*
 * Declares the vertex-buffer engine, whose StartUp sets Supported and the function pointers. Every
 * pointer is null until StartUp runs, and the buffer-object ones stay null when Supported comes
 * out false.
 */
#pragma once
// The vertex-buffer engine: probes for vertex buffer objects and fetches their entry points.
#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/core/kex_object.h"

class GLVertexBufferEngine : public KEXObject {
 public:
  explicit GLVertexBufferEngine(KEXObject* parent);

  void StartUp();

  // Written only by StartUp; it reads false before StartUp has run.
  bool Supported = false;
  PFNGLCLIENTACTIVETEXTUREARBPROC glClientActiveTextureARB = nullptr;
  PFNGLBINDBUFFERARBPROC glBindBufferARB = nullptr;
  PFNGLDELETEBUFFERSARBPROC glDeleteBuffersARB = nullptr;
  PFNGLGENBUFFERSARBPROC glGenBuffersARB = nullptr;
  PFNGLISBUFFERARBPROC glIsBufferARB = nullptr;
  PFNGLBUFFERDATAARBPROC glBufferDataARB = nullptr;
  PFNGLBUFFERSUBDATAARBPROC glBufferSubDataARB = nullptr;
  PFNGLMAPBUFFERARBPROC glMapBufferARB = nullptr;
  PFNGLUNMAPBUFFERARBPROC glUnmapBufferARB = nullptr;
  PFNGLGETBUFFERPOINTERVARBPROC glGetBufferPointervARB = nullptr;
  PFNGLGETBUFFERPARAMETERIVARBPROC glGetBufferParameterivARB = nullptr;
};
