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

// What the receiver tells its owner, from the worker thread.
struct ReceptionHooks {
  std::function<void(int percent)> progress;
  // The reception has reached an ending of its own, before the ending's wait: for the complete
  // one, just before the last acknowledgement goes out, after which the panel counts the journal
  // as delivered. From then on a stop no longer discards anything. False when a cancel took the
  // reception first: it then ends as cancelled, and the last acknowledgement is not sent.
  std::function<bool(ReceptionEnding)> endingReached;
};

// One reception over a byte link: hunts for frames, checks each, acknowledges and stores the good
// ones, until enough blocks have arrived, the panel falls silent, the line fails or a stop is
// requested. A failed read (the line hung up, the adapter unplugged) ends it at once as a silent
// line would. Runs on the worker thread.
ReceptionOutcome receiveJournal(platform::ByteLink& link, platform::Sleeper& sleeper, std::stop_token stop,
                                const ReceptionHooks& hooks);

}  // namespace desk
