#pragma once
// An ARB vertex or fragment program as a resource, read from a text file and compiled by GL.
// Without a GL subsystem (headless tools and tests) the text is read and nothing is uploaded.
#include <GL/gl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/kex_constant.h"
#include "engine/services/resource_main.h"

enum ShaderKind : int32_t { kVertexProgram = 0, kFragmentProgram = 1 };

class KRShader : public KEXResource {
 public:
  static constexpr const char* kDefaultName = "RESOURCE SHADER";

  explicit KRShader(KEXObject* parent);
  KRShader(const std::string& fileName, KEXObject* parent);
  ~KRShader() override;

  void Load(const std::string& name) override;
  void Unload() override;
  // A fragment program the engine carries in its code, uploaded without a word in the log; false when
  // the driver has no fragment programs.
  bool LoadFragmentProgram(const std::vector<std::string>& lines);

  // Environment parameters belong to the fragment-program target and are seen by every program.
  void SetParameter(int32_t index, const vec3& value);
  void SetParameter4(int32_t index, const vec3& value, float w);

  // The program text as GL receives it: every line followed by a carriage return and a line feed.
  std::string JoinedText() const;

  GLuint ProgramName = 0;
  int32_t Kind = kVertexProgram;
  std::vector<std::string> Text;

 private:
  // Fills Text with the file's lines; an unreadable file is reported and counts as missing.
  bool ReadText(const std::string& path);
};
