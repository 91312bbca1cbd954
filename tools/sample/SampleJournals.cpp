/*
 * Builds repeatable sample journals: a list of random text events and a byte image of a panel
 * journal made of a header followed by fixed-size records. stationEvents seeds a fresh
 * QRandomGenerator on every call and hands it, with one shared Vocabulary, to randomEvent once per
 * row, so equal counts always yield equal rows. deskJournalImage fills every record slot with
 * cycling codes and BCD times whose counter starts partway round, so the smallest time lands
 * mid-image.
 */
#include "tools/sample/SampleJournals.h"

#include <QRandomGenerator>

#include "desk/decode/JournalImageDecoder.h"

namespace sample_data {
namespace {

// Texts of the kinds the Зорган-Q decoder writes.
struct Vocabulary {
  QStringList events{"Взятие", "Снятие", "Тревога", "Пожар", "Неисправность", "Восстановление", "Внимание", "Норма"};
  QStringList details{"Шлейф 1",
                      "Шлейф 2",
                      "Неисправность питания",
                      "Вскрытие корпуса",
                      "Блокировка РК",
                      "Нет связи с РПД",
                      "Восстановление питания",
                      "Восстановление после вскрытия",
                      "Восстановление РК",
                      "Восстановление связи",
                      "Основного ИП",
                      "Резервного ИП",
                      ""};
};

QStringList randomEvent(QRandomGenerator& random, const Vocabulary& v) {
  // Days stop at 28 so every month gets a valid date; years are two-digit, 18 to 24.
  const int day = 1 + static_cast<int>(random.bounded(28));
  const int month = 1 + static_cast<int>(random.bounded(12));
  const int year = 18 + static_cast<int>(random.bounded(7));
  const int seconds = static_cast<int>(random.bounded(86400));
  const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
  QString source;
  // Cases 0 to 3 are single outcomes, while the default takes both 4 and 5, so numbered РПД
  // sources come up twice as often as any other.
  switch (random.bounded(6)) {
    case 0:
      source = QStringLiteral("Пульт");
      break;
    case 1:
      source = QStringLiteral("РПУ%1").arg(1 + random.bounded(4));
      break;
    case 2:
      source = QStringLiteral("GSM");
      break;
    case 3:
      source = QStringLiteral("Блок 734");
      break;
    default:
      source = QStringLiteral("РПД%1").arg(1 + random.bounded(192));
      break;
  }
  const QString area =
      random.bounded(10) == 0 ? QStringLiteral("Пульт") : QStringLiteral("Раздел %1").arg(1 + random.bounded(64));
  return {two(day) + u'.' + two(month) + u'.' + two(year),
          two(seconds / 3600) + u':' + two(seconds / 60 % 60) + u':' + two(seconds % 60),
          v.events[static_cast<int>(random.bounded(v.events.size()))],
          area,
          v.details[static_cast<int>(random.bounded(v.details.size()))],
          source};
}

}  // namespace

std::vector<QStringList> stationEvents(int count) {
  // The fixed seed makes the sequence identical on every run.
  QRandomGenerator random(20241212);
  const Vocabulary v;
  std::vector<QStringList> events;
  events.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) events.push_back(randomEvent(random, v));
  return events;
}

std::vector<std::uint8_t> deskJournalImage() {
  std::vector<std::uint8_t> image(desk::kJournalImageSize, 0);
  const unsigned count = desk::kEventRecordCapacity;
  // The record count is stored big-endian in the first two bytes.
  image[0] = static_cast<std::uint8_t>(count >> 8);
  image[1] = static_cast<std::uint8_t>(count);
  image[3] = 100;
  for (int s = 0; s < 16; ++s) image[4 + static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(s * 3 + 1);
  // Packs two decimal digits into one byte, e.g. 47 becomes 0x47.
  auto toBcd = [](unsigned v) { return static_cast<std::uint8_t>((v / 10) << 4 | (v % 10)); };
  for (unsigned r = 0; r < count; ++r) {
    std::uint8_t* rec = image.data() + desk::kJournalHeaderSize + r * desk::kEventRecordSize;
    // Record 0 gets 300, so its bytes read 00, 05, 08 (08:05:00); the counter then climbs and
    // drops back to 0 at record count - 300.
    const unsigned minute = (r + 300) % count;  // the ring wraps at record 668
    rec[0] = static_cast<std::uint8_t>(r % 42);
    rec[1] = static_cast<std::uint8_t>(r % 48 + 1);
    rec[2] = toBcd(minute % 60);
    rec[3] = toBcd(minute / 60 % 60);
    rec[4] = toBcd(minute / 3600 + 8);
    rec[5] = toBcd(1);
    rec[6] = toBcd(12);
    rec[7] = 9;
    rec[8] = static_cast<std::uint8_t>(r % 16 + 1);
    rec[9] = static_cast<std::uint8_t>(r % 4);
  }
  return image;
}

}  // namespace sample_data
