/*
 * Runs the checked opens, directory makes, renames and directory checks on a real scratch tree,
 * and looks at both the returned error and what is left on disk. The fixture sets two roots,
 * "data" and the link "drive-d", and the tests then plant links, a FIFO or unsuitable modes that a
 * call must refuse or replace. The creation policy and the umask belong to the whole process, so
 * TearDown puts both back.
 */
#include "platform/dos/safe_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dos/dos_test_tree.h"

namespace dos {
namespace {

// Follows links, and gives an empty string both for an empty file and for one that cannot be
// opened.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Uses lstat, so a link would show its own mode and not its target's. The mask 07777 keeps the
// set-group-ID bit; with 0777 a mode of 02770 would read as 0770.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// A root "data" holding a company directory; "outside" holds another
// owner's file that a planted link points at.
class SafeFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.Dir("data/CO01");
    tree_.File("outside/secret", "keep me");
    tree_.Dir("outside/dir");
    tree_.Dir("admin-disk");
    // This link is itself a root, so it may be followed, unlike the links the tests plant below a
    // root.
    std::filesystem::create_directory_symlink(tree_.Path("admin-disk"), tree_.Path("drive-d"));
    CreationPolicy p;
    p.roots = {tree_.Path("data"), tree_.Path("drive-d")};
    SetCreationPolicy(p);
    // Under this umask a plain create with 0660 would end as 0640, so the mode checks hold only
    // when the modes are set explicitly.
    old_umask_ = umask(022);
  }
  void TearDown() override {
    umask(old_umask_);
    // The default policy has no roots; leaving the old ones would confine later tests of the same
    // process to this tree.
    SetCreationPolicy({});
  }
  std::string Secret() const { return tree_.Path("outside/secret"); }

  DosTestTree tree_;
  mode_t old_umask_ = 0;
};

TEST_F(SafeFilesTest, CreatesWithTheInstallationModesWhateverTheUmask) {
  SafeResult f = OpenForWriting(tree_.Path("data/CO01/NEW.DAT"), O_WRONLY | O_CREAT | O_TRUNC);
  ASSERT_TRUE(f.ok()) << f.message;
  EXPECT_TRUE(f.created);
  close(f.fd);
  EXPECT_EQ(ModeOf(tree_.Path("data/CO01/NEW.DAT")), 0660u);
  SafeResult d = MakeDirectory(tree_.Path("data/CO02"));
  ASSERT_TRUE(d.ok()) << d.message;
  EXPECT_EQ(ModeOf(tree_.Path("data/CO02")), 02770u);
  // Neither CO03 nor AP exists yet, so one call has to make three levels, each with the policy's
  // mode.
  SafeResult deep = MakeDirectories(tree_.Path("data/CO03/AP/OLD"));
  ASSERT_TRUE(deep.ok()) << deep.message;
  EXPECT_EQ(ModeOf(tree_.Path("data/CO03")), 02770u);
  EXPECT_EQ(ModeOf(tree_.Path("data/CO03/AP/OLD")), 02770u);
}

TEST_F(SafeFilesTest, TruncatesAnExistingFileButKeepsItsMode) {
  tree_.File("data/CO01/RPT.TXT", "old report");
  // 0640 differs from the policy's 0660, so applying the policy to a file that already exists
  // would show up below.
  chmod(tree_.Path("data/CO01/RPT.TXT").c_str(), 0640);
  SafeResult f = OpenForWriting(tree_.Path("data/CO01/RPT.TXT"), O_WRONLY | O_CREAT | O_TRUNC);
  ASSERT_TRUE(f.ok()) << f.message;
  EXPECT_FALSE(f.created);
  close(f.fd);
  EXPECT_EQ(Contents(tree_.Path("data/CO01/RPT.TXT")), "");
  EXPECT_EQ(ModeOf(tree_.Path("data/CO01/RPT.TXT")), 0640u);
}

TEST_F(SafeFilesTest, APlantedLinkIsNeverWrittenThrough) {
  symlink(Secret().c_str(), tree_.Path("data/CO01/LINK.DAT").c_str());
  // The sets cover truncating, creating, plain and appending opens, since a link check tied to
  // O_CREAT or O_TRUNC would miss the third.
  for (int flags : {O_WRONLY | O_CREAT | O_TRUNC, O_RDWR | O_CREAT, O_RDWR, O_WRONLY | O_APPEND | O_CREAT}) {
    SafeResult f = OpenForWriting(tree_.Path("data/CO01/LINK.DAT"), flags);
    EXPECT_FALSE(f.ok()) << flags;
    EXPECT_EQ(f.error, ELOOP);
    EXPECT_NE(f.message.find("symbolic link"), std::string::npos) << f.message;
  }
  EXPECT_EQ(Contents(Secret()), "keep me");
}

TEST_F(SafeFilesTest, APlantedDirectoryLinkBelowARootIsNotFollowed) {
  // The target really holds a file "secret", so following the link would succeed and truncate it.
  symlink(tree_.Path("outside").c_str(), tree_.Path("data/CO09").c_str());
  SafeResult f = OpenForWriting(tree_.Path("data/CO09/secret"), O_WRONLY | O_TRUNC);
  EXPECT_EQ(f.error, ELOOP) << f.message;
  EXPECT_EQ(Contents(Secret()), "keep me");
  // Now the link is the final name. Its target is a directory, but that must not count as a
  // directory already there.
  SafeResult d = MakeDirectory(tree_.Path("data/CO09"));
  EXPECT_EQ(d.error, ELOOP) << d.message;
  SafeResult below = MakeDirectories(tree_.Path("data/CO09/NEW"));
  EXPECT_EQ(below.error, ELOOP) << below.message;
  EXPECT_FALSE(std::filesystem::exists(tree_.Path("outside/NEW")));
}

TEST_F(SafeFilesTest, TheAdministratorsLinkToARootIsFollowed) {
  SafeResult f = OpenForWriting(tree_.Path("drive-d/ARCH.DAT"), O_WRONLY | O_CREAT | O_EXCL);
  ASSERT_TRUE(f.ok()) << f.message;
  close(f.fd);
  EXPECT_TRUE(std::filesystem::exists(tree_.Path("admin-disk/ARCH.DAT")));
}

TEST_F(SafeFilesTest, RefusesNamesOutsideTheRootsAndWhatIsNotAFile) {
  SafeResult out = OpenForWriting(tree_.Path("outside/new"), O_WRONLY | O_CREAT);
  EXPECT_EQ(out.error, EACCES);
  EXPECT_NE(out.message.find("outside the configured directories"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(tree_.Path("outside/new")));
  ASSERT_EQ(mkfifo(tree_.Path("data/CO01/FIFO").c_str(), 0660), 0);
  // A plain write-open of a FIFO without a reader blocks, so a routine that opened it that way
  // would hang here instead of returning EINVAL.
  SafeResult fifo = OpenForWriting(tree_.Path("data/CO01/FIFO"), O_WRONLY | O_CREAT | O_TRUNC);
  EXPECT_EQ(fifo.error, EINVAL) << fifo.message;
  EXPECT_NE(fifo.message.find("not a regular file"), std::string::npos);
}

TEST_F(SafeFilesTest, ReplacingALinkReplacesTheLinkNotItsTarget) {
  symlink(Secret().c_str(), tree_.Path("data/CO01/HANDOVER.BLK").c_str());
  tree_.File("data/CO01/.tmp", "new block");
  SafeResult r = ReplaceFile(tree_.Path("data/CO01/.tmp"), tree_.Path("data/CO01/HANDOVER.BLK"));
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(Contents(Secret()), "keep me");
  EXPECT_EQ(Contents(tree_.Path("data/CO01/HANDOVER.BLK")), "new block");
}

TEST_F(SafeFilesTest, ADirectoryForPrivateUseMustBeOwnAndClosed) {
  tree_.Dir("data/mine");
  chmod(tree_.Path("data/mine").c_str(), 0700);
  EXPECT_TRUE(CheckDirectoryForUse(tree_.Path("data/mine"), true).ok());
  // Group access breaks the private rule but suits a directory shared by a group, so the same mode
  // gives two answers.
  chmod(tree_.Path("data/mine").c_str(), 0770);
  EXPECT_EQ(CheckDirectoryForUse(tree_.Path("data/mine"), true).error, EPERM);
  EXPECT_TRUE(CheckDirectoryForUse(tree_.Path("data/mine"), false).ok());
  chmod(tree_.Path("data/mine").c_str(), 0777);
  EXPECT_EQ(CheckDirectoryForUse(tree_.Path("data/mine"), false).error, EPERM);
  symlink(tree_.Path("outside/dir").c_str(), tree_.Path("data/theirs").c_str());
  EXPECT_EQ(CheckDirectoryForUse(tree_.Path("data/theirs"), true).error, ELOOP);
  // Changing the owner needs root, so other users skip this part. Mode 0700 passes the mode rule,
  // which leaves the foreign owner as the reason for EPERM.
  if (geteuid() == 0) {
    tree_.Dir("data/other");
    chmod(tree_.Path("data/other").c_str(), 0700);
    ASSERT_EQ(chown(tree_.Path("data/other").c_str(), 65534, 65534), 0);
    EXPECT_EQ(CheckDirectoryForUse(tree_.Path("data/other"), true).error, EPERM);
  }
}

}  // namespace
}  // namespace dos
