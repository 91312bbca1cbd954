#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace station {

// The three system types of the station; their windows share one implementation.
enum class SystemType { Q, NX, NXM };

// Of three values given in the order Q, NX, NXM, the one that belongs to the system type.
template <typename T>
const T& forSystemType(SystemType type, const T& q, const T& nx, const T& nxm) {
  switch (type) {
    case SystemType::NX:
      return nx;
    case SystemType::NXM:
      return nxm;
    case SystemType::Q:
      break;
  }
  return q;
}

// One device table as the table directory gives it (16-bit words held in 32-bit integers).
struct TableDescriptor {
  std::int32_t Number = 0;
  std::int32_t Length = 0;
  std::int32_t Address = 0;
};

// One device registered in the system: a byte each of the registered-device table.
struct RegisteredDevice {
  std::int32_t Number = 0;
  std::int32_t Type = 0;
};

// What a download leaves for the decoder and the archive: the parsed device tables and the
// journal vector. The Зорган-НХ window fills only the journal and additional-information
// descriptors and the vector.
struct DownloadTables {
  // Index of the oldest journal record; a 16-bit word on the device, never negative here.
  std::uint16_t JournalVector = 0;
  QStringList SectionNames;
  std::vector<std::int32_t> SectionPointers;
  TableDescriptor JournalDescriptor;
  TableDescriptor SectionNameDescriptor;
  TableDescriptor SectionPointerDescriptor;
  TableDescriptor AdditionalInfoDescriptor;
  TableDescriptor DeviceDescriptor;
  std::vector<RegisteredDevice> RegisteredDevices;

  void clear() { *this = DownloadTables{}; }
};

}  // namespace station
