// PO entry's postings killed at their writes: PODUTY1.RTM started from
// MENU.RTM on the demo company, the session killed at writes spread over
// one posting (the journal written, then the line, the item, the vendor,
// the header and its keys), PO entry entered again on the same terminal
// and left; every file of the company must then be what the uninterrupted
// run left (writer_kill.h).

#include <gtest/gtest.h>

#include <string>

#include "tests/apkill/writer_kill.h"
#include "tests/support/ap_demo.h"

namespace {

// Company 01, run date 03/15/26, module PO, task A.
const std::string kToEntry = "{Enter}{C-End}03/15/26{Enter}{Down}{Down}{Down}{Down}{Down}{Down}{Enter}A";
// The function menu closed, the PO menu and MENU.RTM left.
const std::string kLeave = "{F10}{Esc}{F10}";
// PO entry entered and left again: what the user does after a stop.
const std::string kAgain = kToEntry + kLeave;

std::string HeaderAsProposed() {
  std::string keys;
  for (int f = 0; f < 13; ++f) keys += "{Enter}";
  return keys + "{Enter}";
}

bool IsJournalWrite(const suite_test::TracedWrite& w) {
  return w.path.find("POENT") != std::string::npos && (w.call == "write" || w.call == "pwrite64");
}

// Kill points from the first write after the journal's first text: before
// it nothing is posted and the user types the change again.
apkill_test::KillWindow AfterTheJournal() {
  apkill_test::KillWindow window;
  window.starts = [seen = false](const suite_test::TracedWrite& w) mutable {
    if (seen) return true;
    seen = IsJournalWrite(w);
    return false;
  };
  window.after_reference = kAgain;
  return window;
}

class POEntryKillTest : public suite_test::APDemoTest {
 protected:
  std::vector<std::string> AlsoReal() const override { return {"PODUTY1.RTM"}; }
};

// A stocked line added to printed order 1002: the line, the bulb's
// quantity on order, BRIGHT's amount on order, the header marked modified
// and its key-3 entry moved from "N" to "M".
TEST_F(POEntryKillTest, ALineAddedToAPrintedOrderKilledAtAnyWriteIsFinishedOnce) {
  const std::string keys = kToEntry + "E1002{Enter}{Enter}" + HeaderAsProposed() + "{F6}" +
                           "P{Enter}ELEBULB-60W{Enter}{Enter}{Enter}4{Enter}2.40{Enter}{Enter}{Enter}{Enter}{Enter}"
                           "{Enter}{F10}{Enter}{Esc}" + kLeave;
  apkill_test::KillWindow window = AfterTheJournal();
  window.starts = [](const suite_test::TracedWrite& w) { return w.path.find("POLINE") != std::string::npos; };
  apkill_test::ExpectRepeatable(dir_, "CO01", keys, kAgain, 3, window);
}

// The first save of new order 1008: the header with its vendor and the
// key-2 and key-3 entries. The next order's number, taken after it and
// given back at its vendor field, is no longer this posting; the user
// entering the add function again and leaving it does the same.
TEST_F(POEntryKillTest, TheFirstSaveOfANewOrderKilledAtAnyWriteIsFinishedOnce) {
  const std::string next_left = "{Esc}" + kLeave;
  const std::string keys = kToEntry + "AACME01{Enter}{Enter}" + HeaderAsProposed() + "{F10}{Enter}" + next_left;
  const std::string again = kToEntry + "A" + next_left;
  apkill_test::KillWindow window = AfterTheJournal();
  window.ends = [](const suite_test::TracedWrite& w) { return w.path.find("POCOMP") != std::string::npos; };
  window.after_reference = again;
  apkill_test::ExpectRepeatable(dir_, "CO01", keys, again, 3, window);
}

// Order 1001 cancelled: its status and key 3, ACME01's amount on order,
// then line after line a "Z" copy, the open line removed and its item's
// quantity on order taken back.
TEST_F(POEntryKillTest, CancellingAnOrderKilledAtAnyWriteIsFinishedOnce) {
  const std::string keys = kToEntry + "X1001{Enter}Y{Enter}{Esc}" + kLeave;
  apkill_test::ExpectRepeatable(dir_, "CO01", keys, kAgain, 3, AfterTheJournal());
}

// Printed order 1002 closed after "Yes" to lines not received in full:
// its status and key 3, BRIGHT's amount on order, each item's quantity on
// order.
TEST_F(POEntryKillTest, ClosingAnOrderKilledAtAnyWriteIsFinishedOnce) {
  const std::string keys = kToEntry + "C1002{Enter}Y{Enter}{Enter}Y{Enter}{Esc}" + kLeave;
  apkill_test::ExpectRepeatable(dir_, "CO01", keys, kAgain, 3, AfterTheJournal());
}

// F6 for BRIGHT on new order 1008, no review: the order saved with its
// keys, then line after line the line, the item's quantity on order,
// BRIGHT's amount on order and the header's amount ordered. The next
// order's number, taken after it, is no longer this posting.
TEST_F(POEntryKillTest, AnAutomaticOrderKilledAtAnyWriteIsFinishedOnce) {
  const std::string next_left = "{Esc}" + kLeave;
  const std::string keys = kToEntry + "ABRIGHT{Enter}{F6}{Enter}N{Enter}" + next_left;
  const std::string again = kToEntry + "A" + next_left;
  apkill_test::KillWindow window = AfterTheJournal();
  window.ends = [](const suite_test::TracedWrite& w) { return w.path.find("POCOMP") != std::string::npos; };
  window.after_reference = again;
  apkill_test::ExpectRepeatable(dir_, "CO01", keys, again, 3, window);
}

}  // namespace
