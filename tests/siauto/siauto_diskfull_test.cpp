// A header add that fails (the disk full, made with a file-size limit that
// leaves room for the journal but not for another invoice header): the
// processing stops with the file error, and no line, item, template or
// customer is written for that invoice.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "invoicing/si_records.h"
#include "invoicing/siauto.h"
#include "invoicing/sicommon.h"
#include "runtime/error_trap.h"
#include "runtime/file_table.h"
#include "runtime/hand_over.h"
#include "runtime/report_test_util.h"
#include "tests/support/hta_session.h"
#include "tools/demo/demo_company.h"

namespace {

namespace fs = std::filesystem;
namespace handover = runtime::handover;

class FullDiskProcessing : public runtime::testing::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    std::string why;
    ASSERT_TRUE(demo::BuildDemo(rt.installation, &why)) << why;
    runtime::HandOverPut(rt.HandOver, handover::kRunDate, "03/15/26");
    runtime::HandOverPut(rt.HandOver, handover::kModulePrefix, "SI");
    runtime::HandOverPut(rt.HandOver, handover::kProgramGroup, "02");
    runtime::HandOverPut(rt.HandOver, handover::kTaskNumber, "03");
    runtime::HandOverPut(rt.HandOver, handover::kTerminalId, "07");
    setenv("HTA_RESOURCE_DIR", (fs::path(SUITE_SOURCE_DIR) / "resources").c_str(), 1);
    Settings("", "");
  }

  fs::path AR() const { return dir_ / "data/CO01/AR"; }
};

TEST_F(FullDiskProcessing, AHeaderThatCannotBeAddedLeavesNoLinesBehind) {
  // Two more invoice headers, so that the header file is longer than the
  // journal and a limit can stop the header while the journal is written.
  rt.Files.slots[1] = {"C:\\CO01\\AR\\SIINV.D01", "headers", 6};
  ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0);
  for (const char* number : {"000900", "000901"}) {
    invoicing::InvoiceHeader h = invoicing::DecodeInvoiceHeader("");
    h.Flag = 'C';
    h.Number = number;
    h.CustomerId = "ACME";
    h.Status = 'V';
    rt.Files.FileSlot = 1;
    rt.Files.slots[1].SlotKeyNumber = 1;
    rt.Files.slots[1].SlotKey = h.Key1();
    rt.Files.slots[1].SlotRecord = invoicing::EncodeInvoiceHeader(h);
    runtime::RecordAdd(rt);
    ASSERT_EQ(rt.StatusWord, 0);
  }
  runtime::CloseFiles(rt);
  rt.Files.slots[1] = {};
  const fs::path headers = AR() / "SIINV.D01";
  const std::uintmax_t limit = fs::file_size(headers) + 100;
  ASSERT_GE(limit, 4096u) << "the journal must fit under the limit";
  const std::string files[] = {"SIINV.D01", "SIDET.D01", "SIRINV.D01", "AR01CUST.D01", "ARCOMP.D01"};
  std::map<std::string, std::string> before;
  for (const std::string& f : files) before[f] = suite_test::ReadWholeFile(AR() / f);

  const pid_t pid = fork();
  if (pid == 0) {
    invoicing::SIState si(rt);
    invoicing::TakeHandOverValues(si);
    si.InvoiceKind = invoicing::invoice_kind::kProcessRepeating;
    if (invoicing::OpenInvoicingFileSet(si)) _exit(90);
    // The printer, the date, accepted; the file error waits for Enter.
    Start("{Enter}{Enter}{Enter}");
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit lim{static_cast<rlim_t>(limit), RLIM_INFINITY};
    if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(91);
    int code = 0;
    try {
      invoicing::ProcessRepeatingInvoices(si);
    } catch (const runtime::ErrorTrap&) {
      code = 7;  // stopped by the file error, as the driver's trap then takes over
    }
    const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &none);
    console::shutdown();
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7) << Snapshots();
  EXPECT_NE(suite_test::ScreenWords(Snapshots()).find("Error Number"), std::string::npos) << Snapshots();
  for (const std::string& f : files) {
    EXPECT_EQ(suite_test::ReadWholeFile(AR() / f), before[f]) << f << " was written";
  }
  EXPECT_TRUE(fs::exists(AR() / "SIAUTO.J01")) << "the journal is left for the next run to finish";
}

}  // namespace
