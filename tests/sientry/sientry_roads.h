// The key roads of invoice entry on demo company 01 that the end-to-end
// tests of SIDUTY1 share: from the main menu to the process options, and
// the header of a new invoice accepted by its lists.

#ifndef HTA_TESTS_SIENTRY_SIENTRY_ROADS_H_
#define HTA_TESTS_SIENTRY_SIENTRY_ROADS_H_

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/golden.h"

namespace sientry_test {

inline std::string ToSITask(const std::string& hot) {
  return "{Enter}{C-End}03/15/26{Enter}{Down}{Down}{Enter}" + hot;
}
// Current invoices, no alignment guide, an invoice on the run date: the
// process options.
inline const std::string kToProcessOptions = "N{Enter}CN{Enter}I{Enter}{Enter}{Enter}";
inline const std::string kToAdd = ToSITask("E") + kToProcessOptions + "A";

// From the first header field: down to the terms code, F2 and "NET 10";
// down to the tax code, F2 and the third code (CNT); F10 and ACCEPT.
inline const std::string kHeaderByLists = "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{F2}3"
                                          "{Enter}{Enter}{Enter}{F2}{Down}{Down}{Enter}{F10}{Enter}";

// What the print runs of installation `root` spooled, one text per file.
inline std::vector<std::string> Spooled(const std::filesystem::path& root) {
  std::vector<std::string> out;
  if (!std::filesystem::exists(root / "sys/SPOOL")) return out;
  for (const auto& e : std::filesystem::directory_iterator(root / "sys/SPOOL")) {
    out.push_back(suite_test::ReadWholeFile(e.path()));
  }
  return out;
}

}  // namespace sientry_test

#endif  // HTA_TESTS_SIENTRY_SIENTRY_ROADS_H_
