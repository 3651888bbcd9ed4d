/*
 * Keeps a TScript as a list of lines whose Last field indexes the final line, or holds -1 when the
 * list is empty.
 */
#include "engine/services/kex_script.h"

#include "engine/core/kex_console.h"

KEXScript::KEXScript(KEXObject* parent) : KEXObject(parent, "KEX Engine Script") {}

void KEXScript::AddLine(TScript& script, const std::string& line) {
  // Resizing to Last + 1 first drops anything beyond Last, so Items and Last agree after the
  // append.
  script.Items.resize(script.Last + 1);
  script.Items.push_back(line.substr(0, kMaxLineLength));
  script.Last = static_cast<int32_t>(script.Items.size()) - 1;
}

void KEXScript::Clear(TScript& script) {
  script.Items.clear();
  script.Last = -1;
}

void KEXScript::Release(TScript& script) {
  Clear(script);
  script.Items.shrink_to_fit();
}

void KEXScript::StartUp() { KEXConsole::Log("KEX Main: Script Class initialized!"); }
