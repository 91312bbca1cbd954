#pragma once

#include <QStringList>

#include "platform/Shell.h"
#include "platform/Sleeper.h"

namespace testing_support {

class RecordingShell final : public platform::Shell {
 public:
  QStringList documents;
  QStringList programs;
  bool result = true;
  bool openDocument(const QString& name) override {
    documents.append(name);
    return result;
  }
  bool startProgram(const QString& path) override {
    programs.append(path);
    return result;
  }
};

class RecordingSleeper final : public platform::Sleeper {
 public:
  std::vector<int> waits;
  void sleep(int milliseconds) override { waits.push_back(milliseconds); }
};

}  // namespace testing_support
