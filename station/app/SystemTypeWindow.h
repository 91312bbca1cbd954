#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/TextGrid.h"
#include "station/app/FormResource.h"
#include "station/app/StationServices.h"
#include "station/app/SystemVariant.h"
#include "station/archive/ArchiveActions.h"
#include "station/archive/ArchiveDb.h"
#include "station/archive/ReportFile.h"
#include "station/archive/ReportQuery.h"
#include "station/archive/SpreadsheetExport.h"
#include "station/link/DownloadWindow.h"
#include "station/link/JournalDownload.h"
#include "station/link/LinkTypes.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTabWidget;

namespace platform {
class TextGridView;
class TraceMemo;
}  // namespace platform

namespace station {

// The window of one system type (Зорган-Q, Зорган-НХ or Зорган-НХ-М). The three share this
// class; what differs is the variant.
class SystemTypeWindow : public QDialog, private DownloadWindow, private ReportFileWindow {
  Q_OBJECT
 public:
  SystemTypeWindow(SystemType type, StationServices services, QWidget* parent = nullptr);
  ~SystemTypeWindow() override;

  const SystemVariant& variant() const { return m_variant; }
  FormResource& form() { return m_form; }
  QString WorkDir() const { return m_workDir; }

  platform::TextGrid& journalGrid() { return m_mainGrid; }
  platform::TextGrid& reportGrid() { return m_reportGrid; }
  QTabWidget* MainPageC = nullptr;
  platform::TraceMemo* Memo1 = nullptr;
  QListWidget* tmpListB = nullptr;
  QStatusBar* MainStatusB = nullptr;
  QProgressBar* pb1 = nullptr;
  QCheckBox* USBChB = nullptr;
  QCheckBox* COMChB = nullptr;     // not in the Q window
  QCheckBox* USB629ChB = nullptr;  // not in the Q window
  QPushButton* GetJournalButton = nullptr;
  QPushButton* SaveButton = nullptr;
  QPushButton* OpenButton = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* Button3 = nullptr;  // not in the Q window
  QPushButton* HelpButton = nullptr;
  QPushButton* ArcSaveButton = nullptr;
  QPushButton* ArcLoadButton = nullptr;
  QPushButton* CreateReportButton = nullptr;

  // The report filter page.
  QCheckBox* BySystem = nullptr;
  QCheckBox* ByZone = nullptr;
  QCheckBox* ByDate = nullptr;
  QCheckBox* ByEvent = nullptr;
  QGroupBox* GroupBoxSystem = nullptr;
  QCheckBox* Pult = nullptr;
  QCheckBox* Rpu = nullptr;
  QCheckBox* Rpd = nullptr;
  QCheckBox* Gsm = nullptr;
  QCheckBox* unit734 = nullptr;
  QComboBox* RpuCmB = nullptr;
  QComboBox* RpdCmB = nullptr;
  QGroupBox* GroupBoxPart = nullptr;
  QLabel* PartNameLabel = nullptr;    // not in the NX window
  QLineEdit* PartNameEdit = nullptr;  // not in the NX window
  QLabel* ObjNameLabel = nullptr;     // the NX window only
  QLineEdit* ObjNameEdit = nullptr;   // the NX window only
  QGroupBox* GroupBoxDate = nullptr;
  QComboBox* DateFrom = nullptr;
  QComboBox* MonthFrom = nullptr;
  QComboBox* YearFrom = nullptr;
  QComboBox* DateTo = nullptr;
  QComboBox* MonthTo = nullptr;
  QComboBox* YearTo = nullptr;
  QGroupBox* GroupBoxEvent = nullptr;
  // The window's event boxes, top to bottom.
  const std::vector<QCheckBox*>& eventBoxes() const { return m_eventBoxes; }

  // The download buffer behind tmpListB: one byte per item, after a download the journal in
  // shown order. The list box shows it while visible.
  const std::vector<std::uint8_t>& downloadBuffer() const { return m_downloadBuffer; }
  // The link and download state (pipes, parsed device tables) lives in the download.
  const JournalDownload& download() const { return m_download; }

  void FormShow();
  void GetJournalButtonClick();
  void ArcSaveButtonClick();
  void ArcLoadButtonClick();
  // The window is about to close: false keeps it open (a download is running).
  bool FormClose();
  void reject() override;
  void FormKeyDown(int key);
  void HelpButtonClick();
  void COMChBClick(QCheckBox* clicked);
  // The four mode boxes, for the box the user clicked.
  void BySystemClick(QCheckBox* clicked);
  void PultClick();
  void RpuClick();
  void RpdClick();
  void GsmClick();
  void unit734Click();
  // Empties the report grid below its title row.
  void ClearReportGrid();
  void CreateReportButtonClick();
  void SaveButtonClick();
  void OpenButtonClick();
  // "Экспорт в Excel": Button2 in the Q window, Button3 in the others.
  void ExportButtonClick();
  // The report the filter page describes now.
  ReportCriteria reportCriteria() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  static constexpr int kReportPage = 2;  // MainPageC's page of the report grid

  void buildJournalPage();
  void buildFilterPage();
  void buildReportPage();
  void buildSideColumn(class QVBoxLayout* side);
  void setTitles(platform::TextGrid& grid);
  platform::TextGridView* makeGridView(platform::TextGrid& grid, const QString& name, QWidget* parent);
  void downloadBufferChanged();
  void fillDownloadBufferView();
  void connectFilterPage();
  QLabel* nameLabel() const { return PartNameLabel ? PartNameLabel : ObjNameLabel; }
  QLineEdit* nameEdit() const { return PartNameEdit ? PartNameEdit : ObjNameEdit; }
  std::array<QComboBox*, 6> dateCombos() const { return {DateFrom, MonthFrom, YearFrom, DateTo, MonthTo, YearTo}; }

  // DownloadWindow
  void clearJournalGrid() override;
  void setProgress(int percent) override;
  void setStatusText(const QString& text) override;
  void appendTrace(const QString& line) override;
  void downloadBufferCleared() override;
  void downloadBufferAppended(std::span<const std::uint8_t> bytes) override;
  void processPendingMessages() override;
  void decodeJournal(const std::vector<std::uint8_t>& journal, const DownloadTables& tables) override;
  void enableArcSaveButton(std::uint16_t journalVector, int journalRecords) override;
  void disableArcSaveButton() override;
  void refreshCurrentTable() override;
  bool comLinkChecked() const override;
  bool k629LinkChecked() const override;
  void closeWindow() override;

  // ReportFileWindow (setStatusText, refreshCurrentTable and disableArcSaveButton serve both)
  void setTrace(QString lines) override;
  void showJournalPage() override;

  const SystemVariant& m_variant;
  StationServices m_services;
  FormResource m_form;
  QString m_workDir;
  platform::TextGrid m_mainGrid{7, 15};
  platform::TextGrid m_reportGrid{7, 15};
  std::vector<std::uint8_t> m_downloadBuffer;
  std::vector<QCheckBox*> m_eventBoxes;
  platform::TextGridView* m_mainView = nullptr;
  platform::TextGridView* m_reportView = nullptr;
  ArchiveDb m_db;
  ArchiveActions m_archive;
  JournalDownload m_download;
  std::unique_ptr<ReportFile> m_reportFile;  // made once WorkDir is known
  SpreadsheetExport m_export;
};

}  // namespace station
