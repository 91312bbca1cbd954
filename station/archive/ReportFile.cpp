#include "station/archive/ReportFile.h"

#include <QDir>
#include <algorithm>
#include <string_view>

#include "platform/Cp1251.h"
#include "platform/FailureTexts.h"
#include "platform/SafeFormat.h"
#include "platform/SharedTexts.h"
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
  for (QChar& c : text) {
    if (c == u'_' || c == u'\r' || c == u'\n') c = u' ';
  }
  return text;
}

std::optional<int> rowCount(const QString& line) {
  const QString digits = line.trimmed();
  if (digits.isEmpty() || digits.size() > 7) return std::nullopt;
  for (const QChar c : digits) {
    if (c < u'0' || c > u'9') return std::nullopt;
  }
  const int n = digits.toInt();
  if (n > report_file::kMaxRows) return std::nullopt;
  return n;
}

QString decode(std::string_view bytes) {
  return platform::decodeCp1251(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// A report file's bytes: the count line (its line end removed) and the bytes
// of the data lines after it.
struct Layout {
  std::string_view countLine;
  std::string_view data;  // empty when there is no data line
};

std::string_view withoutCr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

Layout layout(std::string_view bytes) {
  const std::size_t end = bytes.find('\n');
  if (end == std::string_view::npos) return {withoutCr(bytes), {}};
  return {withoutCr(bytes.substr(0, end)), bytes.substr(end + 1)};
}

// Calls f(line) for each data line, its line end removed. A data line ends
// with LF (a CR before it belongs to the line end); a last line without one
// counts too.
template <typename F>
void forEachLine(std::string_view data, F&& f) {
  if (data.empty()) return;
  if (data.back() == '\n') data.remove_suffix(1);
  for (;;) {
    const std::size_t end = data.find('\n');
    f(withoutCr(data.substr(0, end)));
    if (end == std::string_view::npos) return;
    data.remove_prefix(end + 1);
  }
}

// Calls f(field) for each "_"-separated field of the line.
template <typename F>
void forEachField(std::string_view line, F&& f) {
  for (;;) {
    const std::size_t end = line.find('_');
    f(line.substr(0, end));
    if (end == std::string_view::npos) return;
    line.remove_prefix(end + 1);
  }
}

QString notAReportFile(const QString& file, const QString& why) {
  return platform::failureText(platform::Failure::NotAReportFile, {file, why});
}

// The count of the count line, or why it is none.
std::optional<int> countOf(const QString& countLine, QString& error) {
  const auto n = rowCount(countLine);
  if (!n) {
    error = platform::failureText(platform::Failure::ReportCountLine,
                                  {static_cast<long long>(report_file::kMaxRows), countLine.left(40)});
  }
  return n;
}

}  // namespace

namespace report_file {

QStringList lines(const platform::TextGrid& grid) {
  const int n = std::max(grid.rows() - 1, 0);
  QStringList out;
  out.reserve(n + 1);
  out.append(QString::number(n));
  for (int r = 1; r <= n; ++r) {
    QStringList fields;
    for (int c = 0; c < kFields; ++c) fields.append(fieldText(grid.cell(c, r)));
    out.append(fields.join(u'_'));
  }
  return out;
}

Opened read(const QByteArray& bytes, int cols) {
  const std::string_view all(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  Opened opened{platform::TextGrid::Body(cols), {}, 0, {}};
  if (all.empty()) {
    opened.error = platform::failureText(platform::Failure::ReportFileEmpty);
    return opened;
  }
  const Layout file = layout(all);
  opened.countLine = decode(file.countLine);
  const auto n = countOf(opened.countLine, opened.error);
  if (!n) return opened;
  opened.rowCount = *n;
  // Cells repeat a few texts (dates, events, areas, sources): one string each.
  platform::SharedTexts texts(platform::SharedTexts::Encoding::Cp1251, cols);
  opened.rows.reserve(*n);
  int line = 0;
  forEachLine(file.data, [&](std::string_view text) {
    if (++line > *n) return;
    QString* row = opened.rows.appendRow();
    int c = 0;
    forEachField(text, [&](std::string_view field) {
      // A "_" inside a cell of an older file split it in two: the fields
      // beyond the last column are dropped. Row numbers are all different:
      // not worth sharing.
      if (c < cols) row[c] = c == 0 ? decode(field) : texts.text(field, c);
      ++c;
    });
  });
  // Rows the file lacks stay empty.
  while (opened.rows.rows() < *n) opened.rows.appendRow();
  return opened;
}

QString traceText(const QString& head, const QByteArray& bytes) {
  std::string_view data = layout(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))).data;
  if (data.empty()) return head;
  // Every field of every line after the count line is a line of its own:
  // the data lines with each "_" and each line end made a line break.
  if (data.back() == '\n') data.remove_suffix(1);
  QString out;
  out.resize(head.size() + 1 + static_cast<qsizetype>(data.size()));
  std::copy(head.begin(), head.end(), out.begin());
  QChar* begin = out.data() + head.size();
  *begin++ = u'\n';
  platform::decodeCp1251(QByteArrayView(data.data(), static_cast<qsizetype>(data.size())), begin);
  QChar* to = begin;
  const QChar* end = begin + data.size();
  for (const QChar* from = begin; from != end; ++from) {
    if (*from == u'\r' && (from + 1 == end || from[1] == u'\n')) continue;
    *to++ = *from == u'_' ? QChar(u'\n') : *from;
  }
  out.truncate(to - out.constData());
  return out;
}

}  // namespace report_file

ReportFile::ReportFile(SystemType type, const LanguageTables& tables, platform::Dialogs& dialogs,
                       ReportFileWindow& window, QString workDir)
    : m_type(type), m_tables(tables), m_dialogs(dialogs), m_window(window), m_workDir(std::move(workDir)) {}

platform::FileDialogRequest ReportFile::dialogRequest(int titleEntry) const {
  platform::FileDialogRequest request;
  request.caption = m_tables.message(titleEntry);
  request.folder = m_workDir + QStringLiteral("/Reports");
  request.filter = m_tables.message(kFilter);
  request.defaultSuffix = QStringLiteral("rpt");
  return request;
}

void ReportFile::SaveButtonClick(const platform::TextGrid& grid) {
  m_window.setStatusText(m_tables.message(kSaveTitle));
  const QString path = m_dialogs.saveFileName(dialogRequest(kSaveTitle));
  if (!path.isEmpty()) {
    const platform::WriteResult written = platform::writeTextLines(path, report_file::lines(grid));
    if (!written.ok) {
      // The status keeps the save title: "saved" would not be true.
      m_dialogs.showError(written.message());
      return;
    }
  }
  m_window.setStatusText(m_tables.message(kSaved));
}

QString ReportFile::traceHead(const QString& countLine) const {
  const QString count = m_type == SystemType::NX ? platform::safeFormat(m_tables.message(kCountTraceNX), countLine)
                                                 : QStringLiteral("Количество строк - ") + countLine;
  return count + QStringLiteral("\nДлина tmp1 - %1").arg(countLine.size());
}

bool ReportFile::OpenButtonClick(platform::TextGrid& grid) {
  m_window.setTrace({});
  m_window.setStatusText(m_tables.message(kOpenTitle));
  const QString path = m_dialogs.openFileName(dialogRequest(kOpenTitle));
  bool opened = false;
  if (!path.isEmpty()) {
    const QString shown = QDir::toNativeSeparators(path);
    platform::BytesResult file = platform::readFileBytes(path, report_file::kMaxFileBytes);
    if (file.tooLarge) {
      m_dialogs.showError(notAReportFile(shown, platform::failureText(platform::Failure::ReportFileTooLarge)));
      return false;
    }
    if (!file.bytes) {
      m_dialogs.showError(file.message());
      return false;
    }
    const QByteArray bytes = std::move(*file.bytes);
    report_file::Opened read = report_file::read(bytes, grid.cols());
    if (!read.error.isEmpty()) {
      m_dialogs.showError(notAReportFile(shown, read.error));
      return false;
    }
    grid.setBody(std::move(read.rows));
    // Every line read is traced, also those beyond the count that the grid
    // does not show.
    m_window.setTrace(report_file::traceText(traceHead(read.countLine), bytes));
    opened = true;
  }
  m_window.showJournalPage();
  m_window.refreshCurrentTable();
  if (opened) m_window.disableArcSaveButton();
  return opened;
}

}  // namespace station
