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

// The position of the '(' that opens the parameter list ending at the last ')', or npos.
size_t ParameterListStart(std::string_view function) {
  int depth = 0;
  for (size_t i = function.size(); i-- > 0;) {
    if (function[i] == ')') ++depth;
    if (function[i] == '(' && --depth == 0) return i;
  }
  return std::string_view::npos;
}

// The last "::" outside template arguments, or npos.
size_t LastScope(std::string_view name) {
  int depth = 0;
  for (size_t i = name.size(); i-- > 1;) {
    if (name[i] == '>') ++depth;
    if (name[i] == '<') --depth;
    if (depth == 0 && name[i] == ':' && name[i - 1] == ':') return i - 1;
  }
  return std::string_view::npos;
}
}  // namespace

KEXObject::KEXObject(KEXObject* parent, const std::string& name, TBuildSite site)
    : name_(name.substr(0, kx::kShortStringLength)), builtBy_(site.function_name()) {
  ++g_liveObjects;
  id_ = ++g_lastID;
  SetParent(parent);
  LogEvent("OBJECT_CREATE: ");
}

KEXObject::~KEXObject() {
  FreeChildren();
  Detach();
  LogEvent("OBJECT_DELETE: ");
  --g_liveObjects;
}

TBuildSite KEXObject::ConstructorSite(TBuildSite site, TBuildSite here) {
  return ConstructorClass(site.function_name()).empty() ? here : site;
}

std::string_view KEXObject::ConstructorClass(std::string_view function) {
  // Template constructors carry a " [with T = ...]" suffix.
  function = function.substr(0, function.find(" [with "));
  const size_t open = ParameterListStart(function);
  if (open == std::string_view::npos) return {};
  const std::string_view name = function.substr(0, open);
  const size_t scope = LastScope(name);
  if (scope == std::string_view::npos) return {};
  const std::string_view owner = name.substr(0, scope);
  std::string_view ownerName = owner;
  if (const size_t ownerScope = LastScope(owner); ownerScope != std::string_view::npos) {
    ownerName = owner.substr(ownerScope + 2);
  }
  ownerName = ownerName.substr(0, ownerName.find('<'));
  return ownerName == name.substr(scope + 2) ? owner : std::string_view();
}

// A plain KEXObject is built by whatever function makes it, which is no constructor of its own class.
std::string_view KEXObject::ConstructedClass() const {
  const std::string_view built = ConstructorClass(builtBy_);
  return built.empty() ? std::string_view("KEXObject") : built;
}

void KEXObject::LogEvent(const char* event) const {
  KEXEngine* engine = kex();
  if (!engine || !engine->Console || !engine->LogObjects) return;
  engine->Console->AddLine(event + DescribeAs(ConstructedClass()));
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

std::string KEXObject::Describe() const { return DescribeAs(ClassName()); }

std::string KEXObject::DescribeAs(std::string_view className) const {
  return "ID " + std::to_string(id_) + ": \"" + name_ + "\" (" + std::string(className) + ")";
}

int64_t KEXObject::LiveObjectCount() { return g_liveObjects; }

void KEXObject::ResetCounters() {
  g_liveObjects = 0;
  g_lastID = 0;
}
