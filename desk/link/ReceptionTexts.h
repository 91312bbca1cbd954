/*
 * Keeps the fixed status-bar and message-box texts of the journal reception as shared constants.
 * Two builders put the received event count into the success texts: completeStatus(120) gives the
 * status line ending in "Количество событий 120.".
 */
#pragma once

#include <QString>

namespace desk::texts {

inline const QString kReceiving = QStringLiteral("Выполняется процесс передачи журнала в ПК. Ждите...");
inline const QString kSilentStatus = QStringLiteral("Передача журнала прервана. Нет ответа от З-540.");
inline const QString kSilentMessage = QStringLiteral("Нет передачи от Зорган-540 НХМ.");
inline const QString kPartialStatus = QStringLiteral("Журнал событий получен в неполном виде из-за ошибки связи с ПК.");
inline const QString kCancelledStatus = QStringLiteral("Передача журнала прервана");
inline const QString kMessageCaption = QStringLiteral("JournalDesk");

// QString::arg fills %1 with the count as plain decimal digits.
inline QString completeStatus(int eventCount) {
  return QStringLiteral("Прием журнала событий успешно завершен. Количество событий %1.").arg(eventCount);
}
inline QString completeMessage(int eventCount) {
  return QStringLiteral("Прием журнала событий успешно завершен. Всего %1 событий.").arg(eventCount);
}

}  // namespace desk::texts
