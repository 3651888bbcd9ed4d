#pragma once
// The register of display-list resources and the deletion of their GL lists.
#include <cstdint>
#include <vector>

#include "engine/services/resource_main.h"

class KRDisplayList;

class GLDisplayListEngine : public KEXObject {
 public:
  explicit GLDisplayListEngine(KEXObject* parent);
  ~GLDisplayListEngine() override;

  // Registers a list; a list already registered keeps its entry.
  void Add(KRDisplayList* list);
  int32_t IndexOf(const KRDisplayList* list) const;
  void DeleteList(uint32_t listName);
  void Remove(KRDisplayList* list);
  void FreeAll();
  void StartUp();

  int32_t LastList() const { return static_cast<int32_t>(Lists.size()) - 1; }

  std::vector<KRDisplayList*> Lists;
};

class KRDisplayList : public KEXResource {
 public:
  explicit KRDisplayList(KEXObject* parent = nullptr);
  ~KRDisplayList() override;

  // Records the GL commands issued by draw into a new GL list, registers the list with the engine
  // and marks it loaded. Replaces any list recorded before.
  template <class Draw>
  void Record(Draw&& draw) {
    BeginRecording();
    draw();
    EndRecording();
  }
  void Call() const;
  void Unload() override;

  uint32_t ListName = 0;

 private:
  void BeginRecording();
  void EndRecording();
};
