/*
 * Tests the platform file helpers against files in a temporary folder: INI lookup, the numbered
 * string library, the text-file writer and reader, and the program path helpers. Most tests write
 * a fixture file with TempFolder, call one helper, and compare its result or the bytes left on
 * disk. The full-disk cases run the writer under a 100-byte file size limit and check that the
 * refusal carries the system's reason, the earlier file keeps its bytes, and no other file is left
 * in the folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include "platform/StringLibrary.h"
#include "platform/TextFile.h"
#include "support/CaseNames.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

using namespace platform;
using testing_support::TempFolder;

// One row of the INI table: a name that byName turns into the test name, the file's text, and what
// readString must give for section Lang, key Default.
struct IniCase {
  const char* name;
  const char* content;
  const char* expected;
};

class IniCases : public ::testing::TestWithParam<IniCase> {};

TEST_P(IniCases, WindowsRules) {
  TempFolder dir;
  const QString path = dir.write("a.INI", QString::fromUtf8(GetParam().content));
  // "Error" is the fallback, so a row expecting "Error" means no key matched, while "EmptyValue"
  // shows that a key found with an empty value gives an empty string, not the fallback.
  EXPECT_EQ(IniFile(path).readString("Lang", "Default", "Error"), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, IniCases,
    ::testing::Values(IniCase{"Plain", "[Lang]\r\nDefault=Russian\r\n", "Russian"},
                      IniCase{"CaseAndBlanks", "[lang]\nDEFAULT =  English  \n", "English"},
                      IniCase{"EmptyValue", "[Lang]\nDefault=\n", ""},
                      IniCase{"OtherSection", "[Other]\nDefault=Russian\n", "Error"},
                      IniCase{"KeyInTheNextSection", "[Lang]\nOther=1\n[Next]\nDefault=Russian\n", "Error"},
                      IniCase{"FirstMatchWins", "[Lang]\nDefault=A\nDefault=B\n", "A"},
                      IniCase{"CommentAndQuotes", "[Lang]\n;Default=A\nDefault=\"B C\"\n", "B C"},
                      IniCase{"EmptyFile", "", "Error"},
                      // Names match whatever their letter case; the value keeps its own.
                      IniCase{"NamesIgnoreLetterCase", "[LANG]\r\ndefault=RuSsIaN\r\n", "RuSsIaN"}),
    testing_support::byName);

// A file that cannot be opened is not an error here; the lookup gives the fallback.
TEST(IniFile, MissingFileGivesDefault) {
  EXPECT_EQ(IniFile("/nonexistent/x.INI").readString("Lang", "Default", "Error"), "Error");
}

TEST(StringLibrary, ParsesDefinesIdsAndSkipsTheRest) {
  // Names become ids only through #define lines, so rsUnknown has no id and is skipped, as are the
  // comment, the blank line and the garbage line.
  const auto lib = StringLibrary::fromLines({"// comment", "#define rsBoot_Caption 1", "#define rsOther 2", "",
                                             "rsBoot_Caption \"Выбор \"типа\"\"", "2 \"\"",
                                             "1324 \"Выйти из программы?\"", "garbage line", "rsUnknown \"x\""});
  QString out = "keep";
  // rsBoot_Caption resolves to 1 through its #define; only the outer quotes are stripped, so the
  // value is six characters for the word and space plus six for the quoted word, 12 in all.
  EXPECT_EQ(lib.lookup(1, 100, out), 12);
  EXPECT_EQ(out, QStringLiteral("Выбор \"типа\""));
  out = "keep";
  // Neither an empty entry (id 2) nor an absent id (id 3) writes to out, which still holds "keep".
  EXPECT_EQ(lib.lookup(2, 100, out), 0);  // empty string: as absent
  EXPECT_EQ(lib.lookup(3, 100, out), 0);
  EXPECT_EQ(out, "keep");
  // Five letters, a space, two letters, a space and ten characters give 19, well under 150.
  EXPECT_EQ(lib.lookup(1324, 150, out), 19);
}

TEST(StringLibrary, CutsToBufferAndFailsWhenMissing) {
  const auto lib = StringLibrary::fromLines({QStringLiteral("5 \"%1\"").arg(QString(200, QChar(u'я')))});
  QString out;
  // A 200-character value is cut to one less than the buffer: 150 gives 149, and 100 gives 99.
  EXPECT_EQ(lib.lookup(5, 150, out), 149);
  EXPECT_EQ(out.size(), 149);
  EXPECT_EQ(lib.lookup(5, 100, out), 99);
  const auto missing = StringLibrary::load("/nonexistent/lib.lng");
  EXPECT_FALSE(missing.isLoaded());
  EXPECT_EQ(missing.lookup(5, 100, out), 0);
}

TEST(StringLibrary, ReadsUtf8WithByteOrderMark) {
  TempFolder dir;
  // The three leading bytes are the UTF-8 byte order mark; the lookup skips them and reads the
  // four letters.
  const QString path = dir.writeBytes("u.lng", QByteArray("\xEF\xBB\xBF") + QStringLiteral("7 \"Дата\"\n").toUtf8());
  QString out;
  EXPECT_EQ(StringLibrary::load(path).lookup(7, 100, out), 4);
  EXPECT_EQ(out, QStringLiteral("Дата"));
}

TEST(TextFile, WritesCp1251WithCrLfAndReadsBack) {
  TempFolder dir;
  ASSERT_TRUE(writeTextLines(dir.file("t.txt"), {QStringLiteral("Событие"), "", "b"}).ok);
  // Seven letters become seven bytes, one byte per letter, and every line, the last and the empty
  // one included, ends with CR LF.
  EXPECT_EQ(dir.read("t.txt"), QByteArray("\xD1\xEE\xE1\xFB\xF2\xE8\xE5\r\n\r\nb\r\n"));
  EXPECT_EQ(*readTextLines(dir.file("t.txt")), QStringList({QStringLiteral("Событие"), "", "b"}));
  const auto failed = writeTextLines(dir.file("no/such/folder/t.txt"), {"x"});
  EXPECT_FALSE(failed.ok);
  EXPECT_FALSE(failed.error.isEmpty());
}

// A content over the file size limit is refused with the system's reason before a byte is
// written, whether it is smaller or larger than any buffer of the writer; the writer's own tests
// make a write fail part way.
struct FullDiskCase {
  const char* name;
  qsizetype bytes;
};

class TextFileOnFullDisk : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(TextFileOnFullDisk, FailsWithTheReasonAndKeepsTheEarlierFile) {
  TempFolder dir;
  const QByteArray earlier("3\r\nearlier\r\n");
  const QString path = dir.writeBytes("X.mes", earlier);
  // Each line is nine digits plus CR LF, 11 bytes, so 300 gives 30 lines and 330 bytes, and 256
  // KiB gives 26214 lines; both are over the limit.
  const QStringList lines(GetParam().bytes / 10, QStringLiteral("123456789"));
  const QStringList answer = testing_support::runWithFileSizeLimit(100, [&] {
    const WriteResult r = writeTextLines(path, lines);
    return QStringList{r.ok ? "ok" : "failed", r.error, r.message()};
  });
  // The size is checked first so that a short answer prints what came back instead of indexing
  // past its end.
  ASSERT_EQ(answer.size(), 3) << answer.join('|').toStdString();
  EXPECT_EQ(answer[0], "failed");
  EXPECT_EQ(answer[1], "File too large");
  // The message puts the quoted path ahead of the system's reason.
  EXPECT_EQ(answer[2], "Не удаётся создать файл \"" + path + "\". File too large");
  EXPECT_EQ(dir.read("X.mes"), earlier);
  // Only X.mes is in the folder, so no partly written copy was left behind.
  EXPECT_EQ(dir.entries(), QStringList{"X.mes"});
}

INSTANTIATE_TEST_SUITE_P(Sizes, TextFileOnFullDisk,
                         ::testing::Values(FullDiskCase{"SmallerThanAnyBuffer", 300},
                                           FullDiskCase{"LargerThanAnyBuffer", 256 * 1024}),
                         testing_support::byName);

TEST(TextFile, WithinTheLimitTheFileIsReplacedWhole) {
  TempFolder dir;
  const QString path = dir.writeBytes("X.mes", "earlier");
  const QStringList answer = testing_support::runWithFileSizeLimit(
      100, [&] { return QStringList{writeTextLines(path, {"new"}).ok ? "ok" : "failed"}; });
  EXPECT_EQ(answer, QStringList{"ok"});
  // "earlier" is seven bytes and "new\r\n" five, so a match shows nothing of the old tail
  // survived.
  EXPECT_EQ(dir.read("X.mes"), "new\r\n");
}

TEST(TextFile, ReplacingKeepsThePermissionsAndWritesThroughALink) {
  TempFolder dir;
  const QString path = dir.writeBytes("real.set", "old");
  ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
  ASSERT_TRUE(QFile::link(path, dir.file("link.set")));
  // Writing through the link must leave the link a link and change the real file behind it, with
  // the permissions set above.
  ASSERT_TRUE(writeTextLines(dir.file("link.set"), {"new"}).ok);
  EXPECT_TRUE(QFileInfo(dir.file("link.set")).isSymLink());
  EXPECT_EQ(dir.read("real.set"), "new\r\n");
  EXPECT_EQ(QFile::permissions(path) & 0x7077,  // owner, group and others, not the "user" alias
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
}

TEST(TextFile, AFileThatCannotBeReadIsNamedWithTheReason) {
  TempFolder dir;
  const ReadResult r = readTextFile(dir.file("none.mes"));
  EXPECT_FALSE(r.lines);
  // The message names the file and appends the system's reason.
  EXPECT_EQ(r.message(), "Не удаётся открыть файл \"" + dir.file("none.mes") + "\". No such file or directory");
}

TEST(ProgramPaths, ExtensionsTouchOnlyTheFileName) {
  const ProgramPaths plain{"/opt/v1.2", "/opt/v1.2/JournalStation"};
  // Only the file name is changed, so the dot in the folder name v1.2 is not taken for an
  // extension.
  EXPECT_EQ(plain.withExtension(".INI"), "/opt/v1.2/JournalStation.INI");
  EXPECT_EQ(plain.baseNameWithoutExe(), "JournalStation");
  const ProgramPaths exe{"/opt/a.exe.d", "/opt/a.exe.d/Station.exe"};
  EXPECT_EQ(exe.withExtension(".INI"), "/opt/a.exe.d/Station.INI");
  EXPECT_EQ(exe.baseNameWithoutExe(), "Station");
  // The ".exe" match is case-sensitive, so ".EXE" stays part of the base name.
  EXPECT_EQ((ProgramPaths{"/x", "/x/Station.EXE"}.baseNameWithoutExe()), "Station.EXE");
}
