#include "engine/core/kex_object.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/kex_console.h"
#include "engine/core/kex_constant.h"
#include "engine/core/kex_main.h"

namespace {
int64_t g_liveObjects = 0;
int32_t g_lastID = 0;

void LogObjectEvent(const char* event, const KEXObject& object) {
  KEXEngine* engine = kex();
  if (engine && engine->Console && engine->LogObjects) engine->Console->AddLine(event + object.Describe());
}
}  // namespace

KEXObject::KEXObject(KEXObject* parent, const std::string& name)
    : name_(name.substr(0, kx::kShortStringLength)) {
  ++g_liveObjects;
  id_ = ++g_lastID;
  SetParent(parent);
  LogObjectEvent("OBJECT_CREATE: ", *this);
}

KEXObject::~KEXObject() {
  FreeChildren();
  Detach();
  LogObjectEvent("OBJECT_DELETE: ", *this);
  --g_liveObjects;
}

KEXObject* KEXObject::GetParent() const { return parent_; }

bool KEXObject::HasParent() const { return parent_ != nullptr; }

void KEXObject::SetParent(KEXObject* parent) {
  if (parent == this) parent = nullptr;
  // An object lives in one child list only: leave the old owner before joining the new one.
  if (parent_ && parent_ != parent) Detach();
  parent_ = parent;
  if (parent_) parent_->AddChild(this);
}

void KEXObject::AddChild(KEXObject* child) {
  if (uniqueChildren_ && HasChild(child)) return;
  children_.push_back(child);
}

void KEXObject::RemoveChild(KEXObject* child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it != children_.end()) children_.erase(it);
}

bool KEXObject::HasChild(const KEXObject* child) const {
  return std::find(children_.begin(), children_.end(), child) != children_.end();
}

int32_t KEXObject::LastChildIndex() const { return static_cast<int32_t>(children_.size()) - 1; }

void KEXObject::FreeChildren() {
  // Last registered first. The list is re-read on every pass because a child's destructor
  // detaches it (and may destroy siblings); further entries of the same child are dropped
  // first so that it is destroyed exactly once.
  while (!children_.empty()) {
    KEXObject* child = children_.back();
    children_.pop_back();
    if (!child) continue;
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
    delete child;
  }
}

void KEXObject::Detach() {
  if (parent_) parent_->RemoveChild(this);
  parent_ = nullptr;
}

KEXObject& KEXObject::ParentObject() const {
  if (!parent_) throw std::bad_cast();
  return *parent_;
}

void KEXObject::SetName(const std::string& name) { name_ = name.substr(0, kx::kShortStringLength); }

std::string KEXObject::ClassName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                   std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

std::string KEXObject::Describe() const {
  return "ID " + std::to_string(id_) + ": \"" + name_ + "\" (" + ClassName() + ")";
}

int64_t KEXObject::LiveObjectCount() { return g_liveObjects; }

void KEXObject::ResetCounters() {
  g_liveObjects = 0;
  g_lastID = 0;
}
