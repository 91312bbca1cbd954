#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "platform/StringLibrary.h"
#include "support/CaseNames.h"

namespace {

// Entries read by the download, and how many numbers each one's reader fills in.
struct EntryUse {
  int entry;
  int numbers;
};

constexpr EntryUse kEntries[] = {
    {99, 0},  {101, 0}, {102, 0}, {137, 0}, {138, 0}, {139, 0}, {140, 0}, {195, 0}, {196, 0}, {197, 0},
    {248, 1}, {249, 0}, {250, 0}, {251, 0}, {252, 0}, {253, 0}, {254, 1}, {255, 1}, {256, 1}, {257, 1},
    {258, 1}, {259, 1}, {260, 0}, {261, 1}, {262, 1}, {302, 0}, {303, 0}, {304, 0}, {305, 0}, {307, 0},
    {317, 0}, {318, 0}, {319, 0}, {320, 2}, {321, 2}, {322, 0}, {354, 0}, {363, 1}, {364, 1}, {365, 1},
    {366, 1}, {367, 1}, {368, 1}, {369, 1}, {370, 1}, {371, 1}, {375, 0}};

class DownloadMessages : public ::testing::TestWithParam<const char*> {};

TEST_P(DownloadMessages, EveryEntryIsPresentWithExactlyThePlaceholdersItsReaderFills) {
  QFile file(QStringLiteral(JOURNAL_SOURCE_DIR "/data/messages/%1/20-download.lng").arg(GetParam()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const auto library = platform::StringLibrary::fromLines(QString::fromUtf8(file.readAll()).split(u'\n'));
  const QRegularExpression placeholder(QStringLiteral("%[-+ #0]*\\d*[a-zA-Z%]"));
  for (const EntryUse& use : kEntries) {
    QString text;
    ASSERT_GT(library.lookup(1000 + use.entry, 4096, text), 0) << use.entry;
    EXPECT_EQ(text.count(placeholder), use.numbers) << use.entry << " " << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("%d")), use.numbers) << use.entry;
  }
}

// Entry 100 (caption of the device boxes, first line of the hand-over box) is shared with the
// decoder's texts: it must be in the shipped library, whichever piece holds it.
TEST_P(DownloadMessages, TheSharedCaptionIsInTheShippedLibrary) {
  const QDir folder(QStringLiteral(JOURNAL_SOURCE_DIR "/data/messages/%1").arg(GetParam()));
  QStringList lines;
  for (const QString& name : folder.entryList({QStringLiteral("*.lng")}, QDir::Files, QDir::Name)) {
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    lines += QString::fromUtf8(bytes).split(u'\n');
  }
  const auto library = platform::StringLibrary::fromLines(lines);
  QString text;
  ASSERT_GT(library.lookup(1100, 4096, text), 0);
  EXPECT_FALSE(text.contains(u'%')) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, DownloadMessages, ::testing::Values("rus", "eng"), testing_support::byText);

}  // namespace
