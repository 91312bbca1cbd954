#pragma once

#include <QStringList>
#include <memory>

#include "platform/TextGrid.h"
#include "station/archive/ArchiveDb.h"
#include "support/TempFolder.h"

namespace archive_test {

// A journal grid of seven columns with `events` event rows "E1".."En" (row numbers in column 0)
// followed by `blank` emptied rows.
inline std::unique_ptr<platform::TextGrid> journalGrid(int events, int blank = 0) {
  auto grid = std::make_unique<platform::TextGrid>(7, events + blank + 1);
  grid->setRowTexts(0, {"N", "Date", "Time", "Event", "Area", "Detail", "Source"});
  for (int i = 1; i <= events; ++i) {
    grid->setRowTexts(i, {QStringLiteral("  %1").arg(i), "01.02.24", "10:00:00", QStringLiteral("E%1").arg(i),
                          "Area", "", "Src"});
  }
  return grid;
}

inline QStringList eventNames(const std::vector<station::EventFields>& events) {
  QStringList names;
  for (const auto& e : events) names.append(e.value(2));
  return names;
}

inline QStringList names(int from, int to) {
  QStringList out;
  for (int i = from; i <= to; ++i) out.append(QStringLiteral("E%1").arg(i));
  return out;
}

class ArchiveFixture {
 protected:
  testing_support::TempFolder folder;
  station::ArchiveDb db{station::ArchiveDb::pathIn(folder.path())};

  void setStoredVector(station::SystemType type, std::optional<std::int64_t> vector) {
    auto connection = db.connect();
    const char* sql = type == station::SystemType::Q    ? "update LastJVectors set JVector_Q = :v"
                      : type == station::SystemType::NX ? "update LastJVectors set JVector_NX = :v"
                                                        : "update LastJVectors set JVector_NXM = :v";
    auto update = connection->prepare(sql);
    if (vector) update.bind(":v", *vector);
    else update.bindNull(":v");
    update.run();
  }
};

}  // namespace archive_test
