#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "platform/Sleeper.h"
#include "platform/usb/DeviceBus.h"
#include "station/link/DeviceCommands.h"
#include "station/link/DeviceLink.h"
#include "station/link/DownloadVariant.h"
#include "station/link/DownloadWindow.h"

namespace station {

// The download behind "Считать" of the three system-type windows: one sequence, the system
// type's tables and texts as data. It owns the link state, the parsed tables and the download
// buffer until the window closes.
class JournalDownload {
 public:
  JournalDownload(SystemType type, DownloadWindow& window, platform::Dialogs& dialogs, platform::DeviceBus& bus,
                  platform::Sleeper& sleeper, platform::Shell& shell, const LanguageTables& texts,
                  QString programFolder);

  // The whole download (or the hand-over to the external reader); refused while one runs.
  void GetJournalButtonClick();
  // The window's close: releases the pipes and the parsed tables. False while a download runs:
  // the window must then stay open.
  bool FormClose();
  // A download is running (the Q window lets messages run meanwhile): the window refuses archive
  // operations and closing while this holds.
  bool busy() const { return m_busy; }

  void SetProgress(int percent);
  void SetStatusText(const QString& text);

  const DownloadTables& tables() const { return m_tables; }
  // tmpListB: the table read last, after a download the journal.
  const std::vector<std::uint8_t>& tmpListB() const { return m_tmpListB; }
  const DeviceLink& link() const { return m_link; }
  SystemType systemType() const { return m_variant.type; }

 private:
  enum class TableOutcome { Ok, BlockFailed, Empty };

  void download();
  TableOutcome readTable(const TableStep& step);
  void parseTable(TableKind kind);
  void failureEnding();
  void finishingSteps(bool journalRead);
  void HandOverToReader();
  void clearBuffer();
  void trace(const QString& line) { m_window.appendTrace(line); }
  void showMessage(const QString& text);
  QString text(int entry) const { return m_texts.message(entry); }

  const DownloadVariant& m_variant;
  DownloadWindow& m_window;
  platform::Dialogs& m_dialogs;
  platform::Sleeper& m_sleeper;
  platform::Shell& m_shell;
  const LanguageTables& m_texts;
  QString m_programFolder;
  DeviceLink m_link;
  DeviceCommands m_commands;
  DownloadTables m_tables;
  std::vector<std::uint8_t> m_tmpListB;
  bool m_busy = false;
};

}  // namespace station
