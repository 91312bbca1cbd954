/*
 * Keeps the two settings in a text file in the start folder, together with any lines beyond them.
 * read starts from the defaults and moves the state through Missing, Unreadable, Corrupt and Valid
 * as far as the file allows. write sets the first two lines, keeps the rest, and takes the new
 * values only once saving succeeds.
 */
#include "desk/window/SettingsFile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <optional>

#include "platform/FailureTexts.h"

namespace desk {
namespace {

std::optional<int> wholeNumber(const QString& text) {
  bool ok = false;
  // Trimming accepts " 30 ", but "30 days" is not a number.
  const int value = text.trimmed().toInt(&ok);
  return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

void SettingsFile::read() {
  m_lines.clear();
  m_days = kMaxDays;
  m_reportIndex = 0;
  m_state = State::Missing;
  m_readError.clear();
  if (!QFileInfo(path()).isFile()) return;

  const platform::ReadResult read = platform::readTextFile(path());
  if (!read.lines) {
    m_state = State::Unreadable;
    m_readError = read.error;
    return;
  }
  // Corrupt is set before the checks so every early return keeps it; the lines are kept so a later
  // write preserves the extra ones.
  m_state = State::Corrupt;
  m_lines = *read.lines;
  if (m_lines.size() < 2) return;
  const std::optional<int> days = wholeNumber(m_lines[0]);
  const std::optional<int> report = wholeNumber(m_lines[1]);
  if (!days || !report) return;
  m_state = State::Valid;
  // 500 becomes 366 and 0 becomes 1.
  m_days = std::clamp(*days, kMinDays, kMaxDays);
  m_reportIndex = *report == 0 ? 0 : 1;
}

QString SettingsFile::problem() const {
  const QString file = QDir::toNativeSeparators(path());
  QString what;
  if (m_state == State::Unreadable) {
    what = platform::failureText(platform::Failure::SettingsNotRead, {file, m_readError});
  } else if (m_state == State::Corrupt) {
    what = platform::failureText(platform::Failure::SettingsDamaged, {file});
  } else {
    return {};
  }
  return what + u'\n' + platform::failureText(platform::Failure::SettingsDefaultsHold);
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
