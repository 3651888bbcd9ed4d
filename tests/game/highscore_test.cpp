// The high-score table: ranking, the default file, round trips, damaged files and safe saving.
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/kex_main.h"
#include "engine/core/kex_object.h"
#include "game/app_game_highscore.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/unreadable_file.h"

namespace karom_test {
namespace {

// Builds one table record as the tests expect it on disk: the name's length in two bytes, low byte
// first, then the name's bytes, then the score in four bytes, low byte first. For example,
// Record("HAL", 1) is 03 00 'H' 'A' 'L' 01 00 00 00, nine bytes in all.
std::string Record(const std::string& name, uint32_t score) {
  std::string bytes;
  bytes += static_cast<char>(name.size() & 0xFF);
  bytes += static_cast<char>(name.size() >> 8);
  bytes += name;
  // Shifts of 0, 8, 16 and 24 take the score's bytes from the lowest to the highest.
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((score >> shift) & 0xFF);
  return bytes;
}

// The expected default table has ten records. Its size is 13 bytes for "Meister" (2+7+4), 9 for
// "HAL" (2+3+4) and 8 × 11 for "empty" (2+5+4), so 13 + 9 + 88 = 110 bytes, the size the first
// test checks.
std::string DefaultFile() {
  std::string bytes = Record("Meister", 9999999) + Record("HAL", 1);
  for (int i = 0; i < 8; ++i) bytes += Record("empty", 0);
  return bytes;
}

class HighScoreTest : public EngineTest {
 protected:
  std::string FileBytes() const { return Folder().ReadFile("data\\highscore.data"); }
  // Counts the log lines that begin with the high-score error prefix, since rfind(prefix, 0) == 0
  // is a starts-with test. Taking the count before and after a load shows that the load logged
  // exactly one error.
  long ErrorCount() const {
    const std::vector<std::string> lines = LogLines();
    return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.rfind("  ERROR: KX_FILE: High-score file", 0) == 0;
    });
  }
  // Uses the same starts-with test as ErrorCount but stops at the first match.
  bool ErrorLogged() const {
    for (const std::string& line : LogLines()) {
      if (line.rfind("  ERROR: KX_FILE: High-score file", 0) == 0) return true;
    }
    return false;
  }
  // Checks the ten default entries in order: "Meister" with 9999999, "HAL" with 1, then eight
  // "empty" entries with 0.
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

// A load in an empty folder writes the default file at once, while the table is still alive.
// Dropping the table leaves the same 110 bytes and no ".new" file behind, and logs no error.
TEST_F(HighScoreTest, AFreshRunLeavesTheDefaultTableOf110Bytes) {
  {
    KAGHighScore table(&Engine());
    table.Load();
    ExpectDefaults(table);
    EXPECT_EQ(FileBytes(), DefaultFile());
  }
  EXPECT_EQ(FileBytes().size(), 110u);
  EXPECT_EQ(FileBytes(), DefaultFile());
  // The ".new" path is where a save is written first, so it must not be left over once the table
  // is gone.
  EXPECT_FALSE(std::filesystem::exists(KAGHighScore::FilePath() + ".new"));
  EXPECT_FALSE(ErrorLogged());
}

// RankOf gives the index a score would take, and -1 when the score places nowhere.
TEST_F(HighScoreTest, RanksPlaceEqualScoresAboveAndDropTheLastEntry) {
  KAGHighScore table(&Engine());
  struct Case {
    int32_t score, rank;
  } ranks[] = {{0, 2}, {1, 1}, {9999998, 1}, {9999999, 0}, {-1, -1}};
  for (const Case& c : ranks) EXPECT_EQ(table.RankOf(c.score), c.rank) << c.score;

  // 10000000 goes to the top and pushes the others down one place. The last of the eight "empty"
  // entries falls off, and seven are left.
  table.Insert("Top", 10000000);
  EXPECT_EQ(table.Entries[0].EntryName, "Top");
  EXPECT_EQ(table.Entries[1].EntryName, "Meister");
  EXPECT_EQ(table.Entries[9].EntryName, "empty");
  // Scores 50 to 56 each rank above HAL's 1 and push out one "empty". After seven inserts the
  // order is Top, Meister, p6 … p0, HAL, so HAL sits at index 9 and p0 (50) at index 8.
  for (int i = 0; i < 7; ++i) table.Insert("p" + std::to_string(i), 50 + i);
  EXPECT_EQ(table.Entries[9].EntryName, "HAL");
  table.Insert("last", 1);  // ties with HAL at rank 9: replaces only the last entry
  EXPECT_EQ(table.Entries[9].EntryName, "last");
  EXPECT_EQ(table.Entries[8].EntryName, "p0");
  // Once "last" holds index 9 with 1, the lowest score in the table is 1, so 0 ranks nowhere.
  EXPECT_EQ(table.RankOf(0), -1);
  // An insert whose rank is -1 leaves the table as it was.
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
  // 1234 is below Meister's 9999999 and above HAL's 1, so it lands at index 1.
  EXPECT_EQ(table.Entries[1].EntryName, name);
  EXPECT_EQ(table.Entries[1].EntryValue, 1234);
  // Offset 13 is where the "Meister" record ends (2+7+4), so the second record starts there. It is
  // 2 + 25 + 4 = 31 bytes long.
  EXPECT_EQ(FileBytes().substr(13, 2 + 25 + 4), Record(name, 1234));
}

TEST_F(HighScoreTest, ADamagedFileKeepsItsWholeRecordsAndItsBytesBesideItBeforeTheFirstSave) {
  std::string table;
  // Ten records p0 … p9 with scores 100 down to 91, each 2+2+4 = 8 bytes long.
  for (int i = 0; i < 10; ++i) table += Record("p" + std::to_string(i), 100 - i);
  // 5 × 8 = 40 bytes. The "+ 3" case below stops 3 bytes into the sixth record.
  const size_t fiveRecords = 5 * Record("p0", 0).size();
  struct Case {
    const char* what;
    std::string bytes;
    int kept;  // whole records kept; 0: the defaults
  } cases[] = {
      {"empty", "", 0},
      {"cut inside the first record", table.substr(0, 5), 0},
      {"a name longer than the file", std::string("\xff\xff", 2) + "garbage", 0},
      {"cut after five records", table.substr(0, fiveRecords), 5},
      {"cut inside the sixth record", table.substr(0, fiveRecords + 3), 5},
      {"nine records", table.substr(0, table.size() - Record("p9", 0).size()), 9},
  };
  const std::string damaged = KAGHighScore::FilePath() + ".damaged";
  // Each damaged file is loaded, checked, saved twice and reloaded. A load keeps the whole leading
  // records and fills the rest with "empty"/0. With no whole record, it falls back to the
  // defaults.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removed so that no copy left by the previous case hides whether this case made its own.
    std::filesystem::remove(damaged);
    Folder().WriteFile("data\\highscore.data", c.bytes);
    {
      const long errors = ErrorCount();
      KAGHighScore loaded(&Engine());
      loaded.Load();
      // Every damaged case logs exactly one high-score error on load.
      EXPECT_EQ(ErrorCount(), errors + 1);
      if (c.kept == 0) {
        ExpectDefaults(loaded);
      } else {
        for (int i = 0; i < 10; ++i) {
          EXPECT_EQ(loaded.Entries[i].EntryName, i < c.kept ? "p" + std::to_string(i) : "empty") << i;
          EXPECT_EQ(loaded.Entries[i].EntryValue, i < c.kept ? 100 - i : 0) << i;
        }
      }
      EXPECT_FALSE(std::filesystem::exists(damaged)) << "kept before anything was saved";
      loaded.Insert("New", 10000000);
      ASSERT_TRUE(loaded.Save());
      // The first save keeps the damaged bytes unchanged under ".damaged" beside the new table.
      EXPECT_EQ(Folder().ReadFile("data\\highscore.data.damaged"), c.bytes);
      ASSERT_TRUE(loaded.Save());  // the copy is made once
    }  // and saved again at the end
    // Neither the second Save nor the save when the table is dropped makes a second copy.
    EXPECT_FALSE(std::filesystem::exists(damaged + ".2"));
    KAGHighScore saved(&Engine());
    saved.Load();
    EXPECT_EQ(saved.Entries[0].EntryName, "New");
  }
  // Each of the six cases logs this line exactly once, so the count over the whole log is 6.
  const std::string kept = "Game Highscore: the damaged file \"" + Root() + "data\\highscore.data\" is kept as \"" +
                           Root() + "data\\highscore.data.damaged\"";
  const std::vector<std::string> lines = LogLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), kept), 6);
}

// An existing ".damaged" file is never written over. The new copy takes the ".2" suffix instead,
// and the table file itself goes back to the defaults.
TEST_F(HighScoreTest, ADamagedCopyAlreadyKeptIsNotWrittenOver) {
  Folder().WriteFile("data\\highscore.data.damaged", "older");
  Folder().WriteFile("data\\highscore.data", "newer");
  {
    KAGHighScore table(&Engine());
    table.Load();
  }
  EXPECT_EQ(Folder().ReadFile("data\\highscore.data.damaged"), "older");
  EXPECT_EQ(Folder().ReadFile("data\\highscore.data.damaged.2"), "newer");
  EXPECT_EQ(FileBytes(), DefaultFile());
}

// Ten whole records are a full table. The bytes after them are ignored, and no error is logged.
TEST_F(HighScoreTest, TenRecordsFollowedByStrayBytesAreKeptAsTheTable) {
  std::string table;
  for (int i = 0; i < 10; ++i) table += Record("p" + std::to_string(i), 100 - i);
  Folder().WriteFile("data\\highscore.data", table + "stray");
  KAGHighScore loaded(&Engine());
  loaded.Load();
  EXPECT_EQ(loaded.Entries[9].EntryName, "p9");
  EXPECT_EQ(loaded.Entries[9].EntryValue, 91);
  EXPECT_FALSE(ErrorLogged());
}

// A file the load cannot read gets the defaults in memory, and no save may touch it. No ".new" or
// ".damaged" file appears, and the explicit Save reports failure.
TEST_F(HighScoreTest, ATableThatCannotBeReadIsNeverWrittenOver) {
  const std::string path = KAGHighScore::FilePath();
  const karom_test::UnreadableFile unreadable(path);
  {
    KAGHighScore table(&Engine());
    table.Load();
    ExpectDefaults(table);
    EXPECT_TRUE(ErrorLogged());
    table.Insert("Lost", 500);
    EXPECT_FALSE(table.Save());
  }
  EXPECT_TRUE(unreadable.Untouched());
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
  EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
  const std::string report = "  ERROR: KX_FILE: High-score file \"" + Root() +
                             "data\\highscore.data\" cannot be read (" + unreadable.Reason() + "); the default table is played "
                             "with and the file is left as it is";
  const std::vector<std::string> lines = LogLines();
  // The report carries the reason from UnreadableFile. It appears once over the load, the explicit
  // Save and the save when the table is dropped.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), report), 1);
}

// POSIX read permissions; on Windows, a file another program holds open is the case above.
#ifndef _WIN32
TEST_F(HighScoreTest, AFileWithoutReadPermissionIsNeverWrittenOver) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root from reading";
  Folder().WriteFile("data\\highscore.data", DefaultFile());
  // With no permissions at all, the load cannot read the file.
  std::filesystem::permissions(KAGHighScore::FilePath(), std::filesystem::perms::none);
  {
    KAGHighScore table(&Engine());
    table.Load();
    table.Insert("Lost", 500);
  }
  // Read permission is given back so the test can compare the bytes. They must be unchanged after
  // the insert and the save when the table is dropped.
  std::filesystem::permissions(KAGHighScore::FilePath(), std::filesystem::perms::owner_read);
  EXPECT_EQ(FileBytes(), DefaultFile());
  EXPECT_TRUE(ErrorLogged());
}
#endif

TEST_F(HighScoreTest, AFailedSaveKeepsThePreviousTable) {
  {
    // The first table writes the default file, which must survive the failed save below.
    KAGHighScore table(&Engine());
    table.Load();
  }
  // The new file cannot be made: a folder stands in its place.
  std::filesystem::create_directories(KAGHighScore::FilePath() + ".new/occupied");
  {
    KAGHighScore table(&Engine());
    table.Load();
    table.Insert("Lost", 77);
    // The ".new" path is a folder with a folder inside it, so the save cannot create the file
    // there. Save reports false, and the table file keeps its previous bytes.
    EXPECT_FALSE(table.Save());
  }
  EXPECT_EQ(FileBytes(), DefaultFile());
  EXPECT_TRUE(ErrorLogged());
}

}  // namespace
}  // namespace karom_test
