/*
 * Drives the archive settings window through its widgets, with a temporary start folder and
 * scripted dialogs, to check how the days count and report type are read from Settings.set, shown,
 * range-checked, written on OK and restored on Cancel or close. The file holds the days on its
 * first line and the report type's combo index on its second (0 for .doc, 1 for .txt); any further
 * lines are kept. Several cases run without root or under a file size limit, so that permission
 * and full-disk failures come from the system itself.
 */
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include "DeskWindowFixture.h"
#include "desk/window/ArchiveSetForm.h"
#include "desk/window/MainForm.h"
#include "support/CaseNames.h"
#include "support/FileSizeLimit.h"
#include "support/WithoutRoot.h"

namespace desk {
namespace {

class ArchiveSetFormTest : public testing::DeskWindowFixture {
 protected:
  TArchiveSetForm& open() {
    // After this line the main form holds the values from Settings.set in the start folder, or the
    // defaults when that file is missing or unusable.
    m_main = std::make_unique<TMainForm>(context(), ReceptionDevices{});
    m_settings = std::make_unique<TArchiveSetForm>(*m_main, context());
    return *m_settings;
  }
  QLineEdit* days() { return find<QLineEdit>(*m_settings, "ArchiveLength"); }
  QComboBox* type() { return find<QComboBox>(*m_settings, "ExtValue"); }
  void leaveDays(const QString& text) {
    days()->setText(text);
    // Setting the text alone runs no check; the signal takes the place of the user leaving the
    // field, after which the days are range-checked.
    emit days()->editingFinished();
  }

  // Declared before m_settings so that it is destroyed after it, since the settings form holds a
  // reference to this main form.
  std::unique_ptr<TMainForm> m_main;
  std::unique_ptr<TArchiveSetForm> m_settings;
};

TEST_F(ArchiveSetFormTest, FirstStartShowsTheDefaultsAndOkWritesThem) {
  TArchiveSetForm& s = open();
  EXPECT_EQ(m_main->ArchiveDays, 366);
  EXPECT_TRUE(m_main->ReportIsDoc);
  // The start folder is given with a trailing slash.
  EXPECT_EQ(m_main->StartDir, folder.path() + u'/');
  EXPECT_EQ(days()->text(), "366");
  EXPECT_EQ(type()->currentText(), "*.doc");
  s.show();
  find<QPushButton>(s, "Confirm")->click();
  // OK writes the days and 0 for the .doc type, each line ending in CR LF.
  EXPECT_EQ(folder.read("Settings.set"), QByteArray("366\r\n0\r\n"));
  EXPECT_FALSE(s.isVisible());
}

TEST_F(ArchiveSetFormTest, ReadsTheSettingsFile) {
  folder.write("Settings.set", "30\r\n1\r\n");
  open();
  EXPECT_EQ(m_main->ArchiveDays, 30);
  EXPECT_FALSE(m_main->ReportIsDoc);
  EXPECT_EQ(days()->text(), "30");
  // Index 1 reads '*.txt ' with a trailing space, and the comparison must match it.
  EXPECT_EQ(type()->currentText(), "*.txt ");
  EXPECT_TRUE(dialogs.boxes.empty());
}

struct StartCase {
  const char* name;
  std::optional<QByteArray> bytes;  // nothing: no file, the first start
  QFile::Permissions mode;
  QString problem;  // the box's first line, with %1 for the file's name; "" for no box
};

class StartWithSettingsFile : public ArchiveSetFormTest, public ::testing::WithParamInterface<StartCase> {};

// A file the program cannot take in is named in a box; the program starts with the defaults and
// the user's file is left for the user to mend, until OK writes the values in effect.
TEST_P(StartWithSettingsFile, NamesADamagedFileStartsWithTheDefaultsAndLeavesTheFileAlone) {
  const StartCase& c = GetParam();
  const QString path = folder.file("Settings.set");
  // Both the folder and the file go to the unprivileged user, so in the Unreadable case the read
  // is denied because of the file's mode.
  ASSERT_TRUE(testing_support::giveToOrdinaryUser(folder.path()));
  if (c.bytes) {
    folder.writeBytes("Settings.set", *c.bytes);
    QFile::setPermissions(path, c.mode);
    ASSERT_TRUE(testing_support::giveToOrdinaryUser(path));
  }
  // As the user whose folder it is: root reads any file whatever its mode.
  const QStringList seen = testing_support::runLinesWithoutRoot([&] {
    open();
    // Any box texts come first, followed by the days and report type the main form took.
    return dialogs.texts() << QString::number(m_main->ArchiveDays) << (m_main->ReportIsDoc ? "*.doc" : "*.txt");
  });

  // Every case ends with the defaults in effect, whatever the file held.
  QStringList expected{QStringLiteral("366"), QStringLiteral("*.doc")};
  if (!c.problem.isEmpty())
    expected.prepend(c.problem.arg(path) +
                     "\nДо нажатия \"OK\" в окне настроек программа работает с настройками по умолчанию, а файл "
                     "остается без изменений.");
  EXPECT_EQ(seen, expected);
  // With no file, starting must not create one.
  if (!c.bytes) {
    EXPECT_FALSE(QFile::exists(path));
    return;
  }
  // The User flags report the running process's own access, so they are masked off and only the
  // mode set above is compared.
  EXPECT_EQ(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), c.mode);
  // The file is made readable again so its bytes can be compared; they must be unchanged.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  EXPECT_EQ(folder.read("Settings.set"), *c.bytes);
}

const QString kNotWholeNumbers =
    QStringLiteral("Файл настроек \"%1\" поврежден: его первые две строки должны быть целыми числами.");
constexpr QFile::Permissions kReadable = QFile::ReadOwner | QFile::WriteOwner;

// Each unusable file gives the same box naming the file, except the unreadable one, whose box
// carries the system's reason. The Binary bytes are given with an explicit length because they
// contain a zero byte.
INSTANTIATE_TEST_SUITE_P(
    Files, StartWithSettingsFile,
    ::testing::Values(StartCase{"Missing", std::nullopt, kReadable, ""},
                      StartCase{"Unreadable", QByteArray("30\r\n1\r\n"), QFile::WriteOwner,
                                QStringLiteral("Не удалось прочитать файл настроек \"%1\": Permission denied.")},
                      StartCase{"OneLine", QByteArray("30\r\n"), kReadable, kNotWholeNumbers},
                      StartCase{"Empty", QByteArray(), kReadable, kNotWholeNumbers},
                      StartCase{"Letters", platform::encodeCp1251(QStringLiteral("тридцать\r\nодин\r\nзаметка\r\n")),
                                kReadable, kNotWholeNumbers},
                      StartCase{"LettersInTheSecondLine", QByteArray("30\r\n.txt\r\n"), kReadable, kNotWholeNumbers},
                      StartCase{"Binary", QByteArray("\x01\x02\xFF\r\n\x98\x00\x7F", 7), kReadable, kNotWholeNumbers}),
    testing_support::byName);

TEST_F(ArchiveSetFormTest, OkKeepsTheNewValuesAndTheOtherLines) {
  // The third line is not one the program writes, yet it must come back unchanged after the two
  // new values.
  folder.write("Settings.set", "30\r\n1\r\nkeep me\r\n");
  TArchiveSetForm& s = open();
  s.show();
  leaveDays("45");
  type()->setCurrentIndex(0);
  find<QPushButton>(s, "Confirm")->click();
  EXPECT_EQ(m_main->ArchiveDays, 45);
  EXPECT_TRUE(m_main->ReportIsDoc);
  EXPECT_EQ(folder.read("Settings.set"), QByteArray("45\r\n0\r\nkeep me\r\n"));
}

TEST_F(ArchiveSetFormTest, AFailedWriteIsShownAndTheWindowStaysOpen) {
  m_main = std::make_unique<TMainForm>(context(), ReceptionDevices{});
  DeskContext gone = context();
  // The start folder points at a folder that does not exist, so the write on OK fails.
  gone.startFolder = folder.path() + "/gone";
  m_settings = std::make_unique<TArchiveSetForm>(*m_main, gone);
  m_settings->show();
  leaveDays("10");
  find<QPushButton>(*m_settings, "Confirm")->click();
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].caption, "Error");
  EXPECT_TRUE(m_settings->isVisible());
  // The main form already holds the new days, although the file could not be written.
  EXPECT_EQ(m_main->ArchiveDays, 10);
}

TEST_F(ArchiveSetFormTest, OnAFullDiskTheFileKeepsItsBytesAndIsNamedWithTheReason) {
  folder.write("Settings.set", "30\r\n1\r\n");
  TArchiveSetForm& s = open();
  s.show();
  leaveDays("45");
  // Under this size limit the new content does not fit. The file must still hold its old bytes
  // afterwards, so the save cannot cut the existing file short before the new content is complete.
  const QStringList seen = testing_support::runWithFileSizeLimit(4, [&] {
    find<QPushButton>(s, "Confirm")->click();
    return dialogs.texts() << (s.isVisible() ? "open" : "closed");
  });
  EXPECT_EQ(seen,
            QStringList({"Не удаётся создать файл \"" + folder.file("Settings.set") + "\". File too large", "open"}));
  EXPECT_EQ(folder.read("Settings.set"), "30\r\n1\r\n");
}

// A "Settings.set" the user made read-only is refused though the folder is the user's own: the
// box names the file with the system's reason and the window stays open.
TEST_F(ArchiveSetFormTest, AReadOnlyFileIsRefusedAndTheWindowStaysOpen) {
  const QString path = folder.write("Settings.set", "30\r\n1\r\n");
  TArchiveSetForm& s = open();
  s.show();
  leaveDays("45");
  ASSERT_TRUE(testing_support::makeUsersFileReadOnly(folder.path(), path));
  const QStringList seen = testing_support::runLinesWithoutRoot([&] {
    find<QPushButton>(s, "Confirm")->click();
    return dialogs.texts() << (s.isVisible() ? "open" : "closed");
  });
  // On failure the joined texts are printed, showing which boxes appeared.
  ASSERT_EQ(seen.size(), 2) << seen.join('|').toStdString();
  EXPECT_TRUE(seen[0].contains(path) && seen[0].endsWith("Permission denied")) << seen[0].toStdString();
  EXPECT_EQ(seen[1], "open");
  EXPECT_EQ(folder.read("Settings.set"), "30\r\n1\r\n");
}

struct RangeCase {
  const char* name;
  QString typed;
  QString message;  // "" for none
  QString shown;
};

class DaysRangeTest : public ArchiveSetFormTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(DaysRangeTest, BringsTheDaysToTheNearestBound) {
  const RangeCase& c = GetParam();
  open();
  leaveDays(c.typed);
  // Out-of-range values are brought to the nearest bound and a box explains why; the bounds
  // themselves and other in-range text pass silently.
  EXPECT_EQ(dialogs.texts(), c.message.isEmpty() ? QStringList() : QStringList({c.message}));
  EXPECT_EQ(days()->text(), c.shown);
}

// '030' stays as typed because the value is only checked, not rewritten; text that is not a number
// gets a box and is left in the field.
INSTANTIATE_TEST_SUITE_P(Cases, DaysRangeTest,
                         ::testing::Values(RangeCase{"Above", "400", "Количество дней не должно превышать 366!", "366"},
                                           RangeCase{"Below", "0", "Количество дней не должно быть меньше 1!", "1"},
                                           RangeCase{"Negative", "-5", "Количество дней не должно быть меньше 1!", "1"},
                                           RangeCase{"Upper", "366", "", "366"}, RangeCase{"Lower", "1", "", "1"},
                                           RangeCase{"AsTyped", "030", "", "030"},
                                           RangeCase{"NotANumber", "abc", "'abc' не является целым числом", "abc"}),
                         testing_support::byName);

TEST_F(ArchiveSetFormTest, CancelAndCloseShowTheValuesInEffectNextTime) {
  folder.write("Settings.set", "30\r\n1\r\n");
  TArchiveSetForm& s = open();
  // The first pass leaves by the Cancel button and the second by closing the window; after each,
  // the fields show 30 and .txt again.
  for (int way = 0; way < 2; ++way) {
    s.show();
    leaveDays("100");
    type()->setCurrentIndex(0);
    if (way == 0) {
      find<QPushButton>(s, "CancelBut")->click();
    } else {
      s.close();
    }
    EXPECT_FALSE(s.isVisible());
    EXPECT_EQ(days()->text(), "30");
    EXPECT_EQ(type()->currentIndex(), 1);
    EXPECT_EQ(m_main->ArchiveDays, 30);
  }
  // Neither way writes the file.
  EXPECT_EQ(folder.read("Settings.set"), QByteArray("30\r\n1\r\n"));
}

TEST_F(ArchiveSetFormTest, HelpOpensTheHelpFile) {
  folder.write("ZEVRIN-V3_1-HELP.hlp", "<html></html>");
  TArchiveSetForm& s = open();
  find<QPushButton>(s, "HelpBut")->click();
  // The help file is handed to the shell by its bare name.
  EXPECT_EQ(shell.documents, QStringList({"ZEVRIN-V3_1-HELP.hlp"}));
}

}  // namespace
}  // namespace desk
