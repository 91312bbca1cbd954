#include "desk/window/SettingsFile.h"

#include <QFileInfo>
#include <algorithm>
#include <optional>

namespace desk {
namespace {

std::optional<int> wholeNumber(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

void SettingsFile::read() {
  m_lines.clear();
  m_days = kMaxDays;
  m_reportIndex = 0;
  m_state = State::Missing;
  if (!QFileInfo(path()).isFile()) return;

  const std::optional<QStringList> lines = platform::readTextLines(path());
  m_state = State::Corrupt;
  if (!lines) return;
  m_lines = *lines;
  if (m_lines.size() < 2) return;
  const std::optional<int> days = wholeNumber(m_lines[0]);
  const std::optional<int> report = wholeNumber(m_lines[1]);
  if (!days || !report) return;
  m_state = State::Valid;
  m_days = std::clamp(*days, kMinDays, kMaxDays);
  m_reportIndex = *report == 0 ? 0 : 1;
}

platform::WriteResult SettingsFile::write(int days, int reportIndex) {
  while (m_lines.size() < 2) m_lines.append(QString());
  m_lines[0] = QString::number(days);
  m_lines[1] = QString::number(reportIndex);
  const platform::WriteResult result = platform::writeTextLines(path(), m_lines);
  if (result.ok) {
    m_days = days;
    m_reportIndex = reportIndex == 0 ? 0 : 1;
    m_state = State::Valid;
  }
  return result;
}

}  // namespace desk
