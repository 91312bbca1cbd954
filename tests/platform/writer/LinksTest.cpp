#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <utility>
#include <vector>

#include "platform/TextFile.h"
#include "support/CaseNames.h"
#include "support/TempFolder.h"
#include "tests/platform/writer/WriterTestSupport.h"

using namespace platform;
using namespace writer_tests;
using testing_support::TempFolder;

namespace {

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

}  // namespace
