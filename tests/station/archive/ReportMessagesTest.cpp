#include <gtest/gtest.h>

#include <QFile>

#include "platform/StringLibrary.h"
#include "support/CaseNames.h"

namespace {

// The report file's dialog filter (entry 309) as the file dialog needs it.
class ReportFileMessages : public ::testing::TestWithParam<const char*> {
 protected:
  platform::StringLibrary shipped() const {
    QFile file(QStringLiteral(JOURNAL_SOURCE_DIR "/data/messages/%1/45-report-file.lng").arg(GetParam()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return platform::StringLibrary::fromLines(QString::fromUtf8(file.readAll()).split(u'\n'));
  }
};

TEST_P(ReportFileMessages, TheFilterOffersReportFilesFirstAndThenAllFiles) {
  QString filter;
  shipped().lookup(1309, 4096, filter);
  const QStringList parts = filter.split(QStringLiteral(";;"));
  ASSERT_EQ(parts.size(), 2) << filter.toStdString();
  EXPECT_TRUE(parts[0].endsWith(QStringLiteral("(*.rpt)"))) << filter.toStdString();
  EXPECT_TRUE(parts[1].endsWith(QStringLiteral("(*)"))) << filter.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, ReportFileMessages, ::testing::Values("rus", "eng"), testing_support::byText);

}  // namespace
