// The high-score table: ranking, the default file, round trips, damaged files and safe saving.
#include <filesystem>
#include <string>

#include "engine/core/kex_main.h"
#include "engine/core/kex_object.h"
#include "game/app_game_highscore.h"
#include "tests/support/engine_fixture.h"

namespace karom_test {
namespace {

std::string Record(const std::string& name, uint32_t score) {
  std::string bytes;
  bytes += static_cast<char>(name.size() & 0xFF);
  bytes += static_cast<char>(name.size() >> 8);
  bytes += name;
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((score >> shift) & 0xFF);
  return bytes;
}

std::string DefaultFile() {
  std::string bytes = Record("Meister", 9999999) + Record("HAL", 1);
  for (int i = 0; i < 8; ++i) bytes += Record("empty", 0);
  return bytes;
}

class HighScoreTest : public EngineTest {
 protected:
  std::string FileBytes() const { return Folder().ReadFile("data\\highscore.data"); }
  bool ErrorLogged() const {
    for (const std::string& line : LogLines()) {
      if (line.rfind("  ERROR: KX_FILE: High-score file", 0) == 0) return true;
    }
    return false;
  }
  static void ExpectDefaults(const KAGHighScore& table) {
    EXPECT_EQ(table.Entries[0].EntryName, "Meister");
    EXPECT_EQ(table.Entries[0].EntryValue, 9999999);
    EXPECT_EQ(table.Entries[1].EntryName, "HAL");
    EXPECT_EQ(table.Entries[1].EntryValue, 1);
    for (int i = 2; i < 10; ++i) {
      EXPECT_EQ(table.Entries[i].EntryName, "empty");
      EXPECT_EQ(table.Entries[i].EntryValue, 0);
    }
  }
};

TEST_F(HighScoreTest, AFreshRunLeavesTheDefaultTableOf110Bytes) {
  {
    KAGHighScore table(&Engine());
    table.Load();
    ExpectDefaults(table);
    EXPECT_EQ(FileBytes(), DefaultFile());
  }
  EXPECT_EQ(FileBytes().size(), 110u);
  EXPECT_EQ(FileBytes(), DefaultFile());
  EXPECT_FALSE(std::filesystem::exists(KAGHighScore::FilePath() + ".new"));
  EXPECT_FALSE(ErrorLogged());
}

TEST_F(HighScoreTest, RanksPlaceEqualScoresAboveAndDropTheLastEntry) {
  KAGHighScore table(&Engine());
  struct Case {
    int32_t score, rank;
  } ranks[] = {{0, 2}, {1, 1}, {9999998, 1}, {9999999, 0}, {-1, -1}};
  for (const Case& c : ranks) EXPECT_EQ(table.RankOf(c.score), c.rank) << c.score;

  table.Insert("Top", 10000000);
  EXPECT_EQ(table.Entries[0].EntryName, "Top");
  EXPECT_EQ(table.Entries[1].EntryName, "Meister");
  EXPECT_EQ(table.Entries[9].EntryName, "empty");
  for (int i = 0; i < 7; ++i) table.Insert("p" + std::to_string(i), 50 + i);
  EXPECT_EQ(table.Entries[9].EntryName, "HAL");
  table.Insert("last", 1);  // ties with HAL at rank 9: replaces only the last entry
  EXPECT_EQ(table.Entries[9].EntryName, "last");
  EXPECT_EQ(table.Entries[8].EntryName, "p0");
  EXPECT_EQ(table.RankOf(0), -1);
  table.Insert("none", 0);
  EXPECT_EQ(table.Entries[9].EntryName, "last");
}

TEST_F(HighScoreTest, NamesOfTwentyFiveCharactersSurviveARoundTrip) {
  const std::string name = "Twenty-five characters!!!";
  ASSERT_EQ(name.size(), 25u);
  {
    KAGHighScore table(&Engine());
    table.Load();
    table.Insert(name, 1234);
  }  // saved on destruction
  KAGHighScore table(&Engine());
  table.Load();
  EXPECT_EQ(table.Entries[1].EntryName, name);
  EXPECT_EQ(table.Entries[1].EntryValue, 1234);
  EXPECT_EQ(FileBytes().substr(13, 2 + 25 + 4), Record(name, 1234));
}

TEST_F(HighScoreTest, ADamagedFileIsReportedAndTheDefaultsAreUsed) {
  const std::string good = DefaultFile();
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"nine records", good.substr(0, good.size() - 11)},
      {"cut inside a record", good.substr(0, 60)},
      {"a name longer than the file", std::string("\xff\xff", 2) + "garbage"},
      {"trailing bytes", good + "x"},
  };
  for (const Case& c : cases) {
    Folder().WriteFile("data\\highscore.data", c.bytes);
    KAGHighScore table(&Engine());
    table.Insert("Kept?", 500);
    table.Load();
    SCOPED_TRACE(c.what);
    ExpectDefaults(table);
    EXPECT_TRUE(ErrorLogged());
  }
}

TEST_F(HighScoreTest, AFailedSaveKeepsThePreviousTable) {
  {
    KAGHighScore table(&Engine());
    table.Load();
  }
  // The new file cannot be made: a folder stands in its place.
  std::filesystem::create_directories(KAGHighScore::FilePath() + ".new/occupied");
  {
    KAGHighScore table(&Engine());
    table.Load();
    table.Insert("Lost", 77);
    EXPECT_FALSE(table.Save());
  }
  EXPECT_EQ(FileBytes(), DefaultFile());
  EXPECT_TRUE(ErrorLogged());
}

}  // namespace
}  // namespace karom_test
