#pragma once

#include <functional>
#include <stop_token>

#include "desk/link/ReceptionWindow.h"

namespace platform {
class ByteLink;
class Sleeper;
}  // namespace platform

namespace desk {

enum class ReceptionEnding {
  Complete,   // every block the event count asks for
  Partial,    // the panel fell silent after at least one block
  Silent,     // the panel fell silent before the first block
  Cancelled,  // stopped through the stop token
};

struct ReceptionOutcome {
  ReceptionEnding ending = ReceptionEnding::Silent;
  int eventCount = 0;  // N of the first good frame
  ReceivedJournal journal;
  bool readFailed = false;  // the link failed (not merely timed out) during the reception
};

// One reception over a byte link: hunts for frames, checks each, acknowledges and stores the good
// ones, until enough blocks have arrived, the panel falls silent or a stop is requested. Runs on
// the worker thread; progress (percent) is reported through the callback from that thread.
ReceptionOutcome receiveJournal(platform::ByteLink& link, platform::Sleeper& sleeper, std::stop_token stop,
                                const std::function<void(int percent)>& progress);

}  // namespace desk
