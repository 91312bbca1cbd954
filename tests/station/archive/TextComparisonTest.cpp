#include <gtest/gtest.h>

#include "ArchiveTestSupport.h"

namespace {

struct LikeCase {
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
                         ::testing::Values(LikeCase{"ТРЕВОГА", "Тревога", true}, LikeCase{"%рево%", "ТРЕВОГА 1", true},
                                           LikeCase{"т_евога", "Тревога", true}, LikeCase{"_", "Ё", true},
                                           LikeCase{"ё%", "Ёлка", true}, LikeCase{"%", "", true},
                                           LikeCase{"_", "", false}, LikeCase{"Пожар", "Пожары", false},
                                           LikeCase{"%a%b%", "xxAyyB", true}, LikeCase{"%a%b", "xxAyyBz", false},
                                           LikeCase{"ab%", "a", false}, LikeCase{"%%c", "abc", true}));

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

}  // namespace
