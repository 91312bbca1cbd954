#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <span>

namespace desk {

// The four texts of one event code: event (column 3), area (4), detail (5), source (6).
struct EventTexts {
  QStringView event;
  QStringView area;
  QStringView detail;
  QStringView source;
};

inline constexpr int kEventCodeCount = 42;
inline constexpr int kRoomNameCount = 56;
inline constexpr int kSectionCount = 16;

// Indexed by the event code 0 to 41.
extern const std::array<EventTexts, kEventCodeCount> EventTextTable;
// Entry i - 1 is the name of room-name index i (1 to 56).
extern const std::array<QStringView, kRoomNameCount> RoomNameTable;

// "(name)" for a section 1 to 16 whose room-name index is 1 to 56; empty otherwise.
QString LookupRoomName(int section, std::span<const std::uint8_t, kSectionCount> roomIndexes);

// True for values of 10 and more: a date or time part below that gets a leading "0".
constexpr bool HasTwoDigits(unsigned value) { return value / 10 != 0; }

}  // namespace desk
