/*
 * Keeps track of recorded GL display lists. A KRDisplayList records commands into a new GL list
 * and, when recording ends, registers itself with the engine of the current KEXGL. On Unload it
 * deletes its GL list through the engine's Remove and drops out of the register. Lists never holds
 * a list twice. Null slots left in the middle stay until the entries behind them are removed and
 * the trailing nulls are trimmed.
 */
#include "engine/gl/gl_displaylistengine.h"

#include <GL/gl.h>

#include <algorithm>

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/gl/gl_main.h"

namespace {
constexpr const char* kDefaultListName = "RESOURCE DISPLAYLIST";

GLDisplayListEngine* Engine() {
  KEXGL* gl = KEXGL::Current();
  return gl == nullptr ? nullptr : gl->DisplayListEngine;
}
}  // namespace

GLDisplayListEngine::GLDisplayListEngine(KEXObject* parent) : KEXObject(parent, "KEX GL Display List Engine") {}

GLDisplayListEngine::~GLDisplayListEngine() {
  FreeAll();
  // Lists the engine owns but no longer registers go now, while their Unload can still reach
  // this engine; the object base would destroy them only after this class is gone.
  const std::vector<KEXObject*> children = Children();
  for (KEXObject* child : children) {
    if (auto* list = dynamic_cast<KRDisplayList*>(child)) delete list;
  }
}

void GLDisplayListEngine::Add(KRDisplayList* list) {
  if (list != nullptr && IndexOf(list) < 0) Lists.push_back(list);
}

int32_t GLDisplayListEngine::IndexOf(const KRDisplayList* list) const {
  const auto it = std::find(Lists.begin(), Lists.end(), list);
  // A null argument never matches, even though null holes can sit in the array.
  return it == Lists.end() || list == nullptr ? -1 : static_cast<int32_t>(it - Lists.begin());
}

void GLDisplayListEngine::DeleteList(uint32_t listName) {
  if (glIsList(listName)) glDeleteLists(listName, 1);
}

void GLDisplayListEngine::Remove(KRDisplayList* list) {
  const int32_t index = IndexOf(list);
  if (index < 0) return;
  DeleteList(list->ListName);
  Lists[index] = nullptr;
  const size_t before = Lists.size();
  while (!Lists.empty() && Lists.back() == nullptr) Lists.pop_back();
  if (Lists.size() < before) Lists.shrink_to_fit();
}

void GLDisplayListEngine::FreeAll() {
  // Remove shrinks the array, so walk a copy.
  const std::vector<KRDisplayList*> lists = Lists;
  for (KRDisplayList* list : lists) {
    if (list == nullptr) continue;
    Remove(list);
    // Only lists this engine parents are deleted here; others are only unregistered.
    if (list->GetParent() == this) delete list;
  }
  Lists.clear();
}

void GLDisplayListEngine::StartUp() { KEXEngine::Current()->Console->AddLine("KEX GL: Display List Engine initialized!"); }

KRDisplayList::KRDisplayList(KEXObject* parent) : KEXResource(parent, kDefaultListName) { InitHook(); }

KRDisplayList::~KRDisplayList() { Unload(); }

void KRDisplayList::BeginRecording() {
  Unload();
  ListName = glGenLists(1);
  // GL_COMPILE stores the commands issued until glEndList without executing them.
  glNewList(ListName, GL_COMPILE);
}

void KRDisplayList::EndRecording() {
  glEndList();
  if (GLDisplayListEngine* engine = Engine()) engine->Add(this);
  Unloaded = false;
}

void KRDisplayList::Call() const {
  if (!Unloaded) glCallList(ListName);
}

void KRDisplayList::Unload() {
  if (Unloaded) return;
  if (GetName() != kDefaultListName) KEXEngine::Current()->Console->AddLine("Deleting Display List: \"" + GetName() + "\"");
  if (GLDisplayListEngine* engine = Engine()) engine->Remove(this);
  ListName = 0;
  Unloaded = true;
}
