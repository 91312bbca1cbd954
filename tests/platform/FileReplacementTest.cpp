#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "platform/TextFile.h"
#include "support/CaseNames.h"
#include "support/ChildProcess.h"
#include "support/FileSizeLimit.h"
#include "support/SmallDisk.h"
#include "support/TempFolder.h"
#include "support/WithoutRoot.h"
#include "tests/platform/WriterTestSupport.h"

using namespace platform;
using namespace writer_tests;
using testing_support::TempFolder;

namespace {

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

// A call that reports the write lost or refused, as a failing disk (EIO), a full disk (ENOSPC)
// or a full quota on a file server (EDQUOT) does; it stands in for any of the writer's calls
// whose failure changes nothing. A failing close still lets the descriptor go, as the system's
// does.
template <int Error, typename... Arguments>
int failing(Arguments...) {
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
    {"FsyncLostTheWrite", failing<EIO>, ::close, "Input/output error"},
    {"FsyncOverTheQuota", failing<EDQUOT>, ::close, "Disk quota exceeded"},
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
  EXPECT_EQ(dir.entries(), QStringList{"X.mes"});
}

INSTANTIATE_TEST_SUITE_P(Calls, FailedCall,
                         ::testing::Combine(::testing::ValuesIn(kFileSystems), ::testing::ValuesIn(kFailedCalls)),
                         testing_support::byBothNames);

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
  EXPECT_EQ(dir.entries(), QStringList{"Archive_Message-NXM.mes"});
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
  ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 1234, 5678), 0);
  const QString left = dir.writeBytes(".Settings.set.journal-save-00000000005eed00.tmp", "left");
  ASSERT_EQ(::chown(QFile::encodeName(left).constData(), 1234, 5678), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
  ASSERT_TRUE(writeTextLines(path, {"new"}).ok);
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
  EXPECT_EQ(info.st_uid, 1234u);
  EXPECT_EQ(info.st_gid, 5678u);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(dir.read("Settings.set"), "new\r\n");
  EXPECT_EQ(dir.entries(), QStringList{"Settings.set"});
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
  QDir(dir.path()).mkpath("sub/deeper");
  for (std::size_t i = 0; i < c.links.size(); ++i) {
    const QString to = QString::fromLatin1(c.links[i].second);
    ASSERT_EQ(::symlink(QFile::encodeName(i == 0 && c.absolute ? dir.file(to) : to).constData(),
                        QFile::encodeName(dir.file(QString::fromLatin1(c.links[i].first))).constData()),
              0);
  }
  ASSERT_TRUE(writeTextLines(dir.file("link.set"), {"new"}).ok);
  EXPECT_EQ(dir.read(QString::fromLatin1(c.written)), "new\r\n");
  for (const auto& link : c.links) EXPECT_TRUE(QFileInfo(dir.file(QString::fromLatin1(link.first))).isSymLink());
  // Nothing is left beside the links, the file and the two folders.
  EXPECT_EQ(dir.entries().size() + dir.entries("sub").size(), c.links.size() + 3);
}

INSTANTIATE_TEST_SUITE_P(Links, WrittenThroughLinks,
                         ::testing::Values(LinkCase{"ToAMissingFile", {{"link.set", "real.set"}}, "real.set", false},
                                           LinkCase{
                                               "FullPathToAMissingFile", {{"link.set", "real.set"}}, "real.set", true},
                                           // Each relative link is read in its own folder.
                                           LinkCase{"ChainOfRelativeLinks",
                                                    {{"link.set", "sub/next.set"}, {"sub/next.set", "../sub/real.set"}},
                                                    "sub/real.set",
                                                    false},
                                           // ".." after a linked folder leads out of the folder the
                                           // link names, as the system reads it, not back here.
                                           LinkCase{"DotDotAfterALinkedFolder",
                                                    {{"link.set", "deeper/../real.set"}, {"deeper", "sub/deeper"}},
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

INSTANTIATE_TEST_SUITE_P(FileSystems, Leftovers, ::testing::ValuesIn(kFileSystems), testing_support::byName);

// What a file carries besides its bytes, as a text to compare: owner, group, permissions, the
// count of its names, and every extended attribute (the ACL among them) with its value.
std::string carried(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat info {};
  if (::lstat(name.constData(), &info) != 0) return "missing";
  std::string out = std::to_string(info.st_uid) + ':' + std::to_string(info.st_gid) + ' ' +
                    QString::number(info.st_mode & 07777, 8).toStdString() + " links " + std::to_string(info.st_nlink);
  char names[4096];
  const ssize_t size = ::llistxattr(name.constData(), names, sizeof names);
  for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
    char value[4096];
    const ssize_t n = ::lgetxattr(name.constData(), names + at, value, sizeof value);
    out += std::string(" ") + (names + at) + '=' + QByteArray(value, std::max<ssize_t>(n, 0)).toHex().toStdString();
  }
  return out;
}

bool run(const QString& program, const QStringList& arguments) { return QProcess::execute(program, arguments) == 0; }

// Who owns what, who saves, and what the save must keep: a file saved by another than its owner,
// in a folder that may take no new file, with an ACL and an attribute of the user's, or with a
// second name. Each ends with the new content in the file and all else as it was.
struct CarriedCase {
  const char* name;
  uid_t owner;
  gid_t group;
  mode_t mode;
  uid_t folderOwner;
  mode_t folderMode;
  const char* aclEntry;               // given with setfacl, when not empty
  bool byOrdinaryUser;                // else saved by the system's manager
  bool secondName;                    // a hard link beside it
  const char* folderDefaultAcl = "";  // what the folder gives every new file in it, when not empty
};

constexpr uid_t kUser = testing_support::kOrdinaryUser;
constexpr uid_t kOtherUser = 1234;

const CarriedCase kCarried[] = {
    {"OwnFileWithAnAclAndAnAttribute", kUser, kUser, 0644, kUser, 0755, "u:1234:rw", true, false},
    {"AnotherUsersFileTheUserMayWriteInAFolderTheUserMayNot", kOtherUser, kOtherUser, 0600, 0, 0755, "u:nobody:rw",
     true, false},
    {"AnotherUsersFileTheUserMayWriteInTheUsersFolder", kOtherUser, kOtherUser, 0600, kUser, 0755, "u:nobody:rw", true,
     false},
    {"AnotherOwnersFileOfTheUsersGroup", kOtherUser, kUser, 0664, kUser, 0755, "", true, false},
    {"OwnFileInAFolderOfTheManagers", kUser, kUser, 0644, 0, 0755, "", true, false},
    {"TheManagersFileWritableByAllInAStickyFolder", 0, 0, 0666, 0, 01777, "", true, false},
    {"OwnerAndGroupOfTwoOthersSavedByTheManager", kOtherUser, 5678, 0640, 0, 0755, "u:nobody:r", false, false},
    {"FileWithASecondName", kUser, kUser, 0644, kUser, 0755, "", true, true},
    {"FileWithASecondNameSavedByTheManager", kOtherUser, 5678, 0600, 0, 0755, "", false, true},
    // The new file would take an ACL from its folder that the file never had.
    {"OwnFileWithoutAnAclInAFolderThatGivesOne", kUser, kUser, 0644, kUser, 0755, "", true, false, "u:1234:rw"},
};

class CarriedOver : public ::testing::TestWithParam<CarriedCase> {};

TEST_P(CarriedOver, TheNewContentKeepsAllTheFileCarries) {
  const CarriedCase& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "only the system's manager can give files to other users";
  TempFolder dir;
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  ASSERT_TRUE(QDir(dir.path()).mkdir("f"));
  const QString folder = dir.file("f");
  const QString path = dir.writeBytes("f/Archive.rpt", QByteArray(5000, 'e'));
  const QByteArray name = QFile::encodeName(path);
  ASSERT_EQ(::chown(name.constData(), c.owner, c.group), 0);
  ASSERT_EQ(::chmod(name.constData(), c.mode), 0);
  if (*c.aclEntry) {
    ASSERT_TRUE(run("setfacl", {"-m", QString::fromLatin1(c.aclEntry), path}));
  }
  ASSERT_EQ(::setxattr(name.constData(), "user.note", "kept", 4, 0), 0);
  if (c.secondName) {
    ASSERT_TRUE(makeHardLink(path, folder + "/Second.rpt"));
  }
  ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), c.folderOwner, c.folderOwner), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
  if (*c.folderDefaultAcl) {
    ASSERT_TRUE(run("setfacl", {"-d", "-m", QString::fromLatin1(c.folderDefaultAcl), folder}));
  }
  const std::string before = carried(path);
  const QStringList namesBefore = dir.entries("f");

  const auto saveIt = [&path] {
    const WriteResult r = writeTextLines(path, {"new"});
    return r.ok ? std::string("written") : r.message().toStdString();
  };
  EXPECT_EQ(c.byOrdinaryUser ? testing_support::runWithoutRoot(saveIt) : saveIt(), "written");
  EXPECT_EQ(dir.read("f/Archive.rpt"), "new\r\n");
  EXPECT_EQ(carried(path), before);
  if (c.secondName) {
    EXPECT_EQ(dir.read("f/Second.rpt"), "new\r\n");
  }
  EXPECT_EQ(dir.entries("f"), namesBefore);
}

INSTANTIATE_TEST_SUITE_P(Files, CarriedOver, ::testing::ValuesIn(kCarried), testing_support::byName);

// A new file in a folder that takes none from this user: the box names the folder.
TEST(FileReplacement, ANewFileAFolderRefusesNamesTheFolder) {
  TempFolder dir;
  // Not even its owner may add to a folder of this mode, so it refuses whoever runs the tests.
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
  const QString path = dir.file("Settings.set");
  const std::string seen =
      testing_support::runWithoutRoot([&] { return writeTextLines(path, {"new"}).message().toStdString(); });
  EXPECT_EQ(seen,
            QStringLiteral("Не удаётся создать файл \"%1\": папка \"%2\" не принимает новых файлов. Permission denied")
                .arg(path, dir.path())
                .toStdString());
  EXPECT_TRUE(dir.entries().isEmpty());
}

// A target the writer must not replace by a regular file: refused at once with its name and why,
// and left as it was.
struct RefusedCase {
  const char* name;
  bool needsManager;
  std::function<bool(const TempFolder&)> make;  // makes "target" and what it needs
  const char* message;                          // %1 the target
};

bool makeSocket(const QString& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray name = QFile::encodeName(path);
  if (fd < 0 || static_cast<std::size_t>(name.size()) >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound;
}

bool makeNull(const QString& path) {
  return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

bool makeLink(const char* to, const QString& path) { return ::symlink(to, QFile::encodeName(path).constData()) == 0; }

const RefusedCase kRefused[] = {
    {"FifoWithoutAReader", false,
     [](const TempFolder& d) { return ::mkfifo(QFile::encodeName(d.file("target")).constData(), 0644) == 0; },
     "Файл \"%1\" не записан: это именованный канал, а не обычный файл."},
    {"Socket", false, [](const TempFolder& d) { return makeSocket(d.file("target")); },
     "Файл \"%1\" не записан: это сокет, а не обычный файл."},
    {"DeviceNode", true, [](const TempFolder& d) { return makeNull(d.file("target")); },
     "Файл \"%1\" не записан: это устройство, а не обычный файл."},
    {"LinkToADeviceNode", true,
     [](const TempFolder& d) { return makeNull(d.file("null")) && makeLink("null", d.file("target")); },
     "Файл \"%1\" не записан: это устройство, а не обычный файл."},
    {"LoopOfLinks", false,
     [](const TempFolder& d) { return makeLink("other", d.file("target")) && makeLink("target", d.file("other")); },
     "Не удаётся создать файл \"%1\". Too many levels of symbolic links"},
    {"Folder", false, [](const TempFolder& d) { return QDir(d.path()).mkdir("target"); },
     "Не удаётся создать файл \"%1\". Is a directory"},
};

// What a folder's entries are, each with its kind and device number.
std::string kinds(const TempFolder& dir) {
  std::string out;
  for (const QString& entry : dir.entries()) {
    struct stat info {};
    ::lstat(QFile::encodeName(dir.file(entry)).constData(), &info);
    out += entry.toStdString() + ':' + std::to_string(info.st_mode & S_IFMT) + ':' + std::to_string(info.st_rdev) + ' ';
  }
  return out;
}

class RefusedTarget : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTarget, IsRefusedAtOnceAndLeftAsItWas) {
  const RefusedCase& c = GetParam();
  if (c.needsManager && geteuid() != 0) GTEST_SKIP() << "only the system's manager makes device nodes";
  TempFolder dir;
  ASSERT_TRUE(c.make(dir));
  const std::string before = kinds(dir);
  const WriteResult r = writeTextLines(dir.file("target"), {"new"});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message(), QString::fromUtf8(c.message).arg(dir.file("target")));
  EXPECT_EQ(kinds(dir), before);
}

INSTANTIATE_TEST_SUITE_P(Targets, RefusedTarget, ::testing::ValuesIn(kRefused), testing_support::byName);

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

// Written into the file itself, the content's room is taken first: where there is none, the
// save is refused and the file is as it was; where the new content takes no more room than the
// old, a full disk does not stop it.
struct NoRoomCase {
  const char* name;
  bool byOrdinaryUser;  // in a folder of the manager's, else a file with a second name
};

class InFileOnAFullDisk : public ::testing::TestWithParam<NoRoomCase> {};

TEST_P(InFileOnAFullDisk, RefusesBeforeAByteChanges) {
  const NoRoomCase& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "only the system's manager mounts a small file system";
  TempFolder dir;
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  const QByteArray root = QFile::encodeName(dir.path());
  // The small file system is mounted in a mount namespace of the child's own, so it goes with
  // the child whatever happens.
  const auto mountSmallDisk = [&root] {
    return testing_support::enterOwnMountNamespace() &&
           ::mount("tmpfs", root.constData(), "tmpfs", 0, "size=256k,mode=0755") == 0;
  };
  const auto fillAndSave = [&]() -> QByteArray {
    const QString path = dir.file("Archive.rpt");
    const QByteArray earlier(20000, 'e');
    dir.writeBytes("Archive.rpt", earlier);
    if (c.byOrdinaryUser ? !testing_support::giveToOrdinaryUser(path) : !makeHardLink(path, dir.file("Second.rpt")))
      return "not set up";
    QFile filler(dir.file("filler"));
    if (!filler.open(QIODevice::WriteOnly)) return "no filler";
    while (filler.write(QByteArray(4096, 'f')) > 0 && filler.flush()) {
    }
    filler.close();
    if (c.byOrdinaryUser && !testing_support::dropRoot()) return "root kept";
    QByteArray out;
    const WriteResult larger = writeFileBytes(path, QByteArray(200000, 'n'));
    out += larger.ok ? "written" : larger.error.toUtf8();
    out += dir.read("Archive.rpt") == earlier ? " kept" : " changed";
    const WriteResult smaller = writeFileBytes(path, QByteArray(15000, 's'));
    out += smaller.ok && dir.read("Archive.rpt") == QByteArray(15000, 's') ? " smaller written" : " smaller refused";
    return out;
  };
  const auto child = testing_support::runInChildProcess(mountSmallDisk, fillAndSave);
  if (!child.ok) GTEST_SKIP() << "no small file system could be mounted here";
  EXPECT_EQ(child.answer, "No space left on device kept smaller written");
}

INSTANTIATE_TEST_SUITE_P(Files, InFileOnAFullDisk,
                         ::testing::Values(NoRoomCase{"OwnFileInAFolderOfTheManagers", true},
                                           NoRoomCase{"FileWithASecondName", false}),
                         testing_support::byName);

// A content over the file size limit is refused before a byte is written, either way: the
// program lives on (the system's signal for a write past the limit is left as the program has
// it, which ends it) and the file is as it was. A content of exactly the limit is written.
struct SizeLimitCase {
  const char* name;
  qsizetype bytes;  // under a limit of 1000
  bool written;
};

const SizeLimitCase kSizeLimits[] = {
    {"OverTheLimit", 5000, false}, {"OneByteOver", 1001, false}, {"AtTheLimit", 1000, true}};

class OverTheSizeLimit : public ::testing::TestWithParam<std::tuple<FileSystemCase, SizeLimitCase>> {};

TEST_P(OverTheSizeLimit, IsRefusedBeforeAByteIsWritten) {
  const WriterCalls& calls = std::get<0>(GetParam()).calls;
  const SizeLimitCase& c = std::get<1>(GetParam());
  TempFolder dir;
  const QString path = dir.writeBytes("X.mes", "earlier");
  ASSERT_TRUE(makeHardLink(path, dir.file("Y.mes")));
  const QString single = dir.writeBytes("Z.mes", "earlier");
  const QByteArray content(c.bytes, 'n');
  const auto child = testing_support::runInChildProcess([] { return testing_support::limitFileSize(1000); },
                                                        [&] {
                                                          // X.mes has a second name and is written into; Z.mes is
                                                          // replaced.
                                                          const auto saved = [&](const QString& file) {
                                                            const WriteResult r = save(file, content, calls);
                                                            return r.ok ? QByteArray("written") : r.error.toUtf8();
                                                          };
                                                          return saved(path) + '|' + saved(single);
                                                        });
  EXPECT_TRUE(child.ok);
  const QByteArray expected = c.written ? content : QByteArray("earlier");
  EXPECT_EQ(child.answer, c.written ? "written|written" : "File too large|File too large");
  EXPECT_EQ(dir.read("X.mes"), expected);
  EXPECT_EQ(dir.read("Z.mes"), expected);
  EXPECT_EQ(dir.entries(), QStringList({"X.mes", "Y.mes", "Z.mes"}));
}

INSTANTIATE_TEST_SUITE_P(FileSystems, OverTheSizeLimit,
                         ::testing::Combine(::testing::ValuesIn(kFileSystems), ::testing::ValuesIn(kSizeLimits)),
                         testing_support::byBothNames);

// Each step of writing into the file itself is checked: a reservation refused leaves the file as
// it was; a later step failing fails the save with its reason.
struct InFileCallCase {
  const char* name;
  WriterCalls calls;
  bool refusedBeforeCommit;
  const char* reason;
};

WriterCalls with(int (*fallocate)(int, int, off_t, off_t), int (*ftruncate)(int, off_t), int (*fsync)(int),
                 int (*close)(int)) {
  WriterCalls calls = WriterCalls::system();
  calls.fallocate = fallocate;
  calls.ftruncate = ftruncate;
  calls.fsync = fsync;
  calls.close = close;
  return calls;
}

const InFileCallCase kInFileCalls[] = {
    {"ReservationOverTheQuota", with(failing<EDQUOT>, ::ftruncate, ::fsync, ::close), true, "Disk quota exceeded"},
    {"ReservationOnAFullDisk", with(failing<ENOSPC>, ::ftruncate, ::fsync, ::close), true, "No space left on device"},
    {"CutLost", with(::fallocate, failing<EIO>, ::fsync, ::close), false, "Input/output error"},
    {"SyncLost", with(::fallocate, ::ftruncate, failing<EIO>, ::close), false, "Input/output error"},
    {"CloseOverTheQuota", with(::fallocate, ::ftruncate, ::fsync, failingClose<EDQUOT>), false, "Disk quota exceeded"},
};

class InFileCall : public ::testing::TestWithParam<InFileCallCase> {};

TEST_P(InFileCall, FailsWithTheReason) {
  const InFileCallCase& c = GetParam();
  TempFolder dir;
  const QString path = dir.writeBytes("X.mes", "earlier");
  ASSERT_TRUE(makeHardLink(path, dir.file("Y.mes")));
  FileReplacement file(path, c.calls);
  const WriteResult written = file.write(QByteArray(100000, 'n'));
  EXPECT_EQ(written.ok, !c.refusedBeforeCommit);
  const WriteResult committed = c.refusedBeforeCommit ? written : file.commit();
  EXPECT_FALSE(committed.ok);
  EXPECT_EQ(committed.error, QString::fromLatin1(c.reason));
  if (c.refusedBeforeCommit) {
    EXPECT_EQ(dir.read("X.mes"), "earlier");
  }
  EXPECT_EQ(dir.entries(), QStringList({"X.mes", "Y.mes"}));
}

INSTANTIATE_TEST_SUITE_P(Calls, InFileCall, ::testing::ValuesIn(kInFileCalls), testing_support::byName);

// A write that takes the first bytes and then fails, as a disk that fills (ENOSPC) or fails (EIO)
// part way does. Replaced, the file stays as it was; written into, the file keeps its length and
// its old bytes past what was written, never emptied first.
qsizetype g_writeBudget = 0;

template <int Error>
ssize_t writeUntilTheBudget(int fd, const void* bytes, size_t count) {
  const std::size_t n = std::min<std::size_t>(count, static_cast<std::size_t>(g_writeBudget));
  if (n == 0) {
    errno = Error;
    return -1;
  }
  const ssize_t written = ::write(fd, bytes, n);
  if (written > 0) g_writeBudget -= written;
  return written;
}

struct PartWriteCase {
  const char* name;
  ssize_t (*write)(int, const void*, size_t);
  const char* reason;
};

const PartWriteCase kPartWrites[] = {{"DiskFills", writeUntilTheBudget<ENOSPC>, "No space left on device"},
                                     {"DiskFails", writeUntilTheBudget<EIO>, "Input/output error"}};

class WriteFailsPartWay : public ::testing::TestWithParam<std::tuple<ChoiceCase, PartWriteCase>> {};

TEST_P(WriteFailsPartWay, TheSaveFailsAndNoByteIsLostPastTheWritten) {
  const auto& [way, failure] = GetParam();
  TempFolder dir;
  const QByteArray earlier(10000, 'o');
  const QString path = dir.writeBytes("X.mes", earlier);
  if (way.chosen) {
    ASSERT_TRUE(makeHardLink(path, dir.file("Y.mes")));
  }
  ASSERT_TRUE(setModified(path, kLongAgo));
  const QStringList names = dir.entries();
  WriterCalls calls = WriterCalls::system();
  calls.write = failure.write;
  g_writeBudget = 4096;
  const WriteResult r = save(path, QByteArray(10000, 'n'), calls);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, QString::fromLatin1(failure.reason));
  EXPECT_EQ(dir.read("X.mes"), way.chosen ? QByteArray(4096, 'n') + QByteArray(5904, 'o') : earlier);
  // A file the save changed keeps the time the system gave it, so that tools that go by the
  // time (backups, builds) see the change; one it left alone keeps its own.
  EXPECT_EQ(modifiedAt(path, kLongAgo), !way.chosen);
  EXPECT_EQ(dir.entries(), names);
}

INSTANTIATE_TEST_SUITE_P(Ways, WriteFailsPartWay,
                         ::testing::Combine(::testing::ValuesIn(kWays), ::testing::ValuesIn(kPartWrites)),
                         testing_support::byBothNames);

// Saves into the file itself that must go through: an empty content (nothing to reserve) and a
// file system that cannot reserve at all, as ext2 and some network ones answer.
struct InFileSaveCase {
  const char* name;
  int (*fallocate)(int, int, off_t, off_t);
  qsizetype bytes;
};

const InFileSaveCase kInFileSaves[] = {
    {"EmptyContent", ::fallocate, 0},
    {"NoReservationOnThisFileSystem", failing<EOPNOTSUPP>, 100000},
    {"NoReservationInThisSystem", failing<ENOSYS>, 100000},
};

class IntoTheFile : public ::testing::TestWithParam<InFileSaveCase> {};

TEST_P(IntoTheFile, Saves) {
  const InFileSaveCase& c = GetParam();
  TempFolder dir;
  const QString path = dir.writeBytes("X.mes", "earlier");
  ASSERT_TRUE(makeHardLink(path, dir.file("Y.mes")));
  WriterCalls calls = WriterCalls::system();
  calls.fallocate = c.fallocate;
  const WriteResult r = save(path, QByteArray(c.bytes, 'n'), calls);
  EXPECT_TRUE(r.ok) << r.message().toStdString();
  EXPECT_EQ(dir.read("Y.mes"), QByteArray(c.bytes, 'n'));
  EXPECT_EQ(dir.entries(), QStringList({"X.mes", "Y.mes"}));
}

INSTANTIATE_TEST_SUITE_P(Contents, IntoTheFile, ::testing::ValuesIn(kInFileSaves), testing_support::byName);

// Where the file system cannot reserve, the room it reports free decides: nothing where it
// reports no size at all (ramfs, some FUSE ones); for root, the blocks kept back from ordinary
// users too; and all of the content's blocks for a file with holes, as a write into a hole takes
// new blocks that what the file holds does not show.
struct statvfs g_disk {};

int reportedDisk(int, struct statvfs* disk) {
  *disk = g_disk;
  return 0;
}

struct RoomCase {
  const char* name;
  fsblkcnt_t blocks;       // of 4096 bytes: the file system's size
  fsblkcnt_t free;         // free, root's part among them
  fsblkcnt_t freeToUsers;  // free to ordinary users
  bool holes;              // the file is 64 KB of a hole then 64 KB of bytes, else 128 KB of bytes
  qsizetype bytes;         // the content
  bool byRoot;             // written when root saves
  bool byUser;             // written when an ordinary user saves
};

constexpr qsizetype kKilobyte = 1024;

const RoomCase kRooms[] = {
    {"Enough", 10000, 1000, 1000, false, 196 * kKilobyte, true, true},
    {"NotEnough", 10000, 10, 10, false, 196 * kKilobyte, false, false},
    {"NoSizeReported", 0, 0, 0, false, 196 * kKilobyte, true, true},
    {"OnlyTheRoomKeptForRoot", 10000, 1000, 0, false, 196 * kKilobyte, true, false},
    {"NotEnoughForTheHoles", 10000, 10, 10, true, 64 * kKilobyte, false, false},
    {"EnoughForTheHoles", 10000, 100, 100, true, 64 * kKilobyte, true, true},
};

class RoomWhereNothingIsReserved : public ::testing::TestWithParam<RoomCase> {};

TEST_P(RoomWhereNothingIsReserved, IsWhatTheFileSystemReportsFree) {
  const RoomCase& c = GetParam();
  TempFolder dir;
  ASSERT_TRUE(testing_support::giveToOrdinaryUser(dir.path()));
  const QString path = dir.file("X.mes");
  g_disk = {};
  g_disk.f_bsize = g_disk.f_frsize = 4096;
  g_disk.f_blocks = c.blocks;
  g_disk.f_bfree = c.free;
  g_disk.f_bavail = c.freeToUsers;
  WriterCalls calls = WriterCalls::system();
  calls.fallocate = failing<EOPNOTSUPP>;
  calls.fstatvfs = reportedDisk;
  const QByteArray content(c.bytes, 'n');
  // The file is made again for each saver, with a second name that sends the save into it.
  const auto saved = [&](bool asRoot) {
    QFile::remove(path);
    QFile::remove(dir.file("Y.mes"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.seek(c.holes ? 64 * kKilobyte : 0) ||
        file.write(QByteArray(c.holes ? 64 * kKilobyte : 128 * kKilobyte, 'o')) <= 0)
      return std::string("not set up");
    file.close();
    const QByteArray earlier = dir.read("X.mes");
    if (!makeHardLink(path, dir.file("Y.mes")) || !testing_support::giveToOrdinaryUser(path))
      return std::string("not set up");
    const auto save = [&] {
      const WriteResult r = writer_tests::save(path, content, calls);
      const QByteArray now = dir.read("X.mes");
      return (r.ok ? QStringLiteral("written") : r.error).toStdString() + (now == content   ? " | new"
                                                                           : now == earlier ? " | kept"
                                                                                            : " | changed");
    };
    return asRoot ? save() : testing_support::runWithoutRoot(save);
  };
  const auto expected = [](bool written) { return written ? "written | new" : "No space left on device | kept"; };
  if (geteuid() == 0) {
    EXPECT_EQ(saved(true), expected(c.byRoot));
  }
  EXPECT_EQ(saved(false), expected(c.byUser));
}

INSTANTIATE_TEST_SUITE_P(Disks, RoomWhereNothingIsReserved, ::testing::ValuesIn(kRooms), testing_support::byName);

// A file mounted over another (`mount --bind`, as containers mount a settings file) cannot be
// renamed over: the save writes into it, and the mount stays.
TEST(FileReplacement, AFileMountedOverAnotherIsWrittenInto) {
  if (geteuid() != 0) GTEST_SKIP() << "only root mounts a file over another";
  TempFolder dir;
  const QString path = dir.writeBytes("Settings.set", "under the mount");
  const QString mounted = dir.writeBytes("Mounted.set", "earlier");
  const QByteArray target = QFile::encodeName(path);
  const QByteArray source = QFile::encodeName(mounted);
  const auto mountOver = [&] {
    return testing_support::enterOwnMountNamespace() &&
           ::mount(source.constData(), target.constData(), nullptr, MS_BIND, nullptr) == 0;
  };
  const auto child = testing_support::runInChildProcess(mountOver, [&] {
    const WriteResult r = writeTextLines(path, {"new"});
    struct statx info {};
    const bool stillMounted = ::statx(AT_FDCWD, target.constData(), AT_SYMLINK_NOFOLLOW, 0, &info) == 0 &&
                              (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    return (r.ok ? QByteArray("written") : r.message().toUtf8()) +
           (stillMounted ? " | still mounted | " : " | not mounted | ") + dir.read("Settings.set");
  });
  if (!child.ok) GTEST_SKIP() << "no file could be mounted over another here";
  EXPECT_EQ(child.answer, "written | still mounted | new\r\n");
  EXPECT_EQ(dir.read("Mounted.set"), "new\r\n");
  EXPECT_EQ(dir.read("Settings.set"), "under the mount");
  EXPECT_EQ(dir.entries(), QStringList({"Mounted.set", "Settings.set"}));
}

// A save into the file made ready and then dropped (the window closed, the program's next step
// failed) leaves the file as it was: not grown, holding no block it did not hold.
TEST(FileReplacement, ADroppedSaveIntoTheFileLeavesItAsItWas) {
  TempFolder dir;
  const QString path = dir.writeBytes("X.mes", QByteArray(5000, 'o'));
  ASSERT_TRUE(makeHardLink(path, dir.file("Y.mes")));
  const std::string before = sizeBlocksAndTime(path);
  {
    FileReplacement file(path);
    ASSERT_TRUE(file.write(QByteArray(3 << 20, 'n')).ok);
  }
  EXPECT_EQ(sizeBlocksAndTime(path), before);
  EXPECT_EQ(dir.read("X.mes"), QByteArray(5000, 'o'));
}

// A save that gets no new file for a reason that is not the folder's refusal (a failing disk, no
// descriptor left) is refused with that reason, and the file is as it was, whether it exists or
// not: the content goes into the file itself only where the folder refuses.
template <int Error>
int failingCreate(const char* path, int flags, mode_t mode) {
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    errno = Error;
    return -1;
  }
  return ::open(path, flags, mode);
}

struct CreateFailureCase {
  const char* name;
  int (*open)(const char*, int, mode_t);
  const char* reason;
};

const CreateFailureCase kCreateFailures[] = {{"DiskFails", failingCreate<EIO>, "Input/output error"},
                                             {"NoDescriptorLeft", failingCreate<EMFILE>, "Too many open files"}};

class NoNewFile : public ::testing::TestWithParam<CreateFailureCase> {};

TEST_P(NoNewFile, RefusesTheSaveWithTheReason) {
  const CreateFailureCase& c = GetParam();
  TempFolder dir;
  const QString path = dir.writeBytes("X.mes", "earlier");
  WriterCalls calls = WriterCalls::system();
  calls.open = c.open;
  for (const QString& file : {path, dir.file("New.mes")}) {
    const WriteResult r = save(file, "new", calls);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message(), QStringLiteral("Не удаётся создать файл \"%1\". %2").arg(file, c.reason));
  }
  EXPECT_EQ(dir.read("X.mes"), "earlier");
  EXPECT_EQ(dir.entries(), QStringList{"X.mes"});
}

INSTANTIATE_TEST_SUITE_P(Failures, NoNewFile, ::testing::ValuesIn(kCreateFailures), testing_support::byName);

// A FIFO put in the file's place between the look at it and the open, with or without a program
// reading it: the save neither waits for a reader nor replaces the FIFO by a file.
QByteArray g_swapped;
bool g_withAReader = false;

int openAfterASwap(const char* path, int flags, mode_t mode) {
  if (g_swapped == path && (flags & O_CREAT) == 0) {
    ::unlink(path);
    ::mkfifo(path, 0644);
    if (g_withAReader) ::open(path, O_RDONLY | O_NONBLOCK);  // held until the child ends
  }
  return ::open(path, flags, mode);
}

class SwappedForAFifo : public ::testing::TestWithParam<std::tuple<FileSystemCase, ChoiceCase>> {};

TEST_P(SwappedForAFifo, IsRefusedAndKept) {
  WriterCalls calls = std::get<0>(GetParam()).calls;
  calls.open = openAfterASwap;
  TempFolder dir;
  const QString path = dir.writeBytes("X.mes", "earlier");
  g_swapped = QFile::encodeName(path);
  g_withAReader = std::get<1>(GetParam()).chosen;
  // A save that waits for a reader ends with the alarm, not with the test run.
  const auto child = testing_support::runInChildProcess(
      [] {
        ::alarm(10);
        return true;
      },
      [&] { return save(path, "new", calls).message().toUtf8(); });
  EXPECT_TRUE(child.ok);
  EXPECT_EQ(QString::fromUtf8(child.answer),
            QStringLiteral("Файл \"%1\" не записан: это именованный канал, а не обычный файл.").arg(path));
  struct stat info {};
  ASSERT_EQ(::lstat(g_swapped.constData(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(dir.entries(), QStringList{"X.mes"});
}

INSTANTIATE_TEST_SUITE_P(Readers, SwappedForAFifo,
                         ::testing::Combine(::testing::ValuesIn(kFileSystems),
                                            ::testing::Values(ChoiceCase{"WithoutAReader", false},
                                                              ChoiceCase{"WithAReader", true})),
                         testing_support::byBothNames);

// A chain of links is followed as far as the system follows one, 40 links, and refused past it
// with the system's reason; the file at its end keeps its content then.
struct ChainCase {
  const char* name;
  int links;
  bool written;
  bool toAMissingFile = false;  // the last link names no file yet
};

class LinkChain : public ::testing::TestWithParam<ChainCase> {};

TEST_P(LinkChain, IsFollowedAsFarAsTheSystemFollowsOne) {
  const ChainCase& c = GetParam();
  TempFolder dir;
  if (!c.toAMissingFile) dir.writeBytes("real.set", "earlier");
  for (int i = 0; i < c.links; ++i) {
    const QString to = i + 1 == c.links ? QStringLiteral("real.set") : QStringLiteral("l%1").arg(i + 1);
    ASSERT_TRUE(makeLink(QFile::encodeName(to).constData(), dir.file(QStringLiteral("l%1").arg(i))));
  }
  const QStringList names = dir.entries();
  const WriteResult r = writeFileBytes(dir.file("l0"), "new");
  if (c.written) {
    EXPECT_TRUE(r.ok) << r.message().toStdString();
  } else {
    EXPECT_EQ(r.message(), "Не удаётся создать файл \"" + dir.file("l0") + "\". Too many levels of symbolic links");
  }
  EXPECT_EQ(dir.read("real.set"), c.written ? "new" : c.toAMissingFile ? "" : "earlier");
  EXPECT_EQ(dir.entries(), c.written && c.toAMissingFile ? names + QStringList{"real.set"} : names);
  for (int i = 0; i < c.links; ++i) EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("l%1").arg(i))).isSymLink()) << i;
}

INSTANTIATE_TEST_SUITE_P(Chains, LinkChain,
                         ::testing::Values(ChainCase{"FortyLinks", 40, true}, ChainCase{"FortyOneLinks", 41, false},
                                           ChainCase{"FiftyLinks", 50, false},
                                           ChainCase{"FortyLinksToAMissingFile", 40, true, true},
                                           ChainCase{"FortyOneLinksToAMissingFile", 41, false, true}),
                         testing_support::byName);

// A link in a folder that everybody may write and nobody may clean up but for their own (/tmp)
// is followed only as the system follows it with its link protection on: the link of the one who
// saves or of the folder's owner. Another user's link there could send the save onto a file of
// the saver's that the link's owner may not touch; that save is refused and nothing is written,
// whatever the machine's own setting.
struct ProtectedLinkCase {
  const char* name;
  uid_t folderOwner;
  mode_t folderMode;
  uid_t linkOwner;
  bool followed;
};

const ProtectedLinkCase kProtectedLinks[] = {
    {"AnotherUsersLinkInAStickyFolderOpenToAll", 0, 01777, kOtherUser, false},
    {"AnotherUsersLinkInAnotherUsersStickyFolderOpenToAll", 5678, 01777, kOtherUser, false},
    {"TheFolderOwnersLinkInAStickyFolderOpenToAll", kOtherUser, 01777, kOtherUser, true},
    {"OwnLinkInAStickyFolderOpenToAll", 5678, 01777, 0, true},
    {"AnotherUsersLinkInAStickyFolderOpenToItsGroup", 0, 01775, kOtherUser, true},
    {"AnotherUsersLinkInAFolderOpenToAllThatIsNotSticky", 0, 0777, kOtherUser, true},
};

class ProtectedLink : public ::testing::TestWithParam<std::tuple<ProtectedLinkCase, ChoiceCase>> {};

TEST_P(ProtectedLink, IsFollowedOnlyAsTheSystemFollowsIt) {
  const ProtectedLinkCase& c = std::get<0>(GetParam());
  const bool toAMissingFile = std::get<1>(GetParam()).chosen;
  if (geteuid() != 0) GTEST_SKIP() << "only the system's manager can give links to other users";
  TempFolder dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("shared"));
  ASSERT_TRUE(QDir(dir.path()).mkdir("private"));
  const QString secret = dir.file("private/secret.set");
  if (!toAMissingFile) {
    dir.writeBytes("private/secret.set", "earlier");
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
  }
  const QString link = dir.file("shared/link.set");
  ASSERT_TRUE(makeLink(QFile::encodeName(secret).constData(), link));
  ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), c.linkOwner, c.linkOwner), 0);
  ASSERT_EQ(::chown(QFile::encodeName(dir.file("shared")).constData(), c.folderOwner, c.folderOwner), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(dir.file("shared")).constData(), c.folderMode), 0);

  const WriteResult r = writeFileBytes(link, "new");
  if (c.followed) {
    EXPECT_TRUE(r.ok) << r.message().toStdString();
    EXPECT_EQ(dir.read("private/secret.set"), "new");
  } else {
    EXPECT_EQ(r.message(), "Не удаётся создать файл \"" + link + "\". Permission denied");
    EXPECT_EQ(dir.entries("private"), toAMissingFile ? QStringList() : QStringList{"secret.set"});
    EXPECT_EQ(dir.read("private/secret.set"), toAMissingFile ? "" : "earlier");
  }
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(dir.entries("shared"), QStringList{"link.set"});
}

INSTANTIATE_TEST_SUITE_P(Links, ProtectedLink,
                         ::testing::Combine(::testing::ValuesIn(kProtectedLinks),
                                            ::testing::Values(ChoiceCase{"ToAFile", false},
                                                              ChoiceCase{"ToAMissingFile", true})),
                         testing_support::byBothNames);

// The set-user-id and set-group-id bits of a file the user owns stay through a save, either way,
// though the system clears them when the user writes the file; and at no moment is the content
// in a file that more may read than the file's own permissions let.
mode_t g_widestWritten = 0;

ssize_t writeNotingTheMode(int fd, const void* bytes, size_t count) {
  struct stat info {};
  if (::fstat(fd, &info) == 0) g_widestWritten |= info.st_mode & 0777;
  return ::write(fd, bytes, count);
}

struct SetIdCase {
  const char* name;
  mode_t mode;
};

class SetIdBits : public ::testing::TestWithParam<std::tuple<ChoiceCase, SetIdCase>> {};

TEST_P(SetIdBits, StayOnTheUsersOwnFile) {
  const auto& [way, c] = GetParam();
  TempFolder dir;
  const QString path = dir.writeBytes("tool", "earlier");
  ASSERT_TRUE(testing_support::giveToOrdinaryUser(dir.path()));
  ASSERT_TRUE(testing_support::giveToOrdinaryUser(path));
  if (way.chosen) {
    ASSERT_TRUE(makeHardLink(path, dir.file("second")));
  }
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.mode), 0);
  WriterCalls calls = WriterCalls::system();
  calls.write = writeNotingTheMode;
  const std::string seen = testing_support::runWithoutRoot([&] {
    g_widestWritten = 0;
    const WriteResult r = save(path, "new", calls);
    return (r.ok ? QStringLiteral("written") : r.message()).toStdString() + ' ' +
           QString::number(g_widestWritten, 8).toStdString();
  });
  EXPECT_EQ(seen, "written " + QString::number(c.mode & 0777, 8).toStdString());
  EXPECT_EQ(dir.read("tool"), "new");
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, c.mode);
}

INSTANTIATE_TEST_SUITE_P(Modes, SetIdBits,
                         ::testing::Combine(::testing::ValuesIn(kWays),
                                            ::testing::Values(SetIdCase{"SetUserId", 04755},
                                                              SetIdCase{"SetGroupId", 02775},
                                                              SetIdCase{"BothOnAPrivateFile", 06700})),
                         testing_support::byBothNames);

// A new file on a medium mounted read-only: the box names the folder that takes no new file.
TEST(FileReplacement, ANewFileOnAReadOnlyMediumNamesTheFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "only the system's manager mounts a folder read-only";
  TempFolder dir;
  const QByteArray root = QFile::encodeName(dir.path());
  const auto mountReadOnly = [&root] {
    return testing_support::enterOwnMountNamespace() &&
           ::mount(root.constData(), root.constData(), nullptr, MS_BIND, nullptr) == 0 &&
           ::mount(nullptr, root.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
  };
  const QString path = dir.file("Settings.set");
  const auto child =
      testing_support::runInChildProcess(mountReadOnly, [&] { return writeFileBytes(path, "new").message().toUtf8(); });
  if (!child.ok) GTEST_SKIP() << "no folder could be mounted read-only here";
  EXPECT_EQ(
      QString::fromUtf8(child.answer),
      QStringLiteral("Не удаётся создать файл \"%1\": папка \"%2\" не принимает новых файлов. Read-only file system")
          .arg(path, dir.path()));
  EXPECT_TRUE(dir.entries().isEmpty());
}

}  // namespace
