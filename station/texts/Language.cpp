/*
 * Applies the language named in the INI file to the windows and the message tables, and builds and
 * writes the source tables that a form-text library is made from. ApplyLanguage and
 * buildTransTables both number texts through collectTextSlots, giving the i-th slot the id i+1.
 * Because of this, a library built from the written tables matches the walk the loader does.
 */
#include "station/texts/Language.h"

#include <QFile>

#include "platform/FailureTexts.h"
#include "platform/IniFile.h"
#include "platform/StringLibrary.h"
#include "platform/TextFile.h"
#include "platform/ToolkitTranslation.h"

namespace station {

std::optional<LanguageChoice> chooseLanguage(const QString& iniValue) {
  if (iniValue == QStringLiteral("Russian")) return LanguageChoice{"ruslng.lng", "rusmess.lng", 1, "ru"};
  // Each language's filter words take 30 ids starting at its base, so English looks up ids 31 to
  // 60.
  if (iniValue == QStringLiteral("English")) return LanguageChoice{"englng.lng", "engmess.lng", 31, {}};
  if (iniValue == QStringLiteral("Turkish")) return LanguageChoice{"turklng.lng", "turkmess.lng", 61, "tr"};
  return std::nullopt;
}

void ApplyLanguage(const platform::ProgramPaths& paths, const std::vector<TranslatableForm*>& forms,
                   LanguageTables& tables) {
  using platform::StringLibrary;
  const QString value = platform::IniFile(paths.withExtension(QStringLiteral(".INI")))
                            .readString(QStringLiteral("Lang"), QStringLiteral("Default"), QStringLiteral("Error"));
  const StringLibrary filterLibrary = StringLibrary::load(paths.inFolder(kFilterWordLibrary.toString()));
  StringLibrary formLibrary;
  StringLibrary messageLibrary;
  const auto choice = chooseLanguage(value);
  // The toolkit translation is set on every run; it falls back to the toolkit's own English when
  // no language matches.
  platform::useToolkitTranslation(choice ? choice->toolkitLanguage : QString());
  if (choice) {
    formLibrary = StringLibrary::load(paths.inFolder(choice->formLibrary));
    messageLibrary = StringLibrary::load(paths.inFolder(choice->messageLibrary));
    // With no match, the base keeps whatever value tables already held.
    tables.filterWordBase = choice->filterWordBase;

    const std::vector<TextSlot> textSlots = collectTextSlots(forms);
    for (std::size_t i = 0; i < textSlots.size(); ++i) {
      QString text;
      // Only a lookup that returns more than 0 replaces a text, so a missing entry leaves the
      // design text in place.
      if (formLibrary.lookup(static_cast<int>(i) + 1, kFormTextBuffer, text) > 0) textSlots[i].replace(text);
    }
  }
  // Without a chosen language the message library is empty, so every message keeps its current
  // text. Message i is looked up as id 1000 + i, so message 5 is id 1005.
  for (int i = 0; i < static_cast<int>(tables.messageTexts.size()); ++i) {
    QString text;
    if (messageLibrary.lookup(1000 + i, kMessageBuffer, text) > 0) tables.messageTexts[i] = text;
  }
  for (int i = 0; i < 30; ++i) {
    QString text;
    // The filter library is loaded whatever the language choice.
    if (filterLibrary.lookup(tables.filterWordBase + i, kFilterWordBuffer, text) > 0) tables.filterWords[i] = text;
  }
  // The program's own failure texts in the chosen language; with none, or an entry the library
  // lacks, in the Russian of the windows' design.
  platform::FailureFormats failures;
  for (int i = 0; i < platform::kFailureCount; ++i) failures[i] = tables.message(kFailureTextsFirst + i);
  platform::useFailureFormats(failures);
}

TransTables buildTransTables(const std::vector<TranslatableForm*>& forms) {
  TransTables tables;
  const std::vector<TextSlot> textSlots = collectTextSlots(forms);
  for (std::size_t i = 0; i < textSlots.size(); ++i) {
    // The first slot gets id 1, matching the id ApplyLanguage looks it up by.
    tables.header.append(QStringLiteral("#define ") + textSlots[i].symbol + u' ' + QString::number(i + 1));
    tables.strings.append(textSlots[i].symbol + QStringLiteral(" \"") + textSlots[i].text + u'"');
  }
  return tables;
}

TransTableFiles transTableFiles(const platform::ProgramPaths& paths) {
  const QString stem = paths.inFolder(paths.baseNameWithoutExe());
  return {stem + QStringLiteral("_outf.h"), stem + QStringLiteral("_outf.rc")};
}

QString writeTransTables(const TransTableFiles& files, const TransTables& tables) {
  platform::FileReplacement header(files.header);
  platform::FileReplacement strings(files.strings);
  // Both new contents are written before either file is replaced, so a write failure leaves both
  // old files untouched.
  if (auto r = header.write(platform::encodeTextLines(tables.header)); !r.ok) return r.message();
  if (auto r = strings.write(platform::encodeTextLines(tables.strings)); !r.ok) return r.message();
  // If the header commit fails, the function returns before the strings file is replaced.
  if (auto r = header.commit(); !r.ok) return r.message();
  if (auto r = strings.commit(); !r.ok) {
    QFile::remove(files.header);  // never leave one table without the other
    return r.message();
  }
  return {};
}

}  // namespace station
