#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/TextFile.h"
#include "support/CaseNames.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "tests/platform/writer/WriterTestSupport.h"

using namespace platform;
using namespace writer_tests;
using testing_support::TempFolder;

namespace {

// A save under way holds its new content; a completed save of the same file removes only what
// saves that ended without completing left.
class Leftovers : public ::testing::TestWithParam<FileSystemCase> {};

TEST_P(Leftovers, ACompletedSaveRemovesThemButNotASaveUnderWay) {
  const WriterCalls& calls = GetParam().calls;
  TempFolder dir;
  const QString path = dir.writeBytes("X.mes", "earlier");
  // Only the first is a name this program's saves give; the rest are the user's own files.
  for (const char* name :
       {".X.mes.journal-save-0123456789abcdef.tmp", ".X.mes.1f2e3d.tmp", ".X.mes.2024.tmp", ".X.mes.cafe.tmp",
        ".X.mes.00ff.tmp", ".X.mes.notes.tmp", ".X.mes.journal-save-0123456789ABCDEF.tmp",
        ".X.mes.journal-save-0123456789abcde.tmp", ".X.mes.journal-save-0123456789abcdef0.tmp",
        ".X.mes.journal-save-0123456789abcdef0123.tmp", ".Y.mes.journal-save-0123456789abcdef.tmp", "X.mes.bak"})
    dir.writeBytes(QString::fromLatin1(name), "left");

  FileReplacement underWay(path, calls);
  ASSERT_TRUE(underWay.write("second").ok);
  ASSERT_TRUE(save(path, "first", calls).ok);
  EXPECT_EQ(dir.read("X.mes"), "first");
  ASSERT_TRUE(underWay.commit().ok);
  EXPECT_EQ(dir.read("X.mes"), "second");
  EXPECT_EQ(dir.entries(),
            QStringList({".X.mes.00ff.tmp", ".X.mes.1f2e3d.tmp", ".X.mes.2024.tmp", ".X.mes.cafe.tmp",
                         ".X.mes.journal-save-0123456789ABCDEF.tmp", ".X.mes.journal-save-0123456789abcde.tmp",
                         ".X.mes.journal-save-0123456789abcdef0.tmp", ".X.mes.journal-save-0123456789abcdef0123.tmp",
                         ".X.mes.notes.tmp", ".Y.mes.journal-save-0123456789abcdef.tmp", "X.mes", "X.mes.bak"}));
}

// The killed saves below write their file in slices and tell the test after each one, so that
// the kill lands in the middle of the file.
const testing_support::ChildToKill::Reached* g_sliceWritten = nullptr;

ssize_t writeASlice(int fd, const void* bytes, size_t count) {
  const ssize_t n = ::write(fd, bytes, std::min<size_t>(count, 256 << 10));
  if (g_sliceWritten) (*g_sliceWritten)();
  return n;
}

// Saves of a large file killed again and again, some in the middle of writing it, some with the
// new content whole but not yet in place, then one save that completes.
TEST_P(Leftovers, KilledSavesLeaveNothingOnceASaveCompletes) {
  WriterCalls calls = GetParam().calls;
  calls.write = writeASlice;
  TempFolder dir;
  const QString path = dir.writeBytes("X.mes", "earlier");
  constexpr qsizetype kSize = 2 << 20;  // eight slices
  const auto isWhole = [](const QByteArray& bytes) {
    return bytes == "earlier" || (bytes.size() == kSize && bytes.count(bytes[0]) == kSize);
  };
  for (int round = 0; round < 20; ++round) {
    const bool stopBeforeCommit = round % 2 == 1;
    testing_support::ChildToKill child([&](const testing_support::ChildToKill::Reached& reached) {
      g_sliceWritten = &reached;
      for (int i = 0;; ++i) {
        FileReplacement file(path, calls);
        if (!file.write(QByteArray(kSize, static_cast<char>('a' + i % 26))).ok) return;
        if (stopBeforeCommit) {
          reached();
          ::pause();
        }
        file.commit();
      }
    });
    // A kill after a slice of the first, second or third save, or after the whole first one.
    ASSERT_TRUE(child.waitUntilReached(stopBeforeCommit ? 9 : 1 + round * 5 % 24));
    child.kill();
    ASSERT_TRUE(isWhole(dir.read("X.mes"))) << round;
  }
  const qsizetype left = dir.entries().size() - 1;
  EXPECT_GE(left, 1);  // at least the last save, stopped before its commit
  ASSERT_TRUE(save(path, "last", GetParam().calls).ok);
  EXPECT_EQ(dir.entries(), QStringList{"X.mes"}) << left << " left before the last save";
  EXPECT_EQ(dir.read("X.mes"), "last");
}

// A rename slow enough that another save's clean-up runs meanwhile.
int slowRename(const char* from, const char* to) {
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return ::rename(from, to);
}

// Saves of one file at once, as two windows or two programs make them: each commits, whichever
// clean-up of the other runs while it is under way.
TEST_P(Leftovers, SavesAtOnceAllComplete) {
  WriterCalls calls = GetParam().calls;
  calls.rename = slowRename;
  TempFolder dir;
  const QString path = dir.writeBytes("X.mes", "earlier");
  std::atomic<int> failures = 0;
  savesAtOnce(25, [&](char content) {
    if (!save(path, QByteArray(1000, content), calls).ok) ++failures;
  });
  EXPECT_EQ(failures, 0);
  const QByteArray last = dir.read("X.mes");
  EXPECT_EQ(last.size(), 1000);
  EXPECT_EQ(last.count(last[0]), 1000);
  EXPECT_EQ(dir.entries(), QStringList{"X.mes"});
}

INSTANTIATE_TEST_SUITE_P(FileSystems, Leftovers, ::testing::ValuesIn(kFileSystems), testing_support::byName);

// Every name the file system takes saves, every time: the hidden name of the new content fits
// the limit whatever the random part, and what a killed save of such a name left is recognised.
struct LongNameCase {
  const char* name;
  QString fileName;
  QString prefix;  // what its hidden names start with after the dot: as much as fits 220 bytes
};

const LongNameCase kLongNames[] = {
    {"Ascii240", QString(236, u'n') + ".rpt", QString(220, u'n')},
    {"Ascii242", QString(238, u'n') + ".rpt", QString(220, u'n')},
    {"Ascii250", QString(246, u'n') + ".rpt", QString(220, u'n')},
    {"Ascii255", QString(251, u'n') + ".rpt", QString(220, u'n')},
    {"Cyrillic244", QString(120, QChar(0x0416)) + ".rpt", QString(110, QChar(0x0416))},
    // 220 bytes would end inside a letter.
    {"CyrillicAndAscii255", "a" + QString(125, QChar(0x0416)) + ".rpt", "a" + QString(109, QChar(0x0416))},
    {"ShortEnoughToKeepWhole", QString(100, QChar(0x0416)) + ".rpt", QString(100, QChar(0x0416)) + ".rpt"},
};

// A random part with leading zeros, which the hidden name keeps so that its length never varies.
quint64 smallRandom() { return 0x5eed; }

class LongName : public ::testing::TestWithParam<std::tuple<FileSystemCase, LongNameCase>> {};

TEST_P(LongName, SavesEveryTimeAndItsLeftoversGo) {
  const WriterCalls& calls = std::get<0>(GetParam()).calls;
  const LongNameCase& c = std::get<1>(GetParam());
  TempFolder dir;
  const QString path = dir.file(c.fileName);
  ASSERT_LE(QFile::encodeName(c.fileName).size(), 255);
  for (int i = 0; i < 20; ++i) {
    const WriteResult r = save(path, QByteArray::number(i), calls);
    ASSERT_TRUE(r.ok) << i << ": " << r.message().toStdString();
  }
  EXPECT_EQ(dir.read(c.fileName), "19");
  // A save whose program ends before the commit leaves its new content under a hidden name.
  WriterCalls leaving = calls;
  leaving.random = smallRandom;
  const auto left = testing_support::runInChildProcess([] { return true; },
                                                       [&] {
                                                         auto* file = new FileReplacement(path, leaving);
                                                         return QByteArray(file->write("left").ok ? "ok" : "failed");
                                                       });
  ASSERT_EQ(left.answer, "ok");
  EXPECT_EQ(dir.entries(), QStringList({"." + c.prefix + ".journal-save-0000000000005eed.tmp", c.fileName}));
  ASSERT_TRUE(save(path, "last", calls).ok);
  EXPECT_EQ(dir.entries(), QStringList{c.fileName});
}

INSTANTIATE_TEST_SUITE_P(Names, LongName,
                         ::testing::Combine(::testing::ValuesIn(kFileSystems), ::testing::ValuesIn(kLongNames)),
                         testing_support::byBothNames);

}  // namespace
