/*
 * Checks, for each shipped language ("rus" and "eng"), that the report-file message library's file
 * dialog filter has exactly two ";;"-separated parts: report files ending "(*.rpt)" first, then
 * all files ending "(*)".
 */
#include <gtest/gtest.h>

#include <QFile>

#include "platform/StringLibrary.h"
#include "support/CaseNames.h"
#include "support/ShippedMessages.h"

namespace {

// The report file's dialog filter (entry 309) as the file dialog needs it.
class ReportFileMessages : public ::testing::TestWithParam<const char*> {
 protected:
  // A missing file is reported through EXPECT_TRUE, but an empty library is still built, so the
  // test goes on and fails on the filter too.
  platform::StringLibrary shipped() const {
    const auto lines = testing_support::shippedMessageLines(QString::fromLatin1(GetParam()), "45-report-file.lng");
    EXPECT_TRUE(lines);
    return platform::StringLibrary::fromLines(lines.value_or(QStringList()));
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
