#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstring>

#include "platform/TextFile.h"
#include "support/CaseNames.h"
#include "support/TempFolder.h"
#include "support/WithoutRoot.h"
#include "tests/platform/writer/WriterTestSupport.h"

using namespace platform;
using namespace writer_tests;
using testing_support::TempFolder;

namespace {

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

}  // namespace
