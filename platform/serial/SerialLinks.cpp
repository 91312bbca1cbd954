/*
 * Empties waiting bytes in both directions of a COM port or a USB adapter, using each one's own
 * purge flags.
 */
#include "platform/serial/SerialLinks.h"

namespace platform {

void purgeBoth(SerialPort& port) {
  port.purge(kPurgeAbortRead | kPurgeAbortWrite | kPurgeClearReceive | kPurgeClearTransmit);
}

void purgeBoth(UsbSerialAdapter& adapter) { adapter.purge(kAdapterPurgeReceive | kAdapterPurgeTransmit); }

}  // namespace platform
