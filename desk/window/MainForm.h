#pragma once

#include <QMainWindow>
#include <array>
#include <memory>
#include <vector>

#include "desk/files/ColumnReport.h"
#include "desk/filter/EventFilter.h"
#include "desk/link/ReceptionController.h"
#include "desk/link/ReceptionWindow.h"
#include "desk/window/DeskContext.h"
#include "desk/window/FormComponents.h"
#include "platform/Dialogs.h"
#include "platform/TextGrid.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;

namespace platform {
class TextGridView;
}

namespace desk {

class TAboutForm;
class TArchiveSetForm;

// The desk's main window: the journal, filter and report pages, the link choice and the
// buttons of the reception and of the event files.
class TMainForm : public QMainWindow, public ReceptionWindow {
  Q_OBJECT
 public:
  TMainForm(DeskContext context, ReceptionDevices devices, QWidget* parent = nullptr);
  ~TMainForm() override;

  // The about and settings windows are created after this one and shown from its menu.
  void attachWindows(TAboutForm* about, TArchiveSetForm* settings);

  const FormComponents& components() const { return m_components; }
  QString statusText() const;
  QString versionText() const;

  // Settings (read and changed by the settings window) and the journal's state.
  int ArchiveDays = 366;
  bool ReportIsDoc = true;
  QString StartDir;
  bool JournalRead = false;
  bool JournalSaved = false;

  // Sets buttons and menu items by the active page.
  void PageControl1Change();
  void RadioButton1Click();
  void RadioButton2Click();
  void HelpButClick();
  void RusLangClick();
  void EnglLangClick();

  // Event files: the whole journal, the filter's selection, opening.
  enum class SaveOutcome { Saved, NothingToSave, Cancelled, Failed };
  SaveOutcome SaveAsButtonClick();
  void LoadButtonClick();
  // Merges the journal with a chosen event file into the archive event file.
  void SaveSyncButClick();

  // The filter page.
  void RunSearchClick();
  void ByZoneClick(bool ticked);
  void ZoneAllClick(bool ticked);
  void ByDateClick(bool ticked);
  void ByEventClick(bool ticked);
  void BySystemClick(bool ticked);
  void RpuClick(bool ticked);
  void RpdClick(bool ticked);
  // The criteria as the page shows them.
  EventFilter currentFilter() const;

  // ReceptionWindow
  bool comPortChosen() const override;
  int portNumberIndex() const override;
  int speedIndex() const override;
  void setReadButtonEnabled(bool enabled) override;
  void setCancelButtonEnabled(bool enabled) override;
  void setPageControlEnabled(bool enabled) override;
  void setPortNumberEnabled(bool enabled) override;
  void setSpeedEnabled(bool enabled) override;
  void showJournalPage() override;
  void setBusyCursor(bool busy) override;
  void setProgress(int percent) override;
  void setStatusText(const QString& text) override;
  platform::TextGrid& journalGrid() override { return *m_journal; }
  platform::TextGrid& reportGrid() override { return *m_report; }
  platform::Dialogs& dialogs() override { return m_context.dialogs; }
  void decodeJournalImage(ReceivedJournal journal) override;
  void setJournalRead(bool read) override { JournalRead = read; }
  void setJournalSaved(bool saved) override { JournalSaved = saved; }

  // The file dialogs of the event files and the synchronisation.
  platform::FileDialogRequest SaveDialog1;
  platform::FileDialogRequest SaveDialog2;
  platform::FileDialogRequest OpenDialog1;
  platform::FileDialogRequest OpenDialog2;

 signals:
  // The window has closed: the program ends.
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Writes the whole journal to an event file; run by the close question as well.
  virtual SaveOutcome SaveButtonClick();

 private:
  void buildForm();
  // A page holding one grid: the journal and the report pages.
  QWidget* buildGridPage(const char* pageName, const char* gridName, platform::TextGrid*& model,
                         platform::TextGridView*& view);
  QWidget* buildFilterPage();
  QWidget* buildLinkPanel();
  void buildMenu();
  void connectHandlers();
  void fillPeriodLists();
  void disableFilterControls();
  // Asks about unsaved events; true when the window may close.
  bool FormClose();
  void ReadButtonClick();
  void CancelButtonClick();
  void connectFileHandlers();
  void connectFilterHandlers();
  // Writes the rows of `grid` to the event file the user names in `dialog`, and its column
  // report beside it; `reportName` receives the report's name.
  SaveOutcome saveEventFile(const platform::TextGrid& grid, ReportSource source, platform::FileDialogRequest& dialog,
                            QString& reportName);
  QString defaultFileName(const QString& prefix) const;
  // Shows the corrected upper bounds of a search in their lists.
  void showCorrections(const EventFilter& filter);
  void setSwitchesEnabledRunSearch();

  DeskContext m_context;
  FormComponents m_components;
  platform::TextGrid* m_journal;
  platform::TextGrid* m_report;
  TAboutForm* m_about = nullptr;
  TArchiveSetForm* m_settings = nullptr;
  std::unique_ptr<ReceptionController> m_reception;
  bool m_busy = false;

  QLabel* Label1 = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet1 = nullptr;
  QWidget* TabSheet2 = nullptr;
  QWidget* TabSheet3 = nullptr;
  platform::TextGridView* StringGrid1 = nullptr;
  platform::TextGridView* StringGrid2 = nullptr;
  QStatusBar* MainStatusBar = nullptr;
  QLabel* m_statusPanel = nullptr;
  QProgressBar* pb1 = nullptr;
  QRadioButton* RadioButton1 = nullptr;
  QRadioButton* RadioButton2 = nullptr;
  QComboBox* PortNumber = nullptr;
  QComboBox* Speed = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* ReadButton = nullptr;
  QPushButton* SaveButton = nullptr;
  QPushButton* LoadButton = nullptr;
  QPushButton* SaveSyncBut = nullptr;
  QPushButton* SaveAsButton = nullptr;
  QPushButton* HelpBut = nullptr;
  std::array<QListWidget*, 4> m_listBoxes{};

  // Filter page
  QCheckBox* BySystem = nullptr;
  QCheckBox* ByZone = nullptr;
  QCheckBox* ByDate = nullptr;
  QCheckBox* ByEvent = nullptr;
  QCheckBox* Pult = nullptr;
  QCheckBox* Rpu = nullptr;
  std::array<QCheckBox*, 4> RpuN{};
  QCheckBox* Rpd = nullptr;
  QComboBox* Rpd1 = nullptr;
  QComboBox* Rpd2 = nullptr;
  QLabel* from = nullptr;
  QLabel* to = nullptr;
  QCheckBox* Gsm = nullptr;
  QCheckBox* unit734 = nullptr;
  QCheckBox* ZoneAll = nullptr;
  std::array<QCheckBox*, 16> ZoneN{};
  QComboBox* DateFrom = nullptr;
  QComboBox* DateTo = nullptr;
  QComboBox* MonthFrom = nullptr;
  QComboBox* MonthTo = nullptr;
  QComboBox* YearFrom = nullptr;
  QComboBox* YearTo = nullptr;
  std::vector<QCheckBox*> m_eventBoxes;
  QPushButton* RunSearch = nullptr;

  // Menu
  QAction* Open = nullptr;
  QAction* Save = nullptr;
  QAction* SaveChosen = nullptr;
  QAction* SaveSync = nullptr;
  QAction* Exit = nullptr;
  QAction* ArchiveSet = nullptr;
  QAction* RusLang = nullptr;
  QAction* EnglLang = nullptr;
  QAction* TatarLang = nullptr;
  QAction* N7 = nullptr;
  QAction* About = nullptr;
};

}  // namespace desk
