/*
 * Builds the download descriptions of the three system types once and hands out the one for a
 * given type. Q and NXM share the five-table description and differ only in the reader program and
 * in whether window messages run during the journal. NX reads only the additional-information and
 * journal tables.
 */
#include "station/link/DownloadVariant.h"

namespace station {

namespace {

// An entry is looked up in the message texts; a fixed text gets entry -1, which makes
// DownloadText::in return the text itself.
DownloadText entry(int index) { return DownloadText{index, {}}; }
DownloadText fixed(const char* text) { return DownloadText{-1, QString::fromUtf8(text)}; }

std::vector<DownloadText> entries(std::initializer_list<int> indexes) {
  std::vector<DownloadText> out;
  for (int i : indexes) out.push_back(entry(i));
  return out;
}

// The Q and NXM windows read five tables; they differ only in the hand-over and the message run.
DownloadVariant fiveTableVariant(SystemType type, QString reader, bool runMessages) {
  // Fifteen formats, three for each descriptor of directoryOrder below and in the same order; the
  // three SectNames formats are fixed texts.
  std::vector<DownloadText> words = entries({254, 255, 256});
  words.push_back(fixed("Номер таблицы SectNames - %d"));
  words.push_back(fixed("Абсолютный адрес SectNames - %d"));
  words.push_back(fixed("Длина таблицы SectNames - %d"));
  for (int i : {369, 370, 371, 363, 364, 365, 366, 367, 368}) words.push_back(entry(i));

  const DownloadText journalReadFailed = fixed("Ошибка чтения журнaла!");
  const DownloadText journalReadFailedStatus = fixed("Ошибка чтения журнaла событий!");
  // A 34-byte reply leaves room for the 15 words after two leading bytes, plus two bytes at the
  // end. Tables are read in a different order from the directory: section names first and the
  // journal last. Only section names and additional information have their own block-failure
  // texts.
  return DownloadVariant{type,
                         std::move(reader),
                         34,
                         {&DownloadTables::JournalDescriptor, &DownloadTables::SectionNameDescriptor,
                          &DownloadTables::SectionPointerDescriptor, &DownloadTables::AdditionalInfoDescriptor,
                          &DownloadTables::DeviceDescriptor},
                         std::move(words),
                         fixed("Не могу отправить команду чтения таблицы !"),
                         {
                             {TableKind::SectionNames, &DownloadTables::SectionNameDescriptor, entry(139), entry(375),
                              entry(322), entry(322)},
                             {TableKind::SectionPointers, &DownloadTables::SectionPointerDescriptor, std::nullopt,
                              fixed("Таблица указателей имен разделов"), std::nullopt, std::nullopt},
                             {TableKind::AdditionalInfo, &DownloadTables::AdditionalInfoDescriptor, std::nullopt,
                              fixed("Таблица дополнительной информации"), journalReadFailed, journalReadFailedStatus},
                             {TableKind::RegisteredDevices, &DownloadTables::DeviceDescriptor, std::nullopt,
                              fixed("Таблица информации о зарег-ых приборах"), std::nullopt, std::nullopt},
                             {TableKind::Journal, &DownloadTables::JournalDescriptor, std::nullopt,
                              fixed("Сам журнал событий"), std::nullopt, std::nullopt},
                         },
                         runMessages};
}

DownloadVariant nxVariant() {
  // Two descriptors give six directory words, so the reply is 2 + 12 + 2 = 16 bytes; NX hands over
  // to add2.exe and runs no messages during the journal.
  return DownloadVariant{SystemType::NX,
                         QStringLiteral("add2.exe"),
                         16,
                         {&DownloadTables::JournalDescriptor, &DownloadTables::AdditionalInfoDescriptor},
                         entries({254, 255, 256, 257, 258, 259}),
                         entry(260),
                         {
                             {TableKind::AdditionalInfo, &DownloadTables::AdditionalInfoDescriptor, std::nullopt,
                              entry(302), std::nullopt, std::nullopt},
                             {TableKind::Journal, &DownloadTables::JournalDescriptor, std::nullopt, entry(305),
                              std::nullopt, std::nullopt},
                         },
                         false};
}

}  // namespace

const DownloadVariant& downloadVariant(SystemType type) {
  // Each variant is built on the first call and lives for the rest of the program, so the
  // reference that DeviceCommands keeps stays valid.
  static const DownloadVariant q = fiveTableVariant(SystemType::Q, {}, true);
  static const DownloadVariant nx = nxVariant();
  static const DownloadVariant nxm = fiveTableVariant(SystemType::NXM, QStringLiteral("add1.exe"), false);
  return forSystemType(type, q, nx, nxm);
}

}  // namespace station
