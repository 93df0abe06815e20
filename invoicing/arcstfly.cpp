/*
 * Runs the pop-up window that creates a customer during invoice entry. AddCustomer confirms the
 * addition, stores a default record, locks it, and then edits a decoded copy held in Entered, one
 * field at a time. FieldCheck guards the move from field to field, while ValueAllowed covers the
 * field in which F10 is pressed. The window ends either in Undo, which takes the stored record out
 * again, or in a rewrite followed by the class and name keys. The outcome reaches the caller
 * through InputKeyCode.
 */
#include "invoicing/arcstfly.h"

#include <array>
#include <string>
#include <vector>

#include "invoicing/arsilib.h"
#include "invoicing/poscust.h"
#include "invoicing/si_dialogs.h"
#include "invoicing/si_records.h"
#include "platform/console/cp437.h"
#include "platform/console/keys.h"
#include "runtime/error_trap.h"
#include "runtime/field_input.h"
#include "runtime/key_bar.h"
#include "runtime/file_table.h"
#include "runtime/menu.h"
#include "runtime/message_box.h"
#include "runtime/record_bytes.h"
#include "runtime/screen_script.h"
#include "runtime/screen_window.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "shared/suite_conventions.h"

namespace invoicing {

namespace {

// The screen scripts name this window as W08 in their text, so a change of number has to be made
// in both places.
constexpr int kWindow = 8;
// The InputKeyCode handed back when no customer was added.
constexpr int kNoCustomer = 3;

// One input item per field, in the order of Entered::Ref: item k-1 belongs to field k. Moving an
// entry means renumbering Ref, FieldCheck and ValueAllowed as well.
constexpr std::array<std::string_view, 19> kItems = {
    "A{! 80}012125063", "A022125064",       "A032125064", "A042125064", "A052110207",       "A062112067",
    "A072125049",       "A082108020",       "C102101052", "C{!280}112101068", "C{!280}122101045", "A{!280}132103080",
    "Q142106056",       "Y152101059",       "Y162101028", "Q{! 80}172112072", "A{!280}104501071", "Y114501254",
    "Y124501255"};
constexpr std::string_view kFrontKeys = "{ 80}[W08H]";

constexpr auto kBoxTop = console::cp437("[W08KLM0150]┌──────────────────────┐");
constexpr auto kBoxMiddle = console::cp437("[M0250]│ Customer ID:         │");
constexpr auto kBoxBottom = console::cp437("[M0350]└──────────────────────┘<>");
constexpr auto kRule = console::cp437("────────────────────────────────────────────────");

// The key of the first tax code in key order, or "001" for an empty file.
std::string FirstTaxCode(SIState& si) {
  runtime::RunTimeShareBlock& rt = si.rt;
  // Slot 0 means there is no tax file to read, and the default code is used as it is. AddCustomer
  // therefore looks the code up again before it accepts the record.
  if (si.slot.Tax == 0) return "001";
  rt.Files.FileSlot = static_cast<std::int16_t>(si.slot.Tax);
  runtime::FileSlotEntry& slot = rt.Files.slots[static_cast<std::size_t>(si.slot.Tax)];
  slot.SlotKeyNumber = 1;
  rt.Files.IsamOpCode = 0;
  runtime::IsamOperation(rt);
  // kKeyChanged also counts as found, because the operation still landed on a key. The status is
  // then cleared so that it is not taken for the result of a later step.
  const bool found = rt.StatusWord == 0 || rt.StatusWord == runtime::kKeyChanged;
  rt.StatusWord = 0;
  return found ? runtime::PaddedText(slot.SlotKey, 3) : std::string("001");
}

// F2 asks for the list outright, and a blank value asks for it by leaving the field empty.
bool WantsList(std::int16_t key, std::string_view value) {
  return key == console::key::function_key(2) || runtime::TrimBlanks(value).empty();
}

// What the window edits.
struct Entered {
  explicit Entered(const Customer& c)
      : customer(c),
        customer_class(1, c.CustomerClass),
        account_type(1, c.AccountType),
        terms(1, c.TermsCode),
        service(1, c.ServiceCharge) {}

  // The references point into this object, so it has to stay in place while an input call uses
  // them. Field numbers run from 1 to 19, and 19 is reached through the default.
  runtime::FieldRef Ref(int field) {
    switch (field) {
      case 1: return &customer.Name;
      case 2: return &customer.Address[0];
      case 3: return &customer.Address[1];
      case 4: return &customer.Address[2];
      case 5: return &customer.Zip;
      case 6: return &customer.Telephone;
      case 7: return &customer.Contact;
      case 8: return &customer.Salesperson;
      case 9: return &customer_class;
      case 10: return &account_type;
      case 11: return &terms;
      case 12: return &customer.TaxCode;
      case 13: return &customer.DiscountPercent;
      case 14: return &ship_tos;
      case 15: return &dunning;
      case 16: return &customer.CreditLimit;
      case 17: return &service;
      case 18: return &statements;
      default: return &invoices;
    }
  }

  Customer customer;
  // One-character codes of the customer held as text for the input fields. Edits stay here until
  // acceptance copies the first character back into the record.
  std::string customer_class, account_type, terms, service;
  // These four start from fixed answers and not from the stored record, so they replace its flags
  // on acceptance.
  std::string ship_tos = "N", dunning = "Y", statements = "Y", invoices = "Y";
};

char First(const std::string& s) { return s.empty() ? ' ' : s[0]; }

// The check after field `field`: true when the cursor moves on.
bool FieldCheck(SIState& si, Entered& e, int field, std::int16_t key) {
  switch (field) {
    case 1:
      if (runtime::TrimBlanks(e.customer.Name).empty()) {
        Tell(si, "060");
        return false;
      }
      return true;
    case 10:
      if (WantsList(key, e.account_type)) {
        const std::int16_t chosen = PopUpMenu(si, {"02Y00021112515520103RBT<< Select Account Type >",
                                               " R  -  Regular         <068>", " B  -  Balance-Forward <068>",
                                               " T  -  Temporary       <068>"});
        // Leaving the menu without a choice returns false, so the cursor stays on the field with
        // its old value.
        if (chosen < 1 || chosen > 3) return false;
        // The position in the menu selects the letter: choice 2 gives B. The order of the menu
        // lines and of this string must agree.
        e.account_type = std::string(1, "RBT"[chosen - 1]);
        return true;
      }
      if (std::string_view("RBT").find(First(e.account_type)) == std::string_view::npos || First(e.account_type) == ' ') {
        Tell(si, "062");
        return false;
      }
      return true;
    case 11:
      if (WantsList(key, e.terms)) {
        const std::int16_t chosen =
            PopUpMenu(si, TermsMenu(si, "02Y0002113251949010512345<< Select Terms Code >", "045"));
        if (chosen < 1 || chosen > kTermsCodes) return false;
        e.terms = std::to_string(chosen);
        return true;
      }
      if (std::string_view("12345").find(First(e.terms)) == std::string_view::npos) {
        Tell(si, "019");
        return false;
      }
      return true;
    case 12: {
      if (WantsList(key, e.customer.TaxCode)) {
        const std::optional<std::string> chosen =
            PickKeyFromFile(si, si.slot.Tax, "01Y000210742207101@@< Select Tax Code >", "", 1, 3, 10, 20);
        if (!chosen) return false;
        // Unlike the other lists, a picked code goes on to the look-up below, because the file can
        // also hold codes with status D, which are refused.
        e.customer.TaxCode = *chosen;
      }
      TaxCode tax;
      if (!ReadTaxCode(si, e.customer.TaxCode, tax)) {
        Tell(si, "020");
        return false;
      }
      if (tax.Status == 'D') {
        Tell(si, "071");
        return false;
      }
      return true;
    }
    case 16:
      if (e.customer.CreditLimit < 0) {
        Tell(si, "", "Invalid entry!  The credit limit cannot be less than zero.");
        return false;
      }
      return true;
    case 17:
      if (WantsList(key, e.service)) {
        std::vector<std::string> lines = {"02Y000211225155402041234<< Select Service Charge Code >"};
        for (std::size_t r = 0; r < 4; ++r) {
          const std::string rate = ChargeRateText(si.Options.ServiceChargeRates[r]);
          // The rate text is at least ten characters wide, so the last five can be cut out without
          // a length test: a rate of 1.5 shows as " 1.50".
          lines.push_back(" " + std::to_string(r + 1) + "  - " + rate.substr(rate.size() - 5) + " <071>");
        }
        const std::int16_t chosen = PopUpMenu(si, lines);
        if (chosen < 1 || chosen > 4) return false;
        e.service = std::to_string(chosen);
        return true;
      }
      if (std::string_view("1234").find(First(e.service)) == std::string_view::npos) {
        Tell(si, "", "Invalid service charge code.\r\rValid entries are 1, 2, 3, and 4.");
        return false;
      }
      return true;
    default:
      return true;
  }
}

// Whether the value of a checked field may be stored. Every key but F10
// (and F8) leaves a field through its check; F10 leaves the field it is
// pressed in without it, so that field's value is looked at before Accept.
bool ValueAllowed(const Entered& e, int field) {
  switch (field) {
    case 1: return !runtime::TrimBlanks(e.customer.Name).empty();
    case 10: return std::string_view("RBT").find(First(e.account_type)) != std::string_view::npos;
    case 11: return std::string_view("12345").find(First(e.terms)) != std::string_view::npos;
    case 16: return e.customer.CreditLimit >= 0;
    case 17: return std::string_view("1234").find(First(e.service)) != std::string_view::npos;
    // The tax code, field 12, passes here because the F10 branch has already looked it up,
    // whichever field the cursor was in.
    default: return true;
  }
}

// Removes the record this window added, by its place in the customer file.
void Undo(SIState& si, std::int32_t position, std::string_view id) {
  runtime::RunTimeShareBlock& rt = si.rt;
  rt.Files.FileSlot = static_cast<std::int16_t>(si.slot.Customers);
  // Key 1 is the only key to take out, since keys 2 and 3 are inserted on acceptance. The entry is
  // removed by ID and position together, and the record is then deleted at that same position.
  runtime::KeyEntryRemove(rt, 1, runtime::PaddedText(id, 6), position);
  runtime::RecordDeleteAt(rt, rt.Files.slots[static_cast<std::size_t>(si.slot.Customers)].SlotHandle, position);
  if (rt.StatusWord != 0) FileFailure(si, si.slot.Customers);
  runtime::ReleaseLockGroup(rt, runtime::kLockRequestGroup);
}

}  // namespace

void AddCustomer(SIState& si) {
  runtime::RunTimeShareBlock& rt = si.rt;
  const std::string id = runtime::PaddedText(si.CurrentCustomerId, 6);
  if (!CustomerNotFoundAdd(si)) {
    rt.InputKeyCode = kNoCustomer;
    return;
  }
  // True means the user prefers to type the ID again, so nothing has been written yet and the
  // window is not opened.
  if (si.PointOfSaleFlag && LowerCaseIdCheck(si, id)) {
    rt.InputKeyCode = kNoCustomer;
    return;
  }
  const std::string tax = FirstTaxCode(si);
  std::int16_t status = 0;
  runtime::SetKeyBar(rt, "8 F8 - Undo", status);
  std::int16_t placed = 0;
  runtime::PopupWindowOpen(rt, "080105012480< Add New Customer >", placed);

  // The new customer with its defaults, written at once and held.
  const int cs = si.slot.Customers;
  runtime::FileSlotEntry& slot = rt.Files.slots[static_cast<std::size_t>(cs)];
  // The record needs a tax code from the start, hence the first one on file as the default.
  Customer fresh = NewInvoiceCustomer(id, tax);
  fresh.DiscountPercent = 0;
  rt.Files.FileSlot = static_cast<std::int16_t>(cs);
  slot.SlotKeyNumber = 1;
  slot.SlotKey = id;
  slot.SlotRecord = EncodeCustomer(fresh);
  runtime::RecordAdd(rt);
  // Status 125 is let through here: it means the ID already exists, which is handled below as a
  // record in use and not as a file failure.
  if (rt.StatusWord != 0 && rt.StatusWord != 125) FileFailure(si, cs);
  const bool duplicate = rt.StatusWord == 125;
  std::string record;
  // Reads the record back by its key to learn its position, which the lock, the rewrite, the key
  // inserts and Undo all work with.
  if (shared::ReadRecordByKey(rt, cs, id, record) != 0) FileFailure(si, cs);
  const std::int32_t position = slot.SlotRecordPos;
  // For a duplicate the lock is not even requested, and the existing record is left untouched
  // because this window did not add it.
  if (duplicate || runtime::RecordLockRequest(rt, slot.SlotHandle, position) != 0) {
    Tell(si, "", slot.SlotTitle + " record: " + runtime::TrimBlanks(id) +
                     " is in use by another program. Please try again later.");
    runtime::PopupWindowClose(rt, kWindow);
    rt.InputKeyCode = kNoCustomer;
    return;
  }

  runtime::ShowScript(rt, std::string(kBoxTop.view()) + std::string(kBoxMiddle.view()) +
                              std::string(kBoxBottom.view()));
  std::string shown_id = id;
  runtime::FieldListInput(rt, "[W08H]<A026506!", {&shown_id});
  runtime::ShowScript(rt, "[W08L][M0103L]Customer Name...:[M0203L]Address.........:[M0303L]Address.........:"
                          "[M0403L]City, ST........:[M0503L]ZIP Code........:[M0603L]Telephone.......:"
                          "[M0703L]Contact.........:[M0803L]Salesperson.....:[M0903L]" +
                              std::string(kRule.view()) +
                              "[M1003L]Customer Class..:[M1027]Service Chg Code:"
                              "[M1103L]Account Type....:[M1127]Print Statements:"
                              "[M1203L]Terms Code......:[M1227]Print Invoices..:"
                              "[M1303L]Sales Tax Code..:[M1403L]Discount Percent:[M1503L]Ship Addresses..:"
                              "[M1603L]Dunning Notices.:[M1703L]Credit Limit....:<>");
  Entered e(DecodeCustomer(record));
  {
    std::string all = std::string(kFrontKeys) + "<";
    std::vector<runtime::FieldRef> refs;
    // Draws all the values in one call, with the list ended by "!"; the loop below ends its single
    // item with ">" to edit it and uses "!" again to redraw it.
    for (int k = 1; k <= 19; ++k) {
      all += kItems[static_cast<std::size_t>(k - 1)];
      refs.push_back(e.Ref(k));
    }
    runtime::FieldListInput(rt, all + "!", refs);
  }
  int field = 1;
  for (;;) {
    rt.FieldCursor = 0;
    runtime::FieldListInput(rt, std::string(kFrontKeys) + "<" + std::string(kItems[static_cast<std::size_t>(field - 1)]) + ">",
                            {e.Ref(field)});
    std::int16_t key = rt.InputKeyCode;
    // F8 is handled before the checks, so an invalid value cannot keep the user in the window.
    if (key == console::key::function_key(8)) {
      Undo(si, position, id);
      runtime::PopupWindowClose(rt, kWindow);
      rt.InputKeyCode = kNoCustomer;
      return;
    }
    if (key == console::key::kF10) {
      TaxCode t;
      // Checked on each F10, since the user may never have visited field 12 and the default "001"
      // is not known to exist. A failure moves the cursor to that field.
      if (!ReadTaxCode(si, e.customer.TaxCode, t)) {
        Tell(si, "020");
        field = 12;
        continue;
      }
      if (t.Status == 'D') {
        Tell(si, "071");
        field = 12;
        continue;
      }
      if (!ValueAllowed(e, field)) {
        // The field's own message (or its list, for a blank value), and the
        // cursor stays on it.
        FieldCheck(si, e, field, 0);
        continue;
      }
      // Asks again until the answer is ended normally (0 or 13) or by F8. The script variables and
      // the default answer are set anew for each try.
      for (;;) {
        rt.ScreenScriptVar.fill("");
        rt.ScreenScriptVar[0] = "[W08M1803H]Accept (Y/N):[H] <Y{ 8}000001>";
        rt.ScreenOption = 0;
        rt.YesNoAnswer = -1;
        runtime::InputYesNoField(rt);
        if (rt.InputKeyCode == 0 || rt.InputKeyCode == 13) break;
        if (rt.InputKeyCode == console::key::function_key(8)) break;
      }
      if (rt.InputKeyCode == console::key::function_key(8)) {
        Undo(si, position, id);
        runtime::PopupWindowClose(rt, kWindow);
        rt.InputKeyCode = kNoCustomer;
        return;
      }
      // Answering No keeps all that was typed and starts again at the first field.
      if (rt.YesNoAnswer == 0) {
        field = 1;
        continue;
      }
      break;
    }
    // A failed check keeps the same field, whichever direction the key would have taken.
    if (!FieldCheck(si, e, field, key)) continue;
    // The value as it stands now (a choice from a list included).
    runtime::FieldListInput(rt, std::string(kFrontKeys) + "<" + std::string(kItems[static_cast<std::size_t>(field - 1)]) + "!",
                            {e.Ref(field)});
    // Key 0 and F2 go forward; the other keys that get this far go back. Both ends wrap: forward
    // from 19 leads to 1, and back from 1 leads to 19.
    const bool forward = key == 0 || key == console::key::function_key(2);
    field = forward ? (field == 19 ? 1 : field + 1) : (field == 1 ? 19 : field - 1);
  }

  // Accepted: the answers into the record, the rewrite, then its keys.
  Customer& c = e.customer;
  c.Id = id;
  c.CustomerClass = First(e.customer_class);
  c.AccountType = First(e.account_type);
  c.TermsCode = First(e.terms);
  c.ServiceCharge = First(e.service);
  // Only a capital Y counts as yes; a blank or other character is stored as N.
  c.HasShipTos = First(e.ship_tos) == 'Y' ? 'Y' : 'N';
  c.Dunning = First(e.dunning) == 'Y' ? 'Y' : 'N';
  c.PrintStatements = First(e.statements) == 'Y' ? 'Y' : 'N';
  c.PrintInvoices = First(e.invoices) == 'Y' ? 'Y' : 'N';
  rt.Files.FileSlot = static_cast<std::int16_t>(cs);
  // The slot number and position are shared state that look-ups during editing can move, so they
  // are set again to make the rewrite hit the record added above.
  slot.SlotRecordPos = position;
  slot.SlotRecord = EncodeCustomer(c);
  runtime::RecordRewrite(rt);
  const bool rewritten = rt.StatusWord == 0;
  if (!rewritten) FileFailure(si, cs);
  // The class and name keys wait for the rewrite because both values could still change in the
  // window. The name key holds ten characters, cut or filled with blanks. The lock is held until
  // both keys are in.
  runtime::KeyEntryInsert(rt, 2, std::string(1, c.CustomerClass), position);
  if (rt.StatusWord != 0) FileFailure(si, cs);
  runtime::KeyEntryInsert(rt, 3, runtime::PaddedText(c.Name, 10), position);
  if (rt.StatusWord != 0) FileFailure(si, cs);
  runtime::ReleaseLockGroup(rt, runtime::kLockRequestGroup);
  runtime::PopupWindowClose(rt, kWindow);
  rt.InputKeyCode = 0;
  // The cash registers know the new customer too.
  if (si.PointOfSaleFlag) PointOfSaleCustomer(si, 1, c);
  // Cleared again so that the caller sees 0 whatever the call above left behind.
  rt.InputKeyCode = 0;
  // Finds the customer by key once more, so that it is the current record on return even if the
  // steps above moved the slot.
  if (shared::ReadRecordByKey(rt, cs, id, record) != 0) FileFailure(si, cs);
}

}  // namespace invoicing
