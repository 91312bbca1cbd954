/*
 * Exercises ArchiveDb directly on a database file in the fixture's temporary folder: creating it
 * on first use, storing grid rows in the working table, appending new events to each type's
 * archive and keeping each type's last journal vector. Failures are forced with a file that is not
 * a database, or with triggers that abort one chosen insert or update, and the tests check that
 * the refill or save then leaves tables and vector as they were. A parameterised suite walks
 * through the vector arithmetic of saveToArchive, and newEventCount is checked on its own.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <limits>

#include "ArchiveTestSupport.h"
#include "support/CaseNames.h"

namespace {

using archive_test::eventNames;
using archive_test::journalGrid;
using archive_test::names;
using station::SystemType;

class ArchiveDbTest : public ::testing::Test, protected archive_test::ArchiveFixture {};

TEST_F(ArchiveDbTest, AMissingFileIsCreatedWithItsTablesAndOneVectorRow) {
  ASSERT_FALSE(QFile::exists(db.path()));
  // The first read creates the file.
  EXPECT_TRUE(db.currentTable().empty());
  EXPECT_TRUE(QFile::exists(db.path()));
  EXPECT_TRUE(db.path().endsWith("/Reports/MessArc.db"));
  for (SystemType type : {SystemType::Q, SystemType::NX, SystemType::NXM}) {
    EXPECT_TRUE(db.archive(type).empty());
    EXPECT_FALSE(db.storedVector(type));
  }
  auto connection = db.connect();
  auto count = connection->prepare("select count(*) from LastJVectors");
  ASSERT_TRUE(count.step());
  // The vectors of all three types share one row of LastJVectors.
  EXPECT_EQ(count.integer(0), 1);
}

TEST_F(ArchiveDbTest, AFileThatIsNotADatabaseIsReportedByName) {
  QDir().mkpath(folder.file("Reports"));
  folder.writeBytes("Reports/MessArc.db", QByteArray(4096, 'x'));
  try {
    db.currentTable();
    FAIL() << "no error";
  } catch (const platform::sqlite::Error& e) {
    EXPECT_TRUE(e.message().contains(db.path())) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains("not a database")) << e.message().toStdString();
  }
}

TEST_F(ArchiveDbTest, OnlyRowsHoldingAnEventAreStored) {
  // Header, E1..E3, then rows 4 to 7 emptied; row 5 gets only a row number.
  auto grid = journalGrid(3, 4);
  grid->setCell(0, 5, "  5");  // a row number alone is no event
  db.StoreGridToCurrentTable(*grid);
  // Storing appends: the second call adds E1..E3 again instead of replacing them.
  db.StoreGridToCurrentTable(*grid);
  EXPECT_EQ(eventNames(db.currentTable()), names(1, 3) + names(1, 3));
  db.refillCurrentTable(*journalGrid(2));
  const auto rows = db.currentTable();
  EXPECT_EQ(eventNames(rows), names(1, 2));
  // The stored fields leave out column 0: date, time, event, area, detail, source.
  EXPECT_EQ(rows[0], (QStringList{"01.02.24", "10:00:00", "E1", "Area", "", "Src"}));
}

// Rows go in many to a statement: more rows than one statement takes, and a rest, keep their
// order, their blanks and their texts.
TEST_F(ArchiveDbTest, ManyRowsKeepTheirOrderAndTexts) {
  // Header, E1..E250 and three empty rows: 254 rows in all.
  auto grid = journalGrid(250, 3);
  grid->setCell(3, 7, " ");  // blank, but a text: still an event row of another column
  grid->setCell(5, 7, "Д");
  // Row 120 has text only in its date column, so 249 of the 250 event rows are stored.
  grid->setRowTexts(120, {"", " ", "", "", "", "", ""});  // no event: left out
  db.refillCurrentTable(*grid);
  const auto rows = db.currentTable();
  ASSERT_EQ(rows.size(), 249u);
  EXPECT_EQ(rows[6], (QStringList{"01.02.24", "10:00:00", " ", "Area", "Д", "Src"}));
  QStringList expected = names(1, 250);
  // Index 119 is E120, the row left out; index 6 is row 7, whose event became a single blank.
  expected.removeAt(119);
  expected[6] = " ";
  EXPECT_EQ(eventNames(rows), expected);

  db.saveToArchive(SystemType::NXM, *journalGrid(1), 5, 0);
  // From vector 5 to 135 with ring 0 the distance is 130, so the last 130 of the 249 stored events
  // follow E1: expected from index 119.
  db.saveToArchive(SystemType::NXM, *grid, 135, 0);  // the newest 130 events
  EXPECT_EQ(eventNames(db.archive(SystemType::NXM)), names(1, 1) + expected.mid(249 - 130));
}

TEST_F(ArchiveDbTest, RefillingTheWorkingTableIsAllOrNothing) {
  db.refillCurrentTable(*journalGrid(3));
  {
    auto connection = db.connect();
    connection->exec(
        "create trigger refuse before insert on currentTable when NEW.Event = 'E2' "
        "begin select raise(abort, 'refused'); end");
  }
  auto grid = journalGrid(3);
  grid->setCell(3, 1, "X1");
  EXPECT_THROW(db.refillCurrentTable(*grid), platform::sqlite::Error);
  // The refill rolled back whole: the old E1..E3 stand, and X1, inserted before E2 was refused, is
  // gone.
  EXPECT_EQ(eventNames(db.currentTable()), names(1, 3));
}

struct SaveCase {
  const char* name;
  // The vector in LastJVectors before the save; nullopt writes NULL.
  std::optional<std::int64_t> stored;
  std::uint16_t current;
  // The ring size given to saveToArchive; 0 where the ring is unknown.
  int ring;
  // Event rows in the grid, which is followed by two blank rows.
  int events;
  QStringList appended;
};

class ArchiveSave : public ArchiveDbTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(ArchiveSave, AppendsTheNewEventsAndStoresTheVector) {
  const SaveCase& c = GetParam();
  setStoredVector(SystemType::NXM, c.stored);
  const auto result = db.saveToArchive(SystemType::NXM, *journalGrid(c.events, 2), c.current, c.ring);
  EXPECT_EQ(eventNames(db.archive(SystemType::NXM)), c.appended);
  EXPECT_EQ(result.appended, c.appended.size());
  // The vector is written unless it already equals the current one; afterwards it is the current
  // vector in every case.
  const bool unchanged = c.stored && *c.stored == c.current;
  EXPECT_EQ(result.vectorStored, !unchanged);
  EXPECT_EQ(db.storedVector(SystemType::NXM), std::optional<std::int64_t>(c.current));
  // Saving NXM must leave the Q archive and its vector untouched.
  EXPECT_TRUE(db.archive(SystemType::Q).empty());
  EXPECT_FALSE(db.storedVector(SystemType::Q));
}

// Worked cases: 2 to 7 gives five new events, E6..E10; 250 to 4 on a ring of 256 gives 4 - 250 +
// 256 = 10, the last ten of twenty; 0 to 100 is capped at the grid's 10; ring 0 takes |9 - 4| = 5;
// 65535 to 65533 with ring 0 gives 2, E3 and E4.
INSTANTIATE_TEST_SUITE_P(
    Archive, ArchiveSave,
    ::testing::Values(SaveCase{"NeverSaved", std::nullopt, 7, 256, 10, names(1, 10)},
                      SaveCase{"NeverSavedVectorZero", std::nullopt, 0, 256, 4, names(1, 4)},
                      SaveCase{"StoredZeroIsARealVector", 0, 0, 256, 4, {}}, SaveCase{"Equal", 7, 7, 256, 10, {}},
                      SaveCase{"FiveNewer", 2, 7, 256, 10, names(6, 10)},
                      SaveCase{"WrappedAroundTheRing", 250, 4, 256, 20, names(11, 20)},
                      SaveCase{"NeverMoreThanTheGridHolds", 0, 100, 256, 10, names(1, 10)},
                      SaveCase{"UnknownRingTakesTheDistance", 9, 4, 0, 10, names(6, 10)},
                      // A vector the device cannot have (an edited or damaged file) counts as
                      // never saved.
                      SaveCase{"NegativeVector", -1, 7, 256, 4, names(1, 4)},
                      SaveCase{"VectorPast16Bits", 65536, 0, 256, 4, names(1, 4)},
                      SaveCase{"SmallestInteger", std::numeric_limits<std::int64_t>::min(), 7, 256, 4, names(1, 4)},
                      SaveCase{"LargestInteger", std::numeric_limits<std::int64_t>::max(), 7, 256, 4, names(1, 4)},
                      SaveCase{"LargestVector", 65535, 65533, 0, 4, names(3, 4)}),
    testing_support::byName);

struct SaveFailureCase {
  const char* name;
  const char* trigger;  // refuses one step of the second save
};

class ArchiveSaveFailure : public ArchiveDbTest, public ::testing::WithParamInterface<SaveFailureCase> {};

TEST_P(ArchiveSaveFailure, LeavesTheArchiveAndTheVectorAsTheyWere) {
  // From vector 3 to 5 with a grid of two, the save appends E1 and E2 and stores vector 5.
  setStoredVector(SystemType::Q, 3);
  db.saveToArchive(SystemType::Q, *journalGrid(2), 5, 256);
  {
    auto connection = db.connect();
    connection->exec(
        (std::string("create trigger refuse ") + GetParam().trigger + " begin select raise(abort, 'refused'); end")
            .c_str());
  }
  // Vector 5 to 9 would append E3..E6 and store 9; the trigger aborts at E4 or at the vector
  // update, and nothing of the save remains.
  EXPECT_THROW(db.saveToArchive(SystemType::Q, *journalGrid(6), 9, 256), platform::sqlite::Error);
  EXPECT_EQ(eventNames(db.archive(SystemType::Q)), names(1, 2));
  EXPECT_EQ(db.storedVector(SystemType::Q), 5);
}

TEST_F(ArchiveDbTest, AStoredValueThatIsNoVectorReadsAsNeverSaved) {
  setStoredVector(SystemType::NX, -5);
  // -5 is negative and 1 << 20 = 1048576 needs more than 16 bits, so both read as never saved.
  setStoredVector(SystemType::NXM, 1 << 20);
  EXPECT_FALSE(db.storedVector(SystemType::NX));
  EXPECT_FALSE(db.storedVector(SystemType::NXM));
}

INSTANTIATE_TEST_SUITE_P(Archive, ArchiveSaveFailure,
                         ::testing::Values(SaveFailureCase{"InTheMiddleOfTheEvents",
                                                           "before insert on MessArc when NEW.Event = 'E4'"},
                                           // The last step: every new event is already in.
                                           SaveFailureCase{"AtTheVector", "before update on LastJVectors"}),
                         testing_support::byName);

// Arguments are stored vector, current vector, ring size and events in the grid; the result never
// exceeds the last of these.
TEST(NewEventCount, RingRules) {
  EXPECT_EQ(station::newEventCount(std::nullopt, 5, 256, 40), 40);
  EXPECT_EQ(station::newEventCount(5, 5, 256, 40), 0);
  EXPECT_EQ(station::newEventCount(5, 9, 256, 40), 4);
  // 255 to 0 wraps: 0 - 255 + 256 = 1.
  EXPECT_EQ(station::newEventCount(255, 0, 256, 40), 1);
  // 9 to 5 wraps to 5 - 9 + 256 = 252, within a grid of 300; with 40 events it is capped at 40.
  EXPECT_EQ(station::newEventCount(9, 5, 256, 300), 252);
  EXPECT_EQ(station::newEventCount(9, 5, 256, 40), 40);
  EXPECT_EQ(station::newEventCount(0, 3, 256, 0), 0);
}

}  // namespace
