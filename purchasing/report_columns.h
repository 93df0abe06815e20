// The lines of the PO control reports, laid out by column.
#ifndef HTA_PURCHASING_REPORT_COLUMNS_H_
#define HTA_PURCHASING_REPORT_COLUMNS_H_

#include <initializer_list>
#include <string>
#include <utility>

namespace purchasing {

// A report line with each text starting at its column (from 1); a later
// text overwrites an earlier one where they meet.
inline std::string ReportColumns(std::initializer_list<std::pair<int, std::string>> parts) {
  std::string line;
  for (const auto& [column, text] : parts) {
    const auto at = static_cast<std::size_t>(column - 1);
    if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
    line.replace(at, text.size(), text);
  }
  return line;
}

}  // namespace purchasing

#endif  // HTA_PURCHASING_REPORT_COLUMNS_H_
