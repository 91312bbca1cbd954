#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QFile>
#include <functional>
#include <string>
#include <tuple>

#include "platform/TextFile.h"
#include "support/CaseNames.h"
#include "support/ChildProcess.h"
#include "support/SmallDisk.h"
#include "support/TempFolder.h"
#include "support/WithoutRoot.h"
#include "tests/platform/writer/WriterTestSupport.h"

using namespace platform;
using testing_support::TempFolder;

namespace {

// A file written into its own bytes on a real, nearly full disk of each kind the writer meets:
// ext4 reserves room with fallocate and keeps what a reservation took even when it fails; ext2
// cannot reserve at all, so the writer weighs the content against the room the disk has free.
struct DiskCase {
  const char* name;
  const char* type;
  const char* features = nullptr;  // of mkfs: "^extent" makes an ext4 that cannot reserve
};

void PrintTo(const DiskCase& c, std::ostream* out) { *out << c.name; }

const DiskCase kDisks[] = {{"Ext4", "ext4"}, {"Ext2", "ext2"}};

constexpr qsizetype kMegabyte = 1024 * 1024;
constexpr int kDiskMegabytes = 16;
const QByteArray kEarlier(kMegabyte, 'e');
const QByteArray kNoDisk = "no small disk: ";

QByteArray fileName(const QString& root) { return QFile::encodeName(root + QStringLiteral("/Journal.rpt")); }
QByteArray secondName(const QString& root) { return QFile::encodeName(root + QStringLiteral("/Copy.rpt")); }

QByteArray readAll(const QByteArray& path) {
  QFile f(QFile::decodeName(path));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The disk's free room, to ordinary users or to root.
unsigned long long freeRoom(const QString& root, bool toRoot = false) {
  struct statvfs disk {};
  ::statvfs(QFile::encodeName(root).constData(), &disk);
  return static_cast<unsigned long long>(toRoot ? disk.f_bfree : disk.f_bavail) * disk.f_frsize;
}

// What a save that changes nothing must leave as it found: the file and the disk's free room,
// root's part among it, counted once what the disk owes is written.
struct Footprint {
  QByteArray bytes;
  blkcnt_t blocks = 0;  // of 512 bytes
  timespec modified{};
  long long free = 0;
  long long blockSize = 0;
};

Footprint footprint(const QString& root) {
  const int fd = ::open(fileName(root).constData(), O_RDONLY);
  ::syncfs(fd);
  struct stat file {};
  ::fstat(fd, &file);
  struct statvfs disk {};
  ::fstatvfs(fd, &disk);
  ::close(fd);
  return {readAll(fileName(root)), file.st_blocks, file.st_mtim, static_cast<long long>(disk.f_bfree * disk.f_frsize),
          static_cast<long long>(disk.f_frsize)};
}

// The room a reservation took is given back when no more than a few of the file system's blocks
// stay taken: ext4 keeps the block of its extent tree that a reservation in many pieces needed,
// the file's bookkeeping, not its room. What a reservation keeps is the content's growth, a
// hundred times that. `taken` is what the save left taken, of `before` and `after` in bytes.
QByteArray givenBack(const char* what, long long before, long long after, long long taken, long long blockSize) {
  if (taken <= 8 * blockSize) return QByteArray(what) + " given back";
  return QByteArray(what) + ' ' + QByteArray::number(before) + " -> " + QByteArray::number(after);
}

// How `after` differs from `before`, a few words for each part.
QByteArray compared(const Footprint& before, const Footprint& after) {
  QByteArray out = after.bytes == before.bytes                 ? QByteArray("bytes kept")
                   : after.bytes.size() != before.bytes.size() ? "size " + QByteArray::number(before.bytes.size()) +
                                                                     " -> " + QByteArray::number(after.bytes.size())
                                                               : QByteArray("bytes changed");
  const long long held = before.blocks * 512LL;
  const long long holds = after.blocks * 512LL;
  out += " | " + givenBack("file's room", held, holds, holds - held, before.blockSize);
  const bool sameTime =
      before.modified.tv_sec == after.modified.tv_sec && before.modified.tv_nsec == after.modified.tv_nsec;
  out += sameTime ? " | time kept" : " | time changed";
  return out + " | " +
         givenBack("disk's free room", before.free, after.free, before.free - after.free, before.blockSize);
}

// Writes the file that a save writes into; false when it cannot.
using FileMaker = std::function<bool(QFile& file)>;

bool writeEarlier(QFile& file) { return file.write(kEarlier) == kEarlier.size(); }

// How full a disk is made: what it keeps back for root, and what it leaves free to users.
struct Fill {
  int keptForRoot = 0;  // percent
  qint64 leftToUsers = kMegabyte;
};

// A file (of 1 MB unless `make` writes another) with a second name, so that a save writes into
// it, and beside it a filler that leaves the disk as free as `fill` says. Empty when so, else
// what went wrong.
QByteArray fillAround(const QString& root, const FileMaker& make, const Fill& fill) {
  QFile file(QFile::decodeName(fileName(root)));
  if (!file.open(QIODevice::WriteOnly) || !make(file)) return "no file";
  file.close();
  if (::link(fileName(root).constData(), secondName(root).constData()) != 0 ||
      !writer_tests::setModified(QFile::decodeName(fileName(root)), writer_tests::kLongAgo))
    return "no second name";
  QFile filler(root + QStringLiteral("/filler"));
  if (!filler.open(QIODevice::WriteOnly)) return "no filler";
  const QByteArray chunk(64 * 1024, 'f');
  for (qint64 left = static_cast<qint64>(freeRoom(root)) - fill.leftToUsers; left > 0; left -= chunk.size())
    if (filler.write(chunk.left(left)) <= 0) return "filler refused";
  filler.flush();
  ::syncfs(filler.handle());
  const qint64 free = static_cast<qint64>(freeRoom(root));
  if (free < fill.leftToUsers * 3 / 4 || free > fill.leftToUsers * 5 / 4 + 64 * 1024)
    return "not " + QByteArray::number(fill.leftToUsers) + " bytes free but " + QByteArray::number(free);
  return {};
}

struct Outcome {
  QByteArray answer;  // what the save saw, or how the child ended
  QString noDisk;     // why no small disk could be had here
};

// Runs `save` in a child process, on a new file system of the case's kind and 16 MB where the
// file of fillAround has about 1 MB (or what `fill` says) free beside it. `save` gets the disk's
// folder and returns what it saw; it runs without the test framework, which only the test
// runner may use.
Outcome onANearlyFullDisk(const DiskCase& disk, const std::function<QByteArray(const QString& root)>& save,
                          const FileMaker& make = writeEarlier, const Fill& fill = {}) {
  TempFolder dir;
  const QString root = dir.path();
  QByteArrayList options = {"-m", QByteArray::number(fill.keptForRoot)};
  if (disk.features) options += {"-O", disk.features};
  const auto body = [&]() -> QByteArray {
    QString whyNot;
    if (!testing_support::mountSmallDisk(root, disk.type, kDiskMegabytes, &whyNot, options))
      return kNoDisk + whyNot.toUtf8();
    const QByteArray notSetUp = fillAround(root, make, fill);
    return notSetUp.isEmpty() ? save(root) : "not set up: " + notSetUp;
  };
  const testing_support::ChildResult child = testing_support::runInChildProcess([] { return true; }, body);
  if (!child.ok) return {"<the child died> " + child.answer, {}};
  if (child.answer.startsWith(kNoDisk)) return {{}, QString::fromUtf8(child.answer.mid(kNoDisk.size()))};
  return {child.answer, {}};
}

class SmallDisk : public ::testing::TestWithParam<DiskCase> {};

// ext4 keeps the blocks a reservation took before it ran out of room: without giving them back
// the disk stays full after the refusal. ext2 must refuse before a byte is written, as it has no
// reservation to fail.
TEST_P(SmallDisk, ARefusedSaveGivesBackTheRoomItReserved) {
  const Outcome outcome = onANearlyFullDisk(GetParam(), [](const QString& root) {
    const Footprint before = footprint(root);
    const WriteResult larger = writeFileBytes(QFile::decodeName(fileName(root)), QByteArray(6 * kMegabyte, 'n'));
    QByteArray out = larger.ok ? QByteArray("written") : larger.error.toUtf8();
    out += " | " + compared(before, footprint(root));
    const WriteResult beside = writeFileBytes(root + QStringLiteral("/Beside.rpt"), QByteArray(100 * 1024, 'b'));
    return out + (beside.ok ? " | beside written" : " | beside: " + beside.error.toUtf8());
  });
  if (!outcome.noDisk.isEmpty()) GTEST_SKIP() << outcome.noDisk.toStdString();
  EXPECT_EQ(outcome.answer.toStdString(),
            "No space left on device | bytes kept | file's room given back | time kept | disk's free room given back | "
            "beside written");
}

// The content grows the file by less than the room left, though it is larger than that room
// itself; on ext2 the reservation the file system cannot make is no reason to refuse.
TEST_P(SmallDisk, AContentThatFitsIsWritten) {
  const QByteArray later(kMegabyte * 3 / 2, 'n');
  const Outcome outcome = onANearlyFullDisk(GetParam(), [&later](const QString& root) {
    const WriteResult written = writeFileBytes(QFile::decodeName(fileName(root)), later);
    QByteArray out = written.ok ? QByteArray("written") : written.error.toUtf8();
    out += readAll(fileName(root)) == later ? " | file new" : " | file not new";
    return out + (readAll(secondName(root)) == later ? " | second name new" : " | second name not new");
  });
  if (!outcome.noDisk.isEmpty()) GTEST_SKIP() << outcome.noDisk.toStdString();
  EXPECT_EQ(outcome.answer.toStdString(), "written | file new | second name new");
}

// A file of 4 MB whose first 2 MB are a hole: it holds 2 MB.
bool writeWithAHole(QFile& file) {
  const QByteArray held(2 * kMegabyte, 'e');
  return file.seek(held.size()) && file.write(held) == held.size();
}

// A save made ready and never committed holds room that only the writer knows of, past the
// file's end and in its holes; the file must neither show it (a larger size) nor keep it (more
// blocks).
TEST_P(SmallDisk, ADroppedSaveLeavesTheFileAsItWas) {
  const struct {
    const char* file;
    FileMaker make;
    qsizetype bytes;
  } kFiles[] = {{"whole", writeEarlier, kMegabyte * 3 / 2}, {"with a hole", writeWithAHole, kMegabyte / 2}};
  for (const auto& file : kFiles) {
    const Outcome outcome = onANearlyFullDisk(
        GetParam(),
        [&file](const QString& root) {
          const Footprint before = footprint(root);
          QByteArray out;
          {
            FileReplacement dropped(QFile::decodeName(fileName(root)));
            const WriteResult written = dropped.write(QByteArray(file.bytes, 'n'));
            out = written.ok ? QByteArray("made ready") : written.error.toUtf8();
          }
          return out + " | " + compared(before, footprint(root));
        },
        file.make);
    if (!outcome.noDisk.isEmpty()) GTEST_SKIP() << outcome.noDisk.toStdString();
    EXPECT_EQ(outcome.answer.toStdString(),
              "made ready | bytes kept | file's room given back | time kept | disk's free room given back")
        << file.file;
  }
}

// A file with holes holds fewer blocks than its size: a content no larger than what it holds
// still takes new blocks where it goes into a hole, and a disk without them refuses the save
// before a byte changes.
TEST_P(SmallDisk, AContentThatFillsTheFilesHolesNeedsTheirRoom) {
  const Outcome outcome = onANearlyFullDisk(
      GetParam(),
      [](const QString& root) {
        const Footprint before = footprint(root);
        const WriteResult r = writeFileBytes(QFile::decodeName(fileName(root)), QByteArray(2 * kMegabyte, 'n'));
        return (r.ok ? QByteArray("written") : r.error.toUtf8()) + " | " + compared(before, footprint(root));
      },
      writeWithAHole);
  if (!outcome.noDisk.isEmpty()) GTEST_SKIP() << outcome.noDisk.toStdString();
  EXPECT_EQ(outcome.answer.toStdString(),
            "No space left on device | bytes kept | file's room given back | time kept | disk's free room given back");
}

INSTANTIATE_TEST_SUITE_P(WrittenIntoTheFile, SmallDisk, ::testing::ValuesIn(kDisks), testing_support::byName);

// A disk that cannot reserve room (ext4 without extents, ext2) with a tenth kept back for root
// and nothing else free, saved into by one who sees room that is not theirs: root of a user
// namespace (a rootless container's) is root to the writer and an ordinary user to the file
// system; and the file system an ordinary user saves on may report room the user does not have,
// as a quota or a file server does, or lose it to another program after the look. Either way
// the file keeps its old bytes, room and time, and a shorter content, which takes no new block,
// is saved.
const DiskCase kUnreservingDisks[] = {{"Ext4WithoutExtents", "ext4", "^extent,^64bit"}, {"Ext2", "ext2"}};

struct SaverCase {
  const char* name;
  bool rootOfAUserNamespace;  // else an ordinary user whose file system reports room
};

void PrintTo(const SaverCase& c, std::ostream* out) { *out << c.name; }

int reportingRoom(int fd, struct statvfs* disk) {
  const int answer = ::fstatvfs(fd, disk);
  disk->f_bfree = disk->f_bavail = disk->f_blocks;
  return answer;
}

class OnlyRootsPartFree : public ::testing::TestWithParam<std::tuple<DiskCase, SaverCase>> {};

TEST_P(OnlyRootsPartFree, TheOldBytesAreKept) {
  // Not a structured binding: clang's lambdas cannot capture one.
  const DiskCase& disk = std::get<0>(GetParam());
  const SaverCase& saver = std::get<1>(GetParam());
  const struct {
    const char* file;
    FileMaker make;
    qsizetype shorter;  // a content that takes no new block, or none
  } kFiles[] = {{"whole", writeEarlier, kMegabyte / 2}, {"with a hole", writeWithAHole, 0}};
  for (const auto& file : kFiles) {
    const Outcome outcome = onANearlyFullDisk(
        disk,
        [&](const QString& root) -> QByteArray {
          const QString path = QFile::decodeName(fileName(root));
          if (!testing_support::giveToOrdinaryUser(path)) return "not the user's";
          const Footprint before = footprint(root);
          const bool rights =
              saver.rootOfAUserNamespace ? testing_support::becomeRootOfAUserNamespace() : testing_support::dropRoot();
          if (!rights) return "rights not had";
          WriterCalls calls = WriterCalls::system();
          if (!saver.rootOfAUserNamespace) calls.fstatvfs = reportingRoom;
          const WriteResult larger = writer_tests::save(path, QByteArray(2 * kMegabyte, 'n'), calls);
          QByteArray out =
              (larger.ok ? QByteArray("written") : larger.error.toUtf8()) + " | " + compared(before, footprint(root));
          if (file.shorter == 0) return out;
          const QByteArray shorter(file.shorter, 's');
          const WriteResult saved = writer_tests::save(path, shorter, calls);
          return out + (saved.ok && readAll(secondName(root)) == shorter ? " | shorter written"
                                                                         : " | shorter: " + saved.error.toUtf8());
        },
        file.make, Fill{10, 0});
    if (!outcome.noDisk.isEmpty()) GTEST_SKIP() << outcome.noDisk.toStdString();
    if (outcome.answer.endsWith("rights not had")) GTEST_SKIP() << "no user namespace here";
    EXPECT_EQ(outcome.answer.toStdString(),
              std::string("No space left on device | bytes kept | file's room given back | time kept | disk's free "
                          "room given back") +
                  (file.shorter ? " | shorter written" : ""))
        << file.file;
  }
}

INSTANTIATE_TEST_SUITE_P(WrittenIntoTheFile, OnlyRootsPartFree,
                         ::testing::Combine(::testing::ValuesIn(kUnreservingDisks),
                                            ::testing::Values(SaverCase{"RootOfAUserNamespace", true},
                                                              SaverCase{"UserShownRoomNotTheirs", false})),
                         testing_support::byBothNames);

}  // namespace
