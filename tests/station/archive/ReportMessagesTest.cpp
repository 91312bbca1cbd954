#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "platform/StringLibrary.h"
#include "support/CaseNames.h"

namespace {

// The report file reads entries 308 to 312: two dialog titles, the dialog
// filter, the status after saving and, in the Зорган-НХ window, the count trace
// format with one text argument.
class ReportFileMessages : public ::testing::TestWithParam<const char *> {
protected:
  platform::StringLibrary shipped() const {
    QFile file(QStringLiteral(JOURNAL_SOURCE_DIR
                              "/data/messages/%1/45-report-file.lng")
                   .arg(GetParam()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return platform::StringLibrary::fromLines(
        QString::fromUtf8(file.readAll()).split(u'\n'));
  }
};

TEST_P(ReportFileMessages, EveryEntryWithExactlyThePlaceholdersItsReaderFills) {
  const auto library = shipped();
  const QRegularExpression placeholder(
      QStringLiteral("%[-+ #0]*\\d*[a-zA-Z%]"));
  for (int entry = 308; entry <= 312; ++entry) {
    QString text;
    ASSERT_GT(library.lookup(1000 + entry, 4096, text), 0) << entry;
    EXPECT_FALSE(text.contains(QChar(0xFFFD))) << entry;
    const int expected = entry == 312 ? 1 : 0;
    EXPECT_EQ(text.count(placeholder), expected)
        << entry << " " << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("%s")), expected) << entry;
  }
}

TEST_P(ReportFileMessages, TheFilterOffersReportFilesFirstAndThenAllFiles) {
  QString filter;
  shipped().lookup(1309, 4096, filter);
  const QStringList parts = filter.split(QStringLiteral(";;"));
  ASSERT_EQ(parts.size(), 2) << filter.toStdString();
  EXPECT_TRUE(parts[0].endsWith(QStringLiteral("(*.rpt)")))
      << filter.toStdString();
  EXPECT_TRUE(parts[1].endsWith(QStringLiteral("(*)"))) << filter.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, ReportFileMessages,
                         ::testing::Values("rus", "eng"), testing_support::byText);

} // namespace
