#pragma once

#include <QString>

namespace platform {

// The desktop's "open": documents by name, programs started without waiting for them.
class Shell {
 public:
  virtual ~Shell() = default;
  // Opens a document (relative names are taken from the current folder). False when it could
  // not be shown at all; callers that do not report it may ignore the result.
  virtual bool openDocument(const QString& name) = 0;
  // Starts a program without arguments and does not wait for it.
  virtual bool startProgram(const QString& path) = 0;
};

}  // namespace platform
