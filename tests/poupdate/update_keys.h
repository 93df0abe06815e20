// The road to the inventory update from MENU.RTM on the demo company, for
// the update's end-to-end and kill tests.
#pragma once

#include <string>

namespace poupdate_test {

// Company 01, run date 03/15/26, module PO, then "U - Update Inventory" of
// the task list; the report declined.
inline std::string ToUpdate() {
  std::string keys = "{Enter}{C-End}03/15/26{Enter}";
  for (int i = 0; i < 6; ++i) keys += "{Down}";
  return keys + "{Enter}U{Esc}";
}

}  // namespace poupdate_test
