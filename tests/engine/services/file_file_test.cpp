/*
 * Checks how KEXFileSystem lays out its folders and tells about files. The root is the program
 * folder with a trailing '/', and each asset folder hangs below it as a backslash engine name.
 * FileExists takes such names and reports a miss to stderr and the log only when asked. Static
 * helpers split, convert and compare names. OpenWrite and OpenRead hand out KEXFile objects that
 * stay children of the file system until they are deleted.
 */
#include "engine/services/file_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/services/kex_file.h"
#include "tests/support/engine_fixture.h"

namespace {

using karom_test::EngineTest;

class FileSystemTest : public EngineTest {
 protected:
  KEXFileSystem& Files() { return *Engine().FileSystem; }
};

// Built on its own with no parent inside a ScopedEngine. The root keeps the native '/', while each
// subfolder appends a backslash name, so a full path mixes separators, as in root + "textures\\".
TEST(FileSystemRoot, IsTheProgramFolderWithTrailingSlash) {
  karom_test::ScopedEngine engine;
  KEXFileSystem fileSystem(nullptr);
  const std::string root = fileSystem.Path.Root;
  ASSERT_FALSE(root.empty());
  EXPECT_EQ(root.back(), '/');
  // The test program itself must sit in the root, which ties the root to the program's folder.
  EXPECT_TRUE(fileSystem.FileExists(root + "karom_engine_tests" + karom_test::kProgramSuffix, false)) << root;
  EXPECT_EQ(fileSystem.Path.Textures, root + "textures\\");
}

TEST_F(FileSystemTest, FolderPathsHangUnderRoot) {
  const TPath& path = Files().Path;
  EXPECT_EQ(path.Root, Root());
  EXPECT_EQ(path.Materials, Root() + "materials\\");
  EXPECT_EQ(path.Models, Root() + "models\\");
  EXPECT_EQ(path.Music, Root() + "music\\");
  EXPECT_EQ(path.Shaders, Root() + "shaders\\");
  EXPECT_EQ(path.Sounds, Root() + "sounds\\");
  EXPECT_EQ(path.Sprites, Root() + "sprites\\");
  EXPECT_EQ(path.Textures, Root() + "textures\\");
  EXPECT_EQ(path.World, Root() + "world\\");
  // DataPath joins root, name, a dot and the extension: "karom" and "ini" become Root() +
  // "karom.ini".
  EXPECT_EQ(Files().DataPath("karom", "ini"), Root() + "karom.ini");
}

// Engine names keep backslashes, yet FileExists finds the written file on this platform. A folder
// standing at the name does not count as a file. NativePath only swaps each backslash for '/'.
TEST_F(FileSystemTest, FindsFilesByEngineNamesWithBackslashes) {
  Folder().WriteFile("textures\\objects\\ball.png", "png");
  EXPECT_TRUE(Files().FileExists(Root() + "textures\\objects\\ball.png", true));
  EXPECT_TRUE(Files().FileExists(Files().Path.Textures + "objects\\ball.png", true));
  EXPECT_FALSE(Files().FileExists(Root() + "textures\\objects", false)) << "a folder is not a file";
  EXPECT_EQ(KEXFileSystem::NativePath("a\\b\\c.txt"), "a/b/c.txt");
}

// With the second argument false, a miss leaves the log untouched. With true, it writes one line
// to stderr and the same text to the log behind the "  ERROR: " prefix.
TEST_F(FileSystemTest, MissingFileIsReportedOnlyWhenAsked) {
  const std::string missing = Root() + "sounds\\pickup.wav";
  const size_t before = LogLines().size();
  EXPECT_FALSE(Files().FileExists(missing, false));
  EXPECT_EQ(LogLines().size(), before);

  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(Files().FileExists(missing, true));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "KX_FILE: File \"" + missing + "\" not found!\n");
  EXPECT_EQ(LogLines().back(), "  ERROR: KX_FILE: File \"" + missing + "\" not found!");
}

// RelativeName strips the root only when the path starts with it, and it drops only the last
// extension unless keepExtension is set. "a.b.c" becomes "a.b". A name whose only dot is the first
// character (".hidden"), or one with no dot at all, is left whole.
TEST_F(FileSystemTest, RelativeNameDropsRootAndOptionallyTheExtension) {
  struct Case {
    std::string path;
    bool keepExtension;
    std::string expected;
  };
  const Case cases[] = {
      {Root() + "textures\\wall.png", false, "textures\\wall"},
      {Root() + "textures\\wall.png", true, "textures\\wall.png"},
      {"other\\textures\\wall.png", false, "other\\textures\\wall"},
      {"other\\textures\\wall.png", true, "other\\textures\\wall.png"},
      {Root() + "sounds\\sounds", false, "sounds\\sounds"},
      {".hidden", false, ".hidden"},
      {"a.b.c", false, "a.b"},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Files().RelativeName(c.path, c.keepExtension), c.expected) << c.path << " keep " << c.keepExtension;
  }
}

// ExtractName keeps what follows the last separator of either kind. IsSection needs the exact
// bracketed name, with the same case and nothing after it. IsEmpty treats only "" as empty, not a
// blank.
TEST(FileSystemNames, ExtractNameAndIsSection) {
  EXPECT_EQ(KEXFileSystem::ExtractName("a\\b\\c.txt"), "c.txt");
  EXPECT_EQ(KEXFileSystem::ExtractName("c.txt"), "c.txt");
  EXPECT_EQ(KEXFileSystem::ExtractName("/run/karom/textures\\ball.png"), "ball.png");
  EXPECT_EQ(KEXFileSystem::ExtractName("/run/karom/log.txt"), "log.txt");

  EXPECT_TRUE(KEXFileSystem::IsSection("[LIST_SOUNDS]", "LIST_SOUNDS"));
  EXPECT_FALSE(KEXFileSystem::IsSection("[LIST_SOUNDS] ", "LIST_SOUNDS"));
  EXPECT_FALSE(KEXFileSystem::IsSection("[list_sounds]", "LIST_SOUNDS"));
  EXPECT_FALSE(KEXFileSystem::IsSection("LIST_SOUNDS", "LIST_SOUNDS"));
  EXPECT_TRUE(KEXFileSystem::IsEmpty(""));
  EXPECT_FALSE(KEXFileSystem::IsEmpty(" "));
}

// OpenWrite does not create missing folders; it throws KEXIOError and leaves no child behind.
// LastChildIndex of -1 means the file system has no children.
TEST_F(FileSystemTest, HandsOutFileObjectsAsItsChildren) {
  EXPECT_THROW(Files().OpenWrite(Root() + "data\\scores.data", 0), KEXIOError) << "no data folder yet";
  EXPECT_EQ(Files().LastChildIndex(), -1);

  // Writing a placeholder file is what creates the data folder for the real write.
  Folder().WriteFile("data\\keep", "");
  KEXFile* writer = Files().OpenWrite(Root() + "data\\scores.data", 0);
  ASSERT_TRUE(writer->IsOpen());
  EXPECT_EQ(writer->GetParent(), &Files());
  writer->WriteInt(7);
  delete writer;

  KEXFile* reader = Files().OpenRead(Root() + "data\\scores.data", 0);
  EXPECT_EQ(reader->ReadInt(), 7);
  EXPECT_TRUE(reader->Eof());
  // Deleting each file object detaches it, so no child is left afterwards.
  delete reader;
  EXPECT_EQ(Files().LastChildIndex(), -1);
}

// In portable mode both paths sit under the root. Unlike installed mode, user data keeps its
// "data\\" subfolder.
TEST_F(FileSystemTest, PortableRunWritesBesideTheProgram) {
  Files().ChooseWritableFolders(true);
  EXPECT_EQ(Files().StatePath("log", "txt"), Root() + "log.txt");
  EXPECT_EQ(Files().UserDataPath("data\\highscore", "data"), Root() + "data\\highscore.data");
}

}  // namespace
