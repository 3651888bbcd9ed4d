/*
 * Checks KEXFile, the engine's file object for binary records and text lines. In these tests the
 * constructor's third argument picks binary (0) or text (1) and the fourth picks reading (0) or
 * writing (1); Open takes a further argument for appending. Binary records are little-endian, and
 * a string carries a 16-bit length before its bytes. Every failed read, wrong kind or closed file
 * raises KEXIOError, while a missing file on opening is logged. LoadScript reads a whole text file
 * into a TScript.
 */
#include "engine/services/kex_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/services/file_file.h"
#include "engine/services/kex_script.h"
#include "tests/support/engine_fixture.h"

namespace {

using karom_test::EngineTest;
using ::testing::ElementsAre;

// Each helper resolves names under the fixture's root. Written opens out.bin for binary writing,
// runs the given writes, closes the file and returns its raw bytes, so every call overwrites the
// previous result.
class FileTest : public EngineTest {
 protected:
  std::string Path(const std::string& name) { return Root() + name; }
  std::string Bytes(const std::string& name) { return Folder().ReadFile(name); }
  template <class Write>
  std::string Written(Write write) {
    KEXFile file(nullptr, Path("out.bin"), 0, 1);
    write(file);
    file.Close();
    return Bytes("out.bin");
  }
};

// A string is its byte count as two little-endian bytes followed by its bytes, so "abc" gives 03
// 00 'a' 'b' 'c'. An int is four bytes, low byte first: -2 is FE FF FF FF.
TEST_F(FileTest, BinaryRecordsAreLittleEndian) {
  using namespace std::string_literals;
  EXPECT_EQ(Written([](KEXFile& f) { f.WriteString(""); }), "\x00\x00"s);
  EXPECT_EQ(Written([](KEXFile& f) { f.WriteString("abc"); }), "\x03\x00" "abc"s);
  EXPECT_EQ(Written([](KEXFile& f) { f.WriteInt(-2); }), "\xFE\xFF\xFF\xFF"s);
  EXPECT_EQ(Written([](KEXFile& f) { f.WriteInt(0x01020304); }), "\x04\x03\x02\x01"s);
}

// 65535 is the longest string the 16-bit length can hold. The inner scope closes the writer
// through its destructor before reading. The tail bytes 34 12 read back as the word 0x1234, and
// only then is Eof true.
TEST_F(FileTest, BinaryRecordsReadBack) {
  const std::string longest(65535, 'z');
  {
    KEXFile file(nullptr, Path("records.bin"), 0, 1);
    file.WriteString("Player 1");
    file.WriteString("");
    file.WriteInt(-123456);
    file.WriteString(longest);
    const uint8_t tail[] = {0x7F, 0x34, 0x12};
    file.WriteBlock(tail, sizeof tail);
  }
  KEXFile file(nullptr, Path("records.bin"), 0, 0);
  EXPECT_EQ(file.ReadString(), "Player 1");
  EXPECT_EQ(file.ReadString(), "");
  EXPECT_EQ(file.ReadInt(), -123456);
  EXPECT_EQ(file.ReadString(), longest);
  EXPECT_EQ(file.ReadByte(), 0x7F);
  EXPECT_FALSE(file.Eof());
  EXPECT_EQ(file.ReadWord(), 0x1234);
  EXPECT_TRUE(file.Eof());
}

// Each case writes a file one read too short. "\x05" holds just one of the two length bytes. Every
// kind of read raises instead of returning partial data.
TEST_F(FileTest, ReadingPastTheEndRaises) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    std::string content;
    void (*read)(KEXFile&);
  };
  const Case cases[] = {
      {"string longer than the file", "\x0A\x00" "abc"s, [](KEXFile& f) { f.ReadString(); }},
      {"string length cut short", "\x05"s, [](KEXFile& f) { f.ReadString(); }},
      {"integer", "\x01\x02\x03"s, [](KEXFile& f) { f.ReadInt(); }},
      {"word", "\x01"s, [](KEXFile& f) { f.ReadWord(); }},
      {"byte", ""s, [](KEXFile& f) { f.ReadByte(); }},
      {"block", "abc"s, [](KEXFile& f) {
         char buffer[4];
         f.ReadBlock(buffer, 4);
       }},
  };
  for (const Case& c : cases) {
    Folder().WriteFile("short.bin", c.content);
    KEXFile file(nullptr, Path("short.bin"), 0, 0);
    EXPECT_THROW(c.read(file), KEXIOError) << c.what;
  }
}

// A 65536-byte string does not fit the length field, so it is left out and logged. Both ints
// around it are still written: 4 + 4 = 8 bytes. Stderr is captured and dropped while this happens.
TEST_F(FileTest, TooLongStringIsReportedAndNothingIsWritten) {
  ::testing::internal::CaptureStderr();
  const std::string bytes = Written([](KEXFile& f) {
    f.WriteInt(1);
    f.WriteString(std::string(65536, 'x'));
    f.WriteInt(2);
  });
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(bytes.size(), 8u);
  EXPECT_THAT(LogLines().back(), ::testing::StartsWith("  ERROR: KX_FILE: String of 65536 bytes is too long"));
}

// A failed read-open leaves the file closed with Kind -1 and Eof true. Further reads raise, and
// only the one not-found line reaches the log.
TEST_F(FileTest, OpeningAMissingFileForReadingReportsOnceAndStaysClosed) {
  ::testing::internal::CaptureStderr();
  KEXFile file(nullptr, Path("missing.bin"), 0, 0);
  ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.Settings.Kind, -1);
  EXPECT_TRUE(file.Eof());
  EXPECT_THROW(file.ReadInt(), KEXIOError);
  const auto lines = LogLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "  ERROR: KX_FILE: File \"" + Path("missing.bin") + "\" not found!"), 1);
}

// WriteLine ends every line, even an empty one, with CRLF. ReadLine accepts CRLF, a lone LF or a
// lone CR, and a last line with no end, until Eof.
TEST_F(FileTest, TextLinesEndInCrLfAndAnyLineEndReadsBack) {
  {
    KEXFile file(nullptr, Path("out.txt"), 1, 1);
    file.WriteLine("one");
    file.WriteLine("");
  }
  EXPECT_EQ(Bytes("out.txt"), "one\r\n\r\n");

  Folder().WriteFile("mixed.txt", "crlf\r\nlf\ncr\rlast");
  KEXFile file(nullptr, Path("mixed.txt"), 1, 0);
  std::vector<std::string> lines;
  while (!file.Eof()) lines.push_back(file.ReadLine());
  EXPECT_THAT(lines, ElementsAre("crlf", "lf", "cr", "last"));
}

// Appending to a file that does not exist raises and leaves the object closed. Appending to an
// existing file keeps its content and adds after it.
TEST_F(FileTest, AppendingNeedsAnExistingFile) {
  KEXFile file(nullptr);
  EXPECT_THROW(file.Open(Path("absent.txt"), 1, 1, 1), KEXIOError);
  EXPECT_FALSE(file.IsOpen());

  Folder().WriteFile("present.txt", "a\r\n");
  file.Open(Path("present.txt"), 1, 1, 1);
  file.WriteLine("b");
  file.Close();
  EXPECT_EQ(Bytes("present.txt"), "a\r\nb\r\n");
}

TEST_F(FileTest, WritingTruncatesAnExistingFile) {
  Folder().WriteFile("old.bin", "0123456789");
  EXPECT_EQ(Written([](KEXFile& f) { f.WriteInt(0); }).size(), 4u);
  // Opening for writing empties the existing ten bytes even though nothing is written.
  KEXFile file(nullptr, Path("old.bin"), 0, 1);
  file.Close();
  EXPECT_EQ(Bytes("old.bin"), "");
}

// Binary reads on a text file raise, and so do text reads and writes on a file object that was
// never opened.
TEST_F(FileTest, ReadsAndWritesOfTheWrongKindRaise) {
  Folder().WriteFile("lines.txt", "x\r\n");
  KEXFile text(nullptr, Path("lines.txt"), 1, 0);
  EXPECT_THROW(text.ReadInt(), KEXIOError);
  KEXFile closed(nullptr);
  EXPECT_THROW(closed.ReadLine(), KEXIOError);
  EXPECT_THROW(closed.WriteLine("x"), KEXIOError);
}

// LoadScript replaces whatever the script held ("left over" is gone) with one item per line. Last
// is the item count minus one, and the file is closed afterwards. An empty file still gives one
// empty item, and "a\n\nb" keeps its empty middle line.
TEST_F(FileTest, LoadScriptReadsEveryLine) {
  struct Case {
    const char* content;
    std::vector<std::string> lines;
  };
  const std::string seventy(70, 'k');
  const Case cases[] = {
      {"material {\r\n  color 1 1 1\r\n}\r\n", {"material {", "  color 1 1 1", "}"}},
      {"no line end at the end", {"no line end at the end"}},
      {"a\n\nb", {"a", "", "b"}},
      {"", {""}},
  };
  for (const Case& c : cases) {
    Folder().WriteFile("materials\\test.txt", c.content);
    TScript script;
    KEXScript::AddLine(script, "left over");
    KEXFile file(nullptr);
    file.LoadScript(Path("materials\\test.txt"), script);
    EXPECT_EQ(script.Items, c.lines) << c.content;
    EXPECT_EQ(script.Last, static_cast<int32_t>(c.lines.size()) - 1);
    EXPECT_FALSE(file.IsOpen());
  }

  // Lines are cut to 55 characters, the same limit KEXScript::AddLine applies. A missing script
  // file raises instead of only being logged.
  Folder().WriteFile("long.txt", seventy + "\r\n");
  TScript script;
  KEXFile file(nullptr);
  file.LoadScript(Path("long.txt"), script);
  EXPECT_THAT(script.Items, ElementsAre(seventy.substr(0, 55)));
  EXPECT_THROW(file.LoadScript(Path("absent.txt"), script), KEXIOError);
}

}  // namespace
