/*
 * Declares a resource that keeps object pointers in Items[0..Last], with Capacity being the
 * vector's size. Add grows the vector in GrowBy steps and RemoveAt can shrink it. The TList
 * switches decide whether duplicates and null are accepted, whether removal keeps order, and
 * whether the list deletes what it holds.
 */
#pragma once
// A growable list of object references with switches for uniqueness, ownership and order.
#include <vector>

#include "engine/services/resource_main.h"

class KRList : public KEXResource {
 public:
  struct TList {
    std::vector<KEXObject*> Items;
    // Index of the last used slot, -1 when empty, so the item count is Last + 1.
    int32_t Last = -1;
    bool Unique = false;
    bool OwnsObjects = false;
    int32_t GrowBy = 8;
    bool KeepOrder = false;
    bool AllowNil = false;
    bool Shrink = true;
  };

  KRList(KEXObject* parent, bool unique, bool ownsObjects, bool keepOrder);
  ~KRList() override;

  void SetUnique(bool on) { List.Unique = on; }
  void SetOwnsObjects(bool on) { List.OwnsObjects = on; }
  void SetGrowBy(int32_t step) { List.GrowBy = step; }
  void SetKeepOrder(bool on) { List.KeepOrder = on; }
  void SetAllowNil(bool on) { List.AllowNil = on; }
  void SetShrink(bool on) { List.Shrink = on; }

  int32_t LastIndex() const { return List.Last; }
  int32_t IndexOf(const KEXObject* object) const;
  bool Contains(const KEXObject* object) const { return IndexOf(object) >= 0; }
  KEXObject* GetItem(int32_t index) const;
  size_t Capacity() const { return List.Items.size(); }
  void Add(KEXObject* object);
  void Delete(KEXObject* object);
  void Clear();
  void Unload() override;

  TList List;

 private:
  void RemoveAt(int32_t index);
};
