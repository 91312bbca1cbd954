#pragma once

class QApplication;

namespace desk {

// The desk's start: its three windows, then the message loop. Returns the exit code.
int runJournalDesk(QApplication& app);

}  // namespace desk
