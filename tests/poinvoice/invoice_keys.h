// The road to the A/P invoice entry from MENU.RTM on the demo company, for
// the invoice entry's end-to-end and kill tests.
#pragma once

#include <string>

namespace poinvoice_test {

// Company 01, run date 03/15/26, module PO, then "E - Enter A/P Invoices"
// of the task list; `report` answers the output choice (Escape: no control
// report) and the default invoice date is taken as proposed.
inline std::string ToInvoices(const std::string& report = "{Esc}") {
  std::string keys = "{Enter}{C-End}03/15/26{Enter}";
  for (int i = 0; i < 6; ++i) keys += "{Down}";
  return keys + "{Enter}E" + report + "{Enter}";
}

// Order 1004 invoiced whole as INV-1004 and closed: a typed amount refused,
// F7 taking the goods and the freight, the goods to 610000 and the freight
// to 630000, the invoice distributed to two jobs (the second phase without
// cost codes), then out of the task.
inline std::string Order1004Invoiced(const std::string& report = "{Esc}") {
  return ToInvoices(report) +
         "1004{Enter}INV-1004{Enter}{Enter}100{Enter}{Enter}{F7}{F10}{Enter}{Enter}{Enter}{Enter}1{Enter}{Enter}{Enter}"
         "610000{Enter}119.40{Enter}630000{Enter}{Enter}{F10}Y{Enter}"
         "Y{Enter}{Enter}100001{Enter}01{Enter}100{Enter}100{Enter}100007{Enter}02{Enter}{Enter}{Enter}"
         "{Enter}{Enter}{F10}";
}

}  // namespace poinvoice_test
