#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "platform/ProgramPaths.h"
#include "station/texts/FormWalk.h"
#include "station/texts/LanguageTables.h"

namespace station {

// The choice of the INI file (section Lang, key Default), compared exactly.
struct LanguageChoice {
  QString formLibrary;     // "ruslng.lng"
  QString messageLibrary;  // "rusmess.lng"
  int filterWordBase = 0;
  QString toolkitLanguage;  // "ru"; empty keeps the toolkit's own English
};
// Nothing for a value that names no language (a missing INI file reads as "Error").
std::optional<LanguageChoice> chooseLanguage(const QString& iniValue);

// Buffer sizes of the string lookups: texts are cut to one character less.
inline constexpr int kFormTextBuffer = 100;
inline constexpr int kMessageBuffer = 150;
inline constexpr int kFilterWordBuffer = 100;
inline constexpr QStringView kFilterWordLibrary = u"BySort.lng";

// Reads the language chosen in the program's INI file, translates every window's texts
// and the toolkit's own texts (when a language is chosen), fills the message and filter-word
// tables and puts the failure texts of the message library in force. Libraries that are missing
// hold no strings; nothing is reported.
void ApplyLanguage(const platform::ProgramPaths& paths, const std::vector<TranslatableForm*>& forms,
                   LanguageTables& tables);

// The two source tables of a form-text library: line n of each belongs to string id n.
struct TransTables {
  QStringList header;   // "#define rsBootForm_Caption 1"
  QStringList strings;  // "rsBootForm_Caption \"Выбор типа системы для загрузки\""
};
TransTables buildTransTables(const std::vector<TranslatableForm*>& forms);

struct TransTableFiles {
  QString header;   // <program>_outf.h
  QString strings;  // <program>_outf.rc
};
TransTableFiles transTableFiles(const platform::ProgramPaths& paths);

// Writes both files in code page 1251 with CR LF, or neither: both are complete on the disk
// before either replaces its file. Empty on success, else the file and the system's reason.
QString writeTransTables(const TransTableFiles& files, const TransTables& tables);

}  // namespace station
