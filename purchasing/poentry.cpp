/*
 * Lets a user add, edit, cancel or close purchase orders from a menu, working on one order at a
 * time. Run picks the function and RunFunction repeats it: TakeOrder fills order_, then either
 * EndTheOrder posts the cancel or close, or Header saves the header and Lines handles the order
 * lines and miscellaneous costs. A new order's number is reserved before its header is saved, so
 * each early exit has to pass through Abandon. The methods also share the current file slot: a
 * seek leaves it on a record, and the lock check or read that follows works on that record.
 */
#include "purchasing/poentry.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/console/keys.h"
#include "purchasing/po_entry_files.h"
#include "purchasing/po_entry_rules.h"
#include "purchasing/po_posting.h"
#include "purchasing/poentry_lists.h"
#include "purchasing/poentry_vendor.h"
#include "purchasing/poinvrtn.h"
#include "runtime/dates.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/menu.h"
#include "runtime/record_bytes.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "shared/in_records.h"
#include "shared/inadditm.h"

namespace purchasing {

namespace {

namespace key = console::key;

// InputKeyCode is 0 when a field list was finished in the ordinary way; another value is the code
// of the key that ended it.
bool Special(int code) { return code != 0; }

// The lock group the add-item dialog holds the new item under.
constexpr int kItemAddLockGroup = 4;

// Screen scripts take rows, columns and widths as two digits, so 8 becomes "08" and 12 stays "12".
// The argument must lie between 0 and 99, or the script around it shifts.
std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Cuts trailing blanks first, so a text of blanks is already empty when the search for its first
// character runs and comes back as "".
std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  const std::size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b);
}

// True for an empty string as well as for one made up of blanks.
bool Blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// A yes/no question on row 20; true for yes. `left` := the special key.
bool Ask(runtime::RunTimeShareBlock& rt, std::string_view question, std::string answer, int& left) {
  // The answer field is placed from the length of the question: "ACCEPT? (Y/N): " has 15
  // characters, so its field of width 1 starts at column 17. The column has two digits, which
  // limits a question to 97 characters.
  rt.FieldCursor = 0;
  runtime::FieldListInput(rt, "[M2001KL]" + std::string(question) + "[H]<Y00" + Two(static_cast<int>(question.size()) + 2) + "01>",
                          {&answer});
  // Taken before the row is cleared. A false result alone does not tell "N" from leaving with a
  // special key, so callers that treat the two differently look at `left`.
  left = rt.InputKeyCode;
  runtime::ShowScript(rt, "[M2001K]<>");
  return left == 0 && answer == "Y";
}

// The preset answer is Y, so finishing the field unchanged accepts.
bool Accept(runtime::RunTimeShareBlock& rt, int& left) { return Ask(rt, "ACCEPT? (Y/N): ", "Y", left); }

// The order in hand: its header, where it lies, and whether it is a new
// order not yet saved.
struct Order {
  // Edited in place by the header fields and handed to the posting calls, after which ShowAmounts
  // displays its totals again.
  POHeader header;
  // Position of the header record, passed along with the header whenever it is saved or posted.
  std::int32_t at = 0;
  // True from the reservation of the number until the header is saved or the automatic order is
  // posted. Abandon acts on this flag alone.
  bool unsaved = false;
  // The number came from the options' counter and was not typed. Abandon passes this on, and
  // Header uses it to decide where a special key in the vendor field leads.
  bool automatic = false;
};

// One object serves one run of the task. Header, Lines and EndTheOrder work on order_ and depend
// on TakeOrder having returned true before them.
class Entry {
 public:
  explicit Entry(POState& po) : po_(po), rt_(po.rt) {}

  void Run() {
    // A posting this terminal left stopped is finished before anything
    // else is read.
    FinishPosting(po_, OrderLinesOf(po_, Retry()), Retry());
    // Menu entry the bar starts on, counted from 1.
    int preselect = 1;
    for (;;) {
      // An order still locked by the function just left must not stay locked while the menu waits
      // for the user.
      runtime::ReleaseLockGroup(rt_, po_lock::kOrder);
      // Form 2 of the options is asked for on each turn, so after a cancel or close, which took
      // form 1, the menu goes back to form 2. Without the options the task ends in the PO menu.
      if (OpenInventoryOptionsLock(po_, 2) == 0) {
        ProgramSwitchPO(po_);
        return;
      }
      runtime::ShowScript(rt_, "[C]<>");
      rt_.MenuLines.fill("");
      rt_.MenuLines[0] = "{  0*0}01Y" + Two(preselect) + "032032013560104AEXC<< SELECT FUNCTION >";
      rt_.MenuLines[1] = "   A - Add A Purchase Order     <024>";
      rt_.MenuLines[2] = "   E - Edit A Purchase Order    <024>";
      rt_.MenuLines[3] = "   X - Cancel A Purchase Order  <024>";
      rt_.MenuLines[4] = "   C - Close A Purchase Order   <024>";
      std::int16_t choice = runtime::MenuShow(rt_);
      // Kept before MenuClose runs, because it decides below which key is reported to the PO menu.
      const int last = rt_.LastKey;
      runtime::MenuClose(rt_, choice);
      if (choice < 1 || choice > 4) {
        // Leaving the menu is reported as Shift-F10 or F10; whatever other key closed it counts as
        // F10.
        rt_.InputKeyCode = static_cast<std::int16_t>(last == key::kShiftF10 ? key::kShiftF10 : key::kF10);
        ProgramSwitchPO(po_);
        return;
      }
      // The cast relies on the enumerators having the menu's order and numbers, from 1 for add to
      // 4 for close.
      function_ = static_cast<EntryFunction>(choice);
      // Edit and cancel start on themselves the next time the menu is shown; after add or close
      // the bar starts on entry 1.
      preselect = choice == 2 ? 2 : choice == 3 ? 3 : 1;
      // Checked before the options are locked, so a refused cancel holds nothing. Closing is not
      // subject to this option.
      if (function_ == EntryFunction::kCancel && po_.POOptions[19] == 'N') {
        ShowPOMessage(po_, "", "076");
        continue;
      }
      // Cancel and close hold the inventory options in the locked form, so
      // that the inventory update cannot run meanwhile.
      if ((function_ == EntryFunction::kCancel || function_ == EntryFunction::kClose) &&
          OpenInventoryOptionsLock(po_, 1) == 0) {
        // Without the lock nothing is started, and the menu comes up again.
        continue;
      }
      RunFunction();
    }
  }

 private:
  // " Add" is padded to the width of "Edit", so both titles begin their common text in the same
  // column.
  std::string Label() const {
    switch (function_) {
      case EntryFunction::kAdd: return " Add";
      case EntryFunction::kEdit: return "Edit";
      case EntryFunction::kCancel: return "Cancel";
      default: return "Close";
    }
  }

  // Starts from a cleared screen and writes labels, not values. Code that calls it with an order
  // in hand has to display the number, and the vendor if already chosen, again afterwards.
  void Titles() {
    runtime::ShowScript(rt_, "[C]<>");
    runtime::ShowScript(rt_, "[M0105KH]" + Label() + " Purchase Order<>");
    runtime::ShowScript(rt_, "[M0150H]" + Label() + " Header Information[L]<>");
    runtime::ShowScript(rt_, "[M0201KL]PURCHASE ORDER #.....: [M0301]VENDOR ID............: "
                             "[M0401]PURCHASE ORDER DATE..: <>");
  }

  // Asked while another terminal holds the options record.
  LockRetry Retry() {
    // The callback refers to this Entry, so it may be used no longer than the object lives.
    return [&](std::string_view what) {
      ShowPOMessage(po_, std::string(what) +
                             " in use by another program.  This record must be available to complete this transaction.",
                    "", "03K][H]PRESS \x11\xc4\xc4\xd9 TO RETRY<I003601>");
      // The answer is true each time, so this callback offers no way to give up: the caller tries
      // again after each key press. ItemRetry is the form that can be declined.
      return true;
    };
  }

  void Abandon() {
    // An order already on file is left untouched, which lets callers run this on their exit paths
    // without testing first.
    if (!order_.unsaved) return;
    AbandonNewOrder(po_, order_.header.Number, order_.at, order_.automatic, Retry());
    // Cleared so that a second call for the same order does nothing.
    order_.unsaved = false;
  }

  // The same function, order after order, until a special key in the
  // number field.
  void RunFunction() {
    for (;;) {
      // Painted again for each order, which wipes the fields of the one before.
      Titles();
      if (!TakeOrder()) {
        Abandon();
        return;
      }
      if (function_ == EntryFunction::kCancel || function_ == EntryFunction::kClose) {
        // Whether the order was ended, refused or declined, the next number is asked for.
        EndTheOrder();
        continue;
      }
      const Way way = Header();
      // Both other results give back a number that is still only reserved. An automatic order that
      // has been posted is no longer unsaved, so it stays on file even when the user leaves its
      // review.
      if (way != Way::kSaved) {
        Abandon();
        if (way == Way::kToMenu) return;
        continue;
      }
      // Reached only with the header on file, so lines are attached to an order that has a saved
      // header.
      Lines();
    }
  }

  // The number field: an order reserved (add) or found and locked.
  bool TakeOrder() {
    const bool automatic = function_ == EntryFunction::kAdd && po_.POOptions[31] == 'Y';
    for (;;) {
      Abandon();
      // A turn refused further down, for instance by the order's status, comes back here with the
      // order still locked; this releases it before another number is taken.
      runtime::ReleaseLockGroup(rt_, po_lock::kOrder);
      std::string number(6, ' ');
      if (automatic) {
        AutomaticNumber n;
        const NumberOutcome got = TakeAutomaticNumber(po_, n);
        if (got == NumberOutcome::kNoOptions) {
          ShowPOMessage(po_, "", "006");
          return false;
        }
        if (got == NumberOutcome::kInUse) return false;
        // This path skips the typing and the character check below and goes straight to the
        // reservation.
        number = OrderNumberText(n.number);
        // A field list closed with "!" only displays its values, while one closed with ">" takes
        // input. The same pair appears throughout this class.
        runtime::FieldListInput(rt_, "[H]<C022406025!", {&number});
        if (!n.warning.empty()) {
          ShowPOMessage(po_, "", n.warning);
          // order_ has not been filled for this number, so Abandon would not act on it. The number
          // is handed back directly, with 0 in place of a header position.
          if (rt_.InputKeyCode != 0) {
            // Left at the warning: nothing reserved, the number goes back.
            AbandonNewOrder(po_, number, 0, true, Retry());
            return false;
          }
        }
      } else {
        // F2 is offered for edit, cancel and close but not for add, where there is no existing
        // order to pick.
        rt_.FieldCursor = 0;
        runtime::FieldListInput(rt_, std::string("[H]<C") + (function_ == EntryFunction::kAdd ? "" : "{2}") +
                                         "022406025>", {&number});
        if (function_ != EntryFunction::kAdd && rt_.InputKeyCode == key::function_key(2)) {
          // The orders in number order; leaving the list asks again.
          const std::optional<std::string> picked = PickOrderNumber(po_);
          if (!picked) continue;
          number = *picked;
        } else if (Special(rt_.InputKeyCode)) {
          return false;
        } else if (Blank(number)) {
          // A new order needs a number of its own, so a blank field is simply asked again.
          if (function_ == EntryFunction::kAdd) continue;
          // No number: the order is found through its vendor.
          const std::optional<std::string> picked = OrderOfVendor();
          if (!picked) continue;
          number = *picked;
        }
        // Typed and picked numbers both go through PONumber, and the result is displayed so that
        // the user sees the number that will be looked up or reserved.
        number = PONumber(Trim(number));
        runtime::FieldListInput(rt_, "[H]<C022406025!", {&number});
        // The check follows the formatting, so it judges the number in the form that will be
        // stored.
        if (InvalidCharacters(number, kPONumberAlphabet, 6) != 0) continue;
      }
      if (function_ == EntryFunction::kAdd) {
        std::int32_t at = 0;
        // The position of the reserved record comes back in `at`; it is kept in order_ so that the
        // save or the abandoning later finds the same record.
        const std::int16_t s = ReserveOrderNumber(po_, number, at);
        // Status 125 means the number is taken. A typed number is then asked for again, while on
        // the automatic path continuing takes the next number from the options.
        if (s == 125) {
          ShowPOMessage(po_, "", "005");
          if (automatic) {
            // The number the options gave is already an order: the next one,
            // or back to the functions.
            int left = 0;
            if (!Ask(rt_, "CONTINUE - Y/N: ", "Y", left)) return false;
          }
          continue;
        }
        if (s != 0) {
          ShowPOMessage(po_, "", "010");
          continue;
        }
        // The header goes through its record form and back, so the copy in memory has the same
        // field widths and values as one read from the file. From here the order counts as
        // unsaved.
        order_ = {DecodePOHeader(EncodePOHeader(NewOrderHeader(number, "", kNoDate, Defaults()))), at, true, automatic};
        return true;
      }
      std::int32_t at = 0;
      std::optional<POHeader> h = FindOrder(po_, number, at);
      if (!h) {
        ShowPOMessage(po_, "", "007");
        continue;
      }
      // Works on the record FindOrder has just reached, so no other file call may come between the
      // two.
      if (!runtime::RecordInUseCheck(rt_, po_lock::kOrder)) continue;
      // An empty refusal means the function may go on. Otherwise the text is the message to show,
      // and the next turn releases the lock.
      if (const std::string_view refusal = StatusRefusal(function_, h->Status); !refusal.empty()) {
        ShowPOMessage(po_, "", refusal);
        continue;
      }
      order_ = {*h, at, false, false};
      runtime::FieldListInput(rt_, "[H]<A032406D042408!", {&order_.header.VendorId, &order_.header.OrderDate});
      return true;
    }
  }

  // The vendor field of edit, cancel and close without a number: a vendor
  // typed or picked from the orders' vendors, then one of its orders picked.
  // The order's number, or nothing (back to the number field).
  std::optional<std::string> OrderOfVendor() {
    for (;;) {
      // Drops the lock on a vendor held from an earlier pass before another one is chosen.
      runtime::ReleaseLockGroup(rt_, po_lock::kVendor);
      std::string vendor(6, ' ');
      rt_.FieldCursor = 0;
      runtime::FieldListInput(rt_, "[H]<A{2}032406026>", {&vendor});
      // Finishing the field blank opens the same list as F2. With false, PickVendor offers vendors
      // taken from the orders; Header passes true to list the vendor file.
      if (rt_.InputKeyCode == key::function_key(2) || (rt_.InputKeyCode == 0 && Blank(vendor))) {
        const std::optional<std::string> picked = PickVendor(po_, false);
        if (!picked) continue;
        vendor = *picked;
      } else if (Special(rt_.InputKeyCode)) {
        return std::nullopt;
      }
      // Vendor keys are 6 characters wide, so a shorter id must be filled up with blanks before it
      // is compared.
      vendor = runtime::PaddedText(vendor, 6);
      runtime::FieldListInput(rt_, "[H]<A032406!", {&vendor});
      if (!VendorHasOrders(po_, vendor)) {
        ShowPOMessage(po_, "", "024");
        continue;
      }
      // Leaving the order list without a choice goes back to the vendor field, not to the number
      // field.
      if (std::optional<std::string> number = PickOrderOfVendor(po_, vendor)) return number;
    }
  }

  NewOrderDefaults Defaults() const {
    return {po_.POOptions, po_.CompanyName, {po_.CompanyAddress1, po_.CompanyAddress2, po_.CompanyAddress3}};
  }

  // Key 1 of `slot` sought at `key`: the seek's status; the slot stands on
  // the entry found.
  std::int16_t SeekKey1(int slot, const std::string& key) {
    runtime::FileSlotEntry& s = rt_.Files.slots[static_cast<std::size_t>(slot)];
    // Makes this the current slot. RecordInUseCheck and RecordRead take no slot argument, so they
    // have to follow the seek before another slot is selected.
    rt_.Files.FileSlot = static_cast<std::int16_t>(slot);
    // Set on each seek because GenerateAutoOrder moves the item slot to key 2 for a while.
    s.SlotKeyNumber = 1;
    // The key must come in at full width: 6 characters for a vendor, 19 for an item, which is the
    // type followed by an 18-character number.
    s.SlotKey = key;
    rt_.Files.IsamOpCode = 1;
    runtime::IsamOperation(rt_);
    return rt_.StatusWord;
  }

  // More than a test: on success the vendor slot stands on the record, which the lock check in
  // Header and the read in ShowVendor build on.
  bool VendorExists(const std::string& id) { return SeekKey1(po_slot::kVendors, runtime::PaddedText(id, 6)) == 0; }

  // kSaved leads on to the lines, kToNumber to the next order of the same function, and kToMenu
  // ends the function.
  enum class Way { kSaved, kToNumber, kToMenu };

  // Vendor, date and the header fields, then the save.
  Way Header() {
    POHeader& h = order_.header;
    if (function_ == EntryFunction::kAdd) {
      for (;;) {
        runtime::ReleaseLockGroup(rt_, po_lock::kVendor);
        // Input goes into a copy, so the header takes a typed vendor only once it has been found
        // on file.
        std::string vendor = h.VendorId;
        rt_.FieldCursor = 0;
        runtime::FieldListInput(rt_, "[H]<A{2}032406026>", {&vendor});
        if (rt_.InputKeyCode == key::function_key(2) || (rt_.InputKeyCode == 0 && Blank(vendor))) {
          // The vendor file's vendors; leaving the list blanks the field.
          const std::optional<std::string> picked = PickVendor(po_, true);
          // The header copy is what the field starts from on the next turn, so a blank here gives
          // the user an empty field.
          h.VendorId = picked.value_or(std::string(6, ' '));
          if (!picked) continue;
          vendor = *picked;
          runtime::FieldListInput(rt_, "[H]<A032406!", {&vendor});
        } else if (Special(rt_.InputKeyCode)) {
          // With automatic numbers there is no number field to return to, and going on would draw
          // another number at once, so the function ends instead.
          return order_.automatic ? Way::kToMenu : Way::kToNumber;
        }
        if (!VendorExists(vendor)) {
          // Unless this option is 'Y', an unknown vendor is refused without an offer to add it.
          if (po_.POOptions[26] != 'Y') {
            ShowPOMessage(po_, "", "023");
            continue;
          }
          runtime::ShowScript(rt_, "[M1910KH]This Vendor Does Not Exist In The A/P Vendor File.<>");
          int left = 0;
          const bool add = Ask(rt_, "Do You Want To Add It? (Y/N): ", "Y", left);
          runtime::ShowScript(rt_, "[M1901K]<>");
          if (!add) continue;
          const std::int16_t added = AddVendorDialog(po_, vendor);
          // The dialog has used the screen, so the frame and the order number are put back before
          // the vendor field is asked again or the date follows.
          Titles();
          runtime::FieldListInput(rt_, "[H]<C022406025!", {&h.Number});
          if (added != 0) continue;
        }
        h.VendorId = runtime::PaddedText(vendor, 6);
        break;
      }
      // A new order proposes the run date; if that text gives no date, the field starts with
      // kNoDate.
      h.OrderDate = runtime::DateFromText(po_.RunDate).value_or(kNoDate);
    }
    // Sought for every function: it catches a stored order whose vendor is gone, and after the add
    // dialog it puts the slot back on the vendor for the lock below.
    if (!VendorExists(h.VendorId)) {
      ShowPOMessage(po_, "", "023");
      return Way::kToNumber;
    }
    // Failing to get the vendor gives up the order in hand, and RunFunction then returns a number
    // that was only reserved.
    if (!runtime::RecordInUseCheck(rt_, po_lock::kVendor)) return Way::kToNumber;
    bool review = false;
    for (;;) {
      rt_.FieldCursor = 0;
      // The automatic order needs the item file, so F6 is offered only with inventory interfaced
      // and only for a new order. The hint is on screen just while the date field is active.
      const bool offer_auto = function_ == EntryFunction::kAdd && po_.InventoryInterfaced();
      if (offer_auto) runtime::ShowScript(rt_, "[M2401K]6 F6 - Auto P/O<>");
      runtime::FieldListInput(rt_, "[H]<D042408027>", {&h.OrderDate});
      if (offer_auto) runtime::ShowScript(rt_, "[M2401K]<>");
      if (offer_auto && rt_.InputKeyCode == key::function_key(6)) {
        // -1 goes on to the next number, 1 breaks out to the header fields for review, and 0 means
        // the order is still empty and the date is asked again.
        const int built = GenerateAutoOrder();
        if (built == -1) return Way::kToNumber;
        if (built == 1) {
          review = true;
          break;
        }
        // After an attempt that built nothing, the screen is painted again and the options are
        // taken back from form 1 to form 2.
        Titles();
        runtime::FieldListInput(rt_, "[H]<C022406025!", {&h.Number});
        runtime::FieldListInput(rt_, "[H]<A032406!", {&h.VendorId});
        if (OpenInventoryOptionsLock(po_, 2) == 0) {
          ProgramSwitchPO(po_);
          return Way::kToMenu;
        }
        continue;
      }
      if (Special(rt_.InputKeyCode)) return Way::kToNumber;
      break;
    }
    ShowVendor();
    const bool viewing = h.Status == po_status::kClosed || po_.POOptions[19] == 'N';
    // The field list edits strings, so the one-character flag is held as text in cert_ and copied
    // back before the save.
    cert_ = std::string(1, h.CertificationRequired);
    const std::string script = HeaderFieldScript();
    // These references point into order_.header and cert_, so typed values are in memory at once;
    // the file changes only with SaveOrderHeader.
    std::array<runtime::FieldRef, 13> refs = HeaderFields();
    if (viewing && function_ == EntryFunction::kEdit) {
      runtime::FieldListInput(rt_, "[H]<" + script + "!", refs);
      int left = 0;
      Ask(rt_, h.Status == po_status::kClosed ? "Closed Purchase Order -- Press " + Enter() + " to continue viewing... "
                                              : "Cannot make changes or deletions -- Press " + Enter() + " to continue... ",
          "Y", left);
      return Way::kToNumber;
    }
    if (function_ == EntryFunction::kEdit || review) runtime::FieldListInput(rt_, "[H]<" + script + "!", refs);
    for (;;) {
      rt_.FieldCursor = 0;
      runtime::FieldListInput(rt_, "[H]<" + script + ">", refs);
      // F10 finishes the fields early and leads to the ACCEPT question, while other special keys
      // leave the order without saving. Answering N goes round again with the typed values kept.
      if (Special(rt_.InputKeyCode) && rt_.InputKeyCode != key::kF10) return Way::kToNumber;
      int left = 0;
      if (Accept(rt_, left)) break;
      if (Special(left)) return Way::kToNumber;
    }
    // An emptied field counts as 'N'; testing it first also avoids reading a character that is not
    // there.
    h.CertificationRequired = cert_.empty() ? 'N' : cert_[0];
    // The last argument tells the save whether this is the first one for a reserved number. If it
    // fails, the order stays unsaved and RunFunction abandons it.
    if (SaveOrderHeader(po_, h, order_.at, order_.unsaved) != 0) {
      ShowPOMessage(po_, "", "010");
      return Way::kToNumber;
    }
    order_.unsaved = false;
    return Way::kSaved;
  }

  // The 13 header fields as one field list (their script without its
  // closing character) and the values they edit.
  static std::string HeaderFieldScript() {
    // Seven characters describe a field: a type letter, then row, column and width. "A074525" is
    // row 07, column 45, width 25.
    const std::string list = "A074525A084525A094525A104525A114510A132430A142430A152420A162415A172415Y182401A176115B186108";
    std::string script;
    for (std::size_t f = 0; f < 13; ++f) {
      static constexpr int kHelp[] = {28, 29, 29, 29, 30, 31, 32, 33, 34, 35, 87, 36, 37};
      // The help number follows as three digits, so the first field becomes "A074525028". The two
      // lists run in parallel and must keep equal length and order.
      script += list.substr(f * 7, 7) + "0" + Two(kHelp[f]);
    }
    return script;
  }
  std::array<runtime::FieldRef, 13> HeaderFields() {
    // The order must match HeaderFieldScript entry for entry. cert_, for example, is eleventh here
    // just as the one-character "Y182401" is eleventh there.
    POHeader& h = order_.header;
    return {&h.ShipToName, &h.ShipToAddress[0], &h.ShipToAddress[1], &h.ShipToAddress[2], &h.ShipToPostalCode,
            &h.ConfirmTo,  &h.Purchaser,        &h.PurchaserPhone,   &h.FOB,              &h.ShipVia,
            &cert_,        &h.Terms,            &h.ReceiveBy};
  }

  // Asked while another program holds an item a line needs.
  LockRetry ItemRetry() {
    return [&](std::string_view what) {
      int left = 0;
      ShowPOMessage(po_, std::string(what) + " is being updated by another program.");
      // N and a special key both return false, which tells the posting to stop waiting for the
      // item.
      return Ask(rt_, "RETRY - Y/N: ", "Y", left);
    };
  }

  // Cancel or close of the order in hand: the order shown, the question,
  // the checks, then the posting.
  void EndTheOrder() {
    POHeader& h = order_.header;
    const bool cancel = function_ == EntryFunction::kCancel;
    // The seek also puts the slot on the vendor, whose record ShowVendor reads next.
    if (!VendorExists(h.VendorId)) {
      ShowPOMessage(po_, "", "009");
      return;
    }
    ShowVendor();
    cert_ = std::string(1, h.CertificationRequired);
    std::array<runtime::FieldRef, 13> refs = HeaderFields();
    runtime::FieldListInput(rt_, "[H]<" + HeaderFieldScript() + "!", refs);
    int left = 0;
    // Preset to N, so finishing the field unchanged leaves the order as it is.
    if (!Ask(rt_, cancel ? "CANCEL THIS PURCHASE ORDER? (Y/N): " : "CLOSE THIS PURCHASE ORDER? (Y/N): ", "N", left)) {
      return;
    }
    // An unsettled amount rules out a close, but a cancel may go on after a warning and a second
    // question, again preset to N.
    if (h.AmountUnsettled > 0) {
      if (!cancel) {
        ShowPOMessage(po_, "", "082");
        return;
      }
      ShowPOMessage(po_, "", "080");
      if (!Ask(rt_, "CONTINUE - Y/N: ", "N", left)) return;
    }
    // Line by line checks apply to a close only; a cancel goes straight to the posting.
    if (!cancel && !ClosingAllowed()) return;
    if (cancel) runtime::ShowScript(rt_, "[M2001KH]  Please wait...Processing Order Cancellation.<>");
    // Both postings share one signature, so the choice is made on the function and the arguments
    // are written once. ItemRetry lets the user stop when an item is held elsewhere.
    if ((cancel ? CancelOrder : CloseOrder)(po_, h, order_.at, ItemRetry()) != 0) {
      ShowPOMessage(po_, "", "010");
      return;
    }
    runtime::ReleaseLockGroup(rt_, po_lock::kVendor);
  }

  // The close's check pass: a received line still waiting for the
  // inventory update stops the close ("079"), whatever was answered about
  // lines not fully received ("081", asked once).
  bool ClosingAllowed() {
    bool asked = false;
    for (const std::int32_t at : OrderLinePositions(po_, order_.header.Number)) {
      const std::optional<POLine> line = ReadOrderLine(po_, at);
      if (!line) continue;
      // Tested before the quantities, so a line that is both received and short is refused without
      // a question.
      if (line->State == line_state::kReceived && po_.InventoryInterfaced()) {
        ShowPOMessage(po_, "", "079");
        return false;
      }
      if (!asked && line->QuantityOrdered > line->QuantityReceived) {
        asked = true;
        int left = 0;
        ShowPOMessage(po_, "", "081");
        if (!Ask(rt_, "Do you want to close this Purchase Order anyway? (Y/N): ", "N", left)) return false;
      }
    }
    return true;
  }

  // The automatic order of the new order in hand: a line for every item
  // of its vendor at or below its reorder level. 1 built and to be
  // reviewed, -1 built, 0 nothing built (the order is still new).
  int GenerateAutoOrder() {
    // Form 1 is the locked one that cancel and close use too. A return of 0 makes Header ask for
    // form 2 again.
    if (OpenInventoryOptionsLock(po_, 1) == 0) return 0;
    runtime::ShowScript(rt_, "[M0145ZH]Generate Auto Purchase Order<>");
    runtime::ShowScript(rt_, "[M1002H]Preparing to automatically generate a Purchase Order[M1102H]containing all "
                             "Inventory items for this vendor that [M1202H]are at or below their reorder quantities.<>");
    int left = 0;
    const bool go = Ask(rt_, "Do you want to continue? (Y/N): ", "Y", left);
    runtime::ShowScript(rt_, "[M1001K][M1101K][M1201K]<>");
    if (!go) return 0;
    const std::vector<std::int32_t> items = ItemsToReorder(po_, order_.header.VendorId);
    if (items.empty()) {
      // "050": the vendor has no items; "051": none of them needs ordering.
      rt_.Files.FileSlot = po_slot::kItems;
      // Key 2 begins with the vendor id, so one seek tells whether the vendor has an item in the
      // file.
      rt_.Files.slots[po_slot::kItems].SlotKeyNumber = 2;
      rt_.Files.slots[po_slot::kItems].SlotKey = runtime::PaddedText(order_.header.VendorId, 6);
      rt_.Files.IsamOpCode = 1;
      runtime::IsamOperation(rt_);
      // A seek that is not exact stops on a neighbouring entry, perhaps of another vendor, so the
      // first 6 characters are compared: looking for "ABC" and landing on "ABD" counts as no
      // items.
      const bool any = (rt_.StatusWord == 0 || rt_.StatusWord == runtime::kNotExact) &&
                       rt_.Files.slots[po_slot::kItems].SlotKey.substr(0, 6) ==
                           runtime::PaddedText(order_.header.VendorId, 6);
      // Back to key 1, the item number, which the rest of this class uses for this slot.
      rt_.Files.slots[po_slot::kItems].SlotKeyNumber = 1;
      ShowPOMessage(po_, "", any ? "051" : "050");
      return 0;
    }
    runtime::ShowScript(rt_, "[M0501KM1101H]Please wait while processing the Automatic Purchase Order...[L]<>");
    PostAutomaticOrder(po_, order_.header, order_.at, items, ItemRetry());
    runtime::ShowScript(rt_, "[M1101K]<>");  // the wait is over: its line goes
    // The posted order is on file, so Abandon must no longer remove it if the user leaves the
    // review.
    order_.unsaved = false;
    ShowAmounts();
    return Ask(rt_, "Do want to review the newly created Purchase Order? (Y/N): ", "Y", left) ? 1 : -1;
  }

  void ShowVendor() {
    runtime::FileSlotEntry& s = rt_.Files.slots[po_slot::kVendors];
    // Reads the record of the current slot, so the vendor must have been sought beforehand.
    runtime::RecordRead(rt_);
    const runtime::RecordReader v(s.SlotRecord);
    // The fields lie end to end after the 6-character id: the name fills positions 7 to 31, the
    // address lines start at 32, 57 and 82, and the postal code at 107.
    std::string name = v.Text(7, 25), a1 = v.Text(32, 25), a2 = v.Text(57, 25), a3 = v.Text(82, 25),
                postal = v.Text(107, 10);
    std::string status(OrderStatusLabel(order_.header.Status, order_.header.PrintMark));
    runtime::ShowScript(rt_, "[M0243L]AMOUNT ORDERED.......: [M0343L]AMOUNT RECEIVED......: "
                             "[M0443L]AMOUNT BACK-ORDERED..: <>");
    runtime::FieldListInput(rt_, "[H]<Q026614Q036614Q046614!",
                            {&order_.header.AmountOrdered, &order_.header.AmountReceived,
                             &order_.header.AmountBackOrdered});
    runtime::FieldListInput(rt_, "[H]<A071725A081725A091725A101725A111710A156118!", {&name, &a1, &a2, &a3, &postal, &status});
  }

  // The lines section, then the miscellaneous costs; a special key at
  // the costs goes back to the lines.
  void Lines() {
    // A false result from MiscCosts brings the lines back, so the order is finished only from the
    // costs question or screen.
    do {
      LineSection();
    } while (!MiscCosts());
  }

  // Lines are listed when the order has any, else added at once; F5 while
  // adding goes to the listing, F6 in the listing to adding.
  void LineSection() {
    bool adding = OrderLinePositions(po_, order_.header.Number).empty();
    bool from_listing = false;
    for (;;) {
      if (adding) {
        // Keys other than F5 end the lines section and lead to the miscellaneous costs.
        if (AddLines(from_listing) != key::function_key(5)) return;
        adding = false;
        continue;
      }
      if (!ListLines()) return;
      adding = true;
      // Makes AddLines offer F5, since there is now a listing to go back to. An order that began
      // without lines does not get it.
      from_listing = true;
    }
  }

  std::string Enter() const { return "\x11\xc4\xc4\xd9"; }

  // The lines of screen `screen` (three to a screen, from rows 8, 12, 16).
  void ShowLines(const std::vector<std::int32_t>& at, std::size_t screen) {
    runtime::ShowScript(rt_, "[M0701K][M0801K][M0901K][M1001K][M1101K][M1201K][M1301K][M1401K][M1501K][M1601K]"
                             "[M1701K][M1801K][M1901K]<>");
    for (std::size_t i = 0; i < 3; ++i) {
      // Index into the whole order: the first line of the second screen is 3, shown as "4." on row
      // 8.
      const std::size_t n = screen * 3 + i;
      if (n >= at.size()) break;
      std::optional<POLine> line = ReadOrderLine(po_, at[n]);
      if (!line) continue;
      // A line takes three rows with a blank one below, so the second line of a screen uses rows
      // 12, 13 and 14.
      const std::string r0 = Two(static_cast<int>(8 + 4 * i)), r1 = Two(static_cast<int>(9 + 4 * i)),
                        r2 = Two(static_cast<int>(10 + 4 * i));
      // The stored item is the type character followed by the number; the screen has a field for
      // each.
      std::string type = line->Item.substr(0, 1), item = line->Item.substr(1);
      // The ratio is copied into a double because the field list works on doubles. The total is
      // calculated for display and is not stored.
      double total = LineTotal(line->QuantityOrdered, line->UnitCost), ratio = line->Ratio;
      runtime::ShowScript(rt_, "[M" + r0 + "01]" + std::to_string(n + 1) + "." +
                                   (line->PrintMark == 'A' || line->PrintMark == 'C' ? "[M" + r0 + "30]*" : "") + "<>");
      runtime::FieldListInput(rt_, "[H]<C" + r0 + "0401A" + r0 + "0618Q" + r0 + "2611V" + r0 + "3814Q" + r0 + "5314A" +
                                       r1 + "0620C" + r1 + "2804C" + r1 + "3304Q" + r1 + "3811A" + r2 + "0610A" + r2 +
                                       "1820Q" + r2 + "4211!",
                              {&type, &item, &line->QuantityOrdered, &line->UnitCost, &total, &line->Description,
                               &line->ReceivingUnit, &line->SellingUnit, &ratio, &line->VendorItemNumber,
                               &line->Comment, &line->QuantityReceived});
    }
  }

  // The listing, screen after screen. True: F6, lines are to be added;
  // false: the lines section ends.
  bool ListLines() {
    std::size_t screen = 0;
    for (;;) {
      // Read afresh on each turn, because editing and deleting below may have changed which lines
      // exist.
      const std::vector<std::int32_t> at = OrderLinePositions(po_, order_.header.Number);
      if (at.empty()) return false;
      // Rounds up: 7 lines make 3 screens, and 6 lines make 2.
      const std::size_t screens = (at.size() + 2) / 3;
      // Deleting may have removed the screen being shown; the listing then starts again at the
      // first.
      if (screen >= screens) screen = 0;
      ShowLines(at, screen);
      const bool closed = order_.header.Status == po_status::kClosed;
      std::string k = " ";
      rt_.FieldCursor = 0;
      // A closed order is offered neither F6, F7 nor F8, so its lines can be looked at but not
      // changed from here.
      runtime::FieldListInput(rt_, "[M2001K][M2003H]Screen #: " + std::to_string(screen + 1) +
                                       (screen + 1 == screens ? "[M2050H]End of line items listing."
                                                              : "[M2050H]Press " + Enter() + " to continue...") +
                                       "[H]<C{" + (closed ? "     0" : "  678 0") + "}207901>",
                              {&k});
      const int code = rt_.InputKeyCode;
      runtime::ShowScript(rt_, "[M2001K]<>");
      if (code == 0) {
        // After the last screen the listing wraps round to the first.
        screen = (screen + 1) % screens;
        continue;
      }
      if (closed || code == key::kF10 || code == key::kEscape) return false;
      if (code == key::function_key(6)) return true;
      if (code != key::function_key(7) && code != key::function_key(8)) continue;
      // Refused before a line number is asked for. Adding with F6 has already been dealt with
      // above.
      if (function_ == EntryFunction::kEdit && po_.POOptions[19] == 'N') {
        ShowPOMessage(po_, "", "076");
        continue;
      }
      if (code == key::function_key(7)) {
        EditLine(at, screen);
      } else if (DeleteLines(at, screen)) {
        return false;
      }
    }
  }

  // The number of a line on screen `screen` typed at `prompt` (2 wide at
  // `column`), 0 when left with a special key; "A" := `all` where offered.
  std::size_t LineNumber(const std::vector<std::int32_t>& at, std::size_t screen, const std::string& prompt,
                         int column, const std::string& help, bool* all) {
    // Goes round until a number of a line on the current screen, an offered "A" or a special key
    // is given.
    for (;;) {
      std::string n = "  ";
      rt_.FieldCursor = 0;
      runtime::FieldListInput(rt_, prompt + "[H]<C{ 5 0}20" + Two(column) + "02" + help + ">", {&n});
      if (Special(rt_.InputKeyCode)) return 0;
      n = Trim(n);
      // "A" also returns 0, so a caller that offers it must look at *all before taking 0 to mean
      // that the user left.
      if (all != nullptr && (n == "A" || n == "a")) {
        *all = true;
        return 0;
      }
      // Empty and non-digit input is turned away here, since std::stoul would throw on it.
      if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos) continue;
      const std::size_t number = static_cast<std::size_t>(std::stoul(n));
      // With 7 lines, the second screen accepts 4 to 6 and the third accepts just 7.
      if (number > screen * 3 && number <= std::min(at.size(), screen * 3 + 3)) return number;
    }
  }

  void ReceivedLineRefused() {
    ShowPOMessage(po_, "This line has been received and waits for the inventory update.  It cannot be changed or "
                       "deleted until the update has posted it.");
  }

  void EditLine(const std::vector<std::int32_t>& at, std::size_t screen) {
    const std::size_t n = LineNumber(at, screen, "[M2001KL]Please enter the number of a line item to edit: ", 50, "050",
                                     nullptr);
    runtime::ShowScript(rt_, "[M2001K]<>");
    if (n == 0) return;
    // Read again by position, so the decision rests on the line as it is in the file now and not
    // on what the listing showed.
    std::optional<POLine> line = ReadOrderLine(po_, at[n - 1]);
    if (!line) return;
    // Refused before the fields are opened, which spares the user typing that could not be posted.
    if (line->State != line_state::kOpen) {
      ReceivedLineRefused();
      return;
    }
    const int row = static_cast<int>(8 + 4 * ((n - 1) % 3));
    double q = line->QuantityOrdered, c = line->UnitCost;
    // LineFields writes into the line it is given, so it gets a copy, and nothing reaches the file
    // if the user drops the change.
    POLine changed = *line;
    if (!LineFields(changed, row, q, c)) return;
    changed.QuantityOrdered = q;
    changed.UnitCost = c;
    const std::int16_t s = EditOrderLine(po_, order_.header, order_.at, at[n - 1], changed, ItemRetry());
    // The posting may have locked the item. It is released whatever the result, so that other
    // programs do not wait for it.
    runtime::ReleaseLockGroup(rt_, po_lock::kItem);
    // The posting can report the received state too, although it was tested above, and the user
    // gets the same message.
    if (s == kLineReceived) ReceivedLineRefused();
    // The posting was given the header, so the totals are shown again from there.
    ShowAmounts();
  }

  // One line or all of them deleted. True: every line was deleted and the
  // lines section ends.
  bool DeleteLines(const std::vector<std::int32_t>& at, std::size_t screen) {
    bool all = false;
    const std::size_t n = LineNumber(
        at, screen, "[M2002L]Please enter the number of a line item to delete:   ( '[H]A[L]' to delete ALL. )", 51,
        "052", &all);
    runtime::ShowScript(rt_, "[M2001K][M2002K]<>");
    int left = 0;
    if (!all) {
      // Tested after `all`, because LineNumber returns 0 in both cases.
      if (n == 0) return false;
      if (!Ask(rt_, " Preparing to delete line item #" + std::to_string(n) + " from this P/O. Continue? (Y/N): ", "Y",
               left)) {
        return false;
      }
      const std::int16_t s = DeleteOrderLine(po_, order_.header, order_.at, at[n - 1], ItemRetry());
      runtime::ReleaseLockGroup(rt_, po_lock::kItem);
      if (s == kLineReceived) ReceivedLineRefused();
      ShowAmounts();
      return false;
    }
    // Row 19 carries the warning while Ask uses row 20, and it is cleared separately once the
    // question has been answered.
    runtime::ShowScript(rt_, "[M1901KBH]Preparing to delete ALL line items from Purchase Order Number " +
                                 Trim(order_.header.Number) + "!<>");
    const bool go = Ask(rt_, "Do you want to continue? (Y/N): ", "Y", left);
    runtime::ShowScript(rt_, "[M1901K]<>");
    if (!go) return false;
    const LockRetry retry = [&](std::string_view what) {
      ShowPOMessage(po_, std::string(what) +
                             " is being updated by another program.  A purchase order detail line cannot be deleted "
                             "while that item is being updated.");
      int l = 0;
      return Ask(rt_, "RETRY - Y/N: ", "Y", l);
    };
    bool stopped = false;
    // Runs over the positions of the whole order and not just the screen shown. Results other than
    // 5, such as a received line, do not stop it.
    for (const std::int32_t line_at : at) {
      const std::int16_t s = DeleteOrderLine(po_, order_.header, order_.at, line_at, retry);
      runtime::ReleaseLockGroup(rt_, po_lock::kItem);
      if (s == 5) {
        stopped = true;  // the remaining lines stay
        break;
      }
    }
    ShowAmounts();
    // The file is asked again, because lines that could not be deleted may remain. The listing
    // then stays open on them.
    return !stopped && OrderLinePositions(po_, order_.header.Number).empty();
  }

  void ShowAmounts() {
    // The same three places ShowVendor fills, without its labels.
    runtime::FieldListInput(rt_, "[H]<Q026614Q036614Q046614!",
                            {&order_.header.AmountOrdered, &order_.header.AmountReceived,
                             &order_.header.AmountBackOrdered});
  }

  // The miscellaneous-costs question and screen. True: the order is done
  // (the same function again); false: back to the lines section.
  bool MiscCosts() {
    POHeader& h = order_.header;
    // An order is view-only here when it is closed, or when it is being edited while changes are
    // switched off. A new order stays open for input even then.
    const bool view = h.Status == po_status::kClosed || (function_ == EntryFunction::kEdit && po_.POOptions[19] == 'N');
    const std::string question = view ? " Do You Want To View The Miscellaneous Costs? (Y/N): "
                                 : function_ == EntryFunction::kAdd
                                     ? " Do You Want To Enter Any Miscellaneous Costs? (Y/N): "
                                     : " Do You Want To Edit Any Miscellaneous Costs? (Y/N): ";
    int left = 0;
    // Preset to N, so finishing the field unchanged completes the order.
    const bool yes = Ask(rt_, question, "N", left);
    if (Special(left)) return false;
    if (!yes) return true;
    runtime::ShowScript(rt_, "[M0701K][M0801K][M0901K][M1001K][M1101K][M1201K][M1301K][M1401K][M1501K][M1601K]"
                             "[M1701K][M1801K][M1901K]<>");
    runtime::ShowScript(rt_, std::string("[M0150H]") +
                                 (function_ == EntryFunction::kAdd ? " Add" : "Edit") + " Misc. Costs Information[L]" +
                                 "[M0730H]MISCELLANEOUS COSTS[M0805]DESCRIPTION[M0820]COST AMOUNT"
                                 "[M0838]AMOUNT APPLIED[M0858]AMOUNT POSTED[M1001]1.[M1201]2.[M1401]3.[M1601]4.<>");
    // Input goes into copies, so leaving the screen with a special key keeps the header's costs as
    // they were.
    std::array<std::string, kMiscCosts> names = h.CostDescriptions;
    std::array<double, kMiscCosts> amounts = h.CostAmounts;
    std::string fields, display, shown;
    std::vector<runtime::FieldRef> refs, shown_refs;
    for (int i = 0; i < kMiscCosts; ++i) {
      const std::string r = Two(10 + 2 * i);
      // Each cost adds a description and an amount to the list, on rows 10, 12, 14 and so on. The
      // same places without help numbers form the display version.
      fields += "A" + r + "0510072Q" + r + "1814073";
      display += "A" + r + "0510Q" + r + "1814";
      refs.push_back(&names[static_cast<std::size_t>(i)]);
      refs.push_back(&amounts[static_cast<std::size_t>(i)]);
      // These references point straight into the header, which is harmless to its values since the
      // list is only displayed.
      shown += "Q" + r + "3814Q" + r + "5814";
      shown_refs.push_back(&h.CostsApplied[static_cast<std::size_t>(i)]);
      shown_refs.push_back(&h.CostsPosted[static_cast<std::size_t>(i)]);
    }
    runtime::FieldListInput(rt_, "[H]<" + shown + "!", shown_refs);
    if (view) {
      runtime::FieldListInput(rt_, "[H]<" + display + "!", refs);
      Ask(rt_, " Press " + Enter() + " to continue...", "Y", left);
      return !Special(left);
    }
    // Set outside the loop, because a refused amount chooses the field on which the next turn
    // starts.
    rt_.FieldCursor = 0;
    for (;;) {
      runtime::FieldListInput(rt_, "[H]<" + fields + ">", refs);
      if (Special(rt_.InputKeyCode) && rt_.InputKeyCode != key::kF10) return false;
      // A cost may not fall below what receipts have applied of it and A/P
      // has posted.
      std::size_t refused = 0;
      // Stops at the first amount that fails. With 40 applied and 25 posted, 64 is refused and 65
      // passes.
      for (std::size_t i = 0; i < kMiscCosts && refused == 0; ++i) {
        if (amounts[i] < 0) {
          ShowPOMessage(po_, "", "028");
          refused = i + 1;
        } else if (amounts[i] < h.CostsApplied[i] + h.CostsPosted[i]) {
          ShowPOMessage(po_, "The cost amount may not be less than what receipts have applied and A/P has posted of it.");
          refused = i + 1;
        }
      }
      if (refused != 0) {
        // Descriptions and amounts alternate, so the amount of cost 2 is field 4.
        rt_.FieldCursor = static_cast<std::int16_t>(2 * refused);
        continue;
      }
      if (Accept(rt_, left)) break;
      if (Special(left)) return false;
      rt_.FieldCursor = 0;
    }
    // Copied into the header only after every amount has passed and the user has accepted.
    h.CostDescriptions = names;
    h.CostAmounts = amounts;
    if (SaveOrderHeader(po_, h, order_.at, false) != 0) ShowPOMessage(po_, "", "010");
    return true;
  }

  // Adding lines, three to a screen, until a special key in the type field
  // (F5 from the listing goes back to it); the key that ended.
  int AddLines(bool from_listing) {
    double q = 0, c = 0;
    int row = 8;
    runtime::ShowScript(rt_, "[M0701K][M0801K][M0901K][M1001K][M1101K][M1201K][M1301K][M1401K][M1501K][M1601K]"
                             "[M1701K][M1801K]<>");
    for (;;) {
      POLine line;
      std::string type = " ", item(18, ' ');
      rt_.FieldCursor = 0;
      // The key list has room for F5, filled in only when a listing stands behind this screen.
      runtime::FieldListInput(rt_, std::string("[H]<C{ ") + (from_listing ? "5" : " ") + " 0}" + Two(row) + "0401041>",
                              {&type});
      // Leaves before an item is locked or a line is written, so nothing has to be undone.
      if (Special(rt_.InputKeyCode)) return rt_.InputKeyCode;
      if (type != "P" && type != "S") continue;
      if (!ItemNumber(type[0], row, item)) continue;
      // Type and number together form the 19-character key under which the item master is
      // searched.
      line.Item = runtime::PaddedText(type + item, 19);
      // A line starts as non-stock with ratio 1; TakeItem replaces both when the item is on file.
      line.Stocked = 'N';
      line.Ratio = 1;
      if (po_.InventoryInterfaced()) {
        const std::int16_t found = SeekItem(line.Item);
        if (found == 0) {
          // An item held by another program sends the user back to the type field, and the line is
          // started again.
          if (!TakeItem(line, q, c)) continue;
        } else if (found != runtime::kNotExact && (found < 102 || found > 104)) {
          ShowPOMessage(po_, "", "018");
          continue;
        } else {
          // Where adding is not allowed, the item counts as declined and may still be entered as
          // non-stock.
          const ItemAdd added = po_.ItemsMayBeAdded() ? OfferNewItem(line.Item) : ItemAdd::kDeclined;
          if (added == ItemAdd::kAgain) continue;
          if (added == ItemAdd::kAdded) {
            if (!TakeItem(line, q, c)) continue;
          } else {
            int left = 0;
            if (!Ask(rt_, "Treat This Item As A Non-Stock Item? (Y/N): ", "Y", left)) {
              // A plain no is answered with a message, whereas leaving with a special key goes
              // back to the type field without one.
              if (left == 0) ShowPOMessage(po_, "", "055");
              continue;
            }
          }
        }
      } else {
        // No item master to look in: the user tells a stocked item from a
        // non-stock one.
        int left = 0;
        const bool non_stock = Ask(rt_, "Treat This Item As A Non-Stock Item? (Y/N): ", "Y", left);
        if (Special(left)) continue;
        // Here the answer itself decides the mark, and the description, units and cost have to be
        // typed by the user.
        line.Stocked = non_stock ? 'N' : 'Y';
      }
      if (!LineFields(line, row, q, c)) continue;
      line.QuantityOrdered = q;
      line.UnitCost = c;
      const std::int16_t s = AddOrderLine(po_, order_.header, order_.at, line, ItemRetry());
      // Released whether or not the line was added, before the result is looked at.
      runtime::ReleaseLockGroup(rt_, po_lock::kItem);
      if (s != 0) {
        ShowPOMessage(po_, "", "010");
        continue;
      }
      ShowAmounts();
      // Rows go 8, 12, 16 and back to 8, where the screen is cleared for three more lines. A line
      // that was dropped or failed does not advance the row.
      row = row == 16 ? 8 : row + 4;
      if (row == 8) runtime::ShowScript(rt_, "[M0801K][M0901K][M1001K][M1101K][M1201K][M1301K][M1401K][M1501K]"
                                             "[M1601K][M1701K][M1801K]<>");
    }
  }

  std::int16_t SeekItem(const std::string& item) { return SeekKey1(po_slot::kItems, item); }

  // The item just found, locked for the line and read into it: what the
  // line proposes. False: another program holds the item.
  bool TakeItem(POLine& line, double& q, double& c) {
    // Needs the slot to stand on the item from SeekItem. The lock comes before the read, so the
    // proposed figures are those of the record being held.
    if (!runtime::RecordInUseCheck(rt_, po_lock::kItem)) return false;
    runtime::RecordRead(rt_);
    const shared::ItemMaster m = shared::DecodeItemMaster(rt_.Files.slots[po_slot::kItems].SlotRecord);
    line.Stocked = 'Y';
    line.Description = m.Description;
    line.VendorItemNumber = m.VendorItemNumber;
    line.ReceivingUnit = m.ReceivingUnit;
    line.SellingUnit = m.SellingUnit;
    line.Ratio = m.ConversionFactor;
    q = m.ReorderQuantity;
    // The current cost is multiplied by the conversion factor: a factor of 12 and a cost of 2.50
    // propose a unit cost of 30.00.
    c = m.ConversionFactor * m.CurrentCost;
    return true;
  }

  enum class ItemAdd { kAdded, kDeclined, kAgain };

  // An item the item master does not hold, offered to the add-item dialog.
  // kAdded: it is on file now and found (the slot stands on it); kDeclined:
  // the user would not add it; kAgain: the item field is asked again.
  ItemAdd OfferNewItem(const std::string& item) {
    runtime::ShowScript(rt_, "[M1901KBH]This Item Does Not Exist In The Inventory Master File.<>");
    int left = 0;
    const bool add = Ask(rt_, "Do You Want To Add This Item To The Master File? (Y/N): ", "Y", left);
    runtime::ShowScript(rt_, "[M1901K]<>");
    // Looked at before the answer, because a special key also makes `add` false but should lead
    // back to the item field.
    if (Special(left)) return ItemAdd::kAgain;
    if (!add) return ItemAdd::kDeclined;
    // The inventory files of the entry's file set, in their slots after
    // the item master: costing, units available, units sold, the
    // transaction register, extended descriptions.
    const shared::AddItemFiles files{po_slot::kItems,
                                     po_slot::kVendors,
                                     po_slot::kItems + 5,
                                     po_slot::kItems + 1,
                                     po_slot::kItems + 2,
                                     po_slot::kItems + 3,
                                     po_.DistributionSlot,
                                     po_.SupplementalSlot,
                                     po_.PointOfSale,
                                     po_.StatusOf(shared::module::kAR) == 'Y',
                                     po_.StatusOf(shared::module::kAP) == 'Y',
                                     po_.RunDate};
    // The dialog receives a copy of the key, and the seek after it uses that copy.
    std::string key = item;
    rt_.FieldText = "POHELP";
    // An empty flag is passed as a blank, which avoids indexing into an empty string.
    const char costing = po_.INOptionsFlag28.empty() ? ' ' : po_.INOptionsFlag28[0];
    shared::AddInventoryItem(rt_, key, files, order_.header.VendorId, costing, kItemAddLockGroup);
    // Read before the release below, while InputKeyCode still holds what the dialog left.
    const bool abandoned = rt_.InputKeyCode == 2;
    runtime::ReleaseLockGroup(rt_, kItemAddLockGroup);
    if (abandoned) return ItemAdd::kAgain;
    // Confirms that the item is on file and leaves the slot on it, as TakeItem requires next.
    if (SeekItem(runtime::PaddedText(key, 19)) != 0) {
      ShowPOMessage(po_, "", "098", "03]Press " + Enter() + " to enter another item number...<I000001>");
      return ItemAdd::kAgain;
    }
    return ItemAdd::kAdded;
  }

  // The item field of a line of `type` at `row`: typed, or picked from the
  // order vendor's items (F2, or no number) or from all items of the type
  // (Shift-F2). False: back to the type.
  bool ItemNumber(char type, int row, std::string& item) {
    // Relies on the shifted function keys having consecutive codes.
    constexpr int kShiftF2 = key::kShiftF1 + 1;
    for (;;) {
      rt_.FieldCursor = 0;
      runtime::FieldListInput(rt_, "[H]<C{2*2}" + Two(row) + "0618042>", {&item});
      const int code = rt_.InputKeyCode;
      const bool listed = code == key::function_key(2) || code == kShiftF2;
      // The two list keys are special keys as well, so they are excepted before the others lead
      // back to the type.
      if (!listed && Special(code)) return false;
      if (!listed && !Blank(item)) return true;
      // The lists come from the item master, so without inventory the number has to be typed.
      if (!po_.InventoryInterfaced()) {
        ShowPOMessage(po_, "", "054");
        continue;
      }
      const std::optional<std::string> picked =
          code == kShiftF2 ? PickItemOfType(po_, type) : PickVendorItem(po_, order_.header.VendorId);
      if (!picked) continue;
      // The vendor's list is not limited to a type, so a picked item may differ from the type
      // already entered. It is refused, and the item field is asked again.
      if ((*picked)[0] != type) {
        ShowPOMessage(po_, "This item's type does not match the item type entered.\r\rThis item's type is '" +
                               picked->substr(0, 1) + "' -- the item type entered is '" + std::string(1, type) +
                               "'.");
        continue;
      }
      // The type is cut off because AddLines puts it in front again when it builds the key.
      item = picked->substr(1);
      runtime::FieldListInput(rt_, "[H]<C" + Two(row) + "0618!", {&item});
      return true;
    }
  }

  // The fields of a line at `row`, its ACCEPT. False: the line is dropped.
  bool LineFields(POLine& line, int row, double& q, double& c) {
    // Edited as a double and narrowed back to float once the line is accepted.
    double ratio = line.Ratio;
    const std::string r0 = Two(row), r1 = Two(row + 1), r2 = Two(row + 2);
    rt_.FieldCursor = 0;
    for (;;) {
      runtime::FieldListInput(rt_, "[H]<A" + r1 + "0620047A" + r2 + "0610048Q" + r0 + "2611043V" + r0 +
                                       "3814049C" + r1 + "2804044C" + r1 + "3304044Q" + r1 + "3811113A" + r2 +
                                       "1820114>",
                              {&line.Description, &line.VendorItemNumber, &q, &c, &line.ReceivingUnit,
                               &line.SellingUnit, &ratio, &line.Comment});
      // Escape alone drops the line here. Keys other than F2 go on to the checks as if the fields
      // had been finished.
      if (rt_.InputKeyCode == key::kEscape) return false;
      if (rt_.InputKeyCode == key::function_key(2)) {
        // The item's figures, and back to the field.
        if (line.Stocked == 'Y' && po_.InventoryInterfaced() && SeekItem(line.Item) == 0) {
          runtime::RecordRead(rt_);
          if (rt_.StatusWord == 0) ShowItemDetail(po_, shared::DecodeItemMaster(rt_.Files.slots[po_slot::kItems].SlotRecord));
        }
        // The cursor is not reset, so input resumes without starting at the first field.
        continue;
      }
      // A refused figure is asked again in its own field.
      if (Blank(line.VendorItemNumber)) {
        ShowPOMessage(po_, "", "062");
        // Field numbers count from 1 in the order of the list above: vendor item number 2,
        // quantity 3, cost 4 and ratio 7.
        rt_.FieldCursor = 2;
        continue;
      }
      if (q <= 0) {
        ShowPOMessage(po_, "", "019");
        rt_.FieldCursor = 3;
        continue;
      }
      if (c <= 0) {
        ShowPOMessage(po_, "", "020");
        rt_.FieldCursor = 4;
        continue;
      }
      if (ratio <= 0) {
        ShowPOMessage(po_, "", "052");
        rt_.FieldCursor = 7;
        continue;
      }
      // With the figures in order, a no at the ACCEPT question starts again at the first field.
      rt_.FieldCursor = 0;
      double total = LineTotal(q, c);
      runtime::FieldListInput(rt_, "[H]<Q" + r0 + "5314!", {&total});
      int left = 0;
      if (Accept(rt_, left)) break;
      if (Special(left)) return false;
    }
    // The ratio is stored here, while quantity and cost return through q and c and are put into
    // the line by the caller.
    line.Ratio = static_cast<float>(ratio);
    return true;
  }

  POState& po_;
  runtime::RunTimeShareBlock& rt_;
  // Set by Run from the menu before RunFunction starts; the other methods branch on it.
  EntryFunction function_ = EntryFunction::kAdd;
  // Filled by TakeOrder and replaced with the next order.
  Order order_;
  // Text form of the header's certification flag while the field list edits it.
  std::string cert_;
};

}  // namespace

// The object is a temporary, so no order or function is carried over from one run of the task to
// the next.
void EnterPurchaseOrders(POState& po) { Entry(po).Run(); }

}  // namespace purchasing
