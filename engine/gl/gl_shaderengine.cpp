/*
 * Loads ARB assembly programs into GL and binds them through a cache with one entry per program
 * type. StartUp checks the two extensions and fetches the shared entry points; upload generates a
 * name, binds it, submits the text and raises a fatal error when the driver rejects it. Bind
 * enables the target and calls glBindProgramARB only when the shader differs from the cached one,
 * so ResetBindings and Forget must be called whenever GL's bindings or a shader's lifetime change
 * behind the cache. TexelTimesColour builds one program of the engine's own on first request.
 */
#include "engine/gl/gl_shaderengine.h"

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/gl/gl_main.h"
#include "engine/gl/resource_shader.h"
#include "platform/platform_gl.h"

namespace {

void Log(const std::string& line) { KEXEngine::Current()->Console->AddLine(line); }

template <class Proc>
void Fetch(Proc& proc, const char* name) {
  proc = reinterpret_cast<Proc>(platform::GLProcAddress(name));
}

}  // namespace

GLShaderEngine::GLShaderEngine(KEXObject* parent) : KEXObject(parent, "KEX GL Shader Engine") {}

// Only the engine's own program is deleted here; shaders passed to the other methods are not.
GLShaderEngine::~GLShaderEngine() { delete texelTimesColour_; }

void GLShaderEngine::StartUp() {
  VertexSupported = ExtensionSupported("GL_ARB_vertex_program");
  FragmentSupported = ExtensionSupported("GL_ARB_fragment_program");
  // Both program types share the entry points; either extension brings them.
  if (VertexSupported || FragmentSupported) FetchEntryPoints();
  if (VertexSupported) Log("KEX GL: Extension \"GL_ARB_vertex_program\" initialized!");
  if (FragmentSupported) Log("KEX GL: Extension \"GL_ARB_fragment_program\" initialized!");
  Log("KEX GL: Shader Engine initialized!");
}

void GLShaderEngine::FetchEntryPoints() {
  Fetch(glGenProgramsARB, "glGenProgramsARB");
  Fetch(glBindProgramARB, "glBindProgramARB");
  Fetch(glProgramStringARB, "glProgramStringARB");
  Fetch(glDeleteProgramsARB, "glDeleteProgramsARB");
  Fetch(glVertexAttrib4fARB, "glVertexAttrib4fARB");
  Fetch(glProgramLocalParameter4fARB, "glProgramLocalParameter4fARB");
  Fetch(glProgramEnvParameter4fARB, "glProgramEnvParameter4fARB");
}

void GLShaderEngine::UploadVertexProgram(KRShader* shader) {
  if (VertexSupported) Upload(shader, GL_VERTEX_PROGRAM_ARB);
}

void GLShaderEngine::UploadFragmentProgram(KRShader* shader) {
  if (FragmentSupported) Upload(shader, GL_FRAGMENT_PROGRAM_ARB);
}

void GLShaderEngine::Upload(KRShader* shader, GLenum target) {
  KEXEngine* engine = KEXEngine::Current();
  const std::string quotedName = "\"" + shader->GetName() + "\"";
  // Missing entry points are reported as a load error, code 2, through FatalError.
  if (glGenProgramsARB == nullptr || glBindProgramARB == nullptr || glProgramStringARB == nullptr) {
    engine->FatalError(2, "Shader " + quotedName + " produced an error while loading!");
  }
  const std::string text = shader->JoinedText();
  // The program name is kept on the shader, and DeleteProgram releases it later.
  glGenProgramsARB(1, &shader->ProgramName);
  glBindProgramARB(target, shader->ProgramName);
  // GL now has this program bound: the cache says so, or a program bound before the upload
  // would be skipped on its next bind.
  (target == GL_VERTEX_PROGRAM_ARB ? CurrentVertexProgram : CurrentFragmentProgram) = shader;
  // The length is passed explicitly, so GL does not look for a terminating null.
  glProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(text.size()), text.data());
  // The error position tells a rejected program apart from GL errors left pending by earlier work.
  GLint errorPosition = -1;
  // Under the ARB program extensions, -1 means the text was accepted.
  glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &errorPosition);
  if (errorPosition == -1) return;
  // The driver raises GL_INVALID_OPERATION for a rejected program; reading it here keeps it from
  // being blamed on later calls.
  glGetError();
  const auto* driverText = reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
  engine->FatalError(2, "Shader " + quotedName + ": " + (driverText != nullptr ? driverText : ""));
}

void GLShaderEngine::Bind(KRShader* shader, GLenum target, bool supported, KRShader*& current) {
  // A shader that never loaded has no program to run; it binds like none.
  if (shader != nullptr && shader->IsLoaded() && Enabled && supported) {
    glEnable(target);
    // The target is enabled on every call, but the bind is skipped when the cache already holds
    // this shader.
    if (shader != current) {
      glBindProgramARB(target, shader->ProgramName);
      current = shader;
    }
  } else if (supported) {
    // The cache is kept on disable: GL keeps the program bound while its target is disabled, so
    // the next Bind of the same shader only needs the enable.
    glDisable(target);
  }
}

void GLShaderEngine::BindVertexProgram(KRShader* shader) {
  Bind(shader, GL_VERTEX_PROGRAM_ARB, VertexSupported, CurrentVertexProgram);
}

void GLShaderEngine::BindFragmentProgram(KRShader* shader) {
  Bind(shader, GL_FRAGMENT_PROGRAM_ARB, FragmentSupported, CurrentFragmentProgram);
}

void GLShaderEngine::ResetBindings() {
  // Clearing both entries forces the next Bind of each type to call glBindProgramARB.
  CurrentVertexProgram = nullptr;
  CurrentFragmentProgram = nullptr;
}

void GLShaderEngine::Forget(const KRShader* shader) {
  if (CurrentVertexProgram == shader) CurrentVertexProgram = nullptr;
  if (CurrentFragmentProgram == shader) CurrentFragmentProgram = nullptr;
}

void GLShaderEngine::DeleteProgram(KRShader* shader) {
  // Kinds other than the two program types count as supported, leaving deletion to depend on the
  // name and the entry point alone.
  const bool supported = shader->Kind == kVertexProgram   ? VertexSupported
                         : shader->Kind == kFragmentProgram ? FragmentSupported
                                                            : true;
  if (supported && shader->ProgramName != 0 && glDeleteProgramsARB != nullptr) {
    glDeleteProgramsARB(1, &shader->ProgramName);
  }
  // The name is zeroed even when nothing was deleted, so a second call never deletes a name twice.
  shader->ProgramName = 0;
}

KRShader* GLShaderEngine::TexelTimesColour() {
  // Tried once: a driver that cannot take it draws with the fixed function from then on.
  if (texelTimesColourTried_ || !FragmentSupported) return texelTimesColour_;
  texelTimesColourTried_ = true;
  texelTimesColour_ = new KRShader(this);
  // The program samples unit 0 at texture coordinate set 0 and multiplies the texel by the
  // interpolated colour. If it fails to load, it is deleted, and the tried flag keeps it from
  // being built again.
  if (!texelTimesColour_->LoadFragmentProgram({"!!ARBfp1.0", "TEMP texel;",
                                                "TEX texel, fragment.texcoord[0], texture[0], 2D;",
                                                "MUL result.color, texel, fragment.color;", "END"})) {
    delete texelTimesColour_;
    texelTimesColour_ = nullptr;
  }
  return texelTimesColour_;
}

// w is 1.
void GLShaderEngine::SetEnvParameter(int32_t index, const vec3& value) { SetEnvParameter4(index, value, 1.0f); }

void GLShaderEngine::SetEnvParameter4(int32_t index, const vec3& value, float w) {
  // Without the entry point the call does nothing; the values go only to the fragment programs'
  // environment.
  if (glProgramEnvParameter4fARB != nullptr) {
    glProgramEnvParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, index, value.x, value.y, value.z, w);
  }
}
