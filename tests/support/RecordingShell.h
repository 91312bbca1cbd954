/*
 * Shell and Sleeper doubles that record each call in order and answer from public fields a test
 * sets beforehand, never opening, starting or sleeping.
 */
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
  // The errno a start of a program fails with; 0 starts it.
  int startError = 0;
  bool openDocument(const QString& name) override {
    documents.append(name);
    return result;
  }
  platform::StartResult startProgram(const QString& path) override {
    programs.append(path);
    // The path is recorded even when startError makes the start fail.
    return {startError};
  }
};

class RecordingSleeper final : public platform::Sleeper {
 public:
  std::vector<int> waits;
  void sleep(int milliseconds) override { waits.push_back(milliseconds); }
};

}  // namespace testing_support
