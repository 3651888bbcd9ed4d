/*
 * Checks KRList, a list of KEXObject pointers, and the defaults of KEXResource. In these tests the
 * constructor's third argument makes the list own and destroy its objects, and the fourth keeps
 * order on Delete. Storage grows and shrinks in steps of the grow-by value, 8 at first. Switches
 * decide whether duplicates and null entries may be added. Clear and the list's destruction free
 * owned objects exactly once, even when one is listed twice.
 */
#include "engine/services/resource_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

// Counts its own destructions.
class Counted : public KEXObject {
 public:
  // The counter is held by reference, so it must outlive every Counted made with it.
  explicit Counted(int& destroyed) : KEXObject(nullptr, "counted"), destroyed_(destroyed) {}
  ~Counted() override { ++destroyed_; }

 private:
  int& destroyed_;
};

// Twenty plain objects are made before each test and deleted after it. The lists here do not own
// them, so the fixture has to delete them itself.
class ListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& object : objects_) object = new KEXObject(nullptr, "item");
  }
  void TearDown() override {
    for (auto* object : objects_) delete object;
  }
  KEXObject* Item(int i) { return objects_[i]; }
  // Copies entries 0 through LastIndex in list order through GetItem.
  static std::vector<KEXObject*> Entries(const KRList& list) {
    std::vector<KEXObject*> entries;
    for (int32_t i = 0; i <= list.LastIndex(); ++i) entries.push_back(list.GetItem(i));
    return entries;
  }

 private:
  KEXObject* objects_[20] = {};
};

// Capacity follows steps of 8: the first Add makes 8, the ninth 16 and the seventeenth 24.
// Deleting back to 16 entries shrinks to 16, while 15 entries still fit in 16. With shrinking off,
// 8 entries keep the 16 slots.
TEST_F(ListTest, CapacityGrowsAndShrinksInSteps) {
  KRList list(nullptr, false, false, false);
  EXPECT_FALSE(list.IsLoaded());
  EXPECT_EQ(list.Capacity(), 0u);
  list.Add(Item(0));
  EXPECT_EQ(list.Capacity(), 8u);
  EXPECT_TRUE(list.IsLoaded());
  for (int i = 1; i < 9; ++i) list.Add(Item(i));
  EXPECT_EQ(list.Capacity(), 16u);
  for (int i = 9; i < 17; ++i) list.Add(Item(i));
  EXPECT_EQ(list.Capacity(), 24u);
  list.Delete(Item(16));
  EXPECT_EQ(list.Capacity(), 16u);
  list.Delete(Item(15));
  EXPECT_EQ(list.Capacity(), 16u);

  list.SetShrink(false);
  for (int i = 14; i >= 8; --i) list.Delete(Item(i));
  EXPECT_EQ(list.LastIndex(), 7);
  EXPECT_EQ(list.Capacity(), 16u);
}

// With 8 entries and a grow step of 5, the ninth Add still has to find room. Only a capacity of at
// least 9 is checked, not an exact step.
TEST_F(ListTest, CapacityFollowsAChangedGrowBy) {
  KRList list(nullptr, false, false, false);
  for (int i = 0; i < 8; ++i) list.Add(Item(i));
  list.SetGrowBy(5);
  list.Add(Item(8));  // 8 is no multiple of 5: the storage must still grow
  EXPECT_EQ(list.GetItem(8), Item(8));
  EXPECT_GE(list.Capacity(), 9u);
}

// Without order, Delete moves the last entry into the gap, so [0,1,2] less 0 becomes [2,1]. With
// order, the rest shift down to [1,2]. Deleting an object that is not listed changes nothing.
TEST_F(ListTest, DeleteMovesTheLastEntryOrKeepsOrder) {
  KRList loose(nullptr, false, false, false);
  KRList ordered(nullptr, false, false, true);
  for (KRList* list : {&loose, &ordered}) {
    for (int i = 0; i < 3; ++i) list->Add(Item(i));
    list->Delete(Item(0));
    list->Delete(Item(19));  // not listed: nothing happens
  }
  EXPECT_THAT(Entries(loose), ElementsAre(Item(2), Item(1)));
  EXPECT_THAT(Entries(ordered), ElementsAre(Item(1), Item(2)));
}

// By default duplicates are kept and a null Add is ignored. In this non-owning list, Delete drops
// only the first matching entry. With unique set, a second Add of a listed object is ignored; with
// nil allowed, null is appended. GetItem gives null for any index out of range.
TEST_F(ListTest, UniqueAndNilSwitches) {
  KRList list(nullptr, false, false, true);
  list.Add(Item(0));
  list.Add(Item(1));
  list.Add(Item(0));
  list.Add(nullptr);
  EXPECT_THAT(Entries(list), ElementsAre(Item(0), Item(1), Item(0)));
  list.Delete(Item(0));
  EXPECT_THAT(Entries(list), ElementsAre(Item(1), Item(0)));
  EXPECT_EQ(list.IndexOf(Item(0)), 1);
  EXPECT_TRUE(list.Contains(Item(1)));

  list.SetUnique(true);
  list.Add(Item(1));
  list.SetAllowNil(true);
  list.Add(nullptr);
  EXPECT_THAT(Entries(list), ElementsAre(Item(1), Item(0), nullptr));
  EXPECT_EQ(list.GetItem(-1), nullptr);
  EXPECT_EQ(list.GetItem(3), nullptr);
}

// The owning list holds twice, a second object and deleted. Delete destroys deleted (count 1).
// Clear destroys twice only once along with the other (count 3) and leaves the list empty and
// unloaded. The last object is destroyed when the list goes out of scope.
TEST(ListOwnership, OwningListsDestroyEachObjectOnce) {
  int destroyed = 0;
  {
    KRList list(nullptr, false, true, false);
    auto* twice = new Counted(destroyed);
    list.Add(twice);
    list.Add(twice);
    list.Add(new Counted(destroyed));
    auto* deleted = new Counted(destroyed);
    list.Add(deleted);
    list.Delete(deleted);
    EXPECT_EQ(destroyed, 1);
    list.Clear();
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(list.LastIndex(), -1);
    EXPECT_FALSE(list.IsLoaded());
    list.Add(new Counted(destroyed));
  }
  EXPECT_EQ(destroyed, 4) << "the list's destruction unloads and so clears";
}

// An owned object listed twice and then deleted leaves no entry behind for Clear to destroy again.
TEST(ListOwnership, DeletingAnObjectListedTwiceRemovesEveryEntryOfIt) {
  // For [first, twice, last, twice], Delete(twice) in either order mode removes both entries but
  // destroys the object once. That leaves two entries for Clear to destroy.
  for (bool keepOrder : {false, true}) {
    SCOPED_TRACE(keepOrder ? "keeping order" : "moving the last entry");
    int destroyed = 0;
    KRList list(nullptr, false, true, keepOrder);
    auto* first = new Counted(destroyed);
    auto* twice = new Counted(destroyed);
    auto* last = new Counted(destroyed);
    for (KEXObject* object : {static_cast<KEXObject*>(first), static_cast<KEXObject*>(twice),
                              static_cast<KEXObject*>(last), static_cast<KEXObject*>(twice)}) {
      list.Add(object);
    }
    list.Delete(twice);
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(list.Contains(twice));
    ASSERT_EQ(list.LastIndex(), 1);
    EXPECT_TRUE(list.Contains(first));
    EXPECT_TRUE(list.Contains(last));
    if (keepOrder) EXPECT_EQ(list.GetItem(0), first);
    list.Clear();
    EXPECT_EQ(destroyed, 3);
  }
}

// The objects live on the stack; a non-owning list never deletes them on Delete, Clear or
// destruction.
TEST(ListOwnership, NonOwningListsDestroyNothing) {
  int destroyed = 0;
  Counted a(destroyed), b(destroyed);
  {
    KRList list(nullptr, false, false, false);
    list.Add(&a);
    list.Add(&b);
    list.Delete(&a);
    list.Clear();
  }
  EXPECT_EQ(destroyed, 0);
}

// A new resource is unloaded, with tag -1 and an empty name. Deleting it removes it from its
// owner's children.
TEST(Resource, StartsUnloadedWithDefaultsAndUnloadsOnDestruction) {
  KEXObject owner(nullptr, "owner");
  auto* resource = new KEXResource(&owner, "RESOURCE TEST");
  EXPECT_FALSE(resource->IsLoaded());
  EXPECT_EQ(resource->Settings.Tag, -1);
  EXPECT_EQ(resource->ResourceName(), "");
  resource->SetTag(1);
  EXPECT_EQ(resource->Settings.Tag, 1);
  delete resource;
  EXPECT_EQ(owner.LastChildIndex(), -1);
}

}  // namespace
