#pragma once

#include <QString>

namespace platform {

// How a start of a program went: the system's errno when it could not be started, 0 when it was.
struct [[nodiscard]] StartResult {
  int error = 0;
  bool started() const { return error == 0; }
};

// The desktop's "open": documents by name, programs started without waiting for them.
class Shell {
 public:
  virtual ~Shell() = default;
  // Opens a document (relative names are taken from the current folder). False when it could
  // not be shown at all; callers that do not report it may ignore the result.
  virtual bool openDocument(const QString& name) = 0;
  // Starts a program without arguments and does not wait for it; the result tells a program that
  // could not be started at all.
  virtual StartResult startProgram(const QString& path) = 0;
};

}  // namespace platform
