/*
 * Reads ARB program text from the root, the name and .txt. The first line's opening seven
 * characters decide whether it is a vertex or a fragment program. The text then goes to the
 * current GL shader engine for upload. Every GL step goes through Engine(), which returns null
 * without a GL subsystem, and loading then only reads text. Unload and the destructor both tell
 * the engine to forget this shader, and Unload also deletes its program.
 */
#include "engine/gl/resource_shader.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/gl/gl_main.h"
#include "engine/gl/gl_shaderengine.h"
#include "engine/services/file_file.h"

namespace {

GLShaderEngine* Engine() {
  KEXGL* gl = KEXGL::Current();
  return gl != nullptr ? gl->ShaderEngine : nullptr;
}

void Log(const std::string& line) { KEXEngine::Current()->Console->AddLine(line); }

}  // namespace

KRShader::KRShader(KEXObject* parent) : KEXResource(parent, kDefaultName) { InitHook(); }

KRShader::KRShader(const std::string& fileName, KEXObject* parent) : KEXResource(parent, kDefaultName) {
  if (!fileName.empty()) Load(fileName);
  InitHook();
}

KRShader::~KRShader() {
  Unload();
  if (GLShaderEngine* engine = Engine()) engine->Forget(this);
}

void KRShader::Load(const std::string& name) {
  Unload();
  Settings.Name = name;
  if (GetName() == kDefaultName) SetName(KEXFileSystem::ExtractName(name));
  Log("Creating Shader: \"" + GetName() + "\"");

  KEXFileSystem* files = KEXEngine::Current()->FileSystem;
  const std::string path = files->Path.Root + name + ".txt";
  if (!files->FileExists(path, true)) return;
  if (!ReadText(path)) return;
  // An empty file gives an empty kind and so falls to the unknown-format error.
  const std::string kind = Text.empty() ? "" : Text.front().substr(0, 7);
  if (kind == "!!ARBvp") {
    Kind = kVertexProgram;
    if (GLShaderEngine* engine = Engine()) engine->UploadVertexProgram(this);
    Log("Vertex Shader created and uploaded to GL!");
  } else if (kind == "!!ARBfp") {
    Kind = kFragmentProgram;
    if (GLShaderEngine* engine = Engine()) engine->UploadFragmentProgram(this);
    Log("Fragment Shader created and uploaded to GL!");
  } else {
    KEXEngine::Current()->ReportError("KR_SHADER", "Unknown shader format in file \"" + path + "\"!");
    return;
  }
  // A missing, unreadable or unknown file returns before this, leaving Unloaded set.
  Unloaded = false;
}

bool KRShader::ReadText(const std::string& path) {
  // Cleared first so that a stale errno from earlier calls is not reported as this read's reason.
  errno = 0;
  std::ifstream file(KEXFileSystem::NativePath(path), std::ios::binary);
  for (std::string line; std::getline(file, line);) {
    // CRLF files lose the carriage return here, and JoinedText adds it back to every line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Text.push_back(line);
  }
  // End of file sets only failbit, which is expected; an unopened file or a bad stream counts as
  // failure.
  if (file.is_open() && !file.bad()) return true;
  const std::string reason = errno != 0 ? std::strerror(errno) : "read error";
  Text.clear();
  KEXFileSystem::ReportUnreadable("Cannot read \"" + path + "\": " + reason);
  return false;
}

void KRShader::Unload() {
  // A shader that is not loaded has nothing in GL; only leftover text is dropped.
  if (Unloaded) {
    Text.clear();
    return;
  }
  if (GetName() != kDefaultName) Log("Deleting Shader: \"" + GetName() + "\"");
  if (GLShaderEngine* engine = Engine()) {
    engine->Forget(this);
    engine->DeleteProgram(this);
  }
  Text.clear();
  Unloaded = true;
}

bool KRShader::LoadFragmentProgram(const std::vector<std::string>& lines) {
  Unload();
  GLShaderEngine* engine = Engine();
  if (engine == nullptr || !engine->FragmentSupported) return false;
  Text = lines;
  Kind = kFragmentProgram;
  engine->UploadFragmentProgram(this);
  Unloaded = false;
  // ProgramName stays 0 when the upload produced no program.
  return ProgramName != 0;
}

std::string KRShader::JoinedText() const {
  std::string text;
  for (const std::string& line : Text) text += line + "\r\n";
  return text;
}

void KRShader::SetParameter(int32_t index, const vec3& value) {
  if (GLShaderEngine* engine = Engine()) engine->SetEnvParameter(index, value);
}

void KRShader::SetParameter4(int32_t index, const vec3& value, float w) {
  if (GLShaderEngine* engine = Engine()) engine->SetEnvParameter4(index, value, w);
}
