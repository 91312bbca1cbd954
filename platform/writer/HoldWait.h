#pragma once

#include <cerrno>
#include <chrono>
#include <thread>

// The writer's wait for another program's hold on the file: its lock, or a lease that it or a
// file server has on it.
namespace platform::writer {

// The hold is waited for this long and no longer: a save that waited for ever would freeze the
// window, and the system's own wait for a lease's holder is 45 seconds.
inline constexpr auto kHoldWait = std::chrono::seconds(1);
inline constexpr auto kHoldRetry = std::chrono::milliseconds(20);

// Tries `attempt` again while it fails with EWOULDBLOCK, the file held elsewhere, for about a
// second; false when the hold outlasted the wait. Any other answer ends the wait: success, or a
// failure with errno set.
template <typename Attempt>
bool withinTheWait(Attempt attempt) {
  const auto deadline = std::chrono::steady_clock::now() + kHoldWait;
  for (;;) {
    if (attempt()) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kHoldRetry);
  }
}

}  // namespace platform::writer
