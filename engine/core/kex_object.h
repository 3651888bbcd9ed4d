#pragma once
// Common base of every engine and game object: ID, name, owner and owned children.
#include <cstdint>
#include <string>
#include <vector>

class KEXObject {
 public:
  KEXObject(KEXObject* parent, const std::string& name);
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

  static int64_t LiveObjectCount();
  // Resets both process-wide counters; the test fixtures call it between engines.
  static void ResetCounters();

 private:
  int32_t id_ = 0;
  std::string name_;
  KEXObject* parent_ = nullptr;
  std::vector<KEXObject*> children_;
  bool uniqueChildren_ = true;
};
