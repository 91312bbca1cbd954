#include <gtest/gtest.h>

#include "ArchiveTestSupport.h"
#include "support/CaseNames.h"

namespace {

struct LikeCase {
  const char* name;
  const char* pattern;
  const char* text;
  bool matches;
};

class Like : public ::testing::TestWithParam<LikeCase> {};

TEST_P(Like, WildcardsAndCaseFolding) {
  const LikeCase& c = GetParam();
  EXPECT_EQ(platform::sqlite::likeMatches(QString::fromUtf8(c.pattern), QString::fromUtf8(c.text)), c.matches)
      << c.pattern << " ~ " << c.text;
}

INSTANTIATE_TEST_SUITE_P(Sqlite, Like,
                         ::testing::Values(LikeCase{"CyrillicCase", "ТРЕВОГА", "Тревога", true},
                                           LikeCase{"AnyRunBothSides", "%рево%", "ТРЕВОГА 1", true},
                                           LikeCase{"OneCharacter", "т_евога", "Тревога", true},
                                           LikeCase{"OneCharacterIsOneCodePoint", "_", "Ё", true},
                                           LikeCase{"SmallYoFindsCapital", "ё%", "Ёлка", true},
                                           LikeCase{"AnyRunOfNothing", "%", "", true},
                                           LikeCase{"OneCharacterOfNothing", "_", "", false},
                                           LikeCase{"WholeTextOnly", "Пожар", "Пожары", false},
                                           LikeCase{"LatinCase", "%a%b%", "xxAyyB", true},
                                           LikeCase{"TailMustMatch", "%a%b", "xxAyyBz", false},
                                           LikeCase{"PatternLongerThanText", "ab%", "a", false},
                                           LikeCase{"DoubledAnyRun", "%%c", "abc", true},
                                           // Ё and ё lie outside the run А to я: they fold into each
                                           // other and never into Е or е.
                                           LikeCase{"CapitalYoFindsSmall", "ЁЛКА", "ёлка", true},
                                           LikeCase{"YoIsNotYe", "елка", "Ёлка", false},
                                           LikeCase{"YeIsNotYo", "Ёлка", "ЕЛКА", false}),
                         testing_support::byName);

class DatabaseText : public ::testing::Test, protected archive_test::ArchiveFixture {};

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
  EXPECT_EQ(count("select count(*) from currentTable where Event = :w", "пожар"), 1);
  EXPECT_EQ(count("select count(*) from currentTable where Event = :w", "ТРЕВОГА В ЗОНЕ"), 1);
  EXPECT_EQ(count("select count(*) from currentTable where Event like :w", "%ТРЕВОГА%"), 1);
  EXPECT_EQ(count("select count(*) from currentTable where Event like :w or EvSource = :w", "%пож%"), 1);
  EXPECT_EQ(count("select count(*) from currentTable where Event = :w", "x' or '1'='1"), 1);
  EXPECT_EQ(count("select count(*) from currentTable where Event = :w", "x"), 0);
}

TEST_F(DatabaseText, EqualsFoldsYoAndKeepsItApartFromYe) {
  auto grid = archive_test::journalGrid(2);
  grid->setCell(3, 1, QString::fromUtf8("ЁЛКА"));
  grid->setCell(3, 2, QString::fromUtf8("Елка"));
  db.refillCurrentTable(*grid);
  auto connection = db.connect();
  auto select = connection->prepare("select Code from currentTable where Event = :w");
  select.bind(":w", QString::fromUtf8("ёлка"));
  ASSERT_TRUE(select.step());
  EXPECT_EQ(select.integer(0), 1);
  EXPECT_FALSE(select.step());
}

}  // namespace
