#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/Sleeper.h"

// Records the fixed waits without waiting; safe from the worker thread.
class InstantSleeper final : public platform::Sleeper {
 public:
  void sleep(int milliseconds) override {
    std::lock_guard lock(m_mutex);
    m_waits.push_back(milliseconds);
  }
  std::vector<int> waits() const {
    std::lock_guard lock(m_mutex);
    return m_waits;
  }

 private:
  mutable std::mutex m_mutex;
  std::vector<int> m_waits;
};

// Does not wait either, except that a wait of `heldMs` holds the worker until release(): the test
// acts at that very moment.
class HoldingSleeper final : public platform::Sleeper {
 public:
  explicit HoldingSleeper(int heldMs) : m_heldMs(heldMs) {}

  void sleep(int milliseconds) override {
    std::unique_lock lock(m_mutex);
    if (milliseconds != m_heldMs) return;
    m_held = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_released; });
  }
  bool waitUntilHeld(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [this] { return m_held; });
  }
  void release() {
    std::lock_guard lock(m_mutex);
    m_released = true;
    m_changed.notify_all();
  }

 private:
  const int m_heldMs;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_held = false;
  bool m_released = false;
};

// Releases a held worker however the test leaves, before anything waits for that worker.
class ReleaseOnExit {
 public:
  explicit ReleaseOnExit(HoldingSleeper& sleeper) : m_sleeper(sleeper) {}
  ~ReleaseOnExit() { m_sleeper.release(); }
  ReleaseOnExit(const ReleaseOnExit&) = delete;
  ReleaseOnExit& operator=(const ReleaseOnExit&) = delete;

 private:
  HoldingSleeper& m_sleeper;
};
