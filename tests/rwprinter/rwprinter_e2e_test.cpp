// End-to-end tests of the printer prompts of a printed report: the shipped
// screen library on the headless console, the report writer's own display,
// and a printer that does not take the report, whether through the
// configured printer device or a printer answering a status of its own.
// Each golden file holds the snapshot the console wrote while a prompt
// waited for a key with none left in the script; the console then answers
// Escape, and a prompt asked again would be answered by F10 and, after 16
// keys, end the test program: a prompt that does not leave shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "reportwriter/foundation/mainloop.h"
#include "reportwriter/foundation/printer.h"
#include "reportwriter/run/linewriter.h"
#include "tests/support/rw_screens.h"

namespace {

class PrinterPrompts : public ShippedScreensTest {
 protected:
  void before_files_init(const std::filesystem::path& system_dir) override {
    // LPT1 is a device that refuses every byte: the disk is full.
    std::ofstream(system_dir / "PRINTERS.CFG") << "printer.1 = device /dev/full\n";
  }

  void SetUp() override {
    ShippedScreensTest::SetUp();
    p_.dos = &dos_;
    p_.display = make_console_display(lib_);
    model_.output_destination = kOutputPrinter;
    model_.output_line.assign(81, ' ');
    model_.output_line.replace(0, 22, "VENDOR 1000  ACME CORP");
  }

  // What the report's rows show before a prompt covers them.
  std::vector<console::Cell> ReportOnScreen() {
    for (int row = 0; row < 23; ++row) {
      write_text_at(row, 0, kReportColour, "REPORT LINE " + std::to_string(row));
    }
    return {console::screen().cells.begin(), console::screen().cells.end()};
  }

  rw_program p_;
  report_model model_;
  output_line_state state_;
};

TEST_F(PrinterPrompts, AnUnknownStatusGivesThePromptAndEscapeLeaves) {
  type("");  // Escape, at the prompt
  const std::vector<console::Cell> before = ReportOnScreen();
  // A printer that only ever answers status 5; a writer that kept retrying
  // it without asking stops the test here instead of hanging it.
  int sent = 0;
  const auto refuse = [&] {
    if (++sent > 100) throw std::runtime_error("the printer was retried without a prompt");
    return 5;
  };
  state_.printer = {[&](char) { return refuse(); }, [&](const char*) { return refuse(); }};
  EXPECT_EQ(write_line_to_device(p_, model_, state_, kWriteLine), kLeave);
  EXPECT_EQ(sent, 1);  // asked, not retried
  EXPECT_TRUE(std::equal(before.begin(), before.end(), console::screen().cells.begin()))
      << "the report's rows were not put back";
  expect_golden("rwprinter", "unknown_status");
}

TEST_F(PrinterPrompts, AFailingPrinterIsAskedAboutAtEachTryUntilTheUserStops) {
  type("{Enter}");  // try again; Escape at the second prompt
  ASSERT_EQ(printer_open(dos_), 1);
  ReportOnScreen();
  EXPECT_EQ(write_line_to_device(p_, model_, state_, kWriteLine), kLeave);
  printer_close(dos_);
  expect_golden("rwprinter", "failing_printer");
}

}  // namespace
