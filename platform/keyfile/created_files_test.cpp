// The engine's files in a directory shared by a group: links planted at the
// data, index and "-lock" names, the modes of what it makes, and data files
// too long for 32-bit record positions.
#include "platform/keyfile/created_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dos/safe_files.h"
#include "platform/keyfile/keyfile.h"
#include "platform/keyfile/names.h"
#include "platform/keyfile/rebuild.h"
#include "platform/keyfile/test_support.h"

namespace keyfile {
namespace {

namespace fs = std::filesystem;
using testing::MakeScratchDir;
using testing::SmallDefinition;

// Follows a link at the path. A file that can't be opened reads as an empty string, which differs
// from the victim's text and so fails the comparison.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each test gets a scratch directory with two sides: data, the one root of the creation policy,
// and outside, which holds a victim file for links to point at. TearDown sets a default policy
// again, so that the next test doesn't inherit a root that has been deleted.
class EngineFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDir("enginefiles");
    fs::create_directories(dir_ + "/data");
    fs::create_directories(dir_ + "/outside");
    // The directory of the data is the installation's; the victim's is not.
    dos::CreationPolicy policy;
    policy.roots = {dir_ + "/data"};
    dos::SetCreationPolicy(policy);
    path_ = dir_ + "/data/AP01VEND.D01";
    victim_ = dir_ + "/outside/victim";
    // The temporary stream closes at the end of this statement, so the text is on file before the
    // mode changes.
    std::ofstream(victim_) << "another user's file";
    chmod(victim_.c_str(), 0600);
  }
  void TearDown() override {
    dos::SetCreationPolicy({});
    fs::remove_all(dir_);
  }
  void Plant(const std::string& at) {
    // create_symlink fails on a name that exists, so whatever is there goes first. Removing a link
    // leaves its target alone, and a missing name is no error.
    fs::remove(at);
    fs::create_symlink(victim_, at);
  }
  std::string dir_, path_, victim_;
};

TEST_F(EngineFilesTest, ALinkPlantedAtAnyOfTheFilesIsNotWrittenThrough) {
  ASSERT_EQ(Create(path_, SmallDefinition()), Status::kDone);
  const std::string index = IndexNameFor(path_);
  const struct {
    std::string planted;
    const char* what;
  } cases[] = {
      {index + "-lock", "the index's lock file"},
      {index, "the index"},
      {path_, "the data file"},
  };
  for (const auto& c : cases) {
    const std::string kept = dir_ + "/kept";
    fs::remove(kept);
    // The real file is set aside and put back after the case, so that one link at a time is under
    // test. A name with no file yet is simply planted.
    if (fs::exists(c.planted)) fs::rename(c.planted, kept);
    Plant(c.planted);
    File* f = nullptr;
    EXPECT_EQ(Open(path_, {}, &f), Status::kIoError) << c.what;
    EXPECT_NE(LastErrorDetail().find("symbolic link"), std::string::npos) << c.what << ": " << LastErrorDetail();
    if (f) Close(f);
    EXPECT_TRUE(Contents(victim_) == "another user's file") << c.what;
    fs::remove(c.planted);
    if (fs::exists(kept)) fs::rename(kept, c.planted);
  }
  // A rebuild writes nothing through a link at the old lock: it removes it.
  Plant(index + "-lock");
  RebuildReport report;
  EXPECT_EQ(RebuildIndex(path_, &report), Status::kDone) << LastErrorDetail();
  EXPECT_TRUE(Contents(victim_) == "another user's file");
  // is_symlink looks at the name itself, while exists would follow the link to the victim.
  EXPECT_FALSE(fs::is_symlink(index + "-lock"));
}

TEST_F(EngineFilesTest, CreatingOverAPlantedLinkReplacesTheLinkOnly) {
  Plant(path_);
  Plant(IndexNameFor(path_));
  ASSERT_EQ(Create(path_, SmallDefinition()), Status::kDone) << LastErrorDetail();
  EXPECT_TRUE(Contents(victim_) == "another user's file");
  EXPECT_FALSE(fs::is_symlink(path_));
  EXPECT_FALSE(fs::is_symlink(IndexNameFor(path_)));
}

TEST_F(EngineFilesTest, WhatTheEngineMakesGetsTheInstallationsFileMode) {
  // With this umask an ordinary create asking for 0660 would end as 0640, so finding 0660 below
  // shows that the umask did not decide the mode.
  const mode_t old = umask(022);
  ASSERT_EQ(Create(path_, SmallDefinition()), Status::kDone);
  File* f = nullptr;
  ASSERT_EQ(Open(path_, {}, &f), Status::kDone);
  Close(f);
  File* relative = nullptr;
  ASSERT_EQ(OpenRelative(dir_ + "/data/CHECKS.PRN", 10, OpenMode::kSharedUpdate, true, &relative), Status::kDone);
  Close(relative);
  umask(old);
  for (const std::string& file :
       {path_, IndexNameFor(path_), IndexNameFor(path_) + "-lock", dir_ + "/data/CHECKS.PRN"}) {
    struct stat st {};
    ASSERT_EQ(lstat(file.c_str(), &st), 0) << file;
    // The mask drops the file type and keeps the permission, set-id and sticky bits, so a stray
    // one of those fails too.
    EXPECT_EQ(st.st_mode & 07777, 0660u) << file;
  }
}

TEST_F(EngineFilesTest, ADataFileTooLongForRecordPositionsIsRefused) {
  ASSERT_EQ(Create(path_, SmallDefinition()), Status::kDone);
  // Sparse: 5 GiB of apparent records, no disk used.
  ASSERT_EQ(truncate(path_.c_str(), 5LL << 30), 0);
  File* f = nullptr;
  EXPECT_EQ(Open(path_, {}, &f), Status::kDamaged);
  EXPECT_NE(LastErrorDetail().find("larger than 4 GiB"), std::string::npos) << LastErrorDetail();
  RebuildReport report;
  EXPECT_EQ(RebuildIndex(path_, &report), Status::kDamaged);
  EXPECT_NE(LastErrorDetail().find("larger than 4 GiB"), std::string::npos) << LastErrorDetail();
  EXPECT_EQ(report.records, 0u);
  // The longest run of whole slots below 4 GiB still is a data file.
  const long long slot = SmallDefinition().record_length;
  // Dividing and multiplying back rounds down to whole slots: with a slot of 100 bytes, 4294967295
  // would become 4294967200. The LL suffix matters, since 4 << 30 does not fit a 32-bit int.
  ASSERT_EQ(truncate(path_.c_str(), ((4LL << 30) - 1) / slot * slot), 0);
  EXPECT_EQ(Open(path_, {}, &f), Status::kDone) << LastErrorDetail();
  Close(f);
}

}  // namespace
}  // namespace keyfile
