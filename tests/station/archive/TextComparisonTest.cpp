/*
 * Checks the case-folding text comparisons the program adds to SQLite. The likeMatches pattern
 * matcher is tested on its own first, then the FOLDCASE collation and LIKE are tested inside
 * statements on the fixture's archive file. The database tests show that values enter statements
 * only as bound parameters, that stored bytes which are not UTF-8 compare as the toolkit reads
 * them, and that a file the program wrote stays readable by a plain SQLite tool. The last tests
 * open a file in an earlier layout whose columns carried the collation. They check that conversion
 * drops the collation while keeping every row, vector and Code sequence, and that a failed
 * conversion leaves the file as it was.
 */
#include <gtest/gtest.h>

#include "ArchiveTestSupport.h"
#include "station/archive/ReportQuery.h"
#include "support/CaseNames.h"

namespace {

// One matcher case: the pattern, the text it is tried on, and whether likeMatches should report a
// match; name identifies the case.
struct LikeCase {
  const char* name;
  const char* pattern;
  const char* text;
  bool matches;
};

class Like : public ::testing::TestWithParam<LikeCase> {};

// The whole text must fit the pattern: "%" takes any run, even an empty one, "_" takes exactly one
// character, and letters compare case-folded; on failure both strings are printed.
TEST_P(Like, WildcardsAndCaseFolding) {
  const LikeCase& c = GetParam();
  EXPECT_EQ(platform::sqlite::likeMatches(QString::fromUtf8(c.pattern), QString::fromUtf8(c.text)), c.matches)
      << c.pattern << " ~ " << c.text;
}

// TailMustMatch shows that the end of the pattern is anchored: "%a%b" finds A and B in "xxAyyBz",
// but the z is left over, so there is no match; DoubledAnyRun shows that "%%" behaves like a
// single "%".
INSTANTIATE_TEST_SUITE_P(
    Sqlite, Like,
    ::testing::Values(
        LikeCase{"CyrillicCase", "ТРЕВОГА", "Тревога", true}, LikeCase{"AnyRunBothSides", "%рево%", "ТРЕВОГА 1", true},
        LikeCase{"OneCharacter", "т_евога", "Тревога", true}, LikeCase{"OneCharacterIsOneCodePoint", "_", "Ё", true},
        LikeCase{"SmallYoFindsCapital", "ё%", "Ёлка", true}, LikeCase{"AnyRunOfNothing", "%", "", true},
        LikeCase{"OneCharacterOfNothing", "_", "", false}, LikeCase{"WholeTextOnly", "Пожар", "Пожары", false},
        LikeCase{"LatinCase", "%a%b%", "xxAyyB", true}, LikeCase{"TailMustMatch", "%a%b", "xxAyyBz", false},
        LikeCase{"PatternLongerThanText", "ab%", "a", false}, LikeCase{"DoubledAnyRun", "%%c", "abc", true},
        // Ё and ё lie outside the run А to я: they fold into each
        // other and never into Е or е.
        LikeCase{"CapitalYoFindsSmall", "ЁЛКА", "ёлка", true}, LikeCase{"YoIsNotYe", "елка", "Ёлка", false},
        LikeCase{"YeIsNotYo", "Ёлка", "ЕЛКА", false},
        // Beyond the BMP: one character for "_", folded as well.
        LikeCase{"BeyondTheBmpIsOneCharacter", "a_b", "a\U0001F600b", true},
        LikeCase{"BeyondTheBmpFolds", "\U00010400%", "\U00010428x", true},
        LikeCase{"LongTextTailDecides", "%z",
                 "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
                 "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaZ",
                 true}),
    testing_support::byName);

// db, from ArchiveFixture, supplies the file and the connections these statements run on.
class DatabaseText : public ::testing::Test, protected archive_test::ArchiveFixture {};

// Row 3 holds a quoted SQL fragment; because :w is bound, it is compared only as text.
TEST_F(DatabaseText, EqualsAndLikeIgnoreCyrillicCaseAndTakeTextOnlyAsParameters) {
  auto grid = archive_test::journalGrid(3);
  grid->setCell(3, 1, QString::fromUtf8("Тревога в зоне"));
  grid->setCell(3, 2, QString::fromUtf8("ПОЖАР"));
  grid->setCell(3, 3, QString::fromUtf8("x' or '1'='1"));
  db.refillCurrentTable(*grid);
  auto connection = db.connect();
  auto count = [&](const char* sql, const char* value) {
    auto select = connection->prepare(sql);
    select.bind(":w", QString::fromUtf8(value));
    EXPECT_TRUE(select.step());
    return select.integer(0);
  };
  // FOLDCASE makes "пожар" equal the stored "ПОЖАР": one row out of three.
  EXPECT_EQ(count("select count(*) from currentTable where Event = :w COLLATE FOLDCASE", "пожар"), 1);
  EXPECT_EQ(count("select count(*) from currentTable where Event = :w COLLATE FOLDCASE", "ТРЕВОГА В ЗОНЕ"), 1);
  EXPECT_EQ(count("select count(*) from currentTable where Event like :w", "%ТРЕВОГА%"), 1);
  // The same named parameter appears twice; LIKE finds "ПОЖАР", while the equality on EvSource
  // takes "%" literally.
  EXPECT_EQ(count("select count(*) from currentTable where Event like :w or EvSource = :w", "%пож%"), 1);
  EXPECT_EQ(count("select count(*) from currentTable where Event = :w COLLATE FOLDCASE", "x' or '1'='1"), 1);
  // Zero rows: the earlier match was on the whole quoted text, not on a condition spliced into the
  // statement.
  EXPECT_EQ(count("select count(*) from currentTable where Event = :w COLLATE FOLDCASE", "x"), 0);
}

// The engine hands the comparisons stored bytes: those that are no UTF-8 (a file written by
// another tool) compare as the toolkit reads them, with U+FFFD in their place; a pattern bound
// per row is folded per row.
TEST_F(DatabaseText, ComparisonsReadStoredBytesAsTheToolkitDoes) {
  auto connection = db.connect();
  const auto count = [&](const char* sql, const QString& value) {
    auto select = connection->prepare(sql);
    select.bind(":w", value);
    EXPECT_TRUE(select.step());
    return select.integer(0);
  };
  // The cast text in the statements below is expected to compare equal to the lowered form of this
  // string.
  const QString replaced = QStringLiteral("Ё") + QChar(0xFFFD) + QStringLiteral("б");
  EXPECT_EQ(count("select count(*) from (select cast(x'D081C3D091' as text) as t) where t = :w COLLATE FOLDCASE",
                  replaced.toLower()),
            1);
  // In LIKE the replacement character counts as one character for "_", and ё folds with the stored
  // Ё.
  EXPECT_EQ(
      count("select count(*) from (select cast(x'D081C3D091' as text) as t) where t like :w", QStringLiteral("ё_Б")),
      1);
  // Leaving out the replacement character gives no match: the unreadable bytes stay a character of
  // their own.
  EXPECT_EQ(count("select count(*) from (select cast(x'D081C3D091' as text) as t) where t = :w COLLATE FOLDCASE",
                  QStringLiteral("ёб")),
            0);
  // Here the pattern is the column t, so it changes per row; 'ПОЖАР' folds to match "пожар" and
  // 'x' does not, giving 1.
  EXPECT_EQ(
      count("select count(*) from (select 'ПОЖАР' as t union all select 'x') where :w like t", QStringLiteral("пожар")),
      1);
}

// The file stays readable by standard SQLite tools: they have none of the program's functions.
TEST_F(DatabaseText, AFileTheProgramWroteIsQueriedByAToolWithoutTheProgramsFunctions) {
  auto grid = archive_test::journalGrid(3);
  grid->setCell(3, 2, QString::fromUtf8("Пожар"));
  db.refillCurrentTable(*grid);
  // Saves the grid to the NX archive with vector 9, which comes back as JVector_NX below.
  db.saveToArchive(station::SystemType::NX, *grid, 9, 256);
  const archive_test::PlainSqlite tool(db.path());
  // A column declared with FOLDCASE would make a tool without that collation fail on such
  // comparisons; exact "=" here needs the stored case.
  EXPECT_EQ(tool.query("select EvTime, Event from currentTable where Event = 'Пожар'"), "10:00:00|Пожар");
  EXPECT_EQ(tool.query("select Code, Event from MessArcNX where Event = 'E3' or EvSource = 'Src' order by Code"),
            "1|E1;2|Пожар;3|E3");
  EXPECT_EQ(tool.query("select count(*) from MessArcNX, currentTable using (EvDate, Event)"), "3");
  // With no collation of the program's, ordering is by stored bytes, so the Latin E rows come
  // before the Cyrillic one.
  EXPECT_EQ(tool.query("select distinct Event from currentTable order by Event"), "E1;E3;Пожар");
  // Only the NX vector was saved; the Q vector stays NULL.
  EXPECT_EQ(tool.query("select JVector_Q, JVector_NX from LastJVectors"), "NULL|9");
}

// The file and the next Code of every table, as a tool sees them.
QString contents(const QString& path) {
  const archive_test::PlainSqlite tool(path);
  QString out;
  // Each archive table is dumped in Code order, then the stored vectors, then sqlite_sequence,
  // where SQLite keeps the last Code of each AUTOINCREMENT table.
  for (const char* table : {"currentTable", "MessArc", "MessArcNX", "MessArcNXM"}) {
    out += tool.query((std::string("select * from ") + table + " order by Code").c_str()) + '\n';
  }
  return out + tool.query("select * from LastJVectors") + '\n' +
         tool.query("select name, seq from sqlite_sequence order by name");
}

TEST_F(DatabaseText, AnEarlierFileLosesTheCollationOfItsColumnsAndKeepsEveryRow) {
  archive_test::writeEarlierFile(db.path());
  const QString before = contents(db.path());
  // Guards against an empty earlier file, which would let the equality below prove nothing.
  ASSERT_TRUE(before.contains("Тревога")) << before.toStdString();

  // The first use of db after the earlier file was written; the file's stored NX vector 12 comes
  // through.
  EXPECT_EQ(db.storedVector(station::SystemType::NX), 12);

  // The dump after conversion must equal the one taken before, so no row, vector or sequence value
  // is lost.
  EXPECT_EQ(contents(db.path()).toStdString(), before.toStdString());
  const archive_test::PlainSqlite tool(db.path());
  // No table definition mentions FOLDCASE any more.
  EXPECT_EQ(tool.query("select count(*) from sqlite_master where sql like '%FOLDCASE%'"), "0");
  // Plain exact equality, as a tool without the program's functions would run it.
  EXPECT_EQ(tool.query("select Code from MessArc where EvSource = 'ПУЛЬТ'"), "3");
  // The program still folds case where its statements compare.
  station::ReportCriteria criteria;
  // A report by system with the word "пульт" still finds the stored "ПУЛЬТ", because the program's
  // own statements fold case.
  criteria.mode = station::ReportMode::BySystem;
  criteria.checkedBoxes = {"Pult"};
  station::FilterWords words;
  words[0] = QString::fromUtf8("пульт");
  platform::TextGrid report(7, 5);
  ASSERT_EQ(station::RunReport(db, station::reportFilterTable(station::SystemType::Q), criteria, words, report),
            station::ReportOutcome::Shown);
  EXPECT_EQ(report.rowTexts(1), (QStringList{"1", "01.02.24", "10:00:03", "Пожар", "кухня", "Пожар", "ПУЛЬТ"}));
  // New rows follow the old ones: Code goes on from where the file left it.
  db.refillCurrentTable(*archive_test::journalGrid(1));
  // The converted file kept its sequence, so the one new row continues from the earlier file's
  // last Code instead of restarting at 1.
  EXPECT_EQ(tool.query("select Code, Event from currentTable"), "6|E1");
}

TEST_F(DatabaseText, AConversionThatFailsHalfwayLeavesTheFileAsItWas) {
  archive_test::writeEarlierFile(db.path());
  {
    // Taken by something else: the last table to convert cannot be rebuilt.
    platform::sqlite::Connection other(db.path());
    // A table with the rebuild name already exists, so the conversion cannot create it for
    // MessArcNXM.
    other.exec("create table MessArcNXM_rebuilt (x)");
  }
  // The compared state covers every row, vector and sequence value plus every schema entry, so a
  // half-applied rebuild or a leftover table would show.
  const auto state = [&] {
    const archive_test::PlainSqlite tool(db.path());
    return (contents(db.path()) + '\n' + tool.query("select name, sql from sqlite_master order by name")).toStdString();
  };
  const std::string before = state();
  // The file is read as it is, and left so.
  EXPECT_EQ(archive_test::eventNames(db.archive(station::SystemType::Q)), (QStringList{"Тревога", "Пожар"}));
  // The same dump and schema as before, including the blocking table.
  EXPECT_EQ(state(), before);
}

TEST_F(DatabaseText, EqualsFoldsYoAndKeepsItApartFromYe) {
  auto grid = archive_test::journalGrid(2);
  grid->setCell(3, 1, QString::fromUtf8("ЁЛКА"));
  grid->setCell(3, 2, QString::fromUtf8("Елка"));
  db.refillCurrentTable(*grid);
  auto connection = db.connect();
  // Row 1 holds ЁЛКА and matches ёлка; row 2 holds Елка and must not, which the final step
  // returning false confirms.
  auto select = connection->prepare("select Code from currentTable where Event = :w COLLATE FOLDCASE");
  select.bind(":w", QString::fromUtf8("ёлка"));
  ASSERT_TRUE(select.step());
  EXPECT_EQ(select.integer(0), 1);
  EXPECT_FALSE(select.step());
}

}  // namespace
