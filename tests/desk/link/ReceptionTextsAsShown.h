#pragma once

#include <QString>

// What the user reads during a reception, written out here as the user must see it rather than
// taken from the program: a slip in the program's own copy of a text then fails a test.
namespace reception_texts {

inline const QString kReceiving = QStringLiteral("Выполняется процесс передачи журнала в ПК. Ждите...");
inline const QString kSilentStatus = QStringLiteral("Передача журнала прервана. Нет ответа от З-540.");
inline const QString kSilentMessage = QStringLiteral("Нет передачи от Зорган-540 НХМ.");
inline const QString kPartialStatus = QStringLiteral("Журнал событий получен в неполном виде из-за ошибки связи с ПК.");
inline const QString kCancelledStatus = QStringLiteral("Передача журнала прервана");

inline QString completeStatus(int eventCount) {
  return QStringLiteral("Прием журнала событий успешно завершен. Количество событий ") + QString::number(eventCount) +
         QStringLiteral(".");
}
inline QString completeMessage(int eventCount) {
  return QStringLiteral("Прием журнала событий успешно завершен. Всего ") + QString::number(eventCount) +
         QStringLiteral(" событий.");
}

}  // namespace reception_texts
