/*
 * Checks TraceLines as a line model over one text, found by line number, and SharedTexts as a
 * table that hands back one shared string for equal bytes.
 */
#include <gtest/gtest.h>

#include "platform/SharedTexts.h"
#include "platform/TraceLines.h"

using platform::TraceLines;

TEST(TraceLines, EveryLineIsFoundWhereverItLiesAmongTheIndexedStarts) {
  QStringList lines;
  // Every seventh line, 0 included, is empty. This checks that empty lines still count and read
  // back as "".
  for (int i = 0; i < 200; ++i) lines.append(i % 7 == 0 ? QString() : QStringLiteral("line %1").arg(i));
  TraceLines trace;
  trace.setText(lines.join(u'\n'));
  ASSERT_EQ(trace.lineCount(), 200);
  EXPECT_EQ(trace.rowCount(), 200);
  // The chosen lines sit just before, on and after 64 and 128, as well as at both ends.
  for (int i : {0, 1, 62, 63, 64, 65, 127, 128, 129, 199}) {
    EXPECT_EQ(trace.line(i), lines[i]) << i;
    EXPECT_EQ(trace.data(trace.index(i), Qt::DisplayRole).toString(), lines[i]) << i;
  }
  // A line past the last one reads as empty rather than failing.
  EXPECT_EQ(trace.line(200), "");
  EXPECT_EQ(trace.text(), lines.join(u'\n'));
}

TEST(TraceLines, AppendingAddsLinesAsAPlainTextMemoDoes) {
  TraceLines trace;
  EXPECT_EQ(trace.lineCount(), 0);
  // Appending "" to the empty trace still makes one line, and "b\nc" adds two. That gives 4 lines
  // before the numbered ones.
  trace.append("");
  trace.append("a");
  trace.append("b\nc");
  EXPECT_EQ(trace.text(), "\na\nb\nc");
  EXPECT_EQ(trace.lineCount(), 4);
  EXPECT_EQ(trace.line(3), "c");
  for (int i = 0; i < 100; ++i) trace.append(QString::number(i));
  EXPECT_EQ(trace.line(67), "63");
  trace.clear();
  EXPECT_EQ(trace.lineCount(), 0);
  EXPECT_EQ(trace.text(), "");
}

TEST(SharedTexts, EqualBytesGiveOneSharedStringInTheirEncoding) {
  platform::SharedTexts cp1251(platform::SharedTexts::Encoding::Cp1251);
  const QString first = cp1251.text("\xD2\xF0\xE5\xE2\xEE\xE3\xE0");
  const QString again = cp1251.text(std::string("\xD2\xF0\xE5\xE2\xEE\xE3\xE0"));
  EXPECT_EQ(first, "Тревога");
  // Equal bytes, given once as a C string and once as a std::string, come back as the very same
  // string data.
  EXPECT_EQ(again.constData(), first.constData());
  platform::SharedTexts utf8(platform::SharedTexts::Encoding::Utf8);
  EXPECT_EQ(utf8.text("Тревога"), "Тревога");
  EXPECT_EQ(utf8.text(""), "");
  // Many different texts push each other out; each still reads right.
  for (int i = 0; i < 200000; ++i) {
    const std::string bytes = std::to_string(i);
    ASSERT_EQ(utf8.text(bytes), QString::number(i));
  }
  EXPECT_EQ(utf8.text("Тревога"), "Тревога");
}

// Texts are found by a hash of their bytes; these pairs have one 32-bit FNV-1a value, the hash
// the table uses, so only their bytes tell them apart.
TEST(SharedTexts, TwoTextsWithOneHashStayTwoTexts) {
  const std::pair<const char*, const char*> pairs[] = {{"costarring", "liquid"}, {"altarage", "zinke"}};
  for (const auto encoding : {platform::SharedTexts::Encoding::Cp1251, platform::SharedTexts::Encoding::Utf8}) {
    platform::SharedTexts texts(encoding);
    // The second round asks for texts already stored, so a lookup must compare bytes and not trust
    // the hash alone.
    for (int round = 0; round < 2; ++round) {
      for (const auto& [one, other] : pairs) {
        EXPECT_EQ(texts.text(one), QString::fromLatin1(one));
        EXPECT_EQ(texts.text(other), QString::fromLatin1(other));
        EXPECT_EQ(texts.text(other), QString::fromLatin1(other));
        EXPECT_EQ(texts.text(one), QString::fromLatin1(one));
      }
    }
  }
}
