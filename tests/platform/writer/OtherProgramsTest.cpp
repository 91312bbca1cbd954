#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "platform/TextFile.h"
#include "support/CaseNames.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "tests/platform/writer/WriterTestSupport.h"

// The writer against other programs working on the same file at the same time: they lock it,
// hold a lease on it, save it by renaming a new file over its name, or append to it.
using namespace platform;
using namespace writer_tests;
using testing_support::TempFolder;

namespace {

using writer_tests::PrintTo;

QString heldElsewhere(const QString& path) {
  return QStringLiteral("Файл \"%1\" не записан: его держит другая программа; закройте её и сохраните снова.")
      .arg(path);
}

QString changedMeanwhile(const QString& path) {
  return QStringLiteral("Файл \"%1\" не записан: другая программа изменила его во время сохранения; сохраните снова.")
      .arg(path);
}

// The file's bytes as a careful reader reads them: under a shared lock, so not in the middle of
// a save into the file.
QByteArray readLocked(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || ::flock(file.handle(), LOCK_SH) != 0) return "<unreadable>";
  return file.readAll();
}

// A write in small pieces with a pause between them, so that two saves at once would interleave.
ssize_t writeInPieces(int fd, const void* bytes, size_t count) {
  std::this_thread::sleep_for(std::chrono::microseconds(200));
  return ::write(fd, bytes, std::min<size_t>(count, 100));
}

// Saves into one file at once, from two windows or two programs: each writes the file whole in
// its turn, never into the other.
TEST(FileReplacement, SavesIntoTheFileAtOnceDoNotMix) {
  TempFolder dir;
  const QString path = dir.writeBytes("X.mes", "earlier");
  ASSERT_TRUE(makeHardLink(path, dir.file("Y.mes")));
  WriterCalls calls = WriterCalls::system();
  calls.write = writeInPieces;
  std::atomic<int> failures = 0;
  std::atomic<int> mixed = 0;
  savesAtOnce(10, [&](char content) {
    if (!save(path, QByteArray(2000, content), calls).ok) ++failures;
    const QByteArray now = readLocked(dir.file("Y.mes"));
    if (now.count(now[0]) != now.size()) ++mixed;
  });
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(mixed, 0);
  const QByteArray last = dir.read("X.mes");
  EXPECT_EQ(last.size(), 2000);
  EXPECT_EQ(last.count(last[0]), 2000);
}

// Another program holding the file's lock (`flock` on the command line, an editor) keeps a save
// into the file from writing: the save does not wait for it beyond a moment, says so, and leaves
// the file as it was, its size, blocks and time too; once the program lets go, the save goes
// through.
struct HolderCase {
  const char* name;
  int lock;
};

class HeldByAnotherProgram : public ::testing::TestWithParam<HolderCase> {};

TEST_P(HeldByAnotherProgram, IsRefusedSoonAndSavedOnceLetGo) {
  TempFolder dir;
  const QString path = dir.writeBytes("X.mes", "earlier");
  ASSERT_TRUE(makeHardLink(path, dir.file("Y.mes")));
  const QByteArray name = QFile::encodeName(path);
  const int lock = GetParam().lock;
  testing_support::ChildToKill holder([&](const testing_support::ChildToKill::Reached& reached) {
    const int fd = ::open(name.constData(), O_RDONLY);
    if (fd < 0 || ::flock(fd, lock) != 0) return;
    reached();
    ::pause();
  });
  ASSERT_TRUE(holder.waitUntilReached());
  const std::string before = sizeBlocksAndTime(path);

  const WriteResult refused = writeFileBytes(path, QByteArray(200000, 'n'));
  EXPECT_EQ(refused.message(), heldElsewhere(path));
  EXPECT_EQ(dir.read("X.mes"), "earlier");
  EXPECT_EQ(sizeBlocksAndTime(path), before);
  holder.kill();
  EXPECT_TRUE(writeFileBytes(path, "new").ok);
  EXPECT_EQ(dir.read("Y.mes"), "new");
  EXPECT_EQ(dir.entries(), QStringList({"X.mes", "Y.mes"}));
}

INSTANTIATE_TEST_SUITE_P(Locks, HeldByAnotherProgram,
                         ::testing::Values(HolderCase{"Shared", LOCK_SH}, HolderCase{"Exclusive", LOCK_EX}),
                         testing_support::byName);

// A lease another program holds on the file (a file server's, or one asked for with fcntl) is
// let go when the system asks the holder to: the save waits for that and goes through.
int g_leased = -1;

void letGoOfTheLease(int) { ::fcntl(g_leased, F_SETLEASE, F_UNLCK); }

TEST(FileReplacement, WaitsForALeaseToBeLetGo) {
  TempFolder dir;
  const QString path = dir.writeBytes("X.mes", "earlier");
  const QByteArray name = QFile::encodeName(path);
  testing_support::ChildToKill holder([&](const testing_support::ChildToKill::Reached& reached) {
    g_leased = ::open(name.constData(), O_RDONLY);
    ::signal(SIGIO, letGoOfTheLease);
    if (g_leased < 0 || ::fcntl(g_leased, F_SETLEASE, F_RDLCK) != 0) return;
    reached();
    for (;;) ::pause();
  });
  if (!holder.waitUntilReached()) GTEST_SKIP() << "this file system gives no lease";
  const WriteResult r = writeFileBytes(path, "new");
  EXPECT_TRUE(r.ok) << r.message().toStdString();
  EXPECT_EQ(dir.read("X.mes"), "new");
}

// A lease whose holder never answers the system's call to let go (a program that ignores the
// signal, a file server out of reach): either way the save opens the file first, and it waits
// about a second, not the system's 45, then says the file is held and leaves it as it was.
class LeaseNeverLetGo : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(LeaseNeverLetGo, IsRefusedSoonAndSavedOnceTheHolderEnds) {
  TempFolder dir;
  const QString path = dir.writeBytes("X.mes", "earlier");
  if (GetParam().chosen) {
    ASSERT_TRUE(makeHardLink(path, dir.file("Y.mes")));
  }
  const QStringList names = dir.entries();
  const QByteArray name = QFile::encodeName(path);
  testing_support::ChildToKill holder([&](const testing_support::ChildToKill::Reached& reached) {
    const int fd = ::open(name.constData(), O_RDONLY);
    ::signal(SIGIO, SIG_IGN);
    if (fd < 0 || ::fcntl(fd, F_SETLEASE, F_RDLCK) != 0) return;
    reached();
    for (;;) ::pause();
  });
  if (!holder.waitUntilReached()) GTEST_SKIP() << "this file system gives no lease";
  const std::string before = sizeBlocksAndTime(path);

  EXPECT_EQ(writeFileBytes(path, "new").message(), heldElsewhere(path));
  EXPECT_EQ(dir.read("X.mes"), "earlier");
  EXPECT_EQ(sizeBlocksAndTime(path), before);
  EXPECT_EQ(dir.entries(), names);
  holder.kill();
  const WriteResult r = writeFileBytes(path, "new");
  EXPECT_TRUE(r.ok) << r.message().toStdString();
  EXPECT_EQ(dir.read("X.mes"), "new");
}

INSTANTIATE_TEST_SUITE_P(Ways, LeaseNeverLetGo, ::testing::ValuesIn(kWays), testing_support::byName);

// Another program saves the file as many programs save: under the file's lock it writes its
// version beside it and renames that over the name, then lets go. A save into the file that
// waited for the lock meanwhile finds the name leading elsewhere: it starts over from the name
// once, and refuses when the name moved again; its content never goes into the file that lost
// its name (here still reached by its other names). Each file the save is to write into has two
// more names, so that it stays one that is written into when the rename takes the name away.
int g_toTheOther = -1;  // the write end of a pipe the other program reads
QByteArray g_watched;

// Opens as the system does, and tells the other program each time the save opens the file under
// the watched name, so that it renames over the name only once the save holds what it opened.
int openTellingTheOther(const char* path, int flags, mode_t mode) {
  const int fd = ::open(path, flags, mode);
  if (fd < 0 || g_watched != path || (flags & O_CREAT) != 0 || ::write(g_toTheOther, "o", 1) == 1) return fd;
  ::close(fd);
  errno = EPIPE;
  return -1;
}

struct RenameCase {
  const char* name;
  int renames;        // how many of its versions the other program renames over the name
  bool moreNames;     // each of its versions has two more names, so a save writes into it
  const char* final;  // what the name holds after the save
};

const RenameCase kRenames[] = {
    {"OnceToAFileTheSaveReplaces", 1, false, "ours"},
    {"OnceToAFileTheSaveWritesInto", 1, true, "ours"},
    {"Twice", 2, true, "version 3"},
};

class RenamedOverMeanwhile : public ::testing::TestWithParam<RenameCase> {};

TEST_P(RenamedOverMeanwhile, StartsOverOnceAndIsDoneOnlyUnderTheName) {
  const RenameCase& c = GetParam();
  TempFolder dir;
  const QString path = dir.writeBytes("X.mes", "earlier");
  ASSERT_TRUE(makeHardLink(path, dir.file("Y.mes")));
  ASSERT_TRUE(makeHardLink(path, dir.file("Z.mes")));
  const QByteArray name = QFile::encodeName(path);
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  testing_support::ChildToKill other([&](const testing_support::ChildToKill::Reached& reached) {
    int held = ::open(name.constData(), O_RDONLY);
    if (held < 0 || ::flock(held, LOCK_EX) != 0) return;
    reached();
    for (int version = 2; version <= c.renames + 1; ++version) {
      char opened = 0;
      if (::read(pipe[0], &opened, 1) != 1) return;
      const QByteArray fresh = name + ".new";
      const int fd = ::open(fresh.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const QByteArray text = "version " + QByteArray::number(version);
      if (fd < 0 || ::write(fd, text.constData(), text.size()) != text.size()) return;
      const QByteArray other = name + ".v" + QByteArray::number(version);
      if (c.moreNames && (::link(fresh.constData(), other.constData()) != 0 ||
                          ::link(fresh.constData(), (other + 'b').constData()) != 0))
        return;
      // A version that another follows is held, so that the save waits for it in its turn.
      if (version <= c.renames) ::flock(fd, LOCK_EX);
      if (::rename(fresh.constData(), name.constData()) != 0) return;
      ::close(held);
      held = fd;
    }
    for (;;) ::pause();
  });
  ASSERT_TRUE(other.waitUntilReached());
  g_toTheOther = pipe[1];
  g_watched = name;
  WriterCalls calls = WriterCalls::system();
  calls.open = openTellingTheOther;

  const WriteResult r = save(path, "ours", calls);
  g_watched.clear();
  if (c.renames == 1) {
    EXPECT_TRUE(r.ok) << r.message().toStdString();
  } else {
    EXPECT_EQ(r.message().toStdString(), changedMeanwhile(path).toStdString());
  }
  EXPECT_EQ(dir.read("X.mes"), c.final);
  EXPECT_EQ(dir.read("Y.mes"), "earlier");
  if (c.moreNames) {
    EXPECT_EQ(dir.read("X.mes.v2"), c.renames == 1 ? "ours" : "version 2");
  }
  other.kill();
  ::close(pipe[0]);
  ::close(pipe[1]);
}

INSTANTIATE_TEST_SUITE_P(Renames, RenamedOverMeanwhile, ::testing::ValuesIn(kRenames), testing_support::byName);

// A program that renames its version over the name without taking the lock, between the save's
// write and its commit: the commit refuses, and the file that lost its name keeps its bytes,
// size, blocks and time, the reservation given back.
TEST(FileReplacement, ACommitAfterAnotherProgramRenamedOverTheNameIsRefused) {
  TempFolder dir;
  const QString path = dir.writeBytes("X.mes", QByteArray(5000, 'o'));
  ASSERT_TRUE(makeHardLink(path, dir.file("Y.mes")));
  const std::string before = sizeBlocksAndTime(dir.file("Y.mes"));
  FileReplacement file(path);
  ASSERT_TRUE(file.write(QByteArray(3 << 20, 'n')).ok);
  const QString theirs = dir.writeBytes("X.new", "theirs");
  ASSERT_EQ(::rename(QFile::encodeName(theirs).constData(), QFile::encodeName(path).constData()), 0);

  EXPECT_EQ(file.commit().message(), changedMeanwhile(path));
  EXPECT_EQ(dir.read("X.mes"), "theirs");
  EXPECT_EQ(dir.read("Y.mes"), QByteArray(5000, 'o'));
  EXPECT_EQ(sizeBlocksAndTime(dir.file("Y.mes")), before);
  EXPECT_EQ(dir.entries(), QStringList({"X.mes", "Y.mes"}));
}

// A program that renames its version over the name without taking the lock while the save
// writes the content or syncs it: the save is refused, not reported done, and the name keeps
// their version; the file written lost that name, and its other name leads to the content.
QByteArray g_theirs;    // their version, renamed over
QByteArray g_overName;  // the name it is renamed over, once
void renameTheirsOver() {
  if (g_theirs.isEmpty()) return;
  ::rename(g_theirs.constData(), g_overName.constData());
  g_theirs.clear();
}

ssize_t writeAfterTheirRename(int fd, const void* bytes, size_t count) {
  renameTheirsOver();
  return ::write(fd, bytes, count);
}

int syncAfterTheirRename(int fd) {
  renameTheirsOver();
  return ::fsync(fd);
}

struct RenamedWhileCase {
  const char* name;
  ssize_t (*write)(int, const void*, size_t);
  int (*fsync)(int);
};

class RenamedOverWhileWritten : public ::testing::TestWithParam<RenamedWhileCase> {};

TEST_P(RenamedOverWhileWritten, IsRefused) {
  TempFolder dir;
  const QString path = dir.writeBytes("X.mes", QByteArray(5000, 'o'));
  ASSERT_TRUE(makeHardLink(path, dir.file("Y.mes")));
  g_theirs = QFile::encodeName(dir.writeBytes("X.new", "theirs"));
  g_overName = QFile::encodeName(path);
  WriterCalls calls = WriterCalls::system();
  calls.write = GetParam().write;
  calls.fsync = GetParam().fsync;
  const QByteArray content(8000, 'n');

  EXPECT_EQ(save(path, content, calls).message(), changedMeanwhile(path));
  EXPECT_TRUE(g_theirs.isEmpty()) << "never renamed over";
  EXPECT_EQ(dir.read("X.mes"), "theirs");
  EXPECT_EQ(dir.read("Y.mes"), content);
  EXPECT_EQ(dir.entries(), QStringList({"X.mes", "Y.mes"}));
}

INSTANTIATE_TEST_SUITE_P(Renames, RenamedOverWhileWritten,
                         ::testing::Values(RenamedWhileCase{"DuringTheWrite", writeAfterTheirRename, ::fsync},
                                           RenamedWhileCase{"DuringTheSync", ::write, syncAfterTheirRename}),
                         testing_support::byName);

// A program that appends to the file without taking its lock, while a save that the quota then
// refuses has written past the file's end: its line is kept, though the save's own bytes before
// it cannot be taken back then, and the file, no longer as it was, keeps the time the writes gave
// it rather than the one it had before.
QByteArray g_appendedTo;

ssize_t writeThenAnotherAppends(int fd, const void* bytes, size_t count) {
  const ssize_t written = ::write(fd, bytes, count);
  const int other = ::open(g_appendedTo.constData(), O_WRONLY | O_APPEND);
  if (other >= 0 && ::write(other, "theirs\n", 7) == 7) g_appendedTo.clear();
  if (other >= 0) ::close(other);
  return written;
}

TEST(FileReplacement, ALineAppendedWithoutTheLockOutlivesARefusedSave) {
  TempFolder dir;
  const QByteArray earlier(5000, 'o');
  const QString path = dir.writeBytes("X.mes", earlier);
  ASSERT_TRUE(makeHardLink(path, dir.file("Y.mes")));
  ASSERT_TRUE(setModified(path, kLongAgo));
  g_appendedTo = QFile::encodeName(path);
  WriterCalls calls = WriterCalls::system();
  calls.fallocate = failing<EOPNOTSUPP>;
  calls.write = writeThenAnotherAppends;
  calls.fsync = failing<EDQUOT>;

  EXPECT_EQ(save(path, QByteArray(8000, 'n'), calls).error, QStringLiteral("Disk quota exceeded"));
  EXPECT_TRUE(g_appendedTo.isEmpty()) << "never appended";
  const QByteArray now = dir.read("X.mes");
  EXPECT_TRUE(now.startsWith(earlier));
  EXPECT_TRUE(now.endsWith("theirs\n"));
  EXPECT_FALSE(modifiedAt(path, kLongAgo));
}

// A file system that takes no locks at all (a network one without its lock service) answers
// ENOLCK: the save goes on without the lock, as no other program can hold one either.
TEST(FileReplacement, AFileSystemWithoutLocksIsWrittenIntoWithoutOne) {
  TempFolder dir;
  const QString path = dir.writeBytes("X.mes", "earlier");
  ASSERT_TRUE(makeHardLink(path, dir.file("Y.mes")));
  WriterCalls calls = WriterCalls::system();
  calls.flock = failing<ENOLCK>;
  const WriteResult r = save(path, "new", calls);
  EXPECT_TRUE(r.ok) << r.message().toStdString();
  EXPECT_EQ(dir.read("Y.mes"), "new");
}

// Another program appends to the file under its lock, past the save's wait or for a while before
// it only holds on: the refused save cuts none of its lines and leaves the file the time the other
// program's writes gave it, not the time it had before.
struct AppendCase {
  const char* name;
  int milliseconds;  // how long the other program appends before it only holds the lock
};

class AppendedUnderItsLock : public ::testing::TestWithParam<AppendCase> {};

TEST_P(AppendedUnderItsLock, KeepsEveryLineAndItsTime) {
  TempFolder dir;
  const QString path = dir.writeBytes("X.mes", "earlier\n");
  ASSERT_TRUE(makeHardLink(path, dir.file("Y.mes")));
  ASSERT_TRUE(setModified(path, kLongAgo));
  const QByteArray name = QFile::encodeName(path);
  const auto span = std::chrono::milliseconds(GetParam().milliseconds);
  testing_support::ChildToKill other([&](const testing_support::ChildToKill::Reached& reached) {
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return;
    reached();
    // The save opens the file, as it was, before the first line.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto end = std::chrono::steady_clock::now() + span;
    for (int line = 0; std::chrono::steady_clock::now() < end; ++line) {
      const QByteArray text = QByteArray::number(line) + '\n';
      if (::write(fd, text.constData(), text.size()) != text.size()) return;
    }
    reached();
    for (;;) ::pause();
  });
  ASSERT_TRUE(other.waitUntilReached());

  EXPECT_EQ(writeFileBytes(path, QByteArray(200000, 'n')).message(), heldElsewhere(path));
  ASSERT_TRUE(other.waitUntilReached());
  const QByteArray now = dir.read("X.mes");
  QByteArray expected = "earlier\n";
  const qsizetype lines = now.count('\n') - 1;
  for (qsizetype line = 0; line < lines; ++line) expected += QByteArray::number(line) + '\n';
  EXPECT_GT(now.size(), 8);
  EXPECT_TRUE(now == expected) << "the lines part from the other program's at byte "
                               << std::mismatch(now.begin(), now.end(), expected.begin(), expected.end()).first -
                                      now.begin();
  EXPECT_FALSE(modifiedAt(path, kLongAgo));
}

INSTANTIATE_TEST_SUITE_P(Appends, AppendedUnderItsLock,
                         ::testing::Values(AppendCase{"PastTheWait", 1500}, AppendCase{"ThenHoldsOn", 400}),
                         testing_support::byName);

}  // namespace
