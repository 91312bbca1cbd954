#include <QPushButton>
#include <QTabWidget>

#include "platform/ui/TextGridView.h"
#include "platform/ui/TraceMemo.h"
#include "station/app/SystemTypeWindow.h"

// The file, export and archive buttons of the system-type window.
namespace station {

void SystemTypeWindow::SaveButtonClick() {
  // The journal grid is being refilled: a file of it would hold half a download.
  if (m_download.busy()) return;
  m_reportFile->SaveButtonClick(m_mainGrid);
}

void SystemTypeWindow::OpenButtonClick() {
  if (m_download.busy()) return;
  m_reportFile->OpenButtonClick(m_mainGrid);
}

void SystemTypeWindow::ExportButtonClick() {
  if (m_download.busy()) return;
  // The grid of the page on view; the filter page has none.
  const int page = MainPageC->currentIndex();
  if (page != 0 && page != kReportPage) return;
  platform::TextGridView* view = page == 0 ? m_mainView : m_reportView;
  const platform::TextGrid& grid = page == 0 ? m_mainGrid : m_reportGrid;
  std::vector<int> widths;
  for (int c = 0; c < grid.cols(); ++c) widths.push_back(view->columnWidth(c));
  m_export.exportGrid(grid, widths);
}

void SystemTypeWindow::setTrace(QString lines) { Memo1->setPlainText(std::move(lines)); }

void SystemTypeWindow::showJournalPage() { MainPageC->setCurrentIndex(0); }

void SystemTypeWindow::ArcSaveButtonClick() {
  if (m_download.busy()) return;
  m_archive.ArcSaveButtonClick(m_mainGrid);
  ArcSaveButton->setEnabled(m_archive.saveEnabled());
}

void SystemTypeWindow::ArcLoadButtonClick() {
  if (m_download.busy()) return;
  if (m_archive.ArcLoadButtonClick(m_mainGrid)) ArcSaveButton->setEnabled(false);
}

}  // namespace station
