// The frame of invoice entry: the invoice-number field with automatic or
// typed numbers, the header added at once for a new invoice, the loading of
// an invoice to edit or cancel, the customer with its sold-to address, the
// A/R history question, the ship-to address, and the header fields.
#include "invoicing/sientry.h"

#include "invoicing/arcstfly.h"
#include "invoicing/arsilib.h"
#include "invoicing/arsilib_switch.h"
#include "invoicing/si_dialogs.h"
#include "invoicing/sientry_lines.h"
#include "invoicing/sicommon.h"
#include "invoicing/sientry_save.h"
#include "invoicing/sishpfly.h"
#include "platform/console/cp437.h"
#include "platform/console/keys.h"
#include "runtime/dates.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/key_bar.h"
#include "runtime/message_box.h"
#include "runtime/pick_list.h"
#include "runtime/record_bytes.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "shared/suite_conventions.h"

namespace invoicing {

namespace {

// The arrow characters lie outside ASCII, so the literal is converted to code page 437 when the
// program is built.
constexpr auto kOnFilePrompt = console::cp437("03K][H]PRESS ◄──┘ TO CONTINUE<I{  0}003601>");


// Numbers and IDs take up six characters in the record keys, so a shorter typed value must be
// padded before it is compared or looked up.
std::string Six(std::string_view text) { return runtime::PaddedText(text, 6); }

// One object serves one call of invoice entry. Its values in v_ are shared with the functions for
// header fields, lines and saving, which receive them by reference, so a change made there is seen
// here on return.
class Entry {
 public:
  Entry(SIState& si, std::int16_t option, std::string_view title)
      : si_(si), rt_(si.rt), option_(option), title_(title) {
    static constexpr const char* kModes[] = {"Add", "Edit", "Cancel"};
    v_.EntryMode = option >= 1 && option <= 3 ? kModes[option - 1] : "Add";
    v_.repeating = si.InvoiceKind == invoice_kind::kEnterRepeating;
    // Header and customer need different lock groups, because the customer lock is released and
    // taken again while the header stays locked. The numbers are exchanged for repeating invoices,
    // where the customer is chosen before the header.
    v_.HeaderLockGroup = v_.repeating ? 2 : 1;
    v_.CustomerLockGroup = v_.repeating ? 1 : 2;
    v_.RunDateNumber = runtime::DateFromText(si.RunDate).value_or(kNoDate);
    // Automatic numbers apply only to current invoices; the ID of a repeating invoice is typed.
    v_.automatic = !v_.repeating && si.Options.AutomaticNumbers == 'Y';
    // The first pass of an automatic add must take a number. The flag is raised again once an
    // invoice is completed or its new header proves to be in use.
    v_.NeedNewNumber = true;
  }

  void Run() {
    std::int16_t status = 0;
    runtime::SetKeyBar(rt_, "0 F10 - Done", status);
    // A line posting, save or cancel this terminal was stopped in is
    // finished first.
    FinishStoppedLinePosting(si_, v_.repeating);
    FinishStoppedSave(si_, v_.repeating);
    if (!v_.repeating) FinishStoppedEntry(si_);
    if (v_.repeating) {
      RunRepeating();
    } else {
      RunCurrent();
    }
    // Both groups are released here, whichever branch ran and wherever it returned, so the
    // branches need not do it on each exit.
    runtime::ReleaseLockGroup(rt_, v_.HeaderLockGroup);
    runtime::ReleaseLockGroup(rt_, v_.CustomerLockGroup);
  }

 private:
  bool Add() const { return option_ == 1; }
  bool Edit() const { return option_ == 2; }
  bool Cancel() const { return option_ == 3; }
  // Current and repeating headers are kept in separate files, so code that reads a header directly
  // must take its slot from here.
  int HeaderSlot() const { return v_.repeating ? si_.slot.RepeatingHeaders : si_.slot.Headers; }

  void Ask(std::string script, std::string value) {
    rt_.ScreenScriptVar.fill("");
    rt_.ScreenScriptVar[0] = std::move(script);
    rt_.ScreenOption = 0;
    rt_.FieldText = std::move(value);
  }

  // ---- The screen -----------------------------------------------------------------------------

  std::string NumberLabel() const {
    std::string label = title_ + (v_.repeating ? " ID" : " NUMBER");
    const std::size_t width = v_.repeating ? 14 : 19;
    // Dots bring the label to a fixed width, so the input field stands in one place for both
    // titles. "INVOICE NUMBER" has 14 characters and gets five dots, "CREDIT MEMO NUMBER" has 18
    // and gets one; both end with the colon in column 20, before the field in column 22.
    if (label.size() < width) label += std::string(width - label.size(), '.');
    return label + ":";
  }

  void ShowInvoiceScreen() {
    // The labels change places because repeating entry asks for the customer first, on the top
    // row, and for the ID on row 3. Current entry does the reverse.
    const std::string label = v_.repeating ? "CUSTOMER ID:[M0301L]" + NumberLabel()
                                           : NumberLabel() + "[M0301L]CUSTOMER ID:";
    runtime::ShowScript(rt_, "[CM0101L]" + label +
                                 "[M0501]SOLD TO:[M1039L]SALES[M1140]TAX:[M0540L]SHIP TO:[M1001]P.O. NUMBER.:"
                                 "[R]P.O. DATE...:[R]SALESMAN....:[R]TERMS CODE..:[R]SHIP DATE...:"
                                 "[R]SHIPPED VIA.:[R]JOB/ORDER NO:<>");
    runtime::ShowScript(rt_, std::string("[M0131]") + (v_.repeating ? "Repeating" : "Current") +
                                 " Invoices[M0168]" + v_.EntryMode + " Inv.<>");
  }

  // The invoice's number where it was taken, after the screen is drawn again.
  void ShowNumber() {
    // The input routine receives a pointer to a writable string, so it is given a copy and the
    // number itself stays untouched.
    std::string shown = v_.InvoiceNumber;
    runtime::FieldListInput(rt_, "[H]<A012206163!", {&shown});
  }

  void ShowSoldTo() {
    InvoiceHeader& h = v_.header;
    runtime::FieldListInput(rt_, "[H]<A051000A061000A071000A081000A092500!",
                            {&h.SoldToName, &h.SoldToAddress[0], &h.SoldToAddress[1], &h.SoldToAddress[2],
                             &h.SoldToZip});
  }

  void ShowCustomerAndSoldTo() {
    InvoiceHeader& h = v_.header;
    // The list below puts the customer ID on row 3, which holds the invoice ID on the repeating
    // screen, so only the sold-to lines are shown there.
    if (v_.repeating) {
      ShowSoldTo();
      return;
    }
    runtime::FieldListInput(rt_, "[H]<C031400A051000A061000A071000A081000A092500!",
                            {&h.CustomerId, &h.SoldToName, &h.SoldToAddress[0], &h.SoldToAddress[1],
                             &h.SoldToAddress[2], &h.SoldToZip});
  }

  // ---- Current invoices ---------------------------------------------------------------------------

  void RunCurrent() {
    // Each pass handles one number. It must be free when adding and on file when editing or
    // cancelling. A helper that returns false ends the call; true leads to the next number.
    for (;;) {
      runtime::ReleaseLockGroup(rt_, v_.HeaderLockGroup);
      runtime::ReleaseLockGroup(rt_, 1);
      StartOfInvoice();
      ShowInvoiceScreen();
      std::string number;
      if (Add() && v_.automatic) {
        // A number taken earlier and not yet used up is offered again from v_.taken, so a new one
        // is drawn only when the flag asks for it.
        if (v_.NeedNewNumber && !TakeNextInvoiceNumber(si_, v_)) return;
        number = v_.taken.number;
        std::string shown = number;
        runtime::FieldListInput(rt_, "[H]<A012206163!", {&shown});
      } else {
        Ask(Add() ? "[H]<A012206163>" : "[H]<A{2}012206163>", "");
        rt_.FieldChoiceCheck = 0;
        runtime::InputTextField(rt_);
        const std::int16_t key = rt_.InputKeyCode;
        const bool empty = runtime::TrimBlanks(rt_.FieldText).empty();
        number = rt_.FieldText;
        // Adding has no list to choose from, so F2 or an empty field just asks again, and any
        // other special key ends the call.
        if (Add()) {
          if (key != 0) {
            if (key == console::key::function_key(2)) continue;
            return;
          }
          if (empty) continue;
        } else {
          if (key != 0 && key != console::key::function_key(2)) return;
          // For edit and cancel, F2 and an empty field both open the list, which starts at the
          // text already typed.
          if (key == console::key::function_key(2) || empty) {
            const std::optional<std::string> chosen = PickInvoice(rt_.FieldText);
            if (!chosen) continue;
            number = *chosen;
          }
        }
      }
      number = Six(number);
      v_.InvoiceNumber = number;
      const bool exists = InvoiceHeaderExists(si_, v_.HeaderKeyPrefix, number);
      if (Add() && exists) {
        if (!OnFile()) return;
        continue;
      }
      if (!Add() && !exists) {
        Tell(si_, "011");
        continue;
      }
      if (Add()) {
        if (!AddCurrent(number)) return;
      } else if (!OpenExisting(number)) {
        return;
      }
    }
  }

  // "010": the number is on file. F10 at its prompt goes to the program
  // selections (false); an automatic number is then passed over.
  bool OnFile() {
    Tell(si_, "010", {}, kOnFilePrompt.view());
    // The number is forgotten before the key is tested, so it is passed over even when F10 leaves
    // for the program selections.
    if (v_.automatic) ForgetTakenNumber(si_, v_);
    if (rt_.InputKeyCode == console::key::kF10) {
      ProgramSwitchAR(si_);
      return false;
    }
    return true;
  }

  std::optional<std::string> PickInvoice(const std::string& typed) {
    const int slot = HeaderSlot();
    rt_.Files.FileSlot = static_cast<std::int16_t>(slot);
    rt_.Files.slots[static_cast<std::size_t>(slot)].SlotKeyNumber = 1;
    runtime::SlotPickSource source(rt_);
    runtime::PickListRequest request;
    request.spec = v_.repeating ? "01Y000210222156103@@< SELECT INVOICE >" : "01Y000210222156101@@< SELECT INVOICE >";
    // A repeating key is "C", six characters of customer and six of ID, so the ID starts at
    // position 1 + 6 + 1 = 8. Equal start and end keys keep the list to the current customer.
    if (v_.repeating) {
      request.start_key = "C" + Six(si_.CurrentCustomerId);
      request.end_key = request.start_key;
      request.key_part_start = 8;
    } else {
      // A current key is "C" and the number, so the number starts at position 2. With "12" typed
      // the list begins at "C12" and may run to the end of the "C" keys.
      request.start_key = "C" + runtime::TrimRight(typed);
      request.end_key = "C\xFF";
      request.key_part_start = 2;
    }
    request.key_part_length = 6;
    request.text_start = 18;
    request.text_length = 25;
    request.rows = ListRows(si_);
    std::string line;
    const std::int16_t result = runtime::FilePickList(rt_, request, source, line);
    // A result outside the rows shown means that nothing was chosen.
    if (result < 1 || result > request.rows) return std::nullopt;
    // The number is cut from the key of the chosen record, not from the displayed line, so the
    // list layout can change without affecting it.
    const std::string& key = rt_.Files.slots[static_cast<std::size_t>(slot)].SlotKey;
    return runtime::RecordReader(key).Text(static_cast<std::size_t>(request.key_part_start), 6);
  }

  void StartOfInvoice() {
    v_.header = NewInvoiceHeader("", title_, si_.DocumentDate, v_.RunDateNumber);
    // A new invoice has no earlier amounts, so these start at zero. OpenExisting fills them from
    // the record instead.
    v_.SavedTaxable = v_.SavedExempt = v_.SavedPayments = v_.SavedNet = v_.SavedTotal = 0;
    v_.new_invoice = false;
  }

  // A new current invoice from its number to its accepted header. False
  // when the call ends.
  bool AddCurrent(const std::string& number) {
    v_.header = NewInvoiceHeader(number, title_, si_.DocumentDate, v_.RunDateNumber);
    // The header goes on file before the customer is known, which claims the number. From here on,
    // each way out that does not complete the invoice has to abandon it.
    const HeaderAdd added = CreateInvoiceHeader(si_, v_);
    // The number was free a moment ago, but another terminal can add it between that test and this
    // call, so the answer is handled again.
    if (added == HeaderAdd::kOnFile) return OnFile();
    if (added == HeaderAdd::kInUse) {
      v_.NeedNewNumber = true;
      return true;
    }
    for (;;) {
      const int customer = EnterCustomer();
      // A special key at the customer ends the whole call, while leaving at a later field only
      // drops this invoice and goes on to the next number.
      if (customer != 0) {
        AbandonNewInvoice(si_, v_);
        return false;
      }
      // This has to follow EnterCustomer, which puts the customer ID into the header.
      AddCustomerKey(si_, v_);
      if (!HistoryAllows()) {
        AbandonNewInvoice(si_, v_);
        return true;
      }
      for (;;) {
        if (!EnterShipTo()) {
          AbandonNewInvoice(si_, v_);
          return true;
        }
        const int fields = EnterHeaderFields(si_, v_, HasShipTos());
        if (fields == 0) {
          // The lines, the totals and the save of the accepted invoice.
          if (!CompleteInvoice(si_, v_, true)) return false;
          // The completed invoice has used up its number, so the next pass must take another.
          v_.NeedNewNumber = true;
          return true;
        }
        // Result 1 steps back to the ship-to ID when the customer has ship-to addresses. Without
        // them there is no such field to return to, and the invoice is abandoned.
        if (fields == 1 && HasShipTos()) continue;  // back to the ship-to ID
        AbandonNewInvoice(si_, v_);
        return true;
      }
    }
  }

  // An invoice to edit or cancel, opened and locked. False when the call
  // ends.
  bool OpenExisting(const std::string& number) {
    const int slot = HeaderSlot();
    std::string record;
    // The key must have the layout of its file: "C" and number for current invoices, with the
    // six-character customer ID between them for repeating ones.
    const std::string key = v_.repeating ? "C" + Six(si_.CurrentCustomerId) + number : "C" + number;
    if (shared::ReadRecordByKey(rt_, slot, key, record) != 0) {
      Tell(si_, "011");
      return true;
    }
    // The lock check and the second read work on the current file slot, so it is set before both.
    rt_.Files.FileSlot = static_cast<std::int16_t>(slot);
    v_.header_position = rt_.Files.slots[static_cast<std::size_t>(slot)].SlotRecordPos;
    if (!runtime::RecordInUseCheck(rt_, v_.HeaderLockGroup)) return true;
    // Read again under the lock: what another terminal saved or cancelled
    // a moment ago.
    runtime::RecordRead(rt_);
    if (rt_.StatusWord != 0) FileFailure(si_, slot);
    record = rt_.Files.slots[static_cast<std::size_t>(slot)].SlotRecord;
    v_.header = DecodeInvoiceHeader(record);
    InvoiceHeader& h = v_.header;
    // The amounts on file are set aside before any field or line can change them, so both the old
    // and the new figures are at hand later.
    v_.SavedTaxable = h.Taxable;
    v_.SavedExempt = h.Exempt;
    v_.SavedPayments = h.Payments;
    v_.SavedNet = h.Net;
    v_.SavedTotal = h.Total;
    // Type B takes the document date chosen for this run; other types keep the date on file.
    if (h.DocumentType == 'B') h.InvoiceDate = si_.DocumentDate;
    if (h.Status == 'V') {
      Tell(si_, "015");
      return true;
    }
    ShowCustomerAndSoldTo();
    si_.CurrentCustomerId = h.CustomerId;
    std::string customer;
    if (shared::ReadRecordByKey(rt_, si_.slot.Customers, Six(h.CustomerId), customer) == 0) {
      v_.customer = DecodeCustomer(customer);
      rt_.Files.FileSlot = static_cast<std::int16_t>(si_.slot.Customers);
      // The customer is locked only when a current invoice is edited. If another terminal holds
      // it, the invoice is left and the next number is asked for.
      if (Edit() && !v_.repeating && !runtime::RecordInUseCheck(rt_, v_.CustomerLockGroup)) return true;
    } else {
      // If the customer is no longer on file, a blank record is decoded, so that nothing of the
      // previous invoice's customer stays in v_.
      v_.customer = DecodeCustomer(std::string(kCustomerLength, ' '));
    }
    ShowTaxAndTerms(si_, v_);
    if (Edit()) {
      rt_.YesNoAnswer = -1;
      Tell(si_, "077", {}, rt_.YesNoPrompt);
      // 13 is the Enter key and counts as an ordinary answer, as 0 does. Any other key leaves the
      // invoice as if No were given.
      if (rt_.InputKeyCode != 0 && rt_.InputKeyCode != 13) return true;
      if (rt_.YesNoAnswer == 0) return true;
    }
    ShowHeaderFields(si_, v_);
    if (Cancel()) {
      CancelInvoice(si_, v_);
      return true;
    }
    // A result of 1 means different things here: from AcceptHeader it leads into the header
    // fields, from EnterHeaderFields it leaves the invoice. For example, AcceptHeader giving 1 and
    // the fields then giving 0 completes it.
    for (int result = AcceptHeader(si_, v_);;) {
      // The lines, the totals and the save of the accepted invoice.
      if (result == 0) return CompleteInvoice(si_, v_, false);
      if (result == 2) return true;
      result = EnterHeaderFields(si_, v_, HasShipTos());
      if (result == 1) return true;
    }
  }

  // ---- Repeating invoices -----------------------------------------------------------------------

  void RunRepeating() {
    // The outer loop goes from customer to customer and the inner one from ID to ID. Inside,
    // "continue" asks for another ID of the same customer and "break" goes back to the customer.
    for (;;) {
      runtime::ReleaseLockGroup(rt_, v_.HeaderLockGroup);
      StartOfInvoice();
      ShowInvoiceScreen();
      if (EnterCustomer() != 0) return;
      for (;;) {
        Ask(Add() ? "[H]<A031706>" : "[H]<A{2}031706>", "");
        rt_.FieldChoiceCheck = 0;
        runtime::InputTextField(rt_);
        const std::int16_t key = rt_.InputKeyCode;
        const bool empty = runtime::TrimBlanks(rt_.FieldText).empty();
        std::string id = rt_.FieldText;
        if (key != 0 && key != console::key::function_key(2)) break;  // back to the customer
        if (Add() && (empty || key != 0)) continue;
        if (!Add() && (key != 0 || empty)) {
          // No typed text is passed, because the list of repeating invoices is bounded by the
          // current customer alone.
          const std::optional<std::string> chosen = PickInvoice("");
          if (!chosen) continue;
          id = *chosen;
        }
        id = Six(id);
        const bool exists = InvoiceHeaderExists(si_, v_.HeaderKeyPrefix, id);
        if (Add() && exists) {
          Tell(si_, "069", {}, kOnFilePrompt.view());
          if (rt_.InputKeyCode == console::key::kF10) {
            ProgramSwitchAR(si_);
            return;
          }
          continue;
        }
        if (!Add() && !exists) {
          Tell(si_, "011");
          continue;
        }
        if (!Add()) {
          OpenExisting(id);
          break;
        }
        v_.header = NewInvoiceHeader(id, title_, si_.DocumentDate, v_.RunDateNumber);
        // NewInvoiceHeader has just replaced the header that EnterCustomer filled, so the customer
        // is copied in again. It must be there before the header is created, since the customer ID
        // is part of the key.
        CopyCustomer(v_.header, v_.customer, true);
        const HeaderAdd added = CreateInvoiceHeader(si_, v_);
        if (added == HeaderAdd::kOnFile) {
          Tell(si_, "069");
          continue;
        }
        if (added == HeaderAdd::kInUse) continue;
        // Carries the decision out of the inner loop: true asks for another ID of the same
        // customer, false goes back to the customer field.
        bool again = false;
        for (;;) {
          if (!EnterShipTo()) {
            DeleteInvoiceHeader(si_, v_);
            again = true;
            break;
          }
          const int fields = EnterHeaderFields(si_, v_, HasShipTos());
          if (fields == 0) {
            // The lines, the totals and the save of the accepted invoice.
            if (!CompleteInvoice(si_, v_, true)) return;
            break;
          }
          if (fields == 1 && HasShipTos()) continue;
          AbandonNewInvoice(si_, v_);
          break;
        }
        if (again) continue;
        break;
      }
    }
  }

  // ---- Customer and ship-to -------------------------------------------------------------------------

  bool HasShipTos() const { return v_.customer.HasShipTos != 'N'; }

  static void CopyCustomer(InvoiceHeader& h, const Customer& c, bool ship_to_too) {
    h.CustomerId = Six(c.Id);
    h.SoldToName = c.Name;
    h.SoldToAddress = c.Address;
    h.SoldToZip = c.Zip;
    h.Salesman = c.Salesperson;
    h.TermsCode = c.TermsCode;
    h.TaxCode = c.TaxCode;
    // The ship-to is filled only for a new invoice; when editing, the address already on the
    // invoice is kept.
    if (ship_to_too) {
      h.ShipToName = c.Name;
      h.ShipToAddress = c.Address;
      h.ShipToZip = c.Zip;
    }
  }

  // 0 with the customer locked and copied into the header; 1 after a
  // special key; -1 when an invoice being edited cannot have its customer.
  int EnterCustomer() {
    // The customer locked before is let go first, so other terminals can use it while this field
    // waits for input.
    runtime::ReleaseLockGroup(rt_, v_.CustomerLockGroup);
    const std::string first = Edit() && !runtime::TrimBlanks(v_.header.CustomerId).empty() ? v_.header.CustomerId : "";
    std::string typed = first;
    for (;;) {
      Ask(v_.repeating ? "[H]<A{2}011406126>" : "[H]<A{2}031406126>", typed);
      EnterCustomerId(si_);
      if (rt_.InputKeyCode != 0) return 1;
      // Only the first prompt shows the invoice's own customer; after an ID that could not be used
      // the field comes up empty.
      typed.clear();
      ReadCustomer(si_, false);
      if (si_.RecordFoundFlag == 0) {
        if (Edit() && v_.repeating) {
          Tell(si_, "006");
          continue;
        }
        AddCustomer(si_);
        std::int16_t status = 0;
        // Adding a customer uses the screen and key bar for itself, so both are drawn again before
        // entry goes on.
        runtime::SetKeyBar(rt_, "0 F10 - Done", status);
        ShowInvoiceScreen();
        ShowNumber();
        if (rt_.InputKeyCode == 3) {
          if (Edit()) return -1;
          continue;
        }
        // The customer just added is read back, because the lock check and the decoding below work
        // on the record in the customer slot.
        ReadCustomer(si_, false);
        if (si_.RecordFoundFlag == 0) continue;
      }
      runtime::FileSlotEntry& slot = rt_.Files.slots[static_cast<std::size_t>(si_.slot.Customers)];
      rt_.Files.FileSlot = static_cast<std::int16_t>(si_.slot.Customers);
      if (!runtime::RecordInUseCheck(rt_, v_.CustomerLockGroup)) {
        if (Edit()) return -1;
        Tell(si_, "", "Customer " + runtime::TrimRight(si_.CurrentCustomerId) +
                     " is in use by another program.  Please try again later.");
        continue;
      }
      const Customer c = DecodeCustomer(slot.SlotRecord);
      if (v_.repeating && c.AccountType == 'T') {
        Tell(si_, "",
             "This customer is a Temporary Customer.  You cannot enter Repeating Invoices for Temporary "
             "Customers.");
        // The lock was taken before the account type could be looked at, so it is given back
        // before another customer is asked for.
        runtime::ReleaseLockGroup(rt_, v_.CustomerLockGroup);
        continue;
      }
      v_.customer = c;
      CopyCustomer(v_.header, c, Add());
      // The customer's own ID is the first ship-to offered; EnterShipTo takes it to mean the
      // sold-to address.
      v_.ShipToId = Six(c.Id);
      ShowCustomerAndSoldTo();
      return 0;
    }
  }

  // The A/R history of a new invoice's number: false when the user does not
  // go on ("086" answered No).
  bool HistoryAllows() {
    InvoiceHistoryRecord h;
    h.invoice_number = v_.header.Number;
    h.customer_id = v_.header.CustomerId;
    h.slot = si_.slot.Transactions;
    h.generation = si_.Options.Generation;
    InvoiceHistory(si_, h);
    // RecordFoundFlag is read right after the history lookup, since other reads use the same flag.
    if (!HistoryWarns(h, si_.RecordFoundFlag != 0)) return true;
    // The answer starts at No, so only a deliberate Yes goes on with a number that has history.
    rt_.YesNoAnswer = 0;
    Tell(si_, "086", {}, rt_.YesNoPrompt);
    if (rt_.InputKeyCode != 0 && rt_.InputKeyCode != 13) return false;
    return rt_.YesNoAnswer != 0;
  }

  // The ship-to address: false after a special key.
  bool EnterShipTo() {
    // Without ship-to addresses the question is skipped and the header keeps the ship-to it
    // already has.
    if (!HasShipTos()) return true;
    for (;;) {
      runtime::ShowScript(rt_, "[M0340L]SHIP-TO ID:<>");
      Ask("[H]<A{2}035206202>", v_.ShipToId);
      EnterShipToId(si_, true);
      if (rt_.InputKeyCode != 0) return false;
      const std::string id = Six(si_.CurrentShipToId);
      InvoiceHeader& h = v_.header;
      // The customer's own ID needs no ship-to record; the sold-to lines are copied and the file
      // is not read.
      if (id == Six(v_.customer.Id)) {
        h.ShipToName = h.SoldToName;
        h.ShipToAddress = h.SoldToAddress;
        h.ShipToZip = h.SoldToZip;
      } else {
        ReadShipTo(si_, false);
        if (si_.RecordFoundFlag == 0) {
          NotFoundAddQuestion(si_, "ADDRESS");
          // Declining to add the address, by No or by a special key, asks for the ID again instead
          // of leaving the invoice.
          if ((rt_.InputKeyCode != 0 && rt_.InputKeyCode != 13) || rt_.YesNoAnswer == 0) continue;
          bool added = false;
          AddShipTo(si_, added);
          if (!added) continue;
          // The new address is read back so that the slot holds its record for the decoding below.
          ReadShipTo(si_, false);
          if (si_.RecordFoundFlag == 0) continue;
        }
        const ShipTo s = DecodeShipTo(rt_.Files.slots[static_cast<std::size_t>(si_.slot.ShipTo)].SlotRecord);
        h.ShipToName = s.Name;
        h.ShipToAddress = s.Address;
        h.ShipToZip = s.Zip;
      }
      // The ID is kept only once its address is in the header, so coming back from the header
      // fields offers the last good choice.
      v_.ShipToId = id;
      // A ship-to chosen from the list stands in its field as well.
      runtime::FieldListInput(rt_, "[H]<A035206!", {&v_.ShipToId});
      return true;
    }
  }

  SIState& si_;
  runtime::RunTimeShareBlock& rt_;
  std::int16_t option_;
  std::string title_;
  EntryValues v_;
};

}  // namespace

// A new Entry is built for each call, so no header, amounts or taken number carries over from one
// option to the next through it.
void InvoiceEntry(SIState& si, std::int16_t option, std::string_view title) { Entry(si, option, title).Run(); }

}  // namespace invoicing
