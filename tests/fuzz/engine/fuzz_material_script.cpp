// Fuzz target: arbitrary text read as a material script.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/gl/resource_material.h"
#include "engine/gl/resource_shader.h"
#include "engine/gl/resource_texture.h"
#include "engine/services/kex_script.h"

namespace {

// Imports stay unloaded, so the script is exercised without a GL context.
class FuzzMaterial : public KRMaterial {
 public:
  KRTexture* ImportTexture(const std::string&) override { return new KRTexture(this); }
  KRShader* ImportShader(const std::string&) override { return new KRShader(this); }
};

// Built on the first call and reused by every later input; the variable is set before the engine
// is constructed so the engine sees it.
KEXEngine* Engine() {
  static KEXEngine* engine = [] {
    setenv("KAROM_NO_DIALOGS", "1", 1);
    auto* e = new KEXEngine();
    e->Console->Enable(false);
    return e;
  }();
  return engine;
}

// __builtin_trap stops the process at once, so the fuzzer records the input as a crash.
void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Engine();
  FuzzMaterial material;
  const std::string text(reinterpret_cast<const char*>(data), size);
  // Splits at each newline. Because the loop runs while start <= size, an empty input or a
  // trailing newline still adds one empty line: "a\n" gives "a" then "".
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Drops one trailing carriage return, so CRLF input gives the same lines as LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    KEXScript::AddLine(material.Script, line);
    start = end + 1;
  }
  // Runs only after every line is added, so the checks below see the whole script.
  material.Rebuild();

  Check(material.LastSlot() >= 3 && material.LastSlot() <= kMaxMaterialIndex);
  Check(material.LastLayer() <= kMaxMaterialIndex);
  for (const RenderLayer& layer : material.Layers) {
    // A layer either has no texture or points at a slot that exists.
    Check(layer.TextureIndex == kNoTexture || layer.TextureIndex <= material.LastSlot());
  }
  Check(material.GetName().size() <= 32);
  return 0;
}
