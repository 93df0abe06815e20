// The demo's current invoices printed as a range: which are printed and
// which are skipped, and the printed mark each printed one gets.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "invoicing/si_records.h"
#include "invoicing/siprint2.h"
#include "platform/console/console.h"
#include "runtime/file_table.h"
#include "runtime/report_output.h"
#include "runtime/report_test_util.h"
#include "runtime/scratch_dir_test_util.h"
#include "tools/demo/demo_company.h"

namespace demo {
namespace {

// Each test starts from a freshly built demo with four company 01 files open in slots 1 to 4. The
// fixture's own reads and the invoice printing share rt, so they work on the same slots.
class InvoicingDemoTest : public runtime::testing::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    std::string why;
    ASSERT_TRUE(BuildDemo(rt.installation, &why)) << why;
    const char* files[] = {"ARCOMP.D01", "AR01CUST.D01", "SIINV.D01", "SIDET.D01"};
    // Slots count from 1, so files[0] goes into slot 1. The order of the names must match the slot
    // numbers given to si.slot below.
    for (int i = 0; i < 4; ++i) {
      rt.Files.slots[static_cast<std::size_t>(i + 1)] = {std::string("C:\\CO01\\AR\\") + files[i], files[i], 6};
    }
    ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0) << runtime::LastFileProblem(rt);
    si.slot = {};
    si.slot.Options = 1;
    si.slot.Customers = 2;
    si.slot.Headers = 3;
    si.slot.Details = 4;
    std::string options;
    // The options record is fetched by its key "AR", first the key lookup and then the record
    // read. PrintInvoices gets its options from si, so they must be decoded before a test starts
    // printing.
    rt.Files.FileSlot = 1;
    rt.Files.slots[1].SlotKeyNumber = 1;
    rt.Files.slots[1].SlotKey = "AR";
    rt.Files.IsamOpCode = 1;
    runtime::IsamOperation(rt);
    runtime::RecordRead(rt);
    si.Options = invoicing::DecodeAROptions(rt.Files.slots[1].SlotRecord);
  }
  void TearDown() override {
    runtime::CloseFiles(rt);
    ReportTest::TearDown();
  }
  // Looks the invoice up in slot 3 under "C" and its number, and returns the ninth byte of the
  // record, the printed mark. The read moves slot 3, so call it after the printing is done.
  char Printed(const std::string& number) {
    rt.Files.FileSlot = 3;
    rt.Files.slots[3].SlotKey = "C" + number;
    rt.Files.IsamOpCode = 1;
    runtime::IsamOperation(rt);
    runtime::RecordRead(rt);
    return rt.Files.slots[3].SlotRecord[8];
  }
  invoicing::SIState si{rt};
};

TEST_F(InvoicingDemoTest, ARangePrintSkipsTheVoidTheBackorderAndTheCustomerWhoWantsNoInvoices) {
  Settings("", "");
  Start("{Enter}");
  runtime::ReportStart(rt, 2, "1");
  invoicing::PrintInvoices(si, "001001", "001007", 'C', 'C', 'I', true);
  runtime::ReportTrailer(rt, 0);
  console::shutdown();
  const std::string out = runtime::testing::ReadFile(SpoolFile());
  std::string marks;
  // One mark per invoice in number order, so a wrong letter in the string points at its invoice:
  // the N in third place is 001003.
  for (const char* n : {"001001", "001002", "001003", "001004", "001005", "001006", "001007"}) marks += Printed(n);
  EXPECT_EQ(marks, "YYNNYNY");
  for (const char* printed : {"Invoice Number:  001001", "001002", "001005", "001007"}) {
    EXPECT_NE(out.find(printed), std::string::npos) << printed;
  }
  for (const char* skipped : {"001003", "001004", "001006"}) {
    // The blanks around the number keep the search from matching the same digits inside a longer
    // one.
    EXPECT_EQ(out.find("  " + std::string(skipped) + " "), std::string::npos) << skipped;
  }
  EXPECT_NE(out.find(" CREDIT MEMO"), std::string::npos);
  EXPECT_NE(out.find("Page:             2"), std::string::npos) << "001005 has a second page";
  EXPECT_NE(out.find("Thank you for your business."), std::string::npos);
}

}  // namespace
}  // namespace demo
