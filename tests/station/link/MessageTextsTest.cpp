#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/StringLibrary.h"
#include "support/CaseNames.h"
#include "support/ShippedMessages.h"

namespace {

class DownloadMessages : public ::testing::TestWithParam<const char*> {};

// Entry 100 (caption of the device boxes, first line of the hand-over box) is shared with the
// decoder's texts: it must be in the shipped library, whichever piece holds it.
TEST_P(DownloadMessages, TheSharedCaptionIsInTheShippedLibrary) {
  const QDir folder(QStringLiteral(JOURNAL_SOURCE_DIR "/data/messages/%1").arg(GetParam()));
  QStringList lines;
  for (const QString& name : folder.entryList({QStringLiteral("*.lng")}, QDir::Files, QDir::Name)) {
    const auto piece = testing_support::shippedMessageLines(QString::fromLatin1(GetParam()), name);
    ASSERT_TRUE(piece);
    lines += *piece;
  }
  const auto library = platform::StringLibrary::fromLines(lines);
  QString text;
  ASSERT_GT(library.lookup(1100, 4096, text), 0);
  EXPECT_FALSE(text.contains(u'%')) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, DownloadMessages, ::testing::Values("rus", "eng"), testing_support::byText);

}  // namespace
