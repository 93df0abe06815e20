// The road to the receipt task from MENU.RTM on the demo company, for the
// receipts' end-to-end and kill tests.
#pragma once

#include <string>

namespace poreceipts_test {

// Company 01, run date 03/15/26, module PO, then "R - Enter Receipts" of
// the task list; the control report declined.
inline std::string ToReceipts() {
  std::string keys = "{Enter}{C-End}03/15/26{Enter}";
  for (int i = 0; i < 6; ++i) keys += "{Down}";
  return keys + "{Enter}R{Esc}";
}

// Order 1003's envelopes (its second line) received in part: 2 boxes at
// 12.75, then out of the list, the task and the PO menu's wait.
inline std::string EnvelopesReceived() { return ToReceipts() + "1003{Enter}P{Down}{Enter}2{Enter}12.75{Enter}{Enter}{Enter}{Esc}{F10}"; }

}  // namespace poreceipts_test
