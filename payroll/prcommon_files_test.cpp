// The payroll file set opened on the demo company.

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "payroll/prcommon.h"
#include "platform/dos/safe_files.h"
#include "runtime/file_table.h"
#include "runtime/hand_over.h"
#include "runtime/installation.h"
#include "runtime/message_box.h"
#include "runtime/other_program_test_util.h"
#include "runtime/scratch_dir_test_util.h"
#include "runtime/share_block.h"
#include "tools/demo/demo_company.h"

namespace payroll {
namespace {

namespace fs = std::filesystem;
namespace handover = runtime::handover;

// Builds the demo company on disk in a scratch directory and binds a PRState to a share block
// filled the way a calling program would leave it. PRState keeps its own copies of the block's
// values, so a test that changes the block has to call TakeHandOverValues again before it opens
// the file set.
class PayrollFileSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "sys");
    runtime::InstallationResult inst =
        runtime::ParseInstallation("system_dir = sys\ndrive.C = .\nterminal = 07\n", dir_.path());
    ASSERT_TRUE(inst.ok) << inst.error;
    rt.installation = inst.installation;
    std::string why;
    ASSERT_TRUE(demo::BuildDemo(rt.installation, &why)) << why;
    runtime::FillKeyCodeTable(rt);
    runtime::CommonStrings(rt);
    runtime::HandOverPut(rt.HandOver, handover::kRunDate, "03/15/26");
    runtime::HandOverPut(rt.HandOver, handover::kCompanyCode, "01");
    runtime::HandOverPut(rt.HandOver, handover::kModulePrefix, "PR");
    runtime::HandOverPut(rt.HandOver, handover::kGroupAndTask, "0301");
    runtime::HandOverPut(rt.HandOver, handover::kTerminalId, "07");
    TakeHandOverValues(pr);
  }
  // Runs before the members are destroyed, so the files are closed while the scratch directory
  // still exists.
  void TearDown() override { runtime::CloseFiles(rt); }

  runtime::testing::ScratchDir dir_;
  runtime::RunTimeShareBlock rt;
  // Has to stay below rt: PRState holds a reference to the block, and members are built in the
  // order they are declared.
  PRState pr{rt};
};

TEST_F(PayrollFileSetTest, TheDemoCompanysReportSetWithTheGLInterface) {
  ASSERT_EQ(OpenPRFileSet(pr), std::nullopt) << runtime::LastFileProblem(rt);
  EXPECT_TRUE(pr.GLInterfaced);
  EXPECT_EQ(pr.PayrollStatus, 'Y');
  EXPECT_EQ(pr.MenuReturnFlag, "N") << "from the options record";
  EXPECT_EQ(pr.GenerationCode, "01");
  EXPECT_TRUE(pr.Options.UsesDepartments());
  EXPECT_TRUE(pr.Options.MarksTips());
  EXPECT_EQ(pr.Options.OtherEarningName(2), "VACATION");
  EXPECT_EQ(pr.PrinterAssignments.substr(9, 3), "111") << "entries 10-12";
  EXPECT_EQ(pr.GLPeriods, 12);
  // With the G/L interface on, the chart takes slot 5 and pushes the company file to slot 6. Only
  // the end of each name is compared, as the directory in front comes from the installation.
  const char* kSlots[] = {"PRCOMP.D01", "PR01EMP.D01", "PRTAX.D01", "PRTRN.D01", "GL01MST.D01", "COMP.D@@"};
  for (int s = 1; s <= 6; ++s) {
    const runtime::FileSlotEntry& slot = rt.Files.slots[static_cast<std::size_t>(s)];
    EXPECT_TRUE(slot.SlotFileName.ends_with(kSlots[s - 1])) << s << ": " << slot.SlotFileName;
    EXPECT_NE(slot.SlotHandle, 0) << s;
  }
  // An empty seventh slot shows that the set ends at six.
  EXPECT_TRUE(rt.Files.slots[7].SlotFileName.empty());
}

TEST_F(PayrollFileSetTest, MessagesOfTheRecordsThatAreNotThere) {
  runtime::HandOverPut(rt.HandOver, handover::kCompanyCode, "03");
  TakeHandOverValues(pr);
  EXPECT_EQ(OpenPRFileSet(pr), "Company File Record For 03 not found. ");

  runtime::HandOverPut(rt.HandOver, handover::kCompanyCode, "01");
  // The company goes back to 01 first, otherwise the open would stop at the company record again
  // and never get as far as the printer assignment of terminal 09.
  runtime::HandOverPut(rt.HandOver, handover::kTerminalId, "09");
  TakeHandOverValues(pr);
  EXPECT_EQ(OpenPRFileSet(pr), "Cannot read Payroll Printer Assignments Record for Terminal 09");
}

TEST_F(PayrollFileSetTest, AFileInUseIsSaidToBeInUseAndNamed) {
  // Another program holds the employee file alone.
  runtime::testing::OtherProgram other(rt.installation, [](runtime::RunTimeShareBlock& o) {
    // Slot 1 here belongs to the other program's own table; in the set under test the same file is
    // slot 2.
    o.Files.slots[1] = {"C:\\CO01\\PR\\PR01EMP.D01", "Employees", runtime::open_mode::kExclusive};
    return runtime::OpenNamedFile(o).status == 0;
  });
  const std::optional<std::string> failure = OpenPRFileSet(pr);
  // The code is copied before the other program lets go, and the checks wait until after the
  // release.
  const std::string code = rt.MessageCode;
  other.Release();
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(*failure, "Payroll Master File For 01 GEN# 01 in use by another program.");
  EXPECT_EQ(code, "098");

  // A file that is not there is not "in use".
  fs::remove(dir_ / "CO01/PR/PRTRN.D01");
  // Clears the 098 left by the first failure, so that the empty code checked below can only come
  // from this open.
  rt.MessageCode.clear();
  EXPECT_EQ(OpenPRFileSet(pr), "Payroll Transaction File For 01 not found. ");
  EXPECT_EQ(rt.MessageCode, "");
}

}  // namespace
}  // namespace payroll
