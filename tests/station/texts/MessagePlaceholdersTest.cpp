#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <tuple>
#include <vector>

#include "platform/FailureTexts.h"
#include "platform/StringLibrary.h"
#include "station/texts/Language.h"
#include "support/ShippedMessages.h"

// Every entry that a reader takes from the shipped message libraries, piece by piece: present in
// each language, short enough for the message buffer, and with exactly the placeholders its
// reader fills, in their order ("%d%d": two numbers). A library text is never a printf format,
// so a placeholder the reader does not fill would show as it is.
namespace {

struct EntryUse {
  int entry;
  const char* placeholders = "";
};

struct LibraryPiece {
  const char* name;  // the case name
  const char* file;
  std::vector<EntryUse> entries;
};

// Entries first to last, plain texts unless listed in `formats`.
std::vector<EntryUse> entries(std::initializer_list<std::pair<int, int>> ranges, std::vector<EntryUse> formats = {}) {
  std::vector<EntryUse> out;
  for (const auto& [first, last] : ranges) {
    for (int entry = first; entry <= last; ++entry) {
      EntryUse use{entry};
      for (const EntryUse& format : formats) {
        if (format.entry == entry) use = format;
      }
      out.push_back(use);
    }
  }
  return out;
}

const LibraryPiece kPieces[] = {
    {"Shell", "10-shell.lng", entries({{218, 218}, {242, 247}, {324, 324}})},
    {"Download", "20-download.lng",
     entries({{99, 99},
              {101, 102},
              {137, 140},
              {195, 197},
              {248, 262},
              {302, 305},
              {307, 307},
              {317, 322},
              {354, 354},
              {363, 371},
              {375, 375}},
             {{248, "%d"}, {254, "%d"}, {255, "%d"},   {256, "%d"},   {257, "%d"}, {258, "%d"}, {259, "%d"},
              {261, "%d"}, {262, "%d"}, {320, "%d%d"}, {321, "%d%d"}, {363, "%d"}, {364, "%d"}, {365, "%d"},
              {366, "%d"}, {367, "%d"}, {368, "%d"},   {369, "%d"},   {370, "%d"}, {371, "%d"}})},
    {"Decode", "30-decode.lng",
     entries({{100, 100}, {263, 300}, {315, 315}, {355, 361}},
             {{268, "%s"}, {285, "%s"}, {287, "%d"}, {292, "%d"}, {293, "%d"}})},
    {"ReportFile", "45-report-file.lng", entries({{308, 312}}, {{312, "%s"}})},
    {"Failures", "90-failures.lng",
     entries(
         {{station::kFailureTextsFirst, station::kFailureTextsFirst + platform::kFailureCount - 1}},
         {{900, "%s%s"},   {901, "%s%s"}, {902, "%s%s"},  {905, "%d%s"}, {906, "%s%s"}, {907, "%s%s"}, {908, "%s%s"},
          {909, "%s"},     {910, "%s"},   {914, "%d%d"},  {915, "%s%s"}, {922, "%s"},   {925, "%s"},   {926, "%s"},
          {927, "%s%s"},   {928, "%s"},   {929, "%s%s"},  {933, "%d"},   {935, "%d"},   {936, "%s%s"}, {939, "%s"},
          {940, "%s"},     {941, "%s"},   {942, "%s%s"},  {943, "%s%s"}, {944, "%s"},   {945, "%s%s"}, {946, "%s"},
          {948, "%s%s%s"}, {949, "%s%s"}, {955, "%s%s%s"}})},
};

platform::StringLibrary shippedPiece(const char* language, const char* file) {
  const auto lines = testing_support::shippedMessageLines(QString::fromLatin1(language), QString::fromLatin1(file));
  return lines ? platform::StringLibrary::fromLines(*lines) : platform::StringLibrary();
}

class MessagePlaceholders : public ::testing::TestWithParam<std::tuple<const char*, LibraryPiece>> {};

TEST_P(MessagePlaceholders, EachEntryHasExactlyThePlaceholdersItsReaderFills) {
  const auto& [language, piece] = GetParam();
  const auto library = shippedPiece(language, piece.file);
  // The piece holds the entries its readers take and no others.
  EXPECT_EQ(library.size(), static_cast<int>(piece.entries.size()));

  const QRegularExpression placeholder(QStringLiteral("%[-+ #0]*\\d*[a-zA-Z%]"));
  for (const EntryUse& use : piece.entries) {
    SCOPED_TRACE(testing::Message() << "entry " << use.entry);
    QString text;
    ASSERT_GT(library.lookup(1000 + use.entry, 4096, text), 0);
    EXPECT_LT(text.size(), station::kMessageBuffer) << text.toStdString();
    EXPECT_FALSE(text.contains(QChar(0xFFFD)));
    QString found;
    for (const auto& match : placeholder.globalMatch(text)) found += match.captured();
    EXPECT_EQ(found, QString::fromLatin1(use.placeholders)) << text.toStdString();
    // No lone "%" beside them either.
    EXPECT_EQ(text.count(u'%'), QString::fromLatin1(use.placeholders).count(u'%')) << text.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedLibraries, MessagePlaceholders,
                         ::testing::Combine(::testing::Values("rus", "eng"), ::testing::ValuesIn(kPieces)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// The programs say their own failures in Russian without a library: the station's Russian library
// says the same, so that choosing Russian changes none of them.
TEST(RussianFailureTexts, AreTheSameInTheProgramAndInTheLibrary) {
  const auto library = shippedPiece("rus", "90-failures.lng");
  for (int i = 0; i < platform::kFailureCount; ++i) {
    QString text;
    library.lookup(1000 + station::kFailureTextsFirst + i, 4096, text);
    EXPECT_EQ(text, platform::russianFailureFormats()[static_cast<std::size_t>(i)])
        << "entry " << station::kFailureTextsFirst + i;
  }
}

}  // namespace
