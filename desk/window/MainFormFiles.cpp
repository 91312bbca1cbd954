/*
 * Wires the save, save-selection and open buttons and their menu items to the handlers here. Both
 * saves go through saveEventFile, which asks for a name, turns a grid's data rows into event
 * lines, writes them and then writes a column report under a derived name beside them. Opening
 * empties the journal and report grids, loads the file and rebuilds the journal from its lines.
 * The handlers share the form's dialog requests, JournalSaved and ReportIsDoc.
 */
#include <QAction>
#include <QFileInfo>
#include <QPushButton>

#include "desk/files/ColumnReport.h"
#include "desk/files/EventFile.h"
#include "desk/window/MainForm.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/TextGridView.h"

// The event-file handlers of the main window: saving the journal or the selection, opening.
namespace desk {
namespace {

const QString kNothingToSave = QStringLiteral("Нет событий для записи!");
const QString kNotOurFile = QStringLiteral("Выбранный файл не соответствует программе!");

// Row 0 holds the titles and column 0 the row numbers, so both are skipped; a grid of 3 rows gives
// 2 lines.
QStringList gridRowLines(const platform::TextGrid& grid) {
  QStringList lines;
  for (int r = 1; r < grid.rows(); ++r) lines.append(RowLine(grid.rowTexts(r).mid(1)));
  return lines;
}

// Opening starts from two empty rows; the row numbers in column 0 stay.
void emptyGrid(platform::TextGrid& grid) {
  for (int r = 1; r < grid.rows(); ++r) {
    // Every data cell is blanked before the grid shrinks, so the row that is kept carries no text
    // from before.
    for (int c = 1; c < grid.cols(); ++c) grid.setCell(c, r, {});
  }
  grid.setRows(2);
}

}  // namespace

// Each button and its menu item call the same handler, and the clicked or triggered flag is
// ignored, so both routes act alike.
void TMainForm::connectFileHandlers() {
  platform::Dialogs& d = m_context.dialogs;
  using platform::connectGuarded;
  connectGuarded(SaveButton, &QPushButton::clicked, this, d, [this](bool) { SaveButtonClick(); });
  connectGuarded(Save, &QAction::triggered, this, d, [this](bool) { SaveButtonClick(); });
  connectGuarded(SaveAsButton, &QPushButton::clicked, this, d, [this](bool) { SaveAsButtonClick(); });
  connectGuarded(SaveChosen, &QAction::triggered, this, d, [this](bool) { SaveAsButtonClick(); });
  connectGuarded(LoadButton, &QPushButton::clicked, this, d, [this](bool) { LoadButtonClick(); });
  connectGuarded(Open, &QAction::triggered, this, d, [this](bool) { LoadButtonClick(); });
  connectGuarded(SaveSyncBut, &QPushButton::clicked, this, d, [this](bool) { SaveSyncButClick(); });
  connectGuarded(SaveSync, &QAction::triggered, this, d, [this](bool) { SaveSyncButClick(); });
}

// The day is not zero-padded: on day 5 the prefix "report-NXM_" becomes "report-NXM_5-" followed
// by MonthName of the month.
QString TMainForm::defaultFileName(const QString& prefix) const {
  return prefix + QString::number(m_context.today.day()) + u'-' + MonthName(m_context.today.month());
}

TMainForm::SaveOutcome TMainForm::saveEventFile(const platform::TextGrid& grid, ReportSource source,
                                                platform::FileDialogRequest& dialog, QString& reportName) {
  const QString fileName = m_context.dialogs.saveFileName(dialog);
  // An empty name is the dialog's cancel; nothing is written.
  if (fileName.isEmpty()) return SaveOutcome::Cancelled;
  const QStringList lines = gridRowLines(grid);
  const platform::WriteResult events = EventFile::save(fileName, lines);
  if (!events.ok) {
    m_context.dialogs.showError(events.message());
    return SaveOutcome::Failed;
  }
  // Once the events are written, a failed report still returns Failed, but JournalSaved stays set.
  reportName = ReportFileName(fileName, ReportIsDoc);
  // The events are kept once the event file is written; the report only shows them.
  if (source == ReportSource::Journal) JournalSaved = true;
  // The report is built from the same lines that went into the event file.
  const platform::WriteResult report = platform::writeTextLines(reportName, ColumnReport(source, reportName, lines));
  if (!report.ok) {
    m_context.dialogs.showError(report.message());
    return SaveOutcome::Failed;
  }
  return SaveOutcome::Saved;
}

TMainForm::SaveOutcome TMainForm::SaveButtonClick() {
  // The first data cell of the first row is empty when nothing was read or opened, as emptyGrid
  // leaves it.
  if (m_journal->cell(1, 1).isEmpty()) {
    m_context.dialogs.messageBox(kNothingToSave, kApplicationTitle, platform::style::kOk);
    return SaveOutcome::NothingToSave;
  }
  // The caption and default name are set again on every call, replacing whatever the dialog held
  // from an earlier save.
  SaveDialog1.caption = QStringLiteral("Сохранить всё содержимое журнала");
  SaveDialog1.fileName = defaultFileName(QStringLiteral("report-NXM_"));
  QString reportName;
  const SaveOutcome outcome = saveEventFile(*m_journal, ReportSource::Journal, SaveDialog1, reportName);
  if (outcome == SaveOutcome::Saved) {
    setStatusText(QStringLiteral("Запись журнала в файл завершена."));
    setStatusText(QStringLiteral("Записано в ") + reportName);
  }
  return outcome;
}

TMainForm::SaveOutcome TMainForm::SaveAsButtonClick() {
  SaveDialog2.caption = QStringLiteral("Сохранить выбранное");
  SaveDialog2.fileName = defaultFileName(QStringLiteral("filtered report-NXM_"));
  // Here the dialog is filled before the empty check, and IsEmptyReport decides what counts as
  // empty; a selection never sets JournalSaved.
  if (IsEmptyReport(*m_report)) {
    m_context.dialogs.messageBox(kNothingToSave, kApplicationTitle, platform::style::kOk);
    return SaveOutcome::NothingToSave;
  }
  QString reportName;
  const SaveOutcome outcome = saveEventFile(*m_report, ReportSource::Selection, SaveDialog2, reportName);
  if (outcome == SaveOutcome::Saved) setStatusText(QStringLiteral("Записано в ") + reportName);
  return outcome;
}

void TMainForm::LoadButtonClick() {
  OpenDialog1.caption = QStringLiteral("Открыть файл с событиями");
  const QString fileName = m_context.dialogs.openFileName(OpenDialog1);
  if (fileName.isEmpty()) return;
  // A name can come back from the dialog for a file that does not exist; nothing is cleared then.
  if (!QFileInfo::exists(fileName)) {
    setStatusText(QStringLiteral("Файла не существует."));
    return;
  }
  // Both grids are emptied before the load, so a failed load leaves them empty rather than showing
  // the old events.
  emptyGrid(*m_journal);
  emptyGrid(*m_report);
  const EventFile::ReadResult file = EventFile::load(fileName);
  // Only an unreadable file shows the system's detail; every other error is reported as a foreign
  // file.
  if (file.error == EventFile::Error::Unreadable) {
    m_context.dialogs.showError(file.detail);
    return;
  }
  // A broken count or line makes the file as foreign as one that fails the first check: nothing
  // of it is shown rather than rows mixed from other lines.
  if (file.error != EventFile::Error::None) {
    m_context.dialogs.messageBox(kNotOurFile, kApplicationTitle, platform::style::kOk);
    setStatusText(QStringLiteral("Выбранный файл не соответствует программе."));
    return;
  }
  // The body keeps the journal's column count and numbers its rows from 1 in column 0, so 3 event
  // lines give rows "1", "2" and "3", each followed by its fields.
  platform::TextGrid::Body body(m_journal->cols());
  body.reserve(static_cast<int>(file.eventLines.size()));
  for (int n = 1; n <= file.eventLines.size(); ++n) {
    body.appendRow(QStringList{QString::number(n)} + *RowLineFields(file.eventLines[n - 1]));
  }
  // Only the journal is refilled; the report stays empty until a new search.
  m_journal->setBody(std::move(body));
  showJournalPage();
  setStatusText(QStringLiteral("Чтение журнала из файла (") + QFileInfo(fileName).fileName() +
                QStringLiteral(") завершено."));
}

}  // namespace desk
