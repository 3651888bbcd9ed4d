// Display lists replayed from GL, the register of the display-list engine, and the per-frame
// light list.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/gl/gl_displaylistengine.h"
#include "engine/gl/gl_lightingengine.h"
#include "engine/gl/gl_model.h"
#include "support/gl_fixture.h"

namespace {

using karom_test::GLTest;

class DisplayLists : public GLTest {
 protected:
  GLDisplayListEngine& Engine() { return *GL().DisplayListEngine; }

  // A list that draws a quad of the given colour over the lower-left corner.
  KRDisplayList* RecordQuad(float r, float g, float b) {
    // The engine is the list's parent, which registers it, as IndexOf 0 in the next test shows.
    auto* list = new KRDisplayList(&Engine());
    list->Record([&] {
      glColor3f(r, g, b);
      glBegin(GL_QUADS);
      glVertex2f(0, 0);
      glVertex2f(32, 0);
      glVertex2f(32, 32);
      glVertex2f(0, 32);
      glEnd();
    });
    return list;
  }
};

TEST_F(DisplayLists, RecordedListDrawsOnlyWhenCalled) {
  UsePixelProjection();
  glDisable(GL_TEXTURE_2D);
  KRDisplayList* list = RecordQuad(0, 1, 0);
  EXPECT_TRUE(list->IsLoaded());
  // Recording draws nothing; the pixel turns green only on Call, and a second Call after clearing
  // shows the list persists.
  EXPECT_EQ(ReadPixel(5, 5), (karom_test::Pixel{0, 0, 0, 255}));
  list->Call();
  EXPECT_EQ(ReadPixel(5, 5), (karom_test::Pixel{0, 255, 0, 255}));
  ClearFrame();
  list->Call();
  EXPECT_EQ(ReadPixel(5, 5), (karom_test::Pixel{0, 255, 0, 255}));
}

TEST_F(DisplayLists, UnloadDeletesTheGLListAndLeavesTheRegister) {
  KRDisplayList* list = RecordQuad(1, 0, 0);
  const GLuint name = list->ListName;
  ASSERT_TRUE(glIsList(name));
  EXPECT_EQ(Engine().IndexOf(list), 0);
  // Unload deletes the GL list and leaves the register, but the object itself must still be
  // deleted.
  list->Unload();
  EXPECT_FALSE(glIsList(name));
  EXPECT_EQ(Engine().IndexOf(list), -1);
  EXPECT_EQ(Engine().LastList(), -1);
  delete list;
}

TEST_F(DisplayLists, RemovingShrinksToLastEntryAndLeavesHolesInTheMiddle) {
  std::vector<KRDisplayList*> lists;
  for (int i = 0; i < 4; ++i) lists.push_back(RecordQuad(1, 1, 1));
  // Removing a middle entry leaves a null hole and keeps LastList at 3.
  Engine().Remove(lists[1]);
  EXPECT_EQ(Engine().LastList(), 3);
  EXPECT_EQ(Engine().Lists[1], nullptr);
  EXPECT_FALSE(glIsList(lists[1]->ListName));

  Engine().Remove(lists[3]);
  Engine().Remove(lists[2]);
  EXPECT_EQ(Engine().LastList(), 0);  // the hole at 1 went with the tail

  // A list without the engine as parent is not in the register, so removing it changes nothing.
  auto* stranger = new KRDisplayList(nullptr);
  Engine().Remove(stranger);
  EXPECT_EQ(Engine().LastList(), 0);
  delete stranger;
  // FreeAll at shut-down frees the lists the engine owns, registered or not.
}

class LightsAndModels : public GLTest {};

TEST_F(LightsAndModels, DynamicLightsLastOneFrame) {
  GLLightingEngine& lighting = *GL().LightingEngine;
  lighting.AddStaticLight({});
  lighting.AddDynamicLight({});
  lighting.AddDynamicLight({});
  // Rendering a frame empties the dynamic lights and keeps the static one.
  GL().Render();
  EXPECT_EQ(lighting.LastDynamicLight(), -1);
  EXPECT_EQ(lighting.LastStaticLight(), 0);
}

TEST_F(LightsAndModels, ModelEngineResetsItsPoolAtStartUp) {
  GLModelEngine& models = *GL().ModelEngine;
  models.Models[3]->Settings.Enabled = true;
  models.ExtraModel->Attachments.push_back(models.Models[0]);
  // StartUp disables the pool's models, clears the extra model's attachments and keeps their
  // names; index 15 exists.
  models.StartUp();
  EXPECT_FALSE(models.Models[3]->Settings.Enabled);
  EXPECT_TRUE(models.ExtraModel->Attachments.empty());
  EXPECT_EQ(models.Models[15]->GetName(), "KEX GL Model");
}

}  // namespace
