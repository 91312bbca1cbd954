#pragma once

#include <QDialog>
#include <cstdint>
#include <vector>

#include "platform/TextGrid.h"
#include "station/app/FormResource.h"
#include "station/app/StationServices.h"
#include "station/app/SystemVariant.h"
#include "station/link/LinkTypes.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTabWidget;

namespace platform {
class TextGridView;
}

namespace station {

// The window of one system type (Зорган-Q, Зорган-НХ or Зорган-НХ-М). The three share this
// class; what differs is the variant.
class SystemTypeWindow : public QDialog {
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
  QPlainTextEdit* Memo1 = nullptr;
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

  // The download buffer behind tmpListB: one byte per item. The list box shows it while visible.
  std::vector<std::uint8_t>& downloadBuffer() { return m_downloadBuffer; }
  void downloadBufferChanged();

  // The link and download state: the parsed device tables, the device search's outcome.
  DownloadTables& tables() { return m_tables; }
  bool LinkOpen = false;
  int DeviceCount = 0;

  void FormShow();
  void FormKeyDown(int key);
  void HelpButtonClick();
  void COMChBClick(QCheckBox* clicked);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void buildJournalPage();
  void buildFilterPage();
  void buildReportPage();
  void buildSideColumn(class QVBoxLayout* side);
  void setTitles(platform::TextGrid& grid);
  platform::TextGridView* makeGridView(platform::TextGrid& grid, const QString& name, QWidget* parent);

  const SystemVariant& m_variant;
  StationServices m_services;
  FormResource m_form;
  QString m_workDir;
  platform::TextGrid m_mainGrid{7, 15};
  platform::TextGrid m_reportGrid{7, 15};
  std::vector<std::uint8_t> m_downloadBuffer;
  DownloadTables m_tables;
};

}  // namespace station
