/*
 * Runs the printer calls against a spool file, a full device, a failing command and an absent
 * device, and checks that each failure comes back as -16 at the step where it can first be seen.
 */
#include "reportwriter/foundation/printer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "reportwriter/foundation/dosfile_test_support.h"

namespace {

class ReportPrinterTest : public DosLayerTest {
 protected:
  void Configure(const std::string& printers) {
    // The settings must be on disk before Restart(), so that the restarted layer begins with them.
    Write("c/HTA/PRINTERS.CFG", printers);
    Restart();
  }
  std::string OnlySpoolFile() {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(Path("c/HTA/SPOOL"))) {
      files.push_back(e.path());
    }
    EXPECT_EQ(files.size(), 1u);
    // Cuts off the root and its separator, leaving the relative path that Read() takes. The empty
    // case is needed because EXPECT_EQ does not stop the function.
    return files.empty() ? "" : files[0].string().substr(root_.size() + 1);
  }
};

TEST_F(ReportPrinterTest, BytesReachTheSpoolFileWithLineFeedsAsCrCrLf) {
  ASSERT_EQ(printer_open(dos_), 1);
  EXPECT_TRUE(dos_.critical_error_installed);
  EXPECT_EQ(printer_check(dos_), 1);
  EXPECT_EQ(printer_put_char(dos_, 'A'), 1);
  EXPECT_EQ(printer_put_char(dos_, '\n'), 1);
  // The literal is split because E is a hex digit and would otherwise join the \x1b escape.
  EXPECT_EQ(printer_put_text(dos_, "\x1b" "E x\ny\f"), 1);
  EXPECT_EQ(printer_close(dos_), 1);
  EXPECT_EQ(dos_.printer_handle, 0);
  EXPECT_FALSE(dos_.critical_error_installed);
  EXPECT_EQ(Read(OnlySpoolFile()), "A\r\r\n\x1b" "E x\ny\f");
}

TEST_F(ReportPrinterTest, AFailingPrinterGivesTheDeviceFailureResultNotSuccess) {
  // /dev/full opens normally but refuses every write for lack of space, so the failure shows at
  // the first character and not at the open.
  Configure("printer.1 = device /dev/full\n");
  ASSERT_EQ(printer_open(dos_), 1);
  EXPECT_EQ(printer_check(dos_), 1);
  EXPECT_EQ(printer_put_char(dos_, 'A'), -16);
  EXPECT_EQ(printer_check(dos_), -16);  // and it stays failed
  EXPECT_EQ(printer_put_char(dos_, 'B'), -16);
  EXPECT_EQ(printer_put_text(dos_, "page"), -16);
  EXPECT_EQ(printer_close(dos_), -16);

  ASSERT_EQ(printer_open(dos_), 1);
  EXPECT_EQ(printer_put_text(dos_, "whole page"), -16);
  printer_close(dos_);
}

TEST_F(ReportPrinterTest, ASpoolerThatFailsIsReportedWhenTheJobEnds) {
  // The command exits with a failure without reading its input, so the close is the sure place to
  // see it.
  Configure("printer.2 = command false\n");
  dos_.printer_device = "LPT2";
  ASSERT_EQ(printer_open(dos_), 1);
  printer_put_text(dos_, "x");  // may still fit in the pipe
  EXPECT_EQ(printer_close(dos_), -16);
}

TEST_F(ReportPrinterTest, NoPrinterMeansTheDeviceFailureResult) {
  EXPECT_EQ(printer_check(dos_), -16);
  EXPECT_EQ(printer_put_char(dos_, 'x'), -16);
  EXPECT_EQ(printer_put_text(dos_, "x"), -16);
  EXPECT_EQ(printer_close(dos_), 1);
  Configure("printer.1 = device " + Path("absent") + "\n");
  EXPECT_EQ(printer_open(dos_), -16);
  EXPECT_EQ(dos_.printer_handle, 0);
}

}  // namespace
