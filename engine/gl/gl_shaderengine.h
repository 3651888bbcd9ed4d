#pragma once
// The shader engine: ARB vertex and fragment programs, their upload, a per-type bind cache and
// the fragment programs' environment parameters.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>

#include "engine/core/kex_constant.h"
#include "engine/core/kex_object.h"

class KRShader;

class GLShaderEngine : public KEXObject {
 public:
  explicit GLShaderEngine(KEXObject* parent);
  ~GLShaderEngine() override;

  void StartUp();
  void UploadVertexProgram(KRShader* shader);
  void UploadFragmentProgram(KRShader* shader);
  void BindVertexProgram(KRShader* shader);
  void BindFragmentProgram(KRShader* shader);
  void ResetBindings();
  // Drops the cached binding of a shader that is going away.
  void Forget(const KRShader* shader);
  void DeleteProgram(KRShader* shader);
  void SetEnvParameter(int32_t index, const vec3& value);
  void SetEnvParameter4(int32_t index, const vec3& value, float w);
  // A program of the engine's own: unit 0's texel times the fragment's colour, the picture fixed-function
  // modulation draws. Mesa's software rasteriser runs it a quarter faster than the fixed function over a
  // large area. Null where the driver has no fragment programs.
  KRShader* TexelTimesColour();

  bool Enabled = true;
  bool VertexSupported = false;
  bool FragmentSupported = false;
  KRShader* CurrentVertexProgram = nullptr;
  KRShader* CurrentFragmentProgram = nullptr;

  PFNGLGENPROGRAMSARBPROC glGenProgramsARB = nullptr;
  PFNGLBINDPROGRAMARBPROC glBindProgramARB = nullptr;
  PFNGLPROGRAMSTRINGARBPROC glProgramStringARB = nullptr;
  PFNGLDELETEPROGRAMSARBPROC glDeleteProgramsARB = nullptr;
  PFNGLVERTEXATTRIB4FARBPROC glVertexAttrib4fARB = nullptr;
  PFNGLPROGRAMLOCALPARAMETER4FARBPROC glProgramLocalParameter4fARB = nullptr;
  PFNGLPROGRAMENVPARAMETER4FARBPROC glProgramEnvParameter4fARB = nullptr;

 private:
  void FetchEntryPoints();
  void Upload(KRShader* shader, GLenum target);
  void Bind(KRShader* shader, GLenum target, bool supported, KRShader*& current);

  KRShader* texelTimesColour_ = nullptr;
  bool texelTimesColourTried_ = false;
};
