#include "shared/ccmodsm2.h"

#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/console/cp437.h"
#include "platform/semaphore/semaphore.h"
#include "runtime/hand_over.h"
#include "runtime/screen_test_util.h"

namespace shared {
namespace {

using runtime::testing::ReadFile;
using runtime::testing::WriteFile;
namespace handover = runtime::handover;

constexpr auto kReturnPrompt = console::cp437("03]Press ◄──┘ to return to the menu...<I000001>");
constexpr auto kOtherUsersPrompt = console::cp437("03K][H]PRESS ◄──┘ TO CONTINUE<I003601500>");

const std::string kArInUseText =
    "A process is now running in the Accounts Receivable module that requires that all other users exit "
    "from this module. As soon as this process is complete, you may return to this module.";
const std::string kArOtherUsersText =
    "Other users are currently running programs which affect Accounts Receivable's data files.  This program "
    "requires that all users exit from any module which affects Accounts Receivable's data.";

// The AR semaphore of company 01 as the module names it, spelt otherwise.
constexpr const char* kArName01 = "c:/co01/ar/arutmu.s01";
constexpr const char* kArPath = "C:\\CO01\\AR\\";

// A session of one program: its block in a session directory, the semaphore
// service in a directory of the test, a headless console for the message
// boxes, and a program directory whose MENU.RTM is /bin/false (exit status
// 1), so that a hand-back to the menu can be told from the program ending by
// itself (status 0), and an unexpected hand-back fails the test program.
class ModuleExclusionTest : public runtime::testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    std::filesystem::create_directories(dir_ / "session");
    std::filesystem::create_directories(dir_ / "bin");
    std::filesystem::create_symlink("/bin/false", dir_ / "bin/MENU.RTM");
    rt.session.session_dir = dir_ / "session";
    rt.session.program_dir = dir_ / "bin";
    setenv("HTA_SEM_DIR", (dir_ / "sem").c_str(), 1);
    unsetenv("HTA_SEM_ABSENT");

    runtime::HandOverPut(block_, handover::kMenuLevel, "1");
    runtime::HandOverPut(block_, handover::kCompanyCode, "01");
    runtime::HandOverPut(block_, handover::kModulePrefix, "AR");
    runtime::HandOverPut(block_, handover::kGroupAndTask, "0204");
    runtime::HandOverPut(block_, handover::kDataPath, kArPath);
    block_.bytes[99] = '\x07';  // an unused position, carried along untouched
    PutSessionBlock(block_);
    Start("");
  }
  void TearDown() override {
    for (semaphore::Handle h : own_) {
      std::int16_t status = 0;
      semaphore::SemaphoreRelease(h, status);
    }
    unsetenv("HTA_SEM_DIR");
    unsetenv("HTA_SEM_ABSENT");
    ScreenTest::TearDown();
  }

  void PutSessionBlock(const runtime::HandOverBlock& block) {
    WriteFile(dir_ / "session/HANDOVER.BLK", std::string(block.bytes.data(), block.bytes.size()));
  }
  runtime::HandOverBlock SessionBlock() const {
    const std::string bytes = ReadFile(dir_ / "session/HANDOVER.BLK");
    runtime::HandOverBlock block;
    EXPECT_EQ(bytes.size(), 128u);
    std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), 128), block.bytes.begin());
    return block;
  }

  // A claim of another user (kept until the test ends); kNoHandle if refused.
  semaphore::Handle Claim(const std::string& name, bool exclusive) {
    semaphore::Handle h = semaphore::kNoHandle;
    std::int16_t status = 0;
    if (exclusive) {
      semaphore::SemaphoreExclusive(name, h, status);
    } else {
      semaphore::SemaphoreShared(name, h, status);
    }
    if (status == semaphore::kGranted) own_.push_back(h);
    return status == semaphore::kGranted ? h : semaphore::kNoHandle;
  }
  // Gives `h` back; true when it was a live claim.
  static bool GaveBack(semaphore::Handle h) {
    semaphore::Handle copy = h;
    std::int16_t status = 0;
    semaphore::SemaphoreRelease(copy, status);
    return status == semaphore::kGranted;
  }
  // What the name is held as, seen from another user: "exclusive" (nobody
  // else gets in), "shared" (other shared users do, an exclusive claim not)
  // or "free". Takes and gives back its own probing claims.
  std::string HeldAs(const std::string& name) {
    semaphore::Handle h = semaphore::kNoHandle;
    std::int16_t status = 0;
    semaphore::SemaphoreExclusive(name, h, status);
    if (status == semaphore::kGranted) {
      semaphore::SemaphoreRelease(h, status);
      return "free";
    }
    semaphore::SemaphoreShared(name, h, status);
    if (status != semaphore::kGranted) return "exclusive";
    semaphore::SemaphoreRelease(h, status);
    return "shared";
  }

  ProgramSwitch CountingSwitch() {
    return [this](runtime::RunTimeShareBlock& r) {
      ++switch_calls_;
      switch_status_ = r.StatusWord;
    };
  }

  runtime::HandOverBlock block_;
  std::vector<semaphore::Handle> own_;
  int switch_calls_ = 0;
  std::int16_t switch_status_ = 0;
};

TEST(ModuleNameTest, NamesEveryModuleAndItsHandlePosition) {
  struct Case {
    const char* code;
    const char* name;
    int position;
  } cases[] = {
      {"GL", "General Ledger", 104}, {"AP", "Accounts Payable", 106}, {"AR", "Accounts Receivable", 108},
      {"SI", "Invoicing", 110},      {"IN", "Inventory", 112},        {"PR", "Payroll", 114},
      {"FA", "Fixed Assets", 116},   {"JC", "Job Cost", 118},         {"PO", "Purchase Order", 120},
      {"UT", "", 0},                 {"  ", "", 0},                   {"ar", "", 0},
      {"", "", 0},                   {"ARX", "", 0},
  };
  for (const Case& c : cases) {
    std::string name = "stale";
    int position = -7;
    ModuleName(c.code, name, position);
    EXPECT_EQ(name, c.name) << c.code;
    EXPECT_EQ(position, c.position) << c.code;
  }
}

TEST_F(ModuleExclusionTest, EnterSharedKeepsALiveSharedClaimInTheBlockForEveryModule) {
  for (const char* code : {"GL", "AP", "AR", "SI", "IN", "PR", "FA", "JC", "PO"}) {
    std::string module;
    int position = 0;
    ModuleName(code, module, position);
    const std::string path = std::string("C:\\CO01\\") + code + "\\";
    EnterModuleShared(rt, CountingSwitch(), path + "   ", code);  // blanks after the path do not count

    const runtime::HandOverBlock written = SessionBlock();
    EXPECT_EQ(written, rt.HandOver) << code << ": the block is written back";
    const semaphore::Handle h = runtime::HandOverHandle(written, position);
    own_.push_back(h);
    EXPECT_EQ(HeldAs(path + code + "UTMU.S01"), "shared") << code;
    EXPECT_EQ(HeldAs(path + code + "UTMU.S02"), "free") << code << ": another company's module is not touched";
    runtime::HandOverBlock rest = written;
    runtime::HandOverPutHandle(rest, position, runtime::HandOverHandle(block_, position));
    EXPECT_EQ(rest, block_) << code << ": only the module's handle changed";
    block_ = written;
  }
  EXPECT_EQ(switch_calls_, 0);
  EXPECT_EQ(Snapshots(), "") << "no message box";
}

TEST_F(ModuleExclusionTest, EachOperationGivesBackTheHandleItFindsFirst) {
  // An exclusive holder chaining to a program of the same module: the
  // successor's shared entry gives the exclusive claim up.
  semaphore::Handle exclusive = semaphore::kNoHandle;
  std::int16_t status = 0;
  semaphore::SemaphoreExclusive(kArName01, exclusive, status);
  ASSERT_EQ(status, semaphore::kGranted);
  runtime::HandOverPutHandle(block_, 108, exclusive);
  PutSessionBlock(block_);

  EnterModuleShared(rt, CountingSwitch(), kArPath, "AR");
  EXPECT_FALSE(GaveBack(exclusive)) << "the exclusive claim was given back";
  const semaphore::Handle shared_handle = runtime::HandOverHandle(SessionBlock(), 108);
  EXPECT_EQ(HeldAs(kArName01), "shared");

  // A shared user asking for the module alone is not refused by its own
  // shared claim: it gives that back and gets the module.
  std::int16_t result = 0;
  RequestModuleExclusive(rt, CountingSwitch(), kArPath, result, "AR");
  EXPECT_EQ(result, -1);
  EXPECT_FALSE(GaveBack(shared_handle));
  const semaphore::Handle alone = runtime::HandOverHandle(SessionBlock(), 108);
  EXPECT_EQ(HeldAs(kArName01), "exclusive");
  own_.push_back(alone);
  EXPECT_EQ(Snapshots(), "") << "no message box on the way";
}

TEST_F(ModuleExclusionTest, ExclusiveRequestWithOtherUsersInLeavesTheCallerASharedUser) {
  const semaphore::Handle other = Claim(kArName01, false);
  ASSERT_NE(other, semaphore::kNoHandle);

  std::int16_t result = -1;
  RequestModuleExclusive(rt, CountingSwitch(), kArPath, result, "AR");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(rt.MessageCode, "");
  EXPECT_EQ(rt.MessageText, kArOtherUsersText);
  EXPECT_EQ(rt.MessagePrompt, kOtherUsersPrompt.view());
  EXPECT_NE(Snapshots().find("Other users are currently running"), std::string::npos) << Snapshots();

  // The caller's shared claim is in the block and still keeps exclusive
  // requests out once the other user has gone.
  const semaphore::Handle mine = runtime::HandOverHandle(SessionBlock(), 108);
  own_.push_back(mine);
  EXPECT_TRUE(GaveBack(other)) << "the other user's claim was not touched";
  EXPECT_EQ(HeldAs(kArName01), "shared");
  EXPECT_EQ(switch_calls_, 0);
}

TEST_F(ModuleExclusionTest, CodesOutsideTheTableTakeAndWriteNothing) {
  // A live claim at the AR position must survive: nothing is given back.
  const semaphore::Handle held = Claim(kArName01, true);
  ASSERT_NE(held, semaphore::kNoHandle);
  runtime::HandOverPutHandle(block_, 108, held);
  PutSessionBlock(block_);
  for (const char* code : {"UT", "  ", "ar", ""}) {
    std::filesystem::remove(dir_ / "session/HANDOVER.BLK");
    PutSessionBlock(block_);
    const auto before = std::filesystem::last_write_time(dir_ / "session/HANDOVER.BLK");
    EnterModuleShared(rt, CountingSwitch(), kArPath, code);
    std::int16_t result = -1;
    RequestModuleExclusive(rt, CountingSwitch(), kArPath, result, code);
    EXPECT_EQ(result, 0) << code;
    EXPECT_EQ(SessionBlock(), block_) << code;
    EXPECT_EQ(std::filesystem::last_write_time(dir_ / "session/HANDOVER.BLK"), before) << code;
    EXPECT_EQ(HeldAs(kArName01), "exclusive") << code;
  }
  EXPECT_TRUE(GaveBack(held)) << "the claim at the AR position is the one the test took";
  std::vector<std::string> lock_files;
  for (const auto& e : std::filesystem::directory_iterator(dir_ / "sem")) lock_files.push_back(e.path().filename());
  EXPECT_EQ(lock_files, std::vector<std::string>{"#CO01#AR#ARUTMU.S01.lck"}) << "no other semaphore was asked for";
}

TEST_F(ModuleExclusionTest, RefusedModulesHandBackToTheMenu) {
  // Each case ends the program in MENU.RTM (here /bin/false: exit status 1)
  // after the first message; the block goes back with MenuLevel "0", task
  // "00" and a handle position that names no claim.
  struct Case {
    const char* what;
    bool driver_absent;
    bool other_exclusive;
    bool ask_exclusive;
  } cases[] = {
      {"shared entry, module held exclusively", false, true, false},
      {"exclusive request, module held exclusively", false, true, true},
      {"shared entry, no semaphore service", true, false, false},
      {"exclusive request, no semaphore service", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutSessionBlock(block_);
    std::filesystem::remove(dir_ / "message");
    semaphore::Handle other = semaphore::kNoHandle;
    if (c.other_exclusive) {
      other = Claim(kArName01, true);
      ASSERT_NE(other, semaphore::kNoHandle);
    }
    if (c.driver_absent) setenv("HTA_SEM_ABSENT", "1", 1);
    const std::string message_file = dir_ / "message";
    rt.chain_hooks.before_exec = [&] { WriteFile(message_file, rt.MessageText + "|" + rt.MessagePrompt); };

    EXPECT_EXIT(
        {
          std::int16_t result = 0;
          if (c.ask_exclusive) {
            RequestModuleExclusive(rt, CountingSwitch(), kArPath, result, "AR");
          } else {
            EnterModuleShared(rt, CountingSwitch(), kArPath, "AR");
          }
          _exit(7);  // returned: the program went on
        },
        ::testing::ExitedWithCode(1), "");
    unsetenv("HTA_SEM_ABSENT");

    EXPECT_EQ(ReadFile(message_file), kArInUseText + "|" + std::string(kReturnPrompt.view()));
    runtime::HandOverBlock expected = block_;
    runtime::HandOverPut(expected, handover::kMenuLevel, "0");
    runtime::HandOverPut(expected, handover::kTaskNumber, "00");
    runtime::HandOverPutHandle(expected, 108, semaphore::kNoHandle);  // the refused request's handle: no claim
    EXPECT_EQ(SessionBlock(), expected);
    if (c.other_exclusive) {
      EXPECT_EQ(HeldAs(kArName01), "exclusive") << "the other program's claim is untouched";
      EXPECT_TRUE(GaveBack(other));
      std::erase(own_, other);
    }
  }
}

TEST_F(ModuleExclusionTest, ABlockThatCannotBeReadGoesToTheProgramSwitch) {
  struct Case {
    const char* what;
    std::string block_file;  // "" for none
    std::int16_t error;
  } cases[] = {
      {"no block in the session", "", runtime::error::kFileNotFound},
      {"a block of the wrong length", std::string(100, ' '), runtime::error::kInputPastEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir_ / "session/HANDOVER.BLK");
    if (!c.block_file.empty()) WriteFile(dir_ / "session/HANDOVER.BLK", c.block_file);
    switch_calls_ = 0;
    EnterModuleShared(rt, CountingSwitch(), kArPath, "AR");
    EXPECT_EQ(switch_calls_, 1);
    EXPECT_EQ(switch_status_, c.error);
    EXPECT_EQ(rt.error_trap.number, 0) << "the error state is cleared";

    switch_calls_ = 0;
    std::int16_t result = -1;
    RequestModuleExclusive(rt, CountingSwitch(), kArPath, result, "AR");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(switch_calls_, 1);
    EXPECT_EQ(switch_status_, c.error);
    EXPECT_EQ(HeldAs(kArName01), "free") << "nothing was taken";
  }
}

}  // namespace
}  // namespace shared
