#include <gtest/gtest.h>

#include <QSet>

#include "platform/Cp1251.h"
#include "platform/SafeFormat.h"
#include "support/CaseNames.h"

using namespace platform;

// Whatever a file holds is written back as it was: each byte its own character and back.
TEST(Cp1251, RoundTripsEveryByte) {
  QByteArray all;
  for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
  const QString text = decodeCp1251(all);
  EXPECT_EQ(QSet<QChar>(text.begin(), text.end()).size(), 256);
  EXPECT_EQ(encodeCp1251(text), all);
}

TEST(Cp1251, KnownCharacters) {
  EXPECT_EQ(decodeCp1251("\xC0\xFF\xA8\xB8\xB9"), QStringLiteral("АяЁё№"));
  EXPECT_EQ(decodeCp1251("\x98"), QString(QChar(0x98)));  // unassigned in the code page
  EXPECT_EQ(encodeCp1251(QStringLiteral("Зорган-НХ")), QByteArray("\xC7\xEE\xF0\xE3\xE0\xED-\xCD\xD5"));
  // No byte for these: one '?' per character, a surrogate pair included.
  EXPECT_EQ(encodeCp1251(QStringLiteral("a\u4E2Db\U0001F600c") + QChar(0xFFFD)), QByteArray("a?b?c?"));
}

// Ё and ё stand apart from the run А to я in both tables.
TEST(Cp1251, YoHasItsOwnBytes) {
  EXPECT_EQ(encodeCp1251(QStringLiteral("Ёё")), QByteArray("\xA8\xB8"));
  EXPECT_EQ(decodeCp1251("\xA8\xB8\xC5\xE5"), QStringLiteral("ЁёЕе"));
}

struct FormatCase {
  const char* name;
  const char* format;
  std::vector<FormatArg> args;
  const char* expected;
};

class SafeFormatCases : public ::testing::TestWithParam<FormatCase> {};

TEST_P(SafeFormatCases, FillsOnlyWhatItKnows) {
  const auto& c = GetParam();
  EXPECT_EQ(safeFormat(QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SafeFormatCases,
    ::testing::Values(FormatCase{"Text", "раздел %s", {QStringLiteral("склад")}, "раздел склад"},
                      FormatCase{"Integer", "ключ %d", {7LL}, "ключ 7"},
                      FormatCase{"WidthsAndFlags", "%02d:%3d|%-3d|", {5LL, 4LL, 3LL}, "05:  4|3  |"},
                      FormatCase{"NegativeZeroPadded", "%05d", {-42LL}, "-0042"},
                      FormatCase{"Hexadecimal", "TxRxBuffer[%d] - %x", {3LL, 255LL}, "TxRxBuffer[3] - ff"},
                      FormatCase{"PercentSign", "100%% и %d", {1LL}, "100% и 1"},
                      // Placeholders beyond the arguments, unknown ones and a lone % stay literal.
                      FormatCase{"UnknownAndMissingStayLiteral", "%s %s %n %p", {QStringLiteral("a")}, "a %s %n %p"},
                      FormatCase{"LonePercent", "tail %", {1LL}, "tail %"},
                      FormatCase{"IntegerForText", "%s", {12LL}, "12"},
                      FormatCase{"TextForInteger", "%d", {QStringLiteral("x")}, "x"}),
    testing_support::byName);
