/*
 * Tests KEXObject: ids, the name limit, Describe, parent and child links, the order of
 * destruction, and the logging of object events. Journaled writes its name to a shared vector when
 * its destructor runs, which makes the destruction order visible. ObjectTest requires that no
 * objects are alive before and after each test. It also resets the counters so ids restart at 1.
 * SiblingKiller covers a child that deletes a sibling while its parent is freeing its children.
 */
#include "engine/core/kex_object.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "engine/services/resource_list.h"
#include "engine/services/resource_main.h"
#include "tests/support/engine_fixture.h"

namespace {

using karom_test::EngineTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Records its name in a shared journal as its destruction begins.
class Journaled : public KEXObject {
 public:
  // Holds a reference to the caller's vector, which must outlive the object.
  Journaled(KEXObject* parent, const std::string& name, std::vector<std::string>& journal)
      : KEXObject(parent, name), journal_(journal) {}
  // This body runs before the base destructor frees the children, so an object's name is written
  // before the names of its children.
  ~Journaled() override { journal_.push_back(GetName()); }

 private:
  std::vector<std::string>& journal_;
};

class ObjectTest : public ::testing::Test {
 protected:
  // ASSERT stops the test if an earlier test leaked; resetting the counters lets tests expect
  // literal ids such as 1.
  void SetUp() override { ASSERT_EQ(KEXObject::LiveObjectCount(), 0); KEXObject::ResetCounters(); }
  void TearDown() override { EXPECT_EQ(KEXObject::LiveObjectCount(), 0); }
};

TEST_F(ObjectTest, IdsStartAtOneAndAreNeverReused) {
  auto* first = new KEXObject(nullptr, "first");
  auto* second = new KEXObject(nullptr, "second");
  EXPECT_EQ(first->GetID(), 1);
  EXPECT_EQ(second->GetID(), 2);
  // Freeing id 1 does not make it available again: the third object still gets 3, and two objects
  // remain alive.
  delete first;
  KEXObject third(nullptr, "third");
  EXPECT_EQ(third.GetID(), 3);
  EXPECT_EQ(KEXObject::LiveObjectCount(), 2);
  delete second;
}

// A 40-character name is stored as its first 32 characters, and SetName cuts a 41-character name
// the same way.
TEST_F(ObjectTest, NamesAreCutTo32Characters) {
  const std::string forty(40, 'n');
  KEXObject object(nullptr, forty);
  EXPECT_EQ(object.GetName(), forty.substr(0, 32));
  object.SetName("short");
  EXPECT_EQ(object.GetName(), "short");
  object.SetName(forty + "x");
  EXPECT_EQ(object.GetName().size(), 32u);
}

TEST_F(ObjectTest, DescribeNamesIdNameAndClass) {
  KEXObject object(nullptr, "Thing");
  // The format is ID, the name in quotes, then the class name in parentheses.
  EXPECT_EQ(object.Describe(), "ID 1: \"Thing\" (KEXObject)");
}

TEST_F(ObjectTest, ParentRegistersChildAndSelfParentIsRefused) {
  KEXObject parent(nullptr, "parent");
  auto* child = new KEXObject(&parent, "child");
  EXPECT_TRUE(child->HasParent());
  EXPECT_EQ(child->GetParent(), &parent);
  EXPECT_TRUE(parent.HasChild(child));
  EXPECT_EQ(parent.LastChildIndex(), 0);
  EXPECT_TRUE(child->ParentIs<KEXObject>());

  KEXObject loner(nullptr, "loner");
  // Making an object its own parent is ignored, so it stays without a parent.
  loner.SetParent(&loner);
  EXPECT_FALSE(loner.HasParent());
  // LastChildIndex is -1 when there are no children; otherwise it is the index of the last child.
  EXPECT_EQ(loner.LastChildIndex(), -1);
  // With no parent, ParentObject throws std::bad_cast.
  EXPECT_THROW(loner.ParentObject(), std::bad_cast);
  EXPECT_EQ(&child->ParentObject(), &parent);
}

TEST_F(ObjectTest, UniqueChildrenControlsDuplicates) {
  KEXObject parent(nullptr, "parent");
  KEXObject other(nullptr, "other");
  parent.AddChild(&other);
  // Unique children are the default, so adding the same object twice leaves a single entry at
  // index 0.
  parent.AddChild(&other);
  EXPECT_EQ(parent.LastChildIndex(), 0);
  parent.SetUniqueChildren(false);
  // With uniqueness off, the duplicate is appended at index 1, and each RemoveChild call removes
  // one entry.
  parent.AddChild(&other);
  EXPECT_EQ(parent.LastChildIndex(), 1);
  parent.RemoveChild(&other);
  parent.RemoveChild(&other);
  EXPECT_EQ(parent.LastChildIndex(), -1);
}

TEST_F(ObjectTest, ChildrenAreDestroyedLastRegisteredFirst) {
  std::vector<std::string> journal;
  auto* parent = new Journaled(nullptr, "parent", journal);
  new Journaled(parent, "a", journal);
  auto* b = new Journaled(parent, "b", journal);
  new Journaled(b, "b1", journal);
  new Journaled(parent, "c", journal);
  delete parent;
  // Trace: the parent's own body runs first, then its children in reverse registration order; b's
  // child b1 follows b, before a.
  EXPECT_THAT(journal, ElementsAre("parent", "c", "b", "b1", "a"));
}

TEST_F(ObjectTest, DestroyedChildLeavesItsParentsList) {
  KEXObject parent(nullptr, "parent");
  auto* a = new KEXObject(&parent, "a");
  auto* b = new KEXObject(&parent, "b");
  // The deleted child drops out of its parent's list, and FreeChildren then destroys the rest.
  delete a;
  EXPECT_THAT(parent.Children(), ElementsAre(b));
  parent.FreeChildren();
  EXPECT_THAT(parent.Children(), IsEmpty());
}

TEST_F(ObjectTest, ReparentingMovesTheObjectToTheNewOwner) {
  KEXObject first(nullptr, "first");
  KEXObject second(nullptr, "second");
  auto* child = new KEXObject(&first, "child");
  // Reparenting removes the child from the old parent's list and adds it to the new one.
  child->SetParent(&second);
  EXPECT_FALSE(first.HasChild(child));
  EXPECT_TRUE(second.HasChild(child));
}

// A child destroying a sibling in its destructor must not leave a dangling entry behind.
class SiblingKiller : public KEXObject {
 public:
  SiblingKiller(KEXObject* parent, KEXObject* victim) : KEXObject(parent, "killer"), victim_(victim) {}
  // The victim is still registered with the same parent when this runs.
  ~SiblingKiller() override { delete victim_; }

 private:
  KEXObject* victim_;
};

TEST_F(ObjectTest, FreeChildrenSurvivesAChildDestroyingASibling) {
  auto* parent = new KEXObject(nullptr, "parent");
  auto* victim = new KEXObject(parent, "victim");
  new SiblingKiller(parent, victim);
  // Children go last-registered-first, so the killer dies first and deletes the victim; the parent
  // must not free the victim a second time.
  delete parent;  // the leak check of TearDown shows each object went exactly once
}

TEST_F(EngineTest, ObjectEventsAreLoggedOnlyWhenSwitchedOn) {
  // This object is created and deleted while logging is off, so no line may mention "quiet".
  delete new KEXObject(nullptr, "quiet");
  Engine().SetLogObjects(true);
  auto* loud = new KEXObject(nullptr, "loud");
  const std::string description = loud->Describe();
  delete loud;
  Engine().SetLogObjects(false);
  const auto lines = LogLines();
  EXPECT_THAT(std::vector<std::string>(lines.end() - 2, lines.end()),
              ElementsAre("OBJECT_CREATE: " + description, "OBJECT_DELETE: " + description));
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.find("quiet") != std::string::npos; }),
            0);
}

// Each event names the most derived class under construction, including a resource built through
// KEXResource and a class in an anonymous namespace.
TEST_F(EngineTest, ObjectEventsNameTheClassOfTheObjectBuilt) {
  Engine().SetLogObjects(true);
  std::vector<std::string> journal;
  auto* plain = new KEXObject(nullptr, "plain");
  const KEXObject* built[] = {plain, new Journaled(plain, "derived", journal),
                              new KRList(plain, true, false, false),  // a resource: built through KEXResource
                              new KEXResource(plain, "resource")};
  const char* classes[] = {"KEXObject", "{anonymous}::Journaled", "KRList", "KEXResource"};
  std::vector<std::string> expected;
  for (int i = 0; i < 4; ++i) {
    expected.push_back("OBJECT_CREATE: ID " + std::to_string(built[i]->GetID()) + ": \"" + built[i]->GetName() +
                       "\" (" + classes[i] + ")");
  }
  // "OBJECT_CREATE" is 13 characters, so substr(13) keeps ": ID …" for the delete line. The
  // children's delete lines come in reverse order of creation, and plain's comes last.
  for (int i = 3; i >= 0; --i) expected.push_back("OBJECT_DELETE" + expected[i].substr(13));
  delete plain;
  Engine().SetLogObjects(false);
  const auto lines = LogLines();
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 8, lines.end()), expected);
}

// ConstructorClass returns the qualified class of a constructor's signature, keeping template
// parameters and an enclosing function. It returns an empty string for member functions,
// destructors and free functions.
TEST(ConstructorClass, IsTheClassOfAConstructorAndEmptyForOtherFunctions) {
  struct Case {
    const char* Function;
    const char* Class;
  };
  for (const Case& c : {Case{"KAEPaddle::KAEPaddle(KAGame*)", "KAEPaddle"},
                        Case{"ns::Screen::Screen(KEXObject*, const std::string&)", "ns::Screen"},
                        Case{"ns::List<T>::List() [with T = int]", "ns::List<T>"},
                        Case{"Owner::Owner(void (*)(int), int)", "Owner"},
                        Case{"main()::Local::Local()", "main()::Local"},
                        Case{"void KAGame::CreateEntity(int32_t)", ""},
                        Case{"KAGame::~KAGame()", ""},
                        Case{"int main()", ""},
                        Case{"virtual void Suite_Case_Test::TestBody()", ""}}) {
    EXPECT_EQ(KEXObject::ConstructorClass(c.Function), c.Class) << c.Function;
  }
}

}  // namespace
