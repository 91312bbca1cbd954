#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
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
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "platform/TextFile.h"
#include "support/CaseNames.h"
#include "support/ChildProcess.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"
#include "support/WithoutRoot.h"

using namespace platform;
using testing_support::TempFolder;

namespace {

// A case is shown by its name where a test fails.
template <typename Case>
requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// A second name for a file.
bool makeHardLink(const QString& file, const QString& name) {
  return ::link(QFile::encodeName(file).constData(), QFile::encodeName(name).constData()) == 0;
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
  // Nothing is left beside the links and the file.
  EXPECT_EQ(dir.entries().size() + QDir(dir.file("sub")).entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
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
        ".X.mes.journal-save-0123456789abcde.tmp", ".Y.mes.journal-save-0123456789abcdef.tmp", "X.mes.bak"})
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
  const char* aclEntry;  // given with setfacl, when not empty
  bool byOrdinaryUser;   // else saved by the system's manager
  bool secondName;       // a hard link beside it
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
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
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
};

const LongNameCase kLongNames[] = {
    {"Ascii240", QString(236, u'n') + ".rpt"},
    {"Ascii242", QString(238, u'n') + ".rpt"},
    {"Ascii250", QString(246, u'n') + ".rpt"},
    {"Ascii255", QString(251, u'n') + ".rpt"},
    {"Cyrillic244", QString(120, QChar(0x0416)) + ".rpt"},
    {"CyrillicAndAscii255", "a" + QString(125, QChar(0x0416)) + ".rpt"},
};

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
  const auto left = testing_support::runInChildProcess([] { return true; },
                                                       [&] {
                                                         auto* file = new FileReplacement(path, calls);
                                                         return QByteArray(file->write("left").ok ? "ok" : "failed");
                                                       });
  ASSERT_EQ(left.answer, "ok");
  ASSERT_EQ(dir.entries().size(), 2);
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
  {
    std::vector<std::jthread> savers;
    for (const char content : {'a', 'b', 'c'}) {
      savers.emplace_back([&, content] {
        for (int i = 0; i < 25; ++i) {
          if (!save(path, QByteArray(1000, content), calls).ok) ++failures;
        }
      });
    }
  }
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
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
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
// it, which ends it) and the file is as it was.
class OverTheSizeLimit : public ::testing::TestWithParam<FileSystemCase> {};

TEST_P(OverTheSizeLimit, IsRefusedBeforeAByteIsWritten) {
  TempFolder dir;
  const QString path = dir.writeBytes("X.mes", "earlier");
  ASSERT_TRUE(makeHardLink(path, dir.file("Y.mes")));
  const QString single = dir.writeBytes("Z.mes", "earlier");
  const WriterCalls& calls = GetParam().calls;
  const auto child =
      testing_support::runInChildProcess([] { return testing_support::limitFileSize(1000); },
                                         [&] {
                                           // X.mes has a second name and is written into; Z.mes is replaced.
                                           return save(path, QByteArray(5000, 'n'), calls).error.toUtf8() + '|' +
                                                  save(single, QByteArray(5000, 'n'), calls).error.toUtf8();
                                         });
  EXPECT_TRUE(child.ok);
  EXPECT_EQ(child.answer, "File too large|File too large");
  EXPECT_EQ(dir.read("X.mes"), "earlier");
  EXPECT_EQ(dir.read("Z.mes"), "earlier");
  EXPECT_EQ(dir.entries(), QStringList({"X.mes", "Y.mes", "Z.mes"}));
}

INSTANTIATE_TEST_SUITE_P(FileSystems, OverTheSizeLimit, ::testing::ValuesIn(kFileSystems), testing_support::byName);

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

}  // namespace
