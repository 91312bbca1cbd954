#include "station/archive/ReportFile.h"

#include <QDir>
#include <QFile>

#include "platform/Cp1251.h"
#include "platform/SafeFormat.h"
#include "platform/TextFile.h"

namespace station {

namespace {

constexpr int kSaveTitle = 308;
constexpr int kFilter = 309;
constexpr int kSaved = 310;
constexpr int kOpenTitle = 311;
constexpr int kCountTraceNX = 312;

// A "_" would split the cell into two fields and a line end would split the
// row; either would move every following text into the wrong column when the
// file is read back.
QString fieldText(QString text) {
  for (QChar &c : text) {
    if (c == u'_' || c == u'\r' || c == u'\n')
      c = u' ';
  }
  return text;
}

std::optional<int> rowCount(const QString &line) {
  const QString digits = line.trimmed();
  if (digits.isEmpty() || digits.size() > 7)
    return std::nullopt;
  for (const QChar c : digits) {
    if (c < u'0' || c > u'9')
      return std::nullopt;
  }
  const int n = digits.toInt();
  if (n > report_file::kMaxRows)
    return std::nullopt;
  return n;
}

} // namespace

namespace report_file {

QStringList lines(const platform::TextGrid &grid) {
  const int n = std::max(grid.rows() - 1, 0);
  QStringList out;
  out.reserve(n + 1);
  out.append(QString::number(n));
  for (int r = 1; r <= n; ++r) {
    QStringList fields;
    for (int c = 0; c < kFields; ++c)
      fields.append(fieldText(grid.cell(c, r)));
    out.append(fields.join(u'_'));
  }
  return out;
}

ReadResult parse(const QByteArray &bytes) {
  const QString text = platform::decodeCp1251(bytes);
  QStringList lines = text.split(u'\n');
  // split() leaves an empty piece after a closing LF: that is no line of the
  // file.
  if (lines.constLast().isEmpty())
    lines.removeLast();
  for (QString &line : lines) {
    if (line.endsWith(u'\r'))
      line.chop(1);
  }
  if (lines.isEmpty())
    return {std::nullopt, QStringLiteral("the file is empty")};

  Content content;
  content.countLine = lines.constFirst();
  const auto n = rowCount(content.countLine);
  if (!n) {
    return {std::nullopt, QStringLiteral("its first line should be the number "
                                         "of rows (0 to %1), but it is \"%2\"")
                              .arg(kMaxRows)
                              .arg(content.countLine.left(40))};
  }
  content.rowCount = *n;
  const int present = std::min<qsizetype>(lines.size() - 1, *n);
  content.rows.reserve(present);
  for (int i = 1; i <= present; ++i) {
    content.rows.push_back(lines[i].split(u'_'));
  }
  for (qsizetype i = present + 1; i < lines.size(); ++i)
    content.unshownRows.push_back(lines[i].split(u'_'));
  return {std::move(content), {}};
}

} // namespace report_file

ReportFile::ReportFile(SystemType type, const LanguageTables &tables,
                       platform::Dialogs &dialogs, ReportFileWindow &window,
                       QString workDir)
    : m_type(type), m_tables(tables), m_dialogs(dialogs), m_window(window),
      m_workDir(std::move(workDir)) {}

platform::FileDialogRequest ReportFile::dialogRequest(int titleEntry) const {
  platform::FileDialogRequest request;
  request.caption = m_tables.message(titleEntry);
  request.folder = m_workDir + QStringLiteral("/Reports");
  request.filter = m_tables.message(kFilter);
  request.defaultSuffix = QStringLiteral("rpt");
  return request;
}

void ReportFile::SaveButtonClick(const platform::TextGrid &grid) {
  m_window.setStatusText(m_tables.message(kSaveTitle));
  const QString path = m_dialogs.saveFileName(dialogRequest(kSaveTitle));
  if (!path.isEmpty()) {
    const platform::WriteResult written =
        platform::writeTextLines(path, report_file::lines(grid));
    if (!written.ok) {
      // The status keeps the save title: "saved" would not be true.
      m_dialogs.showError(
          QStringLiteral("Cannot save file \"%1\". %2")
              .arg(QDir::toNativeSeparators(path), written.error));
      return;
    }
  }
  m_window.setStatusText(m_tables.message(kSaved));
}

QStringList ReportFile::trace(const report_file::Content &content) const {
  QStringList out;
  if (m_type == SystemType::NX) {
    out.append(platform::safeFormat(m_tables.message(kCountTraceNX),
                                    content.countLine));
  } else {
    out.append(QStringLiteral("Количество строк - ") + content.countLine);
  }
  out.append(QStringLiteral("Длина tmp1 - %1").arg(content.countLine.size()));
  // Every line read is traced, also those beyond the count that the grid
  // does not show.
  for (const auto *rows : {&content.rows, &content.unshownRows}) {
    for (const QStringList &fields : *rows)
      out += fields;
  }
  return out;
}

bool ReportFile::OpenButtonClick(platform::TextGrid &grid) {
  m_window.setTraceLines({});
  m_window.setStatusText(m_tables.message(kOpenTitle));
  const QString path = m_dialogs.openFileName(dialogRequest(kOpenTitle));
  bool opened = false;
  if (!path.isEmpty()) {
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      m_dialogs.showError(QStringLiteral("Cannot open file \"%1\". %2")
                              .arg(shown, file.errorString()));
      return false;
    }
    if (file.size() > report_file::kMaxFileBytes) {
      m_dialogs.showError(
          QStringLiteral(
              "The file \"%1\" is not a report file: it is too large.")
              .arg(shown));
      return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
      m_dialogs.showError(QStringLiteral("Cannot read file \"%1\". %2")
                              .arg(shown, file.errorString()));
      return false;
    }
    const report_file::ReadResult read = report_file::parse(bytes);
    if (!read.content) {
      m_dialogs.showError(
          QStringLiteral("The file \"%1\" is not a report file: %2.")
              .arg(shown, read.error));
      return false;
    }
    const report_file::Content &content = *read.content;
    grid.clearBody();
    grid.setRows(content.rowCount + 1);
    // A "_" inside a cell of an older file split it in two: the fields beyond
    // the seventh have no column and are dropped.
    for (std::size_t i = 0; i < content.rows.size(); ++i)
      grid.setRowTexts(static_cast<int>(i) + 1,
                       content.rows[i].mid(0, report_file::kFields));
    m_window.setTraceLines(trace(content));
    opened = true;
  }
  m_window.showJournalPage();
  m_window.refreshCurrentTable();
  if (opened)
    m_window.disableArcSaveButton();
  return opened;
}

} // namespace station
