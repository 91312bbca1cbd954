#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>

#include "platform/TextFile.h"
#include "support/CaseNames.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "support/WithoutRoot.h"

using namespace platform;
using testing_support::TempFolder;

namespace {

// A case is shown by its name where a test fails.
template <typename Case>
requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// What a folder holds, hidden names and links included.
QStringList entries(const TempFolder& dir) {
  return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

WriteResult save(const QString& path, QByteArrayView bytes, const WriterCalls& calls) {
  FileReplacement file(path, calls);
  const WriteResult written = file.write(bytes);
  return written.ok ? file.commit() : written;
}

// A file system without files that have no name yet (older kernels, some network file
// systems): the writer gives its new content a hidden name from the start.
int openWithoutUnnamedFiles(const char* path, int flags, mode_t mode) {
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return ::open(path, flags, mode);
}

WriterCalls withoutUnnamedFiles() {
  WriterCalls calls = WriterCalls::system();
  calls.open = openWithoutUnnamedFiles;
  return calls;
}

struct FileSystemCase {
  const char* name;
  WriterCalls calls;
};

const FileSystemCase kFileSystems[] = {{"UnnamedFiles", WriterCalls::system()},
                                       {"NoUnnamedFiles", withoutUnnamedFiles()}};

// A sync or a close that reports the write lost, as a failing disk (EIO) or a full quota on a
// file server (EDQUOT) does. The close still lets the descriptor go, as the system's does.
template <int Error>
int failingFsync(int) {
  errno = Error;
  return -1;
}

template <int Error>
int failingClose(int fd) {
  ::close(fd);
  errno = Error;
  return -1;
}

struct FailedCallCase {
  const char* name;
  int (*fsync)(int);
  int (*close)(int);
  const char* reason;
};

const FailedCallCase kFailedCalls[] = {
    {"FsyncLostTheWrite", failingFsync<EIO>, ::close, "Input/output error"},
    {"FsyncOverTheQuota", failingFsync<EDQUOT>, ::close, "Disk quota exceeded"},
    {"CloseLostTheWrite", ::fsync, failingClose<EIO>, "Input/output error"},
    {"CloseOverTheQuota", ::fsync, failingClose<EDQUOT>, "Disk quota exceeded"},
};

class FailedCall : public ::testing::TestWithParam<std::tuple<FileSystemCase, FailedCallCase>> {};

TEST_P(FailedCall, FailsWithTheReasonAndKeepsTheEarlierFile) {
  const auto& [fileSystem, failure] = GetParam();
  WriterCalls calls = fileSystem.calls;
  calls.fsync = failure.fsync;
  calls.close = failure.close;
  TempFolder dir;
  const QString path = dir.writeBytes("X.mes", "earlier");
  FileReplacement file(path, calls);
  const WriteResult written = file.write(QByteArray(100000, 'n'));
  EXPECT_FALSE(written.ok);
  EXPECT_EQ(written.error, QString::fromLatin1(failure.reason));
  EXPECT_FALSE(file.commit().ok);
  EXPECT_EQ(dir.read("X.mes"), "earlier");
  EXPECT_EQ(entries(dir), QStringList{"X.mes"});
}

INSTANTIATE_TEST_SUITE_P(Calls, FailedCall,
                         ::testing::Combine(::testing::ValuesIn(kFileSystems), ::testing::ValuesIn(kFailedCalls)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

// A file this user may not write is refused with the system's reason, as opening it for writing
// refuses it, though the folder is the user's own and would take a new file in its place.
struct ProtectedCase {
  const char* name;
  bool usersOwn;  // the file belongs to the user, else to the system's manager
  mode_t mode;
  bool refused;
};

class WriteProtected : public ::testing::TestWithParam<ProtectedCase> {};

TEST_P(WriteProtected, RefusedAsOpeningForWritingIs) {
  const ProtectedCase& c = GetParam();
  if (!c.usersOwn && geteuid() != 0) GTEST_SKIP() << "only the system's manager can give a file to another user";
  TempFolder dir;
  const QString path = dir.writeBytes("Archive_Message-NXM.mes", "earlier");
  ASSERT_TRUE(testing_support::giveToOrdinaryUser(dir.path()));
  if (c.usersOwn) {
    ASSERT_TRUE(testing_support::giveToOrdinaryUser(path));
  }
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.mode), 0);

  const std::string seen = testing_support::runWithoutRoot([&] {
    const WriteResult r = writeTextLines(path, {"new"});
    return (r.ok ? QStringLiteral("written") : r.error + '|' + r.message()).toStdString();
  });
  if (c.refused) {
    const std::string reason = "Permission denied|";
    ASSERT_EQ(seen.substr(0, reason.size()), reason) << seen;
    EXPECT_NE(seen.find(path.toStdString()), std::string::npos) << seen;
    EXPECT_EQ(dir.read("Archive_Message-NXM.mes"), "earlier");
  } else {
    EXPECT_EQ(seen, "written");
    EXPECT_EQ(dir.read("Archive_Message-NXM.mes"), "new\r\n");
  }
  EXPECT_EQ(entries(dir), QStringList{"Archive_Message-NXM.mes"});
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, c.mode);
}

INSTANTIATE_TEST_SUITE_P(Files, WriteProtected,
                         ::testing::Values(ProtectedCase{"MadeReadOnly", true, 0444, true},
                                           ProtectedCase{"SomeoneElses", false, 0644, true},
                                           ProtectedCase{"SomeoneElsesWritableByAll", false, 0666, false}),
                         testing_support::byName);

// Only the system's manager may give a file away, so only it keeps a replaced file's owner; the
// new contents its killed saves left carry that owner too, and go all the same.
TEST(FileReplacement, KeepsTheOwnerAndGroupWhereTheSystemLets) {
  if (geteuid() != 0) GTEST_SKIP() << "only the system's manager can give a file to another user";
  TempFolder dir;
  const QString path = dir.writeBytes("Settings.set", "earlier");
  ASSERT_TRUE(testing_support::giveToOrdinaryUser(path));
  ASSERT_TRUE(testing_support::giveToOrdinaryUser(dir.writeBytes(".Settings.set.5eed.tmp", "left")));
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
  ASSERT_TRUE(writeTextLines(path, {"new"}).ok);
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
  EXPECT_EQ(info.st_uid, testing_support::kOrdinaryUser);
  EXPECT_EQ(info.st_gid, testing_support::kOrdinaryUser);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(dir.read("Settings.set"), "new\r\n");
  EXPECT_EQ(entries(dir), QStringList{"Settings.set"});
}

// A save onto a symbolic link writes the file the link names, creating it when it is missing;
// the links stay links.
struct LinkCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> links;  // name, what it points to
  const char* written;                                     // the file that takes the content
  bool absolute;                                           // the first link names a full path
};

class WrittenThroughLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(WrittenThroughLinks, TheLinkedFileTakesTheContent) {
  const LinkCase& c = GetParam();
  TempFolder dir;
  QDir(dir.path()).mkdir("sub");
  for (std::size_t i = 0; i < c.links.size(); ++i) {
    const QString to = QString::fromLatin1(c.links[i].second);
    ASSERT_EQ(::symlink(QFile::encodeName(i == 0 && c.absolute ? dir.file(to) : to).constData(),
                        QFile::encodeName(dir.file(QString::fromLatin1(c.links[i].first))).constData()),
              0);
  }
  ASSERT_TRUE(writeTextLines(dir.file("link.set"), {"new"}).ok);
  EXPECT_EQ(dir.read(QString::fromLatin1(c.written)), "new\r\n");
  for (const auto& link : c.links) EXPECT_TRUE(QFileInfo(dir.file(QString::fromLatin1(link.first))).isSymLink());
  // Nothing is left beside the links and the file.
  EXPECT_EQ(entries(dir).size() + QDir(dir.file("sub")).entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
            c.links.size() + 2);
}

INSTANTIATE_TEST_SUITE_P(Links, WrittenThroughLinks,
                         ::testing::Values(LinkCase{"ToAMissingFile", {{"link.set", "real.set"}}, "real.set", false},
                                           LinkCase{
                                               "FullPathToAMissingFile", {{"link.set", "real.set"}}, "real.set", true},
                                           // Each relative link is read in its own folder.
                                           LinkCase{"ChainOfRelativeLinks",
                                                    {{"link.set", "sub/next.set"}, {"sub/next.set", "../sub/real.set"}},
                                                    "sub/real.set",
                                                    false}),
                         testing_support::byName);

// A save under way holds its new content; a completed save of the same file removes only what
// saves that ended without completing left.
class Leftovers : public ::testing::TestWithParam<FileSystemCase> {};

TEST_P(Leftovers, ACompletedSaveRemovesThemButNotASaveUnderWay) {
  const WriterCalls& calls = GetParam().calls;
  TempFolder dir;
  const QString path = dir.writeBytes("X.mes", "earlier");
  for (const char* name : {".X.mes.1f2e3d.tmp", ".X.mes.a.tmp", ".Y.mes.1f2e3d.tmp", ".X.mes.notes.tmp", "X.mes.bak"})
    dir.writeBytes(QString::fromLatin1(name), "left");

  FileReplacement underWay(path, calls);
  ASSERT_TRUE(underWay.write("second").ok);
  ASSERT_TRUE(save(path, "first", calls).ok);
  EXPECT_EQ(dir.read("X.mes"), "first");
  ASSERT_TRUE(underWay.commit().ok);
  EXPECT_EQ(dir.read("X.mes"), "second");
  EXPECT_EQ(entries(dir), QStringList({".X.mes.notes.tmp", ".Y.mes.1f2e3d.tmp", "X.mes", "X.mes.bak"}));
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
  const qsizetype left = entries(dir).size() - 1;
  EXPECT_GE(left, 1);  // at least the last save, stopped before its commit
  ASSERT_TRUE(save(path, "last", GetParam().calls).ok);
  EXPECT_EQ(entries(dir), QStringList{"X.mes"}) << left << " left before the last save";
  EXPECT_EQ(dir.read("X.mes"), "last");
}

INSTANTIATE_TEST_SUITE_P(FileSystems, Leftovers, ::testing::ValuesIn(kFileSystems), testing_support::byName);

}  // namespace
