// Test helpers for report output: an installation in a scratch directory
// with its printer settings, and a sample report printed the way the report
// programs print theirs.

#ifndef HTA_RUNTIME_REPORT_TEST_UTIL_H_
#define HTA_RUNTIME_REPORT_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/hand_over.h"
#include "runtime/installation.h"
#include "runtime/report_output.h"
#include "runtime/screen_test_util.h"
#include "runtime/share_block.h"

namespace runtime::testing {

class ReportTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    std::filesystem::create_directories(dir_ / "data");
    std::filesystem::create_directories(sys());
    InstallationResult inst = ParseInstallation("system_dir = " + sys() + "\ndata_dir = " + (dir_ / "data") +
                                                    "\ndrive.C = " + (dir_ / "data") + "\ndrive.S = " + sys() + "\n",
                                                dir_.path());
    ASSERT_TRUE(inst.ok) << inst.error;
    rt.installation = inst.installation;
    HandOverPut(rt.HandOver, handover::kRunDate, "12/21/26");
    HandOverPut(rt.HandOver, handover::kCompanyCode, "01");
    HandOverPut(rt.HandOver, handover::kModulePrefix, "AP");
  }

  void Settings(const std::string& printers, const std::string& table) {
    WriteFile(sys() + "/PRINTERS.CFG", printers);
    WriteFile(sys() + "/PRINTTAB.CFG", table);
  }

  // The system directory (drive S); company data is drive C.
  std::string sys() const { return dir_ / "sys"; }

  // The one spool file the run left (empty when there is none or several).
  std::string SpoolFile() const {
    std::vector<std::string> found;
    if (std::filesystem::exists(sys() + "/SPOOL")) {
      for (const auto& e : std::filesystem::directory_iterator(sys() + "/SPOOL")) found.push_back(e.path());
    }
    return found.size() == 1 ? found[0] : std::string();
  }
};

// Bytes made readable for golden files and messages: a line feed stays a
// line break, every other control byte shows as <n>.
// A printer table for golden pages: printer 1 has 20 lines a page,
// Epson-style normal (DC2) and wide (SI) codes and an initialisation string
// (ESC @); disk pages have 20 lines.
inline constexpr const char* kTwentyLinePrinterTable =
    "disk_page_length = 20\n"
    "printer.1.page_length = 20\n"
    "printer.1.normal = 18\n"
    "printer.1.wide = 15\n"
    "printer.1.init = 27 64\n";

inline std::string Visible(const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\n";
    } else if (b < 32 || b == 127) {
      out += "<" + std::to_string(b) + ">";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Prints `body_lines` numbered lines under headings the way the report
// programs do: the line counter starts at 1 (the top of a fresh page), a
// page heading opens every page, a page ends before the line that would pass
// the page length, the break check follows every line, and the report ends
// with its end line. A 132-column line ends in a "|" at column 132.
inline void PrintSampleReport(RunTimeShareBlock& rt, int width, const std::string& title, int body_lines) {
  std::string heading_state;
  ReportPageInit(rt, "Halvorick Demo Company", heading_state);
  std::int16_t line = 1;
  int page = 0;
  auto new_page = [&] {
    if (line > 1) PageEject(rt, line);
    ++page;
    SetReportWidth(rt, width);
    PrintHeadingLines(rt, width, title, page, heading_state, -1);
    line = 1 + kHeadingLineCount;
  };
  new_page();
  for (int i = 1; i <= body_lines; ++i) {
    if (line > ReportPageLength(rt)) new_page();
    std::string text = "Line " + std::to_string(i) + "  ACME SUPPLY CO.          1,234.56";
    if (width > 80) {
      text.resize(131, ' ');
      text += "|";
    }
    ReportPrintLine(rt, text);
    ++line;
    ReportBreakCheck(rt);
    if (rt.StatusWord != 0) break;
  }
  if (rt.StatusWord == 0) {
    if (line + 2 > ReportPageLength(rt)) new_page();
    ReportPrintLine(rt, " ");
    ReportPrintLine(rt, "*** End of " + title + " ***");
    line += 2;
    SetReportWidth(rt, 80);
    PageEject(rt, line);
  }
  ReportTrailer(rt, 25);
}

}  // namespace runtime::testing

#endif  // HTA_RUNTIME_REPORT_TEST_UTIL_H_
