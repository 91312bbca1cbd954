#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

#include "platform/TextFile.h"
#include "support/CaseNames.h"
#include "support/ChildProcess.h"
#include "support/FileSizeLimit.h"
#include "support/SmallDisk.h"
#include "support/TempFolder.h"
#include "support/WithoutRoot.h"
#include "tests/platform/writer/WriterTestSupport.h"

using namespace platform;
using namespace writer_tests;
using testing_support::TempFolder;

namespace {

using writer_tests::PrintTo;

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

// Where the file system cannot reserve, the room it reports free refuses a save early: nothing
// where it reports no size at all (ramfs, some FUSE ones); for root, the blocks kept back from
// ordinary users too, but not for root of a user namespace (a rootless container's), an ordinary
// user to the file system; and all of the content's blocks for a file with holes, as a write into
// a hole takes new blocks that what the file holds does not show.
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
  enum class Saver { Root, User, RootOfAUserNamespace };
  const auto saved = [&](Saver saver) -> std::optional<std::string> {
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
    switch (saver) {
      case Saver::Root:
        return save();
      case Saver::User:
        return testing_support::runWithoutRoot(save);
      case Saver::RootOfAUserNamespace:
        return testing_support::runAsRootOfAUserNamespace(save);
    }
    return std::nullopt;
  };
  const auto expected = [](bool written) { return written ? "written | new" : "No space left on device | kept"; };
  if (geteuid() == 0) {
    EXPECT_EQ(saved(Saver::Root), expected(c.byRoot));
  }
  EXPECT_EQ(saved(Saver::User), expected(c.byUser));
  // Where this machine allows user namespaces.
  if (const std::optional<std::string> seen = saved(Saver::RootOfAUserNamespace)) {
    EXPECT_EQ(*seen, expected(c.byUser));
  }
}

INSTANTIATE_TEST_SUITE_P(Disks, RoomWhereNothingIsReserved, ::testing::ValuesIn(kRooms), testing_support::byName);

// The free room a file system reports is the whole disk's, not the saver's: a quota, a file
// server's own rules or another program filling the disk meanwhile may leave none. Where nothing
// could be reserved, the bytes that take new blocks (past the file's end, in its holes) go first,
// so that where the disk refuses them, at the write or only at the sync as a file server does,
// the file keeps its old bytes, size, blocks and time. A content that takes no new block is
// saved all the same.
//
// A quota with no block left: a write where the file holds no block yet (past its end, in a
// hole) is refused; one over the file's own bytes goes in.
ssize_t writeWithoutNewBlocks(int fd, const void* bytes, size_t count) {
  const off_t at = ::lseek(fd, 0, SEEK_CUR);
  const off_t data = ::lseek(fd, at, SEEK_DATA);
  const off_t hole = ::lseek(fd, at, SEEK_HOLE);
  ::lseek(fd, at, SEEK_SET);
  if (data != at) {
    errno = EDQUOT;
    return -1;
  }
  return ::write(fd, bytes, std::min<size_t>(count, static_cast<size_t>(hole - at)));
}

struct QuotaCase {
  const char* name;
  ssize_t (*write)(int, const void*, size_t);
  int (*fsync)(int);
  bool hole;        // the file is 64 KB of a hole then 64 KB of bytes, else 128 KB of bytes
  qsizetype bytes;  // the content
  bool written;
};

const QuotaCase kQuotas[] = {
    {"PastTheEnd", writeWithoutNewBlocks, ::fsync, false, 196 * kKilobyte, false},
    {"PastTheEndAtTheSync", ::write, failing<EDQUOT>, false, 196 * kKilobyte, false},
    {"IntoAHole", writeWithoutNewBlocks, ::fsync, true, 128 * kKilobyte, false},
    {"IntoAHoleAtTheSync", ::write, failing<EDQUOT>, true, 128 * kKilobyte, false},
    {"NoLongerThanTheFile", writeWithoutNewBlocks, ::fsync, false, 100 * kKilobyte, true},
    {"AsLongAsTheFile", writeWithoutNewBlocks, ::fsync, false, 128 * kKilobyte, true},
};

class OverTheQuota : public ::testing::TestWithParam<QuotaCase> {};

TEST_P(OverTheQuota, KeepsTheOldBytesWhereNothingWasReserved) {
  const QuotaCase& c = GetParam();
  TempFolder dir;
  const QString path = dir.file("X.mes");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.seek(c.hole ? 64 * kKilobyte : 0));
    ASSERT_GT(file.write(QByteArray(c.hole ? 64 * kKilobyte : 128 * kKilobyte, 'o')), 0);
  }
  if (c.hole) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    const off_t hole = ::lseek(fd, 0, SEEK_HOLE);
    ::close(fd);
    if (hole != 0) GTEST_SKIP() << "this file system keeps no holes";
  }
  ASSERT_TRUE(makeHardLink(path, dir.file("Y.mes")));
  ASSERT_TRUE(setModified(path, kLongAgo));
  const QByteArray earlier = dir.read("X.mes");
  const std::string before = sizeBlocksAndTime(path);
  WriterCalls calls = WriterCalls::system();
  calls.fallocate = failing<EOPNOTSUPP>;  // the disk it reports has room
  calls.write = c.write;
  calls.fsync = c.fsync;
  const QByteArray content(c.bytes, 'n');
  const WriteResult r = save(path, content, calls);
  if (c.written) {
    EXPECT_TRUE(r.ok) << r.message().toStdString();
    EXPECT_EQ(dir.read("Y.mes"), content);
  } else {
    EXPECT_EQ(r.error, QStringLiteral("Disk quota exceeded"));
    EXPECT_EQ(dir.read("Y.mes"), earlier);
    EXPECT_EQ(sizeBlocksAndTime(path), before);
  }
  EXPECT_EQ(dir.entries(), QStringList({"X.mes", "Y.mes"}));
}

INSTANTIATE_TEST_SUITE_P(Writes, OverTheQuota, ::testing::ValuesIn(kQuotas), testing_support::byName);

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

}  // namespace
