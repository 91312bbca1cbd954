#pragma once

#include <atomic>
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
