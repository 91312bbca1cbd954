#include <QDir>
#include <QFileInfo>

#include "desk/files/EventFile.h"
#include "desk/sync/ArchiveSync.h"
#include "desk/window/ArchiveSetForm.h"
#include "desk/window/MainForm.h"

// The synchronisation of the journal with the archive event file.
namespace desk {
namespace {

const QString kAttention = QStringLiteral("Attention");
const QString kTabEmpty = QStringLiteral("Вкладка 'Содержимое журнала' пустая. Синхронизация событий невозможна.");
const QString kTabOutOfOrder = QStringLiteral(
    "Синхронизация событий невозможна, т.к. события на вкладке 'Содержимое журнала' не в хронологическом порядке.");
const QString kFileNotOurs =
    QStringLiteral("Синхронизация событий невозможна, т.к. указанный файл не соответствует программе!");
const QString kFileOutOfOrder =
    QStringLiteral("Синхронизация событий невозможна, т.к. события указанного файла не в хронологическом порядке.");
const QString kChooseFile = QStringLiteral(
    "Укажите файл, на основе данных которого будут сохранены текущие события в хронологическом порядке в соответствии "
    "с "
    "настройками из меню 'Сервис'. Продолжить процедуру сохранения с текущими настройками? ");
const QString kGapQuestion = QStringLiteral(
    "Внимание! Синхронизируемые пакеты событий не имеют общей границы. События будут синхронизированы с временным "
    "разрывом. Продожить?");
const QString kArchiveQuestion = QStringLiteral(
    "Внимание, файл 'Archive_Message-NXM.mes' будет изменен! Продолжить процедуру синхронизации событий?");

}  // namespace

void TMainForm::SaveSyncButClick() {
  platform::Dialogs& d = m_context.dialogs;
  auto tell = [&d](const QString& text) { d.messageBox(text, kApplicationTitle, platform::style::kOk); };
  auto ask = [&d](const QString& text) {
    return d.messageBox(text, kAttention, platform::style::kYesNo) == platform::DialogAnswer::Yes;
  };

  QStringList tab;
  for (int r = 1; r < m_journal->rows(); ++r) tab.append(RowLine(m_journal->rowTexts(r).mid(1)));
  // Markers opened from an archive are no events: the journal's bounds are its first and last
  // real events.
  const SpanResult tabSpan = eventSpan(tab);
  if (m_journal->cell(1, 1).isEmpty() || (!tabSpan.span && tabSpan.error == SpanError::NoEvents))
    return tell(kTabEmpty);
  // A row without a date and time where they belong is no row of ours: it has no order to blame.
  if (!tabSpan.span) return tell(kFileNotOurs);
  if (!RowsInOrder(tabSpan.span->firstTime, tabSpan.span->lastTime)) return tell(kTabOutOfOrder);

  if (!ask(kChooseFile)) {
    if (m_settings) m_settings->exec();
    return;
  }
  SaveDialog1.fileName.clear();
  SaveDialog1.caption = QStringLiteral("Указать файл с событиями");
  // The dialog picks an existing file to merge, so it asks nothing about overwriting; the
  // dialog itself keeps asking for the saves that follow.
  platform::FileDialogRequest pick = SaveDialog1;
  pick.confirmOverwrite = false;
  const QString fileName = d.saveFileName(pick);
  if (fileName.isEmpty() || !QFileInfo::exists(fileName)) return;

  const EventFile::ReadResult file = EventFile::load(fileName);
  if (file.error == EventFile::Error::Unreadable) return d.showError(file.detail);
  if (file.error != EventFile::Error::None) return tell(kFileNotOurs);
  const SpanResult fileSpan = eventSpan(file.eventLines);
  if (!fileSpan.span) return tell(kFileNotOurs);
  if (!RowsInOrder(fileSpan.span->firstTime, fileSpan.span->lastTime)) return tell(kFileOutOfOrder);

  const MergeResult merged = mergeEvents(tab, *tabSpan.span, file.eventLines, *fileSpan.span);
  if (merged.kind == MergeResult::Kind::Refused) return tell(merged.refusal);
  if (merged.kind == MergeResult::Kind::Joined && !ask(kGapQuestion)) return;
  const QStringList archive = retainNewestDates(merged.events, ArchiveDays);
  if (!ask(kArchiveQuestion)) return;

  // The archive belongs to the folder the program was started in, wherever the file came from.
  const QDir folder(m_context.startFolder);
  const platform::WriteResult written = EventFile::save(folder.filePath(kArchiveFileName), archive);
  if (!written.ok) return d.showError(written.message());
  const QString reportName = ArchiveReportName(ReportIsDoc);
  const platform::WriteResult report =
      platform::writeTextLines(folder.filePath(reportName), archiveReport(reportName, archive));
  if (!report.ok) return d.showError(report.message());
  setStatusText(QStringLiteral("Синхронизация завершена. Данные записаны в файл Archive_Message-NXM."));
}

}  // namespace desk
