// Invoice entry on demo company 01: hta starts MENU.RTM, the key script
// takes " E - Enter Invoices" of Sales Invoicing and SIDUTY1.RTM adds and
// edits invoices; other terminals are the invoice-entry library run in
// child processes on the same files; and the whole session is killed at its
// writes and run again.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "invoicing/arcstfly.h"
#include "invoicing/si_records.h"
#include "invoicing/sicommon.h"
#include "invoicing/sientry.h"
#include "invoicing/sishpfly.h"
#include "platform/console/console.h"
#include "platform/console/headless.h"
#include "platform/keyfile/keyfile.h"
#include "runtime/dates.h"
#include "runtime/file_table.h"
#include "runtime/hand_over.h"
#include "runtime/installation.h"
#include "runtime/other_program_test_util.h"
#include "runtime/record_bytes.h"
#include "runtime/screen_script.h"
#include "runtime/text.h"
#include "shared/suite_conventions.h"
#include "runtime/share_block.h"
#include "tests/apkill/writer_kill.h"
#include "tests/support/ap_demo.h"
#include "tests/support/golden.h"
#include "tests/support/hta_session.h"
#include "tests/support/keyed_record.h"
#include "tests/support/write_tracer.h"
#include "tests/sientry/entry_terminal.h"
#include "tests/sientry/sientry_roads.h"

namespace {

namespace fs = std::filesystem;
using suite_test::ScreenWords;
using sientry_test::OpenCompanyOne;

using sientry_test::kHeaderByLists;
using sientry_test::kToAdd;
using sientry_test::kToProcessOptions;
using sientry_test::ToSITask;

// After the header: F10 at the first line leaves the line screen,
// INVOICE COMPLETE Yes, No to cancelling the invoice without lines (it is
// saved), PRINT INVOICE No.
const std::string kSaveWithoutLines = "{F10}{Enter}N{Enter}{Enter}";
// ACME with its WEST ship-to and the header by the lists, saved.
const std::string kAddAcme = kToAdd + "ACME{Enter}WEST{Enter}" + kHeaderByLists + kSaveWithoutLines;
// Then the next number is on file (the demo's void invoice 001041: "010",
// passed over), and Escape at the customer of the invoice after it gives
// its number back; out to the menu.
const std::string kRoad = kAddAcme + "{Enter}{Esc}{F10}{F10}{F10}";
// The same where no number on file follows.
const std::string kRoadWithoutGap = kAddAcme + "{Esc}{F10}{F10}{F10}";

fs::path Headers(const fs::path& root) { return root / "CO01/AR/SIINV.D01"; }

// The header of `number` on file, or empty.
std::string HeaderRecord(const fs::path& root, const std::string& number) {
  for (const auto& [key, record] : suite_test::Records(Headers(root), 1)) {
    if (key == "C" + number) return record;
  }
  return {};
}

// The repeating header of `customer_and_id` (customer ID and invoice ID,
// six each) on file, or empty.
std::string RepeatingHeaderRecord(const fs::path& root, const std::string& customer_and_id) {
  for (const auto& [key, record] : suite_test::Records(root / "CO01/AR/SIRINV.D01", 1)) {
    if (key == "C" + customer_and_id) return record;
  }
  return {};
}

std::vector<std::string> KeysOf(const fs::path& file, int key_number) {
  std::vector<std::string> out;
  for (const auto& [key, record] : suite_test::Records(file, key_number)) out.push_back(key);
  return out;
}

std::string OptionsRecord(const fs::path& root) {
  std::string record;
  suite_test::EditKeyedRecord(root / "CO01/AR/ARCOMP.D01", "AR", [&](std::string& r) { record = r; });
  return record;
}

std::string StoredNextNumber(const fs::path& root) { return invoicing::DecodeAROptions(OptionsRecord(root)).NextNumber; }

void EditOptions(const fs::path& root, const std::function<void(invoicing::AROptions&)>& change) {
  suite_test::EditKeyedRecord(root / "CO01/AR/ARCOMP.D01", "AR", [&](std::string& r) {
    invoicing::AROptions o = invoicing::DecodeAROptions(r);
    change(o);
    r = invoicing::EncodeAROptions(o);
  });
}


// A new invoice's values as invoice entry starts them.
invoicing::EntryValues NewEntry(const invoicing::SIState& si) {
  invoicing::EntryValues v;
  v.EntryMode = "Add";
  v.automatic = si.Options.AutomaticNumbers == 'Y';
  v.RunDateNumber = si.DocumentDate;
  return v;
}

// Takes the next number (automatic numbering) or uses `typed`, and adds the
// header: what CreateInvoiceHeader said.
invoicing::HeaderAdd AddHeader(invoicing::SIState& si, invoicing::EntryValues& v, const std::string& typed = "") {
  if (typed.empty() && !invoicing::TakeNextInvoiceNumber(si, v)) return invoicing::HeaderAdd::kInUse;
  v.header = invoicing::NewInvoiceHeader(typed.empty() ? v.taken.number : typed, "INVOICE", si.DocumentDate,
                                         si.DocumentDate);
  return invoicing::CreateInvoiceHeader(si, v);
}

// Another terminal in a child process: `work` runs on its own file set and
// what it holds stays held until Release (or the end of the object).
class OtherTerminal {
 public:
  OtherTerminal(const fs::path& root, const char* terminal, const std::function<bool(invoicing::SIState&)>& work)
      : program_(runtime::Installation{}, [&](runtime::RunTimeShareBlock& rt) {
          invoicing::SIState si(rt);
          const std::string failed = OpenCompanyOne(root, si, terminal);
          if (!failed.empty()) std::fprintf(stderr, "other terminal: %s\n", failed.c_str());
          return failed.empty() && work(si);
        }) {}
  void Release() { program_.Release(); }

 private:
  runtime::testing::OtherProgram program_;
};

class SIEntryE2E : public suite_test::APDemoTest {
 protected:
  std::vector<std::string> AlsoReal() const override { return {"SIDUTY1.RTM"}; }
  std::string Screen() const { return FirstWait("SIDUTY1.RTM"); }
};

// ---- The road from the main menu ------------------------------------------------------------

TEST_F(SIEntryE2E, AnInvoiceHeaderIsAddedFromTheMainMenuThenASavedInvoiceIsOpenedForEdit) {
  ASSERT_EQ(StoredNextNumber(dir_), "001040");
  // The screens of the road, stage by stage: the customer's ship-to ID, the
  // header fields, the terms list, the tax-code list, ACCEPT.
  const std::string customer = kToAdd + "ACME{Enter}";
  const std::string fields = customer + "WEST{Enter}";
  const std::string to_terms = fields + "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{F2}";
  const std::string to_tax = to_terms + "3{Enter}{Enter}{Enter}{F2}";
  const std::string to_accept = to_tax + "{Down}{Down}{Enter}{F10}";
  std::string stages;
  for (const std::string& keys : {customer, fields, to_terms, to_tax, to_accept}) {
    Hta(keys);
    stages += Screen();
  }
  suite_test::ExpectMatchesGolden(fs::path("sientry") / "road_add_header.snap", stages);
  ASSERT_EQ(Hta(kRoad), 0) << stderr_ << snapshots_;
  const std::string record = HeaderRecord(dir_, "001040");
  ASSERT_FALSE(record.empty()) << snapshots_;
  const invoicing::InvoiceHeader h = invoicing::DecodeInvoiceHeader(record);
  EXPECT_EQ(h.CustomerId, "ACME  ");
  EXPECT_EQ(runtime::TrimRight(h.SoldToName), "ACME SUPPLY CO.");
  EXPECT_EQ(runtime::TrimRight(h.SoldToAddress[2]), "SPRINGFIELD, IL");
  EXPECT_EQ(runtime::TrimRight(h.ShipToName), "ACME SUPPLY - WEST DEPOT");
  EXPECT_EQ(h.TermsCode, '3');
  EXPECT_EQ(h.TaxCode, "CNT");
  EXPECT_EQ(h.Status, 'A');
  EXPECT_EQ(h.DocumentType, 'I');
  EXPECT_EQ(runtime::TrimRight(h.Salesman), "JAN");
  // Key 2 names the header's record, under its customer.
  std::int32_t at1 = 0, at2 = 0;
  for (const auto& [key, r] : suite_test::Records(Headers(dir_), 2)) {
    if (key == "CACME  " && r == record) at2 = 1;
  }
  for (const auto& [key, r] : suite_test::Records(Headers(dir_), 1)) {
    if (key == "C001040") at1 = 1;
  }
  EXPECT_EQ(at1 + at2, 2);
  // 001041 was on file: passed over and left as it was; the number after
  // it, left at its customer, went back.
  EXPECT_EQ(invoicing::DecodeInvoiceHeader(HeaderRecord(dir_, "001041")).Status, 'V');
  EXPECT_TRUE(HeaderRecord(dir_, "001042").empty());
  EXPECT_EQ(StoredNextNumber(dir_), "001042");
  EXPECT_FALSE(fs::exists(dir_ / "CO01/AR/SIENT07.J01")) << "the entry journal is gone";

  // Edit of the demo's saved invoice: "077", then the header as saved.
  Hta(ToSITask("E") + kToProcessOptions + "E001001{Enter}");
  const std::string question = ScreenWords(Screen());
  EXPECT_NE(question.find("You are about to change an invoice that has already been entered."), std::string::npos)
      << snapshots_;
  Hta(ToSITask("E") + kToProcessOptions + "E001001{Enter}{Enter}");
  const std::string header = Screen();
  EXPECT_NE(header.find("ACCEPT (Y/N):"), std::string::npos) << snapshots_;
  EXPECT_NE(header.find("PO-001001"), std::string::npos);
  EXPECT_NE(header.find("UPS GROUND"), std::string::npos);
  EXPECT_NE(header.find("ACME SUPPLY CO."), std::string::npos);
  suite_test::ExpectMatchesGolden(fs::path("sientry") / "edit_saved_invoice.snap", header);
}

std::string Enters(int n) {
  std::string keys;
  for (int k = 0; k < n; ++k) keys += "{Enter}";
  return keys;
}

TEST_F(SIEntryE2E, BadInputAtTheHeaderFieldsKeepsTheCursorAndWritesNothingEarly) {
  // BALFWD has no ship-to addresses: its invoice goes from the customer to
  // the header fields. Terms 7 ("019"), then tax code ZZZ ("020"): the
  // cursor stays on each, and the header on file is still the one added
  // with the number, without a customer.
  const std::string to_terms = kToAdd + "BALFWD{Enter}" + Enters(8);
  Hta(to_terms + "7{Enter}");
  EXPECT_NE(ScreenWords(Screen()).find("The terms code must be from 1 to 5."), std::string::npos) << snapshots_;
  Hta(to_terms + "7{Enter}{Enter}");
  EXPECT_NE(Screen().find("cursor 16,14"), std::string::npos) << "still on the terms code\n" << snapshots_;
  Hta(to_terms + "2{Enter}" + Enters(3) + "ZZZ{Enter}");
  EXPECT_NE(ScreenWords(Screen()).find("Tax code not on file."), std::string::npos) << snapshots_;
  Hta(to_terms + "2{Enter}" + Enters(3) + "ZZZ{Enter}{Enter}");
  EXPECT_NE(Screen().find("cursor 14,44"), std::string::npos) << "still on the tax code\n" << snapshots_;
}

TEST_F(SIEntryE2E, ABadValueLeftWithF10IsRefusedBeforeTheHeaderIsAccepted) {
  // Terms 7 typed and F10 at once: "019" and the cursor on the terms code,
  // not ACCEPT; corrected to 2, the header is accepted and saved with it.
  const std::string to_terms = kToAdd + "BALFWD{Enter}" + Enters(8);
  Hta(to_terms + "7{F10}");
  EXPECT_NE(ScreenWords(Screen()).find("The terms code must be from 1 to 5."), std::string::npos) << snapshots_;
  ASSERT_EQ(Hta(to_terms + "7{F10}{Enter}2{F10}{Enter}" + kSaveWithoutLines + "{Enter}{Esc}{F10}{F10}{F10}"), 0)
      << stderr_ << snapshots_;
  const std::string current = HeaderRecord(dir_, "001040");
  ASSERT_FALSE(current.empty()) << snapshots_;
  EXPECT_EQ(invoicing::DecodeInvoiceHeader(current).TermsCode, '2') << snapshots_;

  // A repeating invoice's schedule likewise: frequency X and F10 ("074"),
  // corrected to Q; periods 0 and F10, corrected to 4.
  const std::string to_repeating = ToSITask("E") + "N{Enter}RE" + "I{Enter}{Enter}{Enter}A";
  const std::string to_frequency = to_repeating + "ACME{Enter}R1{Enter}WEST{Enter}" + Enters(13);
  ASSERT_EQ(Hta(to_frequency + "X{F10}{Enter}Q{Enter}{Enter}{Home}{C-End}0{F10}{Enter}{Home}{C-End}4{F10}{Enter}{F10}{Enter}N{Enter}{Esc}" +
                "{F10}{F10}{F10}{F10}"),
            0)
      << stderr_ << snapshots_;
  const std::string repeating = RepeatingHeaderRecord(dir_, "ACME  R1    ");
  ASSERT_FALSE(repeating.empty()) << snapshots_;
  const invoicing::InvoiceHeader h = invoicing::DecodeInvoiceHeader(repeating);
  EXPECT_EQ(h.Frequency, 'Q') << snapshots_;
  EXPECT_EQ(h.Periods, 4) << snapshots_;
}

// ---- Customers ----------------------------------------------------------------------------------

TEST_F(SIEntryE2E, AnUnpaidEarlierInvoiceOfTheNumberIsQuestionedAndNoAbandonsTheInvoice) {
  // The demo's customer NOPRNT has an unpaid A/R invoice 001040, the next
  // number.
  Hta(kToAdd + "NOPRNT{Enter}");
  EXPECT_NE(ScreenWords(Screen()).find("This invoice number is already an unpaid invoice"), std::string::npos)
      << snapshots_;
  // No (the default): the invoice is abandoned, its number goes back and is
  // shown again for the next invoice.
  Hta(kToAdd + "NOPRNT{Enter}{Enter}");
  EXPECT_NE(Screen().find("INVOICE NUMBER.....: 001040"), std::string::npos) << snapshots_;
  EXPECT_NE(Screen().find("cursor 6,13"), std::string::npos) << "at the customer again\n" << snapshots_;
  // ACME's 001020 was paid in part: no question for a customer whose
  // history holds no unpaid invoice of the number.
  Hta(kToAdd + "BALFWD{Enter}");
  EXPECT_EQ(ScreenWords(Screen()).find("unpaid invoice"), std::string::npos) << snapshots_;
}

TEST_F(SIEntryE2E, NoToAddingAnUnknownCustomerKeepsTheInvoiceAndAsksForTheCustomerAgain) {
  // ZZZZ is not on file; No (the default) to ADD?: the screen is drawn
  // again with the invoice's number, and the customer is asked again.
  Hta(kToAdd + "ZZZZ{Enter}");
  EXPECT_NE(ScreenWords(Screen()).find("CUSTOMER NOT FOUND."), std::string::npos) << snapshots_;
  Hta(kToAdd + "ZZZZ{Enter}{Enter}");
  EXPECT_NE(Screen().find("INVOICE NUMBER.....: 001040"), std::string::npos) << snapshots_;
  EXPECT_NE(Screen().find("cursor 6,13"), std::string::npos) << "at the customer again\n" << snapshots_;
}

TEST_F(SIEntryE2E, AShipToChosenFromTheListIsShownInItsField) {
  // ACME is proposed as its own ship-to; F2 lists ACME and WEST, WEST is
  // chosen: the field shows the ID the address beside it belongs to.
  Hta(kToAdd + "ACME{Enter}{F2}{Down}{Enter}");
  const std::string screen = Screen();
  EXPECT_NE(screen.find("SHIP-TO ID: WEST"), std::string::npos) << snapshots_;
  EXPECT_NE(screen.find("ACME SUPPLY - WEST DEPOT"), std::string::npos) << snapshots_;
}

TEST_F(SIEntryE2E, ATemporaryCustomerIsRefusedOnARepeatingInvoice) {
  const std::string to_repeating = ToSITask("E") + "N{Enter}RE" + "I{Enter}{Enter}{Enter}A";
  Hta(to_repeating + "CASH{Enter}");
  // The box stands over the screen's labels: look for each line of it.
  const std::string words = ScreenWords(Screen());
  EXPECT_NE(words.find("This customer is a Temporary Customer. You cannot enter Repeating"), std::string::npos)
      << snapshots_;
  EXPECT_NE(words.find("Invoices for Temporary Customers."), std::string::npos) << snapshots_;
  // Asked again; a regular customer goes on to the invoice ID.
  Hta(to_repeating + "CASH{Enter}{Enter}ACME{Enter}");
  EXPECT_NE(Screen().find("INVOICE ID....:"), std::string::npos) << snapshots_;
  EXPECT_NE(Screen().find("cursor 6,16"), std::string::npos) << snapshots_;
}

TEST_F(SIEntryE2E, ARepeatingInvoiceIsAddedUnderItsCustomerAndID) {
  // ACME, ID R1, ship to WEST, the schedule's fields as proposed, F10 and
  // ACCEPT; then the same ID again is "069".
  const std::string to_repeating = ToSITask("E") + "N{Enter}RE" + "I{Enter}{Enter}{Enter}A";
  ASSERT_EQ(Hta(to_repeating + "ACME{Enter}R1{Enter}WEST{Enter}{F10}{Enter}{F10}{Enter}N{Enter}{Esc}{F10}{F10}{F10}{F10}"), 0)
      << stderr_ << snapshots_;
  const std::string record = RepeatingHeaderRecord(dir_, "ACME  R1    ");
  ASSERT_FALSE(record.empty()) << snapshots_;
  const invoicing::InvoiceHeader h = invoicing::DecodeInvoiceHeader(record);
  EXPECT_EQ(runtime::TrimRight(h.ShipToName), "ACME SUPPLY - WEST DEPOT");
  EXPECT_EQ(h.Frequency, 'M');
  EXPECT_EQ(h.Periods, 1);
  EXPECT_EQ(h.Status, 'A');
  Hta(to_repeating + "ACME{Enter}R1{Enter}");
  EXPECT_NE(ScreenWords(Screen()).find("This repeating invoice is already on file."), std::string::npos) << snapshots_;
}

TEST_F(SIEntryE2E, ACustomerAddedAtTheInvoiceGetsItsPointOfSaleRecordAndTheInvoiceGoesOn) {
  // NEWCO is not on file: Yes to ADD?, a name, F10 and Accept; company 01
  // has point of sale, so its window follows (accepted as proposed); then
  // the new customer's invoice goes on to its header, accepted.
  ASSERT_EQ(Hta(kToAdd + "NEWCO{Enter}Y{Enter}NEW COMPANY{F10}{Enter}{Enter}{F10}{Enter}" + kSaveWithoutLines +
                "{Enter}{Esc}{F10}{F10}{F10}"), 0)
      << stderr_ << snapshots_;
  const std::vector<std::string> pos = KeysOf(dir_ / "CO01/AR/AR01SUP.D01", 1);
  EXPECT_NE(std::find(pos.begin(), pos.end(), "NEWCO "), pos.end()) << snapshots_;
  const invoicing::InvoiceHeader h = invoicing::DecodeInvoiceHeader(HeaderRecord(dir_, "001040"));
  EXPECT_EQ(h.CustomerId, "NEWCO ") << snapshots_;
  EXPECT_EQ(runtime::TrimRight(h.SoldToName), "NEW COMPANY");
  EXPECT_EQ(runtime::TrimRight(h.ShipToName), "NEW COMPANY") << "no ship-to addresses: shipped to the sold-to address";
  EXPECT_EQ(h.TaxCode, "001");
}

TEST_F(SIEntryE2E, UndoInTheShipToWindowWritesNothingAndAsksForTheShipToIdAgain) {
  const std::vector<std::string> before = KeysOf(dir_ / "CO01/AR/AR01SHIP.D01", 1);
  Hta(kToAdd + "ACME{Enter}DOCK{Enter}{Enter}DOCK NINE{F8}");
  EXPECT_NE(Screen().find("cursor 6,51"), std::string::npos) << "the ship-to ID again\n" << snapshots_;
  EXPECT_EQ(KeysOf(dir_ / "CO01/AR/AR01SHIP.D01", 1), before);
  // Added with every field blank: the record is there and the invoice goes
  // on to its header fields.
  Hta(kToAdd + "ACME{Enter}DOCK{Enter}{Enter}{F10}{Enter}");
  EXPECT_NE(Screen().find("cursor 8,49"), std::string::npos) << snapshots_;
  const auto ship_tos = suite_test::Records(dir_ / "CO01/AR/AR01SHIP.D01", 1);
  ASSERT_EQ(ship_tos.size(), before.size() + 1);
  bool found = false;
  for (const auto& [key, record] : ship_tos) {
    if (key == "ACME  DOCK  ") {
      found = true;
      EXPECT_EQ(record, "ACME  DOCK  " + std::string(invoicing::kShipToLength - 12, ' '));
    }
  }
  EXPECT_TRUE(found);
}

// ---- Two terminals at once -------------------------------------------------------------------------

TEST_F(SIEntryE2E, TwoTerminalsAddingAtOnceGetDifferentNumbers) {
  // Terminal 01 takes 001050 and works on its invoice; SIDUTY1 on terminal
  // 07 adds at the same time.
  EditOptions(dir_, [](invoicing::AROptions& o) { o.NextNumber = "001050"; });
  OtherTerminal other(dir_, "01", [](invoicing::SIState& si) {
    invoicing::EntryValues v = NewEntry(si);
    return AddHeader(si, v) == invoicing::HeaderAdd::kAdded && v.taken.number == "001050";
  });
  ASSERT_EQ(Hta(kRoadWithoutGap), 0) << stderr_;
  const invoicing::InvoiceHeader mine = invoicing::DecodeInvoiceHeader(HeaderRecord(dir_, "001051"));
  EXPECT_EQ(mine.CustomerId, "ACME  ") << snapshots_;
  const invoicing::InvoiceHeader theirs = invoicing::DecodeInvoiceHeader(HeaderRecord(dir_, "001050"));
  EXPECT_EQ(theirs.CustomerId, "      ") << "the other terminal's header is untouched";
  EXPECT_EQ(theirs.Status, 'A');
  EXPECT_EQ(StoredNextNumber(dir_), "001052");
}

TEST_F(SIEntryE2E, TwoTerminalsRacingOnOneTypedNumberNeverShareAHeader) {
  EditOptions(dir_, [](invoicing::AROptions& o) { o.AutomaticNumbers = 'N'; });
  OtherTerminal other(dir_, "01", [](invoicing::SIState& si) {
    invoicing::EntryValues v = NewEntry(si);
    return AddHeader(si, v, "005000") == invoicing::HeaderAdd::kAdded;
  });
  const std::string theirs = HeaderRecord(dir_, "005000");
  ASSERT_FALSE(theirs.empty());

  // This terminal passed the on-file test a moment before the other's add:
  // its own add refuses the number, it holds no lock on the other's header
  // and changes nothing.
  runtime::RunTimeShareBlock rt;
  invoicing::SIState si(rt);
  ASSERT_EQ(OpenCompanyOne(dir_, si, "07"), "");
  invoicing::EntryValues v = NewEntry(si);
  EXPECT_EQ(AddHeader(si, v, "005000"), invoicing::HeaderAdd::kOnFile);
  std::string record;
  ASSERT_EQ(shared::ReadRecordByKey(rt, si.slot.Headers, "C005000", record), 0);
  rt.Files.FileSlot = static_cast<std::int16_t>(si.slot.Headers);
  EXPECT_FALSE(runtime::RecordInUseCheck(rt, 1)) << "the other terminal still holds its header";
  runtime::CloseFiles(rt);
  EXPECT_EQ(HeaderRecord(dir_, "005000"), theirs);

  // SIDUTY1 typing the same number: "010", back at the number field.
  Hta(kToAdd + "005000{Enter}");
  EXPECT_NE(ScreenWords(Screen()).find("This invoice number is already on file."), std::string::npos) << snapshots_;
  Hta(kToAdd + "005000{Enter}{Enter}");
  EXPECT_NE(Screen().find("cursor 4,21"), std::string::npos) << snapshots_;
  EXPECT_EQ(HeaderRecord(dir_, "005000"), theirs);
}

TEST_F(SIEntryE2E, AnItemAnotherTerminalHoldsIsRefusedAtTheLineAndAskedAgain) {
  // Terminal 01 holds the hammer, as its own line entry does.
  OtherTerminal other(dir_, "01", [](invoicing::SIState& si) {
    std::string record;
    if (shared::ReadRecordByKey(si.rt, si.slot.Items, "PHDWHAMMER-16OZ    ", record) != 0) return false;
    si.rt.Files.FileSlot = static_cast<std::int16_t>(si.slot.Items);
    return runtime::RecordInUseCheck(si.rt, 3);
  });
  const std::string items = suite_test::ReadWholeFile(dir_ / "CO01/IN/IN01MST.D01");
  const std::string line = kToAdd + "ACME{Enter}WEST{Enter}" + kHeaderByLists + "SA{Enter}HDWHAMMER-16OZ{Enter}";
  Hta(line);
  EXPECT_NE(ScreenWords(Screen()).find("Inventory Item HDWHAMMER-16OZ is in use by another program."), std::string::npos)
      << snapshots_;
  Hta(line + "{Enter}");
  EXPECT_NE(Screen().find("cursor 10,6 "), std::string::npos) << "the item again\n" << snapshots_;
  other.Release();
  EXPECT_EQ(suite_test::ReadWholeFile(dir_ / "CO01/IN/IN01MST.D01"), items);
  for (const auto& [key, record] : suite_test::Records(dir_ / "CO01/AR/SIDET.D01", 1)) EXPECT_NE(key, "C001040");
}

TEST_F(SIEntryE2E, OptionsHeldByAnotherProgramStopTheAddWithAMessageAndNothingWritten) {
  const std::string options = OptionsRecord(dir_);
  const std::string headers = suite_test::ReadWholeFile(Headers(dir_));
  OtherTerminal other(dir_, "01", [](invoicing::SIState& si) {
    std::string record;
    if (shared::ReadRecordByKey(si.rt, si.slot.Options, "AR", record) != 0) return false;
    si.rt.Files.FileSlot = static_cast<std::int16_t>(si.slot.Options);
    return runtime::RecordInUseCheck(si.rt, 1);
  });
  Hta(kToAdd);
  EXPECT_NE(ScreenWords(Screen()).find("The A/R options record is in use by another program."), std::string::npos)
      << snapshots_;
  Hta(kToAdd + "{Enter}");
  EXPECT_NE(Screen().find("PROCESS OPTIONS"), std::string::npos) << snapshots_;
  other.Release();
  EXPECT_EQ(OptionsRecord(dir_), options);
  EXPECT_EQ(suite_test::ReadWholeFile(Headers(dir_)), headers);
}

// The give-back of an abandoned invoice's number, with and without another
// terminal taking numbers in between.
TEST_F(SIEntryE2E, AnAbandonedNumberGoesBackOnlyWhenNoOtherTerminalTookOneSince) {
  struct Case {
    const char* what;
    const char* next;        // the stored next number before
    int others;              // numbers the other terminal takes in between
    const char* stored;      // the stored next number after the abandon
    bool header_stays_void;  // else the header is deleted
  } cases[] = {
      {"nobody in between", "001050", 0, "001050", false},
      {"another terminal took the next number", "001050", 1, "001052", true},
      {"another terminal took the restart number after the range wrapped", "001999", 1, "001001", true},
  };
  const fs::path pristine = dir_ / "pristine";
  fs::create_directories(pristine);
  fs::copy(dir_ / "CO01", pristine / "CO01", fs::copy_options::recursive);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_ / "CO01");
    fs::copy(pristine / "CO01", dir_ / "CO01", fs::copy_options::recursive);
    EditOptions(dir_, [&](invoicing::AROptions& o) { o.NextNumber = c.next; });
    runtime::RunTimeShareBlock rt;
    invoicing::SIState si(rt);
    ASSERT_EQ(OpenCompanyOne(dir_, si, "07"), "");
    invoicing::EntryValues v = NewEntry(si);
    ASSERT_EQ(AddHeader(si, v), invoicing::HeaderAdd::kAdded);
    const std::string mine = v.taken.number;
    for (int k = 0; k < c.others; ++k) {
      OtherTerminal other(dir_, "01", [](invoicing::SIState& o) {
        invoicing::EntryValues w = NewEntry(o);
        return AddHeader(o, w) == invoicing::HeaderAdd::kAdded;
      });
    }
    invoicing::AbandonNewInvoice(si, v);
    runtime::CloseFiles(rt);
    EXPECT_EQ(StoredNextNumber(dir_), c.stored);
    const std::string record = HeaderRecord(dir_, mine);
    if (c.header_stays_void) {
      ASSERT_FALSE(record.empty());
      EXPECT_EQ(invoicing::DecodeInvoiceHeader(record).Status, 'V');
      EXPECT_EQ(invoicing::DecodeInvoiceHeader(record).DocumentType, 'I');
    } else {
      EXPECT_TRUE(record.empty());
    }
  }
}

// ---- The add windows, in this process ------------------------------------------------------------

class AddWindowsOnTheDemoCompany : public SIEntryE2E {
 protected:
  void SetUp() override {
    SIEntryE2E::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(OpenCompanyOne(dir_, si_, "07"), "");
  }
  void TearDown() override {
    runtime::CloseFiles(rt_);
    SIEntryE2E::TearDown();
  }
  // `window` run headless on `keys`; the screen words of its snapshots.
  std::string Run(const std::string& keys, const std::function<void()>& window) {
    const fs::path script = dir_ / "tmp/window.keys";
    suite_test::WriteWholeFile(script, keys);
    fs::remove(dir_ / "tmp/window.snap");
    unsetenv(console::kEnvKeyScriptFd);
    unsetenv(console::kEnvKeysSpent);
    setenv(console::kEnvConsole, "headless", 1);
    setenv(console::kEnvKeyScript, script.c_str(), 1);
    setenv(console::kEnvSnapshot, (dir_ / "tmp/window.snap").c_str(), 1);
    console::init("SIDUTY1.RTM");
    runtime::ScreenInit(rt_);
    runtime::SetHelpFiles(rt_, "ARHELP", "ARERROR");
    window();
    console::shutdown();
    return ScreenWords(suite_test::ReadWholeFile(dir_ / "tmp/window.snap"));
  }

  runtime::RunTimeShareBlock rt_;
  invoicing::SIState si_{rt_};
};

TEST_F(AddWindowsOnTheDemoCompany, AShipToAddedMeanwhileByAnotherTerminalIsReportedNotTakenAsAdded) {
  si_.CurrentCustomerId = "ACME";
  si_.CurrentShipToId = "DOCK";
  std::string theirs;
  {
    OtherTerminal other(dir_, "01", [&](invoicing::SIState& o) {
      invoicing::ShipTo s = invoicing::DecodeShipTo(std::string(invoicing::kShipToLength, ' '));
      s.CustomerId = "ACME";
      s.ShipToId = "DOCK";
      s.Name = "THEIR DOCK";
      runtime::FileSlotEntry& slot = o.rt.Files.slots[static_cast<std::size_t>(o.slot.ShipTo)];
      o.rt.Files.FileSlot = static_cast<std::int16_t>(o.slot.ShipTo);
      slot.SlotKeyNumber = 1;
      slot.SlotKey = s.Key();
      slot.SlotRecord = invoicing::EncodeShipTo(s);
      runtime::RecordAdd(o.rt);
      return o.rt.StatusWord == 0;
    });
  }
  for (const auto& [key, record] : suite_test::Records(dir_ / "CO01/AR/AR01SHIP.D01", 1)) {
    if (key == "ACME  DOCK  ") theirs = record;
  }
  ASSERT_FALSE(theirs.empty());
  bool added = true;
  const std::string words = Run("MY DOCK{F10}{Enter}", [&] { invoicing::AddShipTo(si_, added); });
  EXPECT_FALSE(added);
  EXPECT_NE(words.find("Ship-to ID DOCK of customer ACME was added by another program meanwhile."), std::string::npos)
      << words;
  int count = 0;
  for (const auto& [key, record] : suite_test::Records(dir_ / "CO01/AR/AR01SHIP.D01", 1)) {
    if (key == "ACME  DOCK  ") {
      ++count;
      EXPECT_EQ(record, theirs);
    }
  }
  EXPECT_EQ(count, 1);
}

TEST_F(AddWindowsOnTheDemoCompany, UndoAfterATaxCodeLookupRemovesExactlyTheNewCustomer) {
  const std::string tax_before = suite_test::ReadWholeFile(dir_ / "CO01/AR/AR01TAX.D01");
  const auto customers_before = suite_test::Records(dir_ / "CO01/AR/AR01CUST.D01", 1);
  si_.CurrentCustomerId = "NEWCO";
  // Yes to ADD?, a name, down to the tax code, F2 and BRK, then F8.
  std::string keys = "Y{Enter}NEW COMPANY{Enter}";
  for (int k = 2; k <= 11; ++k) keys += "{Enter}";
  keys += "{F2}{Down}{Enter}{F8}";
  Run(keys, [&] { invoicing::AddCustomer(si_); });
  EXPECT_EQ(rt_.InputKeyCode, 3);
  EXPECT_EQ(suite_test::Records(dir_ / "CO01/AR/AR01CUST.D01", 1), customers_before);
  for (int k = 2; k <= 3; ++k) {
    for (const std::string& key : KeysOf(dir_ / "CO01/AR/AR01CUST.D01", k)) {
      EXPECT_NE(key.substr(0, 3), "NEW") << "key " << k;
    }
  }
  EXPECT_EQ(suite_test::ReadWholeFile(dir_ / "CO01/AR/AR01TAX.D01"), tax_before) << "the tax file is untouched";
}

TEST_F(AddWindowsOnTheDemoCompany, ACustomerAddedWithoutChangesGetsTheDefaults) {
  si_.CurrentCustomerId = "NEWCO";
  Run("Y{Enter}NEW COMPANY{F10}{Enter}", [&] { invoicing::AddCustomer(si_); });
  EXPECT_EQ(rt_.InputKeyCode, 0);
  std::string record;
  for (const auto& [key, r] : suite_test::Records(dir_ / "CO01/AR/AR01CUST.D01", 1)) {
    if (key == "NEWCO ") record = r;
  }
  ASSERT_EQ(record.size(), invoicing::kCustomerLength);
  const invoicing::Customer c = invoicing::DecodeCustomer(record);
  EXPECT_EQ(runtime::TrimRight(c.Name), "NEW COMPANY");
  EXPECT_EQ(c.AccountType, 'R');
  EXPECT_EQ(c.CustomerClass, 'A');
  EXPECT_EQ(c.TermsCode, '1');
  EXPECT_EQ(c.ServiceCharge, '1');
  EXPECT_EQ(c.TaxCode, "001") << "the first tax code in key order";
  EXPECT_EQ(c.HasShipTos, 'N');
  EXPECT_EQ(c.Dunning, 'Y');
  EXPECT_EQ(c.PrintStatements, 'Y');
  EXPECT_EQ(c.PrintInvoices, 'Y');
  EXPECT_EQ(c.CreditLimit, 0);
  EXPECT_EQ(c.Dates[0], invoicing::kNewCustomerDate);
  bool class_key = false, name_key = false;
  for (const std::string& k : KeysOf(dir_ / "CO01/AR/AR01CUST.D01", 2)) class_key |= k == "A";
  for (const std::string& k : KeysOf(dir_ / "CO01/AR/AR01CUST.D01", 3)) name_key |= k == "NEW COMPAN";
  EXPECT_TRUE(class_key);
  EXPECT_TRUE(name_key);
  // Answering No to ADD? leaves the customer file as it was.
  const auto before = suite_test::Records(dir_ / "CO01/AR/AR01CUST.D01", 1);
  si_.CurrentCustomerId = "OTHER";
  Run("N{Enter}", [&] { invoicing::AddCustomer(si_); });
  EXPECT_EQ(rt_.InputKeyCode, 3);
  EXPECT_EQ(suite_test::Records(dir_ / "CO01/AR/AR01CUST.D01", 1), before);
}

// F10 pressed in the field just typed leaves it without its check: the value
// is looked at again before Accept, its message shown and the cursor left on
// it, so that what is stored is the corrected value, never the bad one.
TEST_F(AddWindowsOnTheDemoCompany, ABadValueLeftWithF10IsRefusedBeforeTheCustomerIsAccepted) {
  const auto to_field = [](int field) {
    std::string keys = "Y{Enter}NEW COMPANY{Enter}";
    for (int k = 2; k < field; ++k) keys += "{Enter}";
    return keys;
  };
  const struct {
    const char* id;
    std::string keys;
    std::function<std::string(const invoicing::Customer&)> stored;
    std::string corrected;
  } cases[] = {
      {"NEWNAM", "Y{Enter}{F10}{Enter}NEW COMPANY{F10}{Enter}",
       [](const invoicing::Customer& c) { return runtime::TrimRight(c.Name); }, "NEW COMPANY"},
      {"NEWTYP", to_field(10) + "X{F10}{Enter}B{F10}{Enter}",
       [](const invoicing::Customer& c) { return std::string(1, c.AccountType); }, "B"},
      {"NEWTRM", to_field(11) + "9{F10}{Enter}3{F10}{Enter}",
       [](const invoicing::Customer& c) { return std::string(1, c.TermsCode); }, "3"},
      {"NEWLIM", to_field(16) + "-5{F10}{Enter}{Home}{C-End}500{F10}{Enter}",
       [](const invoicing::Customer& c) { return std::to_string(c.CreditLimit); }, std::to_string(500.0)},
      {"NEWSVC", to_field(17) + "7{F10}{Enter}2{F10}{Enter}",
       [](const invoicing::Customer& c) { return std::string(1, c.ServiceCharge); }, "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    si_.CurrentCustomerId = c.id;
    const std::string words = Run(c.keys, [&] { invoicing::AddCustomer(si_); });
    EXPECT_EQ(rt_.InputKeyCode, 0) << words;
    std::string record;
    for (const auto& [key, r] : suite_test::Records(dir_ / "CO01/AR/AR01CUST.D01", 1)) {
      if (key == runtime::PaddedText(c.id, 6)) record = r;
    }
    ASSERT_EQ(record.size(), invoicing::kCustomerLength) << words;
    EXPECT_EQ(c.stored(invoicing::DecodeCustomer(record)), c.corrected) << words;
  }
}

// ---- Killed at its writes ------------------------------------------------------------------------------

// The road killed at writes spread over the number take, the header add, its
// customer key, the accepted header, the next number's take and give-back,
// and run again: every copy ends in the files of one uninterrupted road, or
// of two when the kill came after the first header was accepted (the user
// then adds a second invoice).
TEST_F(SIEntryE2E, KilledAtAnyWriteAndRunAgainNoNumberIsDoubledOrLost) {
  const std::vector<std::pair<std::string, std::string>> env = {
      {"HTA_RESOURCE_DIR", (fs::path(SUITE_SOURCE_DIR) / "resources").string()}};
  // Numbers from 001050, where none is on file: the same keys add an
  // invoice however often they run.
  EditOptions(dir_, [](invoicing::AROptions& o) { o.NextNumber = "001050"; });
  const fs::path base = dir_ / "base";
  fs::create_directories(base);
  for (const char* part : {"CO01", "CO02", "sys", "bin", "tmp", "hta.cfg"}) {
    if (fs::exists(dir_ / part)) fs::copy(dir_ / part, base / part, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }
  const fs::path once = dir_ / "once";
  apkill_test::CopyInstallation(base, once);
  const suite_test::TracedRun clean = suite_test::RunHtaTraced(once, {}, kRoadWithoutGap, env, once / "CO01");
  ASSERT_EQ(clean.run.status, 0) << clean.run.errors;
  const auto want_one = apkill_test::FilesOf(once / "CO01");
  ASSERT_EQ(suite_test::RunHta(once, {}, kRoadWithoutGap, env).status, 0);
  const auto want_two = apkill_test::FilesOf(once / "CO01");
  // The accepted header's rewrite: the second write of the header file
  // (its add is the first).
  std::vector<std::size_t> header_writes;
  for (std::size_t i = 0; i < clean.writes.size(); ++i) {
    if (clean.writes[i].path.ends_with("SIINV.D01")) header_writes.push_back(i + 1);
  }
  ASSERT_GE(header_writes.size(), 2u);
  const std::size_t accepted = header_writes[1];
  std::size_t first = 0;
  while (first < clean.writes.size() && !clean.writes[first].path.ends_with("ARCOMP.D01") &&
         !clean.writes[first].path.ends_with("SIENT07.J01")) {
    ++first;
  }
  ASSERT_LT(first, clean.writes.size());
  const std::vector<suite_test::TracedWrite> tail(clean.writes.begin() + static_cast<std::ptrdiff_t>(first),
                                                  clean.writes.end());
  std::size_t tried = 0;
  for (const std::size_t point : suite_test::KillPoints(tail, 16)) {
    const std::size_t at = first + point;
    const fs::path copy = dir_ / "kill";
    apkill_test::CopyInstallation(base, copy);
    const suite_test::TracedRun killed = suite_test::RunHtaTraced(copy, {}, kRoadWithoutGap, env, copy / "CO01", at);
    ASSERT_TRUE(killed.killed) << at;
    const suite_test::HtaRun again = suite_test::RunHta(copy, {}, kRoadWithoutGap, env);
    EXPECT_EQ(again.status, 0) << again.errors;
    const auto& want = at > accepted ? want_two : want_one;
    EXPECT_EQ(apkill_test::FirstDifference(want, apkill_test::FilesOf(copy / "CO01")), "")
        << "killed at write " << at << " (" << clean.writes[at - 1].Kind() << ")";
    ++tried;
  }
  std::printf("kill test: %zu writes, %zu kill points\n", clean.writes.size(), tried);
  if (HasFailure()) {
    for (std::size_t i = 0; i < clean.writes.size(); ++i) std::printf("write %zu: %s\n", i + 1, clean.writes[i].Kind().c_str());
  }
}

}  // namespace
