#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <functional>

#include "platform/TextFile.h"
#include "support/CaseNames.h"
#include "support/ChildProcess.h"
#include "support/SmallDisk.h"
#include "support/TempFolder.h"
#include "support/WithoutRoot.h"
#include "tests/platform/writer/WriterTestSupport.h"

using namespace platform;
using namespace writer_tests;
using testing_support::TempFolder;

namespace {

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

// A file mounted over another (`mount --bind`, as containers mount a settings file) cannot be
// renamed over: the save writes into it, and the mount stays. Kernels before 5.8 do not say that
// a file is mounted over another; the save tells it all the same, and still replaces a file
// beside it that is not.
int statxOfAnOlderKernel(int dirfd, const char* path, int flags, unsigned int mask, struct statx* info) {
  const int answer = ::statx(dirfd, path, flags, mask, info);
  info->stx_attributes_mask &= ~static_cast<__u64>(STATX_ATTR_MOUNT_ROOT);
  info->stx_attributes &= ~static_cast<__u64>(STATX_ATTR_MOUNT_ROOT);
  return answer;
}

class MountedOverAnother : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(MountedOverAnother, IsWrittenInto) {
  if (geteuid() != 0) GTEST_SKIP() << "only root mounts a file over another";
  WriterCalls calls = WriterCalls::system();
  if (GetParam().chosen) calls.statx = statxOfAnOlderKernel;
  TempFolder dir;
  const QString path = dir.writeBytes("Settings.set", "under the mount");
  const QString mounted = dir.writeBytes("Mounted.set", "earlier");
  const QString beside = dir.writeBytes("Beside.set", "earlier");
  const QByteArray target = QFile::encodeName(path);
  const QByteArray source = QFile::encodeName(mounted);
  const auto mountOver = [&] {
    return testing_support::enterOwnMountNamespace() &&
           ::mount(source.constData(), target.constData(), nullptr, MS_BIND, nullptr) == 0;
  };
  const auto inode = [](const QString& file) {
    struct stat info {};
    return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_ino : 0;
  };
  const ino_t besideBefore = inode(beside);
  const auto child = testing_support::runInChildProcess(mountOver, [&] {
    const WriteResult r = save(path, "new", calls);
    struct statx info {};
    const bool stillMounted = ::statx(AT_FDCWD, target.constData(), AT_SYMLINK_NOFOLLOW, 0, &info) == 0 &&
                              (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    const WriteResult besideSaved = save(beside, "new", calls);
    return (r.ok ? QByteArray("written") : r.message().toUtf8()) +
           (stillMounted ? " | still mounted | " : " | not mounted | ") + dir.read("Settings.set") +
           (besideSaved.ok ? " | beside written" : " | beside: " + besideSaved.error.toUtf8());
  });
  if (!child.ok) GTEST_SKIP() << "no file could be mounted over another here";
  EXPECT_EQ(child.answer.toStdString(), "written | still mounted | new | beside written");
  EXPECT_EQ(dir.read("Mounted.set"), "new");
  EXPECT_EQ(dir.read("Settings.set"), "under the mount");
  EXPECT_EQ(dir.read("Beside.set"), "new");
  EXPECT_NE(inode(beside), besideBefore) << "the file beside was written into, not replaced";
  EXPECT_EQ(dir.entries(), QStringList({"Beside.set", "Mounted.set", "Settings.set"}));
}

INSTANTIATE_TEST_SUITE_P(Kernels, MountedOverAnother,
                         ::testing::Values(ChoiceCase{"SayingSo", false}, ChoiceCase{"NotSayingSo", true}),
                         testing_support::byName);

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
