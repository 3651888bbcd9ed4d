// The material resource: loading from a file, rebuilding, ownership of its imports, its clock.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/kex_object.h"
#include "engine/core/kex_timer.h"
#include "engine/gl/resource_material.h"
#include "engine/gl/resource_texture.h"
#include "support/engine_fixture.h"

namespace {

using karom_test::EngineTest;

// Imports become unloaded textures, so no GL is needed.
class HeadlessMaterial : public KRMaterial {
 public:
  // Gives the new texture the material as its owner and the file as its name, so later checks can
  // read back which file filled a slot.
  KRTexture* ImportTexture(const std::string& file) override {
    auto* texture = new KRTexture(this);
    texture->Settings.Name = file;
    return texture;
  }
};

class MaterialResource : public EngineTest {};

// Script lines are separated by CRLF. The ".txt" extension is added by the loader, as the error
// path in the next test shows.
TEST_F(MaterialResource, LoadsScriptFromProgramFolderAndRenamesItself) {
  Folder().WriteFile("materials\\glass.txt",
                     "IMPORT_EMPTY_TEXTURE TEX5\r\nSET_BLENDING AVERAGE 0.5\r\nSET_RENDERING STEP0 TEX5 OPAQUE\r\n");
  HeadlessMaterial material;
  material.Load("materials\\glass");
  EXPECT_TRUE(material.IsLoaded());
  EXPECT_EQ(material.GetName(), "materials\\glass");
  EXPECT_EQ(material.ResourceName(), "materials\\glass");
  // SET_BLENDING AVERAGE gives blend mode 2. Importing TEX5 makes slot 5 the last one, and layer 0
  // draws it.
  EXPECT_EQ(material.Blending.BlendMode, 2);
  EXPECT_EQ(material.LastSlot(), 5);
  EXPECT_EQ(material.Layers[0].TextureIndex, 5);
}

TEST_F(MaterialResource, MissingFileIsReportedAndLeavesResetState) {
  HeadlessMaterial material;
  // A non-default blend mode proves the failed load still resets the material.
  material.Blending.BlendMode = 3;
  material.Load("materials\\none");
  EXPECT_FALSE(material.IsLoaded());
  // Unlike an image, the missing name is logged with the root folder and ".txt" added.
  const std::string expected = "  ERROR: KX_FILE: File \"" + Root() + "materials\\none.txt\" not found!";
  EXPECT_EQ(LogLines().back(), expected);
  EXPECT_EQ(material.Blending.BlendMode, 0);
  // A reset material reports 3 as its last slot, the same as after the Rebuild below.
  EXPECT_EQ(material.LastSlot(), 3);
}

// Colour survives a rebuild. Fog returns to type 0 with density 0.05, and all three layers are
// dropped.
TEST_F(MaterialResource, RebuildResetsEverythingButColour) {
  HeadlessMaterial material;
  material.Color.Diffuse = {0.5f, 0.5f, 0.5f};
  material.Fog.FogType = 2;
  material.Layers.resize(3);
  material.Rebuild();
  EXPECT_FLOAT_EQ(material.Color.Diffuse.x, 0.5f);
  EXPECT_EQ(material.Fog.FogType, 0);
  EXPECT_FLOAT_EQ(material.Fog.FogDensity, 0.05f);
  EXPECT_EQ(material.LastLayer(), -1);
  EXPECT_EQ(material.LastSlot(), 3);
}

TEST_F(MaterialResource, ReimportingASlotFreesItsOldTexture) {
  HeadlessMaterial material;
  Engine().Script->AddLine(material.Script, "IMPORT_TEXTURE TEX1 textures\\a");
  material.Rebuild();
  // The count taken after the first import must not grow when slot 1 is imported again, so the old
  // texture is freed.
  const int64_t alive = KEXObject::LiveObjectCount();
  Engine().Script->AddLine(material.Script, "IMPORT_TEXTURE TEX1 textures\\b");
  material.Rebuild();
  EXPECT_EQ(KEXObject::LiveObjectCount(), alive);
  EXPECT_EQ(material.Slots[1].Texture->ResourceName(), "textures\\b");
  material.Unload();
  // Unload frees the remaining texture and leaves no slots, giving -1 rather than the reset value
  // of 3.
  EXPECT_EQ(KEXObject::LiveObjectCount(), alive - 1);
  EXPECT_EQ(material.LastSlot(), -1);
}

TEST_F(MaterialResource, TimeComesFromTimerOrOwnTime) {
  HeadlessMaterial material;
  Engine().Timer->Elapsed = 7.5f;
  EXPECT_FLOAT_EQ(material.GetTime(), 7.5f);
  // Source 0 reads the engine timer, source 1 returns the given time, and source 2 is unknown,
  // giving -1 and an error line.
  material.SetTimerSource(1, 0.25f);
  EXPECT_FLOAT_EQ(material.GetTime(), 0.25f);
  material.SetTimerSource(2, 0.25f);
  EXPECT_FLOAT_EQ(material.GetTime(), -1.0f);
  EXPECT_EQ(LogLines().back(), "  ERROR: KR_MATERIAL: Undefined material timer source!");
}

}  // namespace
