#pragma once

#include <QStringList>
#include <functional>

#include "platform/Shell.h"

namespace platform {

// Opens documents with the desktop's handler for their type. A text or HTML document whose type
// has no handler on this desktop (the help file, say) is shown in a small built-in viewer
// instead; any other such document cannot be opened.
class QtShell final : public Shell {
 public:
  // `queryHandler` tells the desktop's default program for a MIME type ("" when none);
  // the default asks xdg-mime.
  explicit QtShell(std::function<QString(const QString& mimeType)> queryHandler = {});

  bool openDocument(const QString& name) override;
  // The program runs in a session of its own, from the current folder.
  StartResult startProgram(const QString& path) override;

 private:
  std::function<QString(const QString&)> m_queryHandler;
};

// Shows an HTML or text document in a window of its own (non-modal, deleted on close).
void showDocumentViewer(const QString& path);

}  // namespace platform
