// The invoice entry's posting killed at its writes, from the main menu on
// the demo company, and the task entered again (tests/apkill/writer_kill.h):
// every copy must end in the files of one uninterrupted run, the invoice
// stored once.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/apkill/writer_kill.h"
#include "tests/poinvoice/invoice_keys.h"
#include "tests/support/ap_demo.h"
#include "tests/support/hta_session.h"

namespace {

namespace fs = std::filesystem;
using poinvoice_test::ToInvoices;

// After a kill the user goes into the invoice entry again and leaves: the
// stopped posting is finished before anything is offered.
std::string EnterAndLeave() { return ToInvoices() + "{F10}"; }

class POInvoiceKill : public suite_test::APDemoTest {
 protected:
  std::vector<std::string> AlsoReal() const override { return {"PODUTY1.RTM", "PODUTY2.RTM"}; }

  void ExpectPostedOnce(const std::string& session) {
    apkill_test::KillWindow window;
    // Until its journal is whole the invoice is not decided: a stop there
    // leaves the files untouched and the user types it again. From its
    // first record write on, entering the task again must finish it.
    window.starts = [](const suite_test::TracedWrite& w) { return w.Kind().starts_with("AP01INV.D01 "); };
    window.after_reference = EnterAndLeave();
    apkill_test::ExpectRepeatable(dir_, "CO01", session, EnterAndLeave(), 12, window);
    EXPECT_FALSE(fs::exists(dir_ / "CO01/PO/POINV01.J01"));
  }
};

// The whole order: the invoice and its keys, three G/L transfers, two
// job-cost transfers, the vendor, the header closed and re-keyed, every line
// finished.
TEST_F(POInvoiceKill, AnOrderInvoicedAndClosedKilledAtAnyWriteIsPostedOnce) {
  ExpectPostedOnce(poinvoice_test::Order1004Invoiced());
}

// A pre-paid invoice of the whole balance, the order kept open: the payment
// line with its four keys, the payment's G/L transfers, the posted lines
// finished.
TEST_F(POInvoiceKill, APrepaidInvoiceKilledAtAnyWriteIsPostedOnce) {
  ExpectPostedOnce(ToInvoices() +
                   "1004{Enter}INV-P{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}1{Enter}{Enter}Y{Enter}1{Enter}12345{Enter}"
                   "610000{Enter}119.40{Enter}630000{Enter}{Enter}{F10}Y{Enter}{Enter}N{Enter}{F10}");
}

}  // namespace
