#include "engine/services/resource_list.h"

#include <algorithm>
#include <utility>

KRList::KRList(KEXObject* parent, bool unique, bool ownsObjects, bool keepOrder)
    : KEXResource(parent, "KEX Resource List") {
  List.Unique = unique;
  List.OwnsObjects = ownsObjects;
  List.KeepOrder = keepOrder;
  SetUniqueChildren(false);
  InitHook();
}

KRList::~KRList() { Unload(); }

int32_t KRList::IndexOf(const KEXObject* object) const {
  for (int32_t i = 0; i <= List.Last; ++i) {
    if (List.Items[i] == object) return i;
  }
  return -1;
}

KEXObject* KRList::GetItem(int32_t index) const {
  if (index < 0 || index > List.Last) return nullptr;
  return List.Items[index];
}

void KRList::Add(KEXObject* object) {
  if (!object && !List.AllowNil) return;
  if (List.Unique && Contains(object)) return;
  const int32_t growBy = std::max(List.GrowBy, 1);
  ++List.Last;
  const auto capacity = static_cast<int32_t>(List.Items.size());
  if ((List.Last % growBy == 0 && capacity - 1 < List.Last + growBy) || List.Last >= capacity) {
    List.Items.resize(List.Last + growBy, nullptr);
  }
  List.Items[List.Last] = object;
  Unloaded = false;
}

void KRList::Delete(KEXObject* object) {
  const int32_t i = IndexOf(object);
  if (i < 0) return;
  RemoveAt(i);
  if (!List.OwnsObjects) return;
  // An owned object listed more than once (Unique off) leaves the list whole before it is
  // destroyed, so no later Delete or Clear meets it again.
  for (int32_t again = IndexOf(object); again >= 0; again = IndexOf(object)) RemoveAt(again);
  // Destroyed once the list is consistent again: its destructor may look at this list.
  delete object;
}

void KRList::RemoveAt(int32_t i) {
  if (List.KeepOrder) {
    std::move(List.Items.begin() + i + 1, List.Items.begin() + List.Last + 1, List.Items.begin() + i);
  } else {
    List.Items[i] = List.Items[List.Last];
  }
  List.Items[List.Last] = nullptr;
  --List.Last;
  const int32_t count = List.Last + 1;
  if (List.Shrink && count > 0 && count % std::max(List.GrowBy, 1) == 0) {
    List.Items.resize(count);
    List.Items.shrink_to_fit();
  }
}

void KRList::Clear() {
  std::vector<KEXObject*> items;
  items.swap(List.Items);
  const int32_t last = List.Last;
  List.Last = -1;
  Unloaded = true;
  if (!List.OwnsObjects) return;
  for (int32_t i = 0; i <= last; ++i) {
    // An object listed twice (Unique off) is destroyed once.
    if (items[i] && std::find(items.begin(), items.begin() + i, items[i]) == items.begin() + i) delete items[i];
  }
}

void KRList::Unload() {
  if (IsLoaded()) Clear();
  Unloaded = true;
}
