#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "station/link/LinkTypes.h"
#include "station/texts/LanguageTables.h"

namespace station {

// A text of the download: an entry of MessageTexts, or one of the few fixed texts.
struct DownloadText {
  int entry = -1;
  QString fixed;

  QString in(const LanguageTables& texts) const { return entry >= 0 ? texts.message(entry) : fixed; }
};

enum class TableKind { SectionNames, SectionPointers, AdditionalInfo, RegisteredDevices, Journal };

// One table of a system type's download, in reading order.
struct TableStep {
  TableKind kind;
  TableDescriptor DownloadTables::*descriptor;
  std::optional<DownloadText> statusBefore;
  DownloadText heading;  // the Memo1 line before the table
  // A failed block of this table has its own message and status; otherwise the failure ending.
  std::optional<DownloadText> blockFailureMessage;
  std::optional<DownloadText> blockFailureStatus;
};

// What differs between the three system types' downloads; everything else is one sequence.
struct DownloadVariant {
  SystemType type;
  QString readerProgram;  // empty: no hand-over to an external reader
  std::size_t directoryReplyLength;
  // The descriptors in directory order, three words each (number, address, length), and the
  // Memo1 format of each word.
  std::vector<TableDescriptor DownloadTables::*> directoryOrder;
  std::vector<DownloadText> directoryWordFormats;
  DownloadText blockWriteFailure;
  std::vector<TableStep> tables;
  bool runMessagesDuringJournal;
};

const DownloadVariant& downloadVariant(SystemType type);

}  // namespace station
