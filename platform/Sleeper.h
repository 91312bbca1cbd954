#pragma once

namespace platform {

// The fixed waits of the protocols. Tests replace it with one that only records.
class Sleeper {
 public:
  virtual ~Sleeper() = default;
  virtual void sleep(int milliseconds) = 0;
};

class ThreadSleeper final : public Sleeper {
 public:
  void sleep(int milliseconds) override;
};

}  // namespace platform
