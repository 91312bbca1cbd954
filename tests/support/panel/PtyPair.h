#pragma once

#include <QString>

#include "support/panel/PanelEmulator.h"

namespace testing_support {

// A pseudo-terminal pair: the receiver opens the slave by its path as it would a COM device, the
// panel works the master. The pair keeps a raw slave descriptor of its own open, so the line
// stays up between the receiver's open and close.
class PtyPair final : public PanelLine {
 public:
  PtyPair();
  ~PtyPair() override;
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool ok() const { return m_master >= 0 && m_slave >= 0; }
  QString slavePath() const { return m_slavePath; }
  // The slave's line speed as the receiver left it.
  int slaveBaudRate() const;
  // Hardware or software flow control is on for the slave's line.
  bool slaveHasFlowControl() const;

  void send(std::span<const std::uint8_t> bytes) override;
  std::optional<std::uint8_t> receive(std::chrono::milliseconds timeout) override;
  // Closes the master: every open slave descriptor is hung up.
  void hangUp() override;

 private:
  int m_master = -1;
  int m_slave = -1;
  QString m_slavePath;
};

}  // namespace testing_support
