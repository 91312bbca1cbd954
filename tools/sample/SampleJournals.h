#pragma once

#include <QStringList>
#include <cstdint>
#include <vector>

// Journals for looking at the programs without their devices, and for the benchmarks: the same
// every run, so that figures and pictures can be compared.
namespace sample_data {

// `count` events of the kinds the Зорган-Q decoder writes (EvDate, EvTime, Event, EvRange,
// EvDetail, EvSource), drawn so that every event box of the report page finds rows. Dates are
// spread over 2018 to 2024 in no order.
std::vector<QStringList> stationEvents(int count);

// A full journal image of the Зорган-540 panel: 968 records of varied codes and times, rotated
// so that the decoder's reordering has both halves to join.
std::vector<std::uint8_t> deskJournalImage();

}  // namespace sample_data
