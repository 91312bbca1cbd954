/*
 * Checks how SettingsFile reads Settings.set and writes it back in a temporary folder. Each read
 * case writes the given bytes (or no file at all), reads, and compares the state, days and report
 * type. The write tests read first, then check the exact bytes written or the failure reported.
 */
#include <gtest/gtest.h>

#include "desk/window/SettingsFile.h"
#include "support/CaseNames.h"
#include "support/TempFolder.h"

namespace desk {
namespace {

using testing_support::TempFolder;

struct ReadCase {
  const char* name;
  std::optional<QByteArray> bytes;  // nothing: no file
  SettingsFile::State state;
  // The days stay within 1 to 366: 999 comes back as 366 and 0 as 1, and 366 is the default
  // whenever the file is missing or corrupt.
  int days;
  // True for a type line of 0, as in the defaults; the cases give false for both 1 and 5.
  bool reportIsDoc;
};

class SettingsFileReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SettingsFileReadTest, GivesTheValuesOrTheDefaults) {
  const ReadCase& c = GetParam();
  TempFolder folder;
  if (c.bytes) folder.writeBytes("Settings.set", *c.bytes);
  SettingsFile file(folder.path() + u'/');
  file.read();
  EXPECT_EQ(file.state(), c.state);
  EXPECT_EQ(file.days(), c.days);
  EXPECT_EQ(file.reportIsDoc(), c.reportIsDoc);
}

// A corrupt file falls back to the same values as a missing one (366 days, doc report), and only
// the state tells the two apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFileReadTest,
    ::testing::Values(ReadCase{"Missing", std::nullopt, SettingsFile::State::Missing, 366, true},
                      ReadCase{"Valid", QByteArray("30\r\n1\r\n"), SettingsFile::State::Valid, 30, false},
                      ReadCase{"ValidDoc", QByteArray("7\r\n0\r\n"), SettingsFile::State::Valid, 7, true},
                      ReadCase{"LfEndsAndBlanks", QByteArray(" 12 \n0\n"), SettingsFile::State::Valid, 12, true},
                      ReadCase{"AnyOtherTypeIsTxt", QByteArray("366\r\n5\r\n"), SettingsFile::State::Valid, 366, false},
                      ReadCase{"DaysAboveRange", QByteArray("999\r\n0\r\n"), SettingsFile::State::Valid, 366, true},
                      ReadCase{"DaysBelowRange", QByteArray("0\r\n0\r\n"), SettingsFile::State::Valid, 1, true},
                      ReadCase{"Empty", QByteArray(""), SettingsFile::State::Corrupt, 366, true},
                      ReadCase{"OneLine", QByteArray("30\r\n"), SettingsFile::State::Corrupt, 366, true},
                      ReadCase{"DaysNotANumber", QByteArray("abc\r\n1\r\n"), SettingsFile::State::Corrupt, 366, true},
                      ReadCase{"TypeNotANumber", QByteArray("30\r\n.txt\r\n"), SettingsFile::State::Corrupt, 366, true},
                      ReadCase{"Binary", QByteArray("\x01\x02\xFF\r\n\x98", 6), SettingsFile::State::Corrupt, 366,
                               true}),
    testing_support::byName);

TEST(SettingsFileWriteTest, FirstStartWritesTheDefaults) {
  TempFolder folder;
  SettingsFile file(folder.path() + u'/');
  file.read();
  // The defaults read from no file are written as 366 and type index 0, each line ending in CRLF.
  ASSERT_TRUE(file.write(file.days(), file.reportIndex()).ok);
  EXPECT_EQ(folder.read("Settings.set"), QByteArray("366\r\n0\r\n"));
}

TEST(SettingsFileWriteTest, KeepsTheLinesBeyondTheSecond) {
  TempFolder folder;
  folder.write("Settings.set", "30\r\n1\r\nзаметка\r\n\r\nlast\r\n");
  SettingsFile file(folder.path() + u'/');
  file.read();
  ASSERT_TRUE(file.write(120, 0).ok);
  SettingsFile again(folder.path() + u'/');
  again.read();
  // Only the first two lines take the new values. The note, the blank line and the last line come
  // back unchanged, and the final line ending adds no empty entry.
  EXPECT_EQ(again.lines(), QStringList({"120", "0", "заметка", "", "last"}));
  EXPECT_EQ(again.days(), 120);
}

TEST(SettingsFileWriteTest, RepairsACorruptFileAndKeepsItsOtherLines) {
  TempFolder folder;
  folder.write("Settings.set", "много\r\n");
  SettingsFile file(folder.path() + u'/');
  file.read();
  ASSERT_EQ(file.state(), SettingsFile::State::Corrupt);
  // The single unreadable line is replaced, so the file holds just the two new lines.
  ASSERT_TRUE(file.write(10, 1).ok);
  EXPECT_EQ(folder.read("Settings.set"), QByteArray("10\r\n1\r\n"));
}

TEST(SettingsFileWriteTest, AFailedWriteIsReported) {
  TempFolder folder;
  // The folder does not exist, so the write fails and must still carry an error text.
  SettingsFile file(folder.path() + "/missing-folder/");
  file.read();
  const platform::WriteResult result = file.write(30, 0);
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.error.isEmpty());
}

}  // namespace
}  // namespace desk
