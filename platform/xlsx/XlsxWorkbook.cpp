#include "platform/xlsx/XlsxWorkbook.h"

#include <xlsxwriter.h>

#include <QFile>
#include <cerrno>

namespace platform {

XlsxWorkbook::XlsxWorkbook(const QString& path, const QString& scratchFolder)
    : m_path(path), m_scratchFolder(QFile::encodeName(scratchFolder)) {
  lxw_workbook_options options{};
  options.tmpdir = m_scratchFolder.data();
  // Each row goes to the scratch file as it is written, so memory does not grow with the rows;
  // rows must then come in order, as the export writes them.
  options.constant_memory = LXW_TRUE;
  m_workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
  if (!m_workbook) {
    m_error = LXW_ERROR_MEMORY_MALLOC_FAILED;
    return;
  }
  m_sheet = workbook_add_worksheet(m_workbook, nullptr);
  m_title = workbook_add_format(m_workbook);
  if (!m_sheet || !m_title) {
    m_error = LXW_ERROR_MEMORY_MALLOC_FAILED;
    return;
  }
  format_set_bold(m_title);
  format_set_border(m_title, LXW_BORDER_MEDIUM);
}

XlsxWorkbook::~XlsxWorkbook() {
  if (m_workbook) lxw_workbook_free(m_workbook);
}

void XlsxWorkbook::keepFirstError(int error) {
  if (m_error == LXW_NO_ERROR) m_error = error;
}

void XlsxWorkbook::writeRow(int row, const QStringList& texts, RowStyle style) {
  if (!m_sheet) return;
  lxw_format* format = style == RowStyle::Title ? m_title : nullptr;
  for (qsizetype i = 0; i < texts.size(); ++i) {
    const QByteArray utf8 = texts[i].toUtf8();
    keepFirstError(worksheet_write_string(m_sheet, static_cast<lxw_row_t>(row - 1), static_cast<lxw_col_t>(i),
                                          utf8.constData(), format));
  }
}

void XlsxWorkbook::setColumnWidth(int column, int width) {
  if (!m_sheet) return;
  const auto col = static_cast<lxw_col_t>(column - 1);
  keepFirstError(worksheet_set_column(m_sheet, col, col, width, nullptr));
}

WriteResult XlsxWorkbook::save() {
  if (!m_workbook) return WriteResult::failedWith(reason(m_error, 0), m_path);
  // Closing writes the file and frees the workbook whatever the outcome.
  errno = 0;
  const lxw_error closed = workbook_close(m_workbook);
  const int systemError = errno;
  m_workbook = nullptr;
  m_sheet = nullptr;
  m_title = nullptr;
  const bool closingFailed = m_error == LXW_NO_ERROR && closed != LXW_NO_ERROR;
  keepFirstError(closed);
  if (m_error == LXW_NO_ERROR) return {};
  QFile::remove(m_path);
  return WriteResult::failedWith(reason(m_error, closingFailed ? systemError : 0), m_path);
}

QString XlsxWorkbook::reason(int error, int systemError) {
  // The writer's own texts for a failed file operation say only that it failed; the system
  // knows why ("No space left on device").
  switch (error) {
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
      if (systemError != 0) return platform::systemReason(systemError);
      break;
    default:
      break;
  }
  return QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(error)));
}

}  // namespace platform
