#pragma once
// Common base of every engine and game object: ID, name, owner and owned children.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include <version>

#if defined(__cpp_lib_source_location)
#include <source_location>
// Where an object is built: the function, for the class names of the object log.
using TBuildSite = std::source_location;
#else
// Toolchains without std::source_location (clang 14 with libstdc++ 12, used for fuzzing) know no
// site: their object log names every class "KEXObject".
struct TBuildSite {
  static constexpr TBuildSite current() noexcept { return {}; }
  constexpr const char* function_name() const noexcept { return ""; }
};
#endif

class KEXObject {
 public:
  // The site is the constructor that builds this object: the creation and deletion log lines name
  // its class, which the base cannot learn from the object itself while it is being built or torn
  // down. A base class of other classes takes a site of its own and passes on ConstructorSite(site).
  KEXObject(KEXObject* parent, const std::string& name, TBuildSite site = TBuildSite::current());
  virtual ~KEXObject();
  KEXObject(const KEXObject&) = delete;
  KEXObject& operator=(const KEXObject&) = delete;

  virtual KEXObject* GetParent() const;
  virtual bool HasParent() const;
  virtual void SetParent(KEXObject* parent);

  void AddChild(KEXObject* child);
  void RemoveChild(KEXObject* child);
  bool HasChild(const KEXObject* child) const;
  int32_t LastChildIndex() const;
  void FreeChildren();
  void Detach();
  const std::vector<KEXObject*>& Children() const { return children_; }
  void SetUniqueChildren(bool unique) { uniqueChildren_ = unique; }

  // The parent as a KEXObject; throws std::bad_cast when there is none.
  KEXObject& ParentObject() const;
  template <class T>
  bool ParentIs() const {
    return dynamic_cast<const T*>(parent_) != nullptr;
  }

  const std::string& GetName() const { return name_; }
  void SetName(const std::string& name);
  int32_t GetID() const { return id_; }
  void SetID(int32_t id) { id_ = id; }

  // "ID 7: "Name" (ClassName)"
  std::string Describe() const;
  std::string ClassName() const;

  // The site when it is a constructor (a derived class's), else `here`: the constructor of the base
  // class that calls this, for an object of that base class made directly.
  static TBuildSite ConstructorSite(TBuildSite site, TBuildSite here = TBuildSite::current());
  // "ns::Paddle" for "ns::Paddle::Paddle(Game*)"; empty when the function is no constructor.
  static std::string_view ConstructorClass(std::string_view function);

  static int64_t LiveObjectCount();
  // Resets both process-wide counters; the test fixtures call it between engines.
  static void ResetCounters();

 private:
  std::string_view ConstructedClass() const;
  std::string DescribeAs(std::string_view className) const;
  void LogEvent(const char* event) const;

  int32_t id_ = 0;
  std::string name_;
  // The function that built this object (static text); read only when object events are logged.
  const char* builtBy_ = "";
  KEXObject* parent_ = nullptr;
  std::vector<KEXObject*> children_;
  bool uniqueChildren_ = true;
};
