#pragma once

#include <QString>

#include "platform/TextFile.h"
#include "platform/xlsx/SheetWriter.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace platform {

// A workbook of one sheet in the .xlsx format. Nothing reaches the disk before
// save(); a save that fails removes what it wrote, so the path never holds half
// a workbook.
class XlsxWorkbook final : public SheetWriter {
 public:
  // `scratchFolder` takes the writer's own temporary files while it assembles
  // the workbook.
  XlsxWorkbook(const QString& path, const QString& scratchFolder);
  ~XlsxWorkbook() override;
  XlsxWorkbook(const XlsxWorkbook&) = delete;
  XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

  void writeRow(int row, const QStringList& texts, RowStyle style) override;
  void setColumnWidth(int column, int width) override;

  // Writes the file. The first failure of writeRow or setColumnWidth is
  // reported here too.
  WriteResult save();

 private:
  void keepFirstError(int error);
  static QString reason(int error, int systemError);

  QString m_path;
  QByteArray m_scratchFolder;  // the writer keeps a pointer to it until the
                               // workbook is closed
  lxw_workbook* m_workbook = nullptr;
  lxw_worksheet* m_sheet = nullptr;
  lxw_format* m_title = nullptr;
  int m_error = 0;
};

}  // namespace platform
