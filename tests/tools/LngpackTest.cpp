/*
 * Runs the built lngpack tool as a process and checks its exit code, its error text and the
 * library file. Two sources with different line endings, one led by bytes the tool strips, must
 * join into CR LF lines. Each bad source must make it exit 1, name the file and the reason, and
 * leave an existing output as it was.
 */
#include <gtest/gtest.h>

#include <QProcess>

#include "support/CaseNames.h"
#include "support/TempFolder.h"

namespace {

struct PackRun {
  int exitCode;
  QString errors;
};

// Waits up to 30 s. If the tool hangs, the check fails, but the exit code and error text are still
// returned.
PackRun lngpack(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(LNGPACK), args);
  EXPECT_TRUE(p.waitForFinished(30000));
  return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
}

TEST(Lngpack, JoinsUtf8SourcesIntoOneCp1251LibraryWithCrLf) {
  testing_support::TempFolder dir;
  const QString first = dir.writeBytes("a.lng",
                                       "\xEF\xBB\xBF"
                                       "1 \"\xD0\x94\xD0\xB0\"\r\n");
  const QString second = dir.writeBytes("b.lng", "2 \"\xD0\x9D\xD0\xB5\xD1\x82\"\n// \xE2\x80\x94 ok\n");
  // Output path first, then the sources in order. CR LF and LF endings both become CR LF, and the
  // second source's final newline adds no empty line.
  const PackRun run = lngpack({dir.file("out.lng"), first, second});
  EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
  EXPECT_EQ(dir.read("out.lng"), QByteArray("1 \"\xC4\xE0\"\r\n2 \"\xCD\xE5\xF2\"\r\n// \x97 ok\r\n"));
}

struct BadSource {
  const char* name;
  QByteArray bytes;
  const char* says;
};

class LngpackRefuses : public ::testing::TestWithParam<BadSource> {};

// The good source comes first, so a refusal on the second shows that nothing is written until
// every source passes.
TEST_P(LngpackRefuses, ASourceItCannotShipWholeAndLeavesTheLibraryAsItWas) {
  testing_support::TempFolder dir;
  dir.writeBytes("out.lng", "earlier");
  const QString good = dir.writeBytes("good.lng", "1 \"\xD0\x94\xD0\xB0\"\n");
  const QString bad = dir.writeBytes("bad.lng", GetParam().bytes);
  const PackRun run = lngpack({dir.file("out.lng"), good, bad});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.errors.contains(bad)) << run.errors.toStdString();
  EXPECT_TRUE(run.errors.contains(QString::fromUtf8(GetParam().says))) << run.errors.toStdString();
  // The output was filled with "earlier" beforehand, so any truncation or partial write shows
  // here.
  EXPECT_EQ(dir.read("out.lng"), "earlier");
}

INSTANTIATE_TEST_SUITE_P(
    Sources, LngpackRefuses,
    ::testing::Values(BadSource{"Cp1251", QByteArray("1 \"ok\"\n2 \"\xC4\xE0\"\n"), "line 2: not UTF-8"},
                      BadSource{"CutSequence", QByteArray("1 \"\xD0\"\n"), "line 1: not UTF-8"},
                      BadSource{"NoCp1251Place", QByteArray("1 \"\xE2\x9C\x93\"\n"), "line 1: U+2713"}),
    testing_support::byName);

}  // namespace
