/*
 * Tests how forms and message tables are translated from the .lng libraries beside the program.
 * Fake forms and components stand in for the window toolkit: collectTextSlots walks them and gives
 * each translatable property an id in walk order, and ApplyLanguage reads the language named in
 * the INI file and sets form texts, message texts, filter words and failure formats.
 * buildTransTables and writeTransTables produce the header and string table that a form-text
 * library can be made from.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <memory>

#include "platform/FailureTexts.h"
#include "platform/StringLibrary.h"
#include "station/texts/Language.h"
#include "support/CaseNames.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

using namespace station;
using testing_support::TempFolder;

namespace {

// Only stores what it is given, so the changes ApplyLanguage makes can be read back from the m_
// fields.
struct FakeComponent final : FormComponent {
  FakeComponent(QString n, ComponentKind k, QString cap = {}, QString txt = {}, QStringList its = {},
                QString label = {})
      : m_name(std::move(n)),
        m_kind(k),
        m_caption(std::move(cap)),
        m_text(std::move(txt)),
        m_items(std::move(its)),
        m_label(std::move(label)) {}
  QString name() const override { return m_name; }
  ComponentKind kind() const override { return m_kind; }
  QString caption() const override { return m_caption; }
  void setCaption(const QString& t) override { m_caption = t; }
  QString text() const override { return m_text; }
  void setText(const QString& t) override { m_text = t; }
  QStringList items() const override { return m_items; }
  // k must be a valid index into m_items.
  void setItem(int k, const QString& t) override { m_items[k] = t; }
  QString labelCaption() const override { return m_label; }
  void setLabelCaption(const QString& t) override { m_label = t; }

  QString m_name;
  ComponentKind m_kind;
  QString m_caption, m_text;
  QStringList m_items;
  QString m_label;
};

struct FakeForm final : TranslatableForm {
  QString name;
  QString caption;
  // Held through unique_ptr so the pointers handed out by formComponents and add stay valid as
  // parts grows.
  std::vector<std::unique_ptr<FakeComponent>> parts;
  QString formName() const override { return name; }
  QString formCaption() const override { return caption; }
  void setFormCaption(const QString& t) override { caption = t; }
  std::vector<FormComponent*> formComponents() const override {
    std::vector<FormComponent*> out;
    for (const auto& p : parts) out.push_back(p.get());
    return out;
  }
  FakeComponent& add(FakeComponent c) {
    parts.push_back(std::make_unique<FakeComponent>(std::move(c)));
    return *parts.back();
  }
};

QStringList symbols(const std::vector<TranslatableForm*>& forms) {
  QStringList out;
  for (const auto& s : collectTextSlots(forms)) out.append(s.symbol);
  return out;
}

}  // namespace

struct WalkCase {
  const char* what;
  FakeComponent component;
  QStringList expected;  // symbols, without the "rsF_" prefix
};

class WalkRules : public ::testing::TestWithParam<WalkCase> {};

// Each component sits alone on a form named F, so its symbols read rsF_<name>_<property>.
TEST_P(WalkRules, TakesIdsByKind) {
  FakeForm form;
  form.name = "F";
  form.add(GetParam().component);
  QStringList expected;
  for (const QString& s : GetParam().expected) expected.append("rsF_" + s);
  EXPECT_EQ(symbols({&form}), expected) << GetParam().what;
}

using K = ComponentKind;
// A blank caption is skipped only when empty or a single space. A combo box always takes a Text
// id; list items are all taken or none, decided by one probe item (item 1 when there are several,
// item 0 when alone), which must be non-empty and must not convert to an integer, so {"word", "7",
// "x"} takes none. Radio group items skip the probe, and a labelled edit takes both ids even when
// empty.
INSTANTIATE_TEST_SUITE_P(
    Table, WalkRules,
    ::testing::Values(
        WalkCase{"label", {"L", K::Label, "text"}, {"L_Caption"}}, WalkCase{"blank caption", {"B", K::Button, ""}, {}},
        WalkCase{"single blank caption", {"B", K::Button, " "}, {}},
        WalkCase{"two blanks count", {"B", K::Button, "  "}, {"B_Caption"}},
        WalkCase{"edit text", {"E", K::Edit, {}, "x"}, {"E_Text"}}, WalkCase{"empty edit", {"E", K::Edit, {}, ""}, {}},
        WalkCase{
            "combo text always one id, numeric items none", {"C", K::ComboBox, {}, "", {"01", "02", "03"}}, {"C_Text"}},
        WalkCase{"combo with words", {"C", K::ComboBox, {}, "", {"все", "РПУ1"}}, {"C_Text", "C_Item0", "C_Item1"}},
        WalkCase{"probe is item 1 when there are several", {"C", K::ComboBox, {}, "", {"word", "7", "x"}}, {"C_Text"}},
        WalkCase{"probe is item 0 when alone", {"L", K::ListBox, {}, {}, {"один"}}, {"L_Item0"}},
        WalkCase{"empty probe item", {"L", K::ListBox, {}, {}, {"a", "", "c"}}, {}},
        WalkCase{"hex and signed numbers convert", {"L", K::ListBox, {}, {}, {"a", " -$1F"}}, {}},
        WalkCase{"empty list", {"L", K::ListBox}, {}},
        WalkCase{"radio group items without probe",
                 {"R", K::RadioGroup, "cap", {}, {"1", "2"}},
                 {"R_Caption", "R_Item0", "R_Item1"}},
        WalkCase{"labelled edit always two ids", {"LE", K::LabeledEdit, {}, "", {}, ""}, {"LE_Caption", "LE_Text"}},
        WalkCase{"mask edit", {"M", K::MaskEdit, {}, "__.__"}, {"M_Text"}},
        WalkCase{"tab sheet", {"T", K::TabSheet, " Журнал "}, {"T_Caption"}},
        WalkCase{"others take no id", {"G", K::Other, "grid", "t", {"a"}}, {}}),
    testing_support::byDescription);

// Leading blanks, a sign, "$" or "0x" hex and the full 32-bit range are accepted; trailing blanks,
// a lone "$", a doubled sign, letters and 2147483648 are not.
TEST(ConvertsToInteger, AsTheToolkitDoes) {
  for (const char* yes : {"0", "01", "-5", "+7", "  12", "$ff", "0x1A", "2147483647", "-2147483648"})
    EXPECT_TRUE(convertsToInteger(yes)) << yes;
  for (const char* no : {"", "a", "1 ", "1a", "2147483648", "РПД1", "$", "--1"})
    EXPECT_FALSE(convertsToInteger(no)) << no;
}

class LanguageFixture : public ::testing::Test {
 protected:
  // The form's ids are 1 for its caption, 2 for the label, 3 for the combo's text and 4 and 5 for
  // its items; the button's single blank takes none.
  void SetUp() override {
    form.name = "BootForm";
    form.caption = "Выбор";
    form.add({"Lbl", K::Label, "Метка"});
    form.add({"Btn", K::Button, " "});
    form.add({"Cmb", K::ComboBox, {}, "", {"все", "РПУ1"}});
    paths = {dir.path(), dir.file("JournalStation")};
  }
  // ApplyLanguage installs the failure formats for the whole program, so they are reset after each
  // test to keep one test's language out of the next.
  void TearDown() override { platform::useFailureFormats({}); }
  void writeIni(const QString& value) { dir.write("JournalStation.INI", "[Lang]\r\nDefault=" + value + "\r\n"); }

  TempFolder dir;
  FakeForm form;
  platform::ProgramPaths paths;
  LanguageTables tables;
};

TEST_F(LanguageFixture, EnglishTranslatesByWalkOrderAndAbsentIdsAreUsedUp) {
  writeIni("English");
  // Id 3 (the combo's text) is absent and id 4 is empty: both keep their text, id 5 still
  // belongs to the second item.
  dir.write("englng.lng", "1 \"Choice\"\n2 \"Label\"\n4 \"\"\n5 \"RPU1\"\n6 \"extra\"\n");
  // Message entries are numbered from 1000: entry 1324 is message 324.
  dir.write("engmess.lng", "1324 \"Quit?\"\n");
  // English filter words are ids 31 to 60, thirty in all, so id 61 lands nowhere and index 30
  // stays empty.
  dir.write("BySort.lng", "31 \"alarm\"\n30 \"russian\"\n60 \"last\"\n61 \"turkish\"\n");
  ApplyLanguage(paths, {&form}, tables);
  EXPECT_EQ(form.caption, "Choice");
  EXPECT_EQ(form.parts[0]->m_caption, "Label");
  EXPECT_EQ(form.parts[1]->m_caption, " ");
  EXPECT_EQ(form.parts[2]->m_text, "");
  EXPECT_EQ(form.parts[2]->m_items, QStringList({"все", "RPU1"}));
  EXPECT_EQ(tables.message(324), "Quit?");
  EXPECT_EQ(tables.filterWordBase, 31);
  EXPECT_EQ(tables.filterWords[0], "alarm");
  EXPECT_EQ(tables.filterWords[29], "last");
  EXPECT_EQ(tables.filterWords[30], "");
}

struct IniChoiceCase {
  const char* name;
  const char* value;  // nullptr: no INI file at all
  bool translated;
  int base;
};

class IniChoice : public LanguageFixture, public ::testing::WithParamInterface<IniChoiceCase> {};

TEST_P(IniChoice, OnlyExactNamesChooseALanguage) {
  if (GetParam().value) writeIni(GetParam().value);
  dir.write("ruslng.lng", "1 \"Рус\"\n");
  dir.write("englng.lng", "1 \"Eng\"\n");
  dir.write("rusmess.lng", "1218 \"Внимание\"\n");
  dir.write("engmess.lng", "1218 \"Attention\"\n");
  dir.write("BySort.lng", "0 \"zero\"\n1 \"one\"\n31 \"thirty-one\"\n");
  ApplyLanguage(paths, {&form}, tables);
  // Without an exact language name nothing is translated and the message table stays empty;
  // Russian words start at id 1 and English at id 31.
  EXPECT_EQ(form.caption != "Выбор", GetParam().translated);
  EXPECT_EQ(tables.message(218).isEmpty(), !GetParam().translated);
  EXPECT_EQ(tables.filterWordBase, GetParam().base);
  // With no language the filter words come from ids 0 to 29.
  EXPECT_EQ(tables.filterWords[0], GetParam().base == 0 ? "zero" : GetParam().base == 1 ? "one" : "thirty-one");
}

// A lower-case or shortened name, an empty value and a missing INI file all leave the form
// untranslated.
INSTANTIATE_TEST_SUITE_P(
    Table, IniChoice,
    ::testing::Values(IniChoiceCase{"Russian", "Russian", true, 1}, IniChoiceCase{"English", "English", true, 31},
                      IniChoiceCase{"LowerCase", "english", false, 0}, IniChoiceCase{"Shortened", "Russ", false, 0},
                      IniChoiceCase{"Empty", "", false, 0}, IniChoiceCase{"NoIniFile", nullptr, false, 0}),
    testing_support::byName);

// Messages take only ids 1000 to 1999, so 1999 lands at index 999 while 999 and 2000 are dropped;
// texts are cut to 149 characters and filter words to 99. Russian words start at id 1, so id 30 is
// index 29 and id 31 falls past the last index.
TEST_F(LanguageFixture, MessageTableLimits) {
  writeIni("Russian");
  dir.write("rusmess.lng",
            "1999 \"last\"\n2000 \"never\"\n999 \"never either\"\n1001 \"" + QString(200, u'ж') + "\"\n");
  dir.write("BySort.lng", "30 \"" + QString(150, u'w') + "\"\n31 \"not russian\"\n");
  ApplyLanguage(paths, {}, tables);
  EXPECT_EQ(tables.messageTexts[999], "last");
  EXPECT_EQ(tables.messageTexts[1].size(), 149);
  EXPECT_EQ(tables.messageTexts[0], "");
  EXPECT_EQ(tables.filterWords[29].size(), 99);
  EXPECT_EQ(tables.filterWords[30], "");
}

// A 150-character text is cut to 99, and a text of exactly 99 is kept whole.
TEST_F(LanguageFixture, FormTextsAreCutTo99Characters) {
  writeIni("Russian");
  dir.write("ruslng.lng", "1 \"" + QString(150, u'ж') + "\"\n2 \"" + QString(99, u'я') + "\"\n");
  ApplyLanguage(paths, {&form}, tables);
  EXPECT_EQ(form.caption, QString(99, u'ж'));
  EXPECT_EQ(form.parts[0]->m_caption, QString(99, u'я'));
}

// Turkish is a known choice with base 61, but with none of its libraries present the form keeps
// its texts and every message stays empty.
TEST_F(LanguageFixture, MissingLibrariesChangeNothing) {
  writeIni("Turkish");
  ApplyLanguage(paths, {&form}, tables);
  EXPECT_EQ(form.caption, "Выбор");
  EXPECT_EQ(tables.filterWordBase, 61);
  for (const QString& m : tables.messageTexts) EXPECT_TRUE(m.isEmpty());
}

// The program's own failure texts are those of the chosen message library; an entry it lacks,
// and every entry with no language chosen, is said in Russian, as the windows' design texts.
TEST_F(LanguageFixture, FailureTextsComeFromTheChosenLibraryElseInRussian) {
  using platform::Failure;
  writeIni("English");
  dir.write("engmess.lng", "1900 \"Unreadable %s: %s\"\n");
  ApplyLanguage(paths, {}, tables);
  EXPECT_EQ(platform::failureText(Failure::FileNotRead, {"a.rpt", "why"}), "Unreadable a.rpt: why");
  EXPECT_EQ(platform::failureText(Failure::FileNotWritten, {"a.rpt", "why"}), "Не удаётся создать файл \"a.rpt\". why");

  writeIni("none");
  LanguageTables fresh;
  ApplyLanguage(paths, {}, fresh);
  EXPECT_EQ(platform::failureText(Failure::FileNotRead, {"a.rpt", "why"}), "Не удаётся открыть файл \"a.rpt\". why");
}

TEST_F(LanguageFixture, GeneratedTablesLoadBackAsTheSameTexts) {
  // The header defines each symbol's id, and the string table pairs each symbol with its current
  // text.
  const TransTables generated = buildTransTables({&form});
  EXPECT_EQ(generated.header.first(), "#define rsBootForm_Caption 1");
  EXPECT_EQ(generated.strings.first(), "rsBootForm_Caption \"Выбор\"");
  const auto files = transTableFiles(paths);
  EXPECT_EQ(files.header, dir.file("JournalStation_outf.h"));
  ASSERT_EQ(writeTransTables(files, generated), "");
  // Header first, then the strings: a valid form-text library.
  writeIni("Russian");
  dir.writeBytes("ruslng.lng", dir.read("JournalStation_outf.h") + dir.read("JournalStation_outf.rc"));
  EXPECT_TRUE(dir.read("JournalStation_outf.rc").contains("\r\n"));
  form.caption = "changed";
  form.parts[0]->m_caption = "changed";
  ApplyLanguage(paths, {&form}, tables);
  EXPECT_EQ(form.caption, "Выбор");
  EXPECT_EQ(form.parts[0]->m_caption, "Метка");
  // Regenerating after the texts were restored from the generated library gives the same strings,
  // so the pair round-trips.
  EXPECT_EQ(buildTransTables({&form}).strings, generated.strings);
}

TEST_F(LanguageFixture, AFailedReplacementLeavesNoHalfPair) {
  const auto files = transTableFiles(paths);
  // A folder where the string table should go: the header cannot stay alone.
  ASSERT_TRUE(QDir(dir.path()).mkdir("JournalStation_outf.rc"));
  // Success is an empty string; a failure is the "cannot create" text with the file name and the
  // system's reason.
  const QString error = writeTransTables(files, buildTransTables({&form}));
  EXPECT_EQ(error, "Не удаётся создать файл \"" + files.strings + "\". Is a directory");
  EXPECT_FALSE(QFile::exists(files.header));
  // Only the folder in the strings' way is left.
  EXPECT_EQ(dir.entries(), QStringList{"JournalStation_outf.rc"});
}

TEST_F(LanguageFixture, OnAFullDiskBothEarlierTablesKeepTheirBytes) {
  const auto files = transTableFiles(paths);
  dir.writeBytes("JournalStation_outf.h", "old header");
  dir.writeBytes("JournalStation_outf.rc", "old strings");
  // Under a 20-byte file size limit the error names the header, so the header is the first of the
  // pair to fail.
  const QStringList answer = testing_support::runWithFileSizeLimit(
      20, [&] { return QStringList{writeTransTables(files, buildTransTables({&form}))}; });
  EXPECT_EQ(answer, QStringList{"Не удаётся создать файл \"" + files.header + "\". File too large"});
  // Both old files keep their bytes, and no other file is left beside them.
  EXPECT_EQ(dir.read("JournalStation_outf.h"), "old header");
  EXPECT_EQ(dir.read("JournalStation_outf.rc"), "old strings");
  EXPECT_EQ(dir.entries(), QStringList({"JournalStation_outf.h", "JournalStation_outf.rc"}));
}
