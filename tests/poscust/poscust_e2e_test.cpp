// The point-of-sale customer file built anew from demo company 01's
// customers (mode 0): the customer file read in id order, each proposed
// split accepted, the lower-case ids listed; a quit deletes the file; with
// the A/R options open for update in another program the in-use test
// refuses before anything is touched.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "invoicing/poscust.h"
#include "invoicing/si_records.h"
#include "platform/keyfile/keyfile.h"
#include "runtime/file_table.h"
#include "runtime/hand_over.h"
#include "runtime/report_test_util.h"
#include "tests/support/ap_demo.h"
#include "tests/support/hta_session.h"
#include "tools/demo/demo_company.h"

namespace {

namespace fs = std::filesystem;
namespace handover = runtime::handover;

class PosCustomerFile : public runtime::testing::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    std::string why;
    ASSERT_TRUE(demo::BuildDemo(rt.installation, &why)) << why;
    fs::create_directories(dir_ / "session");
    fs::create_directories(dir_ / "bin");
    fs::create_symlink("/bin/false", dir_ / "bin/MENU.RTM");
    rt.session.session_dir = dir_ / "session";
    rt.session.program_dir = dir_ / "bin";
    setenv("HTA_SEM_DIR", (dir_ / "sem").c_str(), 1);
    unsetenv("HTA_SEM_ABSENT");
    runtime::HandOverPut(rt.HandOver, handover::kMenuLevel, "1");
    runtime::HandOverPut(rt.HandOver, handover::kModulePrefix, "AR");
    runtime::HandOverPut(rt.HandOver, handover::kGroupAndTask, "0101");
    runtime::HandOverPut(rt.HandOver, handover::kDataPath, "C:\\CO01\\AR\\");
    runtime::testing::WriteFile(dir_ / "session/HANDOVER.BLK", std::string(rt.HandOver.bytes.data(), rt.HandOver.bytes.size()));
    setenv("HTA_RESOURCE_DIR", (fs::path(SUITE_SOURCE_DIR) / "resources").c_str(), 1);
    Settings("", "");
  }
  void TearDown() override {
    unsetenv("HTA_SEM_DIR");
    ReportTest::TearDown();
  }

  fs::path AR() const { return dir_ / "data/CO01/AR"; }

  // A customer whose id has lower-case letters, added to key 1.
  void AddLowerCaseCustomer() {
    invoicing::Customer c = invoicing::NewInvoiceCustomer("acme02", "001");
    c.Name = "DOE, JANE";
    c.Address = {"1 Oak Lane", "", "SALEM, OREG."};
    rt.Files.slots[1] = {"C:\\CO01\\AR\\AR01CUST.D01", "customers", 6};
    ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0);
    rt.Files.FileSlot = 1;
    rt.Files.slots[1].SlotKeyNumber = 1;
    rt.Files.slots[1].SlotKey = "acme02";
    rt.Files.slots[1].SlotRecord = invoicing::EncodeCustomer(c);
    runtime::RecordAdd(rt);
    ASSERT_EQ(rt.StatusWord, 0);
    runtime::CloseFiles(rt);
    rt.Files.slots[1] = {};
  }

  // Mode 0 on `keys`, in a child process (the build ends in the program
  // selections, which may start another program).
  void Build(const std::string& keys) {
    const pid_t pid = fork();
    if (pid == 0) {
      Start(keys);
      invoicing::SIState si(rt);
      si.CompanyCode = "01";
      si.ModulePrefix = "AR";
      si.ModulePaths[shared::module::kAR - 1] = "C:\\CO01\\AR\\";
      si.ModuleStatus[shared::module::kAR - 1] = 'Y';
      si.Options.Generation = "01";
      si.PrinterFlags = std::string(20, '1');
      si.CompanyName = "Halvorick Demo Company";
      invoicing::Customer none;
      try {
        invoicing::PointOfSaleCustomer(si, 0, none);
      } catch (...) {
        console::shutdown();
        _exit(93);
      }
      console::shutdown();
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 93) << "the build ended in a run-time error";
  }

  std::vector<invoicing::PosCustomerRecord> Records() const {
    std::vector<invoicing::PosCustomerRecord> out;
    for (const auto& [key, record] : suite_test::Records(AR() / "AR01SUP.D01", 1)) {
      out.push_back(invoicing::DecodePosCustomer(record));
    }
    return out;
  }
};

TEST_F(PosCustomerFile, EveryCustomerIsSplitAndTheLowerCaseIdsAreListed) {
  AddLowerCaseCustomer();
  // Overwrite the file there is, accept each of the six proposals, print
  // the list of lower-case ids.
  Build("Y{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}");
  const std::vector<invoicing::PosCustomerRecord> records = Records();
  ASSERT_EQ(records.size(), 6u) << Snapshots();
  EXPECT_EQ(records[0].CustomerId, "ACME  ");
  EXPECT_EQ(records[0].Company, 'Y');
  EXPECT_EQ(records[0].FirstName, "ACME SUPPL");
  EXPECT_EQ(records[0].City.substr(0, 11), "SPRINGFIELD");
  EXPECT_EQ(records[0].State, "IL");
  EXPECT_EQ(records[5].CustomerId, "acme02");
  EXPECT_EQ(records[5].Company, 'N');
  EXPECT_EQ(records[5].LastName.substr(0, 3), "DOE");
  EXPECT_EQ(records[5].State, "OR");
  const std::string list = runtime::testing::ReadFile(SpoolFile());
  EXPECT_NE(list.find("Customer Id: acme02"), std::string::npos) << list;
  EXPECT_EQ(list.find("Customer Id: ACME"), std::string::npos);
  EXPECT_NE(list.find("*** End of Lowercase Customer ID's Listing ***"), std::string::npos);
}

TEST_F(PosCustomerFile, AQuitDeletesTheFileAndItsIndex) {
  // Overwrite, then F10 at the first customer's question and Yes to quit.
  Build("Y{Enter}{F10}Y{Enter}");
  EXPECT_FALSE(fs::exists(AR() / "AR01SUP.D01")) << Snapshots();
  EXPECT_FALSE(fs::exists(AR() / "AR01SUP.K01"));
}

TEST_F(PosCustomerFile, TheOptionsOpenForUpdateElsewhereRefuseTheBuild) {
  const std::string before = suite_test::ReadWholeFile(AR() / "AR01SUP.D01");
  keyfile::File* other = nullptr;
  ASSERT_EQ(keyfile::Open((AR() / "ARCOMP.D01").string(), {}, &other), keyfile::Status::kDone);
  Build("");
  keyfile::Close(other);
  EXPECT_NE(suite_test::ScreenWords(Snapshots()).find("This module's data files are opened for update by another program."),
            std::string::npos)
      << Snapshots();
  EXPECT_EQ(suite_test::ReadWholeFile(AR() / "AR01SUP.D01"), before);
}

}  // namespace
