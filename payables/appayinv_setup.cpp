// The task entry of the payment selection and its set-up screen.

#include <cstdio>
#include <cstdlib>

#include "payables/appayinv_task.h"
#include "platform/console/keys.h"
#include "runtime/dates.h"
#include "runtime/error_trap.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/key_bar.h"
#include "runtime/numbers.h"
#include "runtime/report_output.h"
#include "runtime/share_block.h"
#include "shared/ap_field_numbers.h"
#include "shared/aplib.h"
#include "shared/aplib_control.h"
#include "shared/aplib_prompts.h"
#include "shared/aplib_report.h"

namespace payables {

namespace {

namespace key = console::key;

constexpr int kOptionsSlot = 2;
constexpr std::string_view kLeaveKeys = "{  0*0}";

bool LeftWith(const runtime::RunTimeShareBlock& rt, int a, int b) { return rt.InputKeyCode == a || rt.InputKeyCode == b; }

// The key bar of the set-up prompts: only F10 leaves for the menu.
struct MenuKeyBar {
  // The legend is copied before ShowKeyBar replaces it. The destructor puts it back however the
  // block is left, so the return and break inside the prompt loops need no clean-up of their own.
  explicit MenuKeyBar(runtime::RunTimeShareBlock& share) : rt(share), saved(share.KeyBarLegend) {
    ShowKeyBar(rt, kMenuKeyBar);
  }
  ~MenuKeyBar() { ShowKeyBar(rt, saved); }
  runtime::RunTimeShareBlock& rt;
  std::string saved;
};

// Reopens the file table with the options file (slot 2) in `mode`. Returns
// the status (5: a file is in use by another program).
std::int16_t ReopenWithOptionsMode(runtime::RunTimeShareBlock& rt, std::int16_t mode) {
  // The mode goes into the slot before the files are closed, so that the opening that follows
  // finds it there.
  rt.Files.slots[kOptionsSlot].SlotOpenMode = mode;
  runtime::CloseFiles(rt);
  return runtime::OpenNamedFile(rt).status;
}

// The invoice display layout's items: field, row, column, width.
struct LayoutLine {
  std::int16_t field, row, column, width;
};
namespace inv = shared::inv;
constexpr std::int16_t Distribution(int first, int line) { return static_cast<std::int16_t>(first + line); }
constexpr LayoutLine kInvoiceDisplay[] = {
    {inv::kDate, 8, 16, 8},
    {inv::kDueDate, 9, 16, 8},
    {inv::kDiscountDate, 10, 16, 8},
    {inv::kGross, 9, 26, 11},
    {inv::kDiscount, 10, 26, 11},
    {inv::kComment, 16, 16, 22},
    {Distribution(inv::kFirstAccount, 0), 10, 53, 6},
    {Distribution(inv::kFirstAmount, 0), 10, 62, 11},
    {Distribution(inv::kFirstAccount, 1), 11, 53, 6},
    {Distribution(inv::kFirstAmount, 1), 11, 62, 11},
    {Distribution(inv::kFirstAccount, 2), 12, 53, 6},
    {Distribution(inv::kFirstAmount, 2), 12, 62, 11},
    {Distribution(inv::kFirstAccount, 3), 13, 53, 6},
    {Distribution(inv::kFirstAmount, 3), 13, 62, 11},
    {Distribution(inv::kFirstAccount, 4), 14, 53, 6},
    {Distribution(inv::kFirstAmount, 4), 14, 62, 11},
    {Distribution(inv::kFirstAccount, 5), 15, 53, 6},
    {Distribution(inv::kFirstAmount, 5), 15, 62, 11},
    {Distribution(inv::kFirstAccount, 6), 16, 53, 6},
    {Distribution(inv::kFirstAmount, 6), 16, 62, 11},
    {Distribution(inv::kFirstAccount, 7), 17, 53, 6},
    {Distribution(inv::kFirstAmount, 7), 17, 62, 11},
    {inv::kAPCode, 15, 16, 1},
    {inv::kAmountToPay, 18, 16, 11},
};
// Five values that are no record fields: credits count and amount,
// payments count and amount, net invoice.
constexpr LayoutLine kDetailSummary[] = {
    {0, 11, 20, 3}, {0, 11, 26, 11}, {0, 12, 20, 3}, {0, 12, 26, 11}, {0, 13, 26, 11},
};
// Row, column and width equal those of the last item of kInvoiceDisplay. Change both together, or
// the amount is handled in one place and displayed in another.
constexpr LayoutLine kAmountToPay[] = {{inv::kAmountToPay, 18, 16, 11}};

// Items are numbered from 1 in the order of `lines`, so reordering a table renumbers its items. A
// position packs row and column as row * 100 + column: row 8, column 16 becomes 816.
void FillLayout(shared::ScreenLayoutTable& layouts, int layout, std::span<const LayoutLine> lines) {
  if (layout < 1 || layout >= shared::kScreenLayouts) {
    std::fputs("screen number error\n", stderr);
    runtime::RaiseError(runtime::error::kIllegalFunctionCall, "screen number error");
  }
  if (lines.size() > static_cast<std::size_t>(shared::kLayoutItemsAtMost)) {
    std::fputs("field count error\n", stderr);
    runtime::RaiseError(runtime::error::kIllegalFunctionCall, "field count error");
  }
  int item = 0;
  for (const LayoutLine& l : lines) {
    shared::LayoutItem& it = layouts.at(layout, ++item);
    it.field = l.field;
    it.position = static_cast<std::int16_t>(l.row * 100 + l.column);
    it.width = l.width;
  }
  // Item 0 is no screen item; its field holds the count, 24 for the invoice display. Items beyond
  // the count are not cleared.
  layouts.at(layout, 0).field = static_cast<std::int16_t>(item);
}

// The blanks after the number wipe the rest of a longer one shown before, and 12 blanks wipe it
// whole when the code has no account. The cash code must be within the account table, 0 to 9; the
// callers admit 1 to 9.
void ShowCashAccountNumber(SelectionTask& task) {
  const std::int32_t account = task.CashAccount();
  shared::ShowText(task.ap.rt, 4, 22, account != 0 ? runtime::NumberText(account) + "     " : std::string(12, ' '));
}

constexpr const char* kSetupFields[] = {
    "N{!2 0}042001301", "Y{!  0}062001302", "D{!  0}082608303", "D{!  0}102308304", "D{!  0}121108305",
};

// kAccepted starts the run, kLeft makes PaymentRunSetup return false, and kAgain starts the screen
// over from the question about an earlier selection.
enum class SetupEnd { kAccepted, kLeft, kAgain };

// The field loop of the set-up screen, from `field`.
SetupEnd SetupFieldLoop(SelectionTask& task, std::string& auto_answer) {
  runtime::RunTimeShareBlock& rt = task.ap.rt;
  PaymentRun& run = task.run;
  // A resumed selection skips the cash code, and with it the account check made at field 1.
  int field = task.resume ? 2 : 1;
  for (;;) {
    const bool autosel = auto_answer == "Y";
    // The date is preset on every entry to field 4, replacing one typed earlier: a beginning date
    // of 1000 offers 1007. This also holds when the field is repeated after message 105.
    if (field == 4) run.ending_discount_date = static_cast<std::int16_t>(run.beginning_discount_date + 7);
    const std::string script = "[H]<" + std::string(kSetupFields[field - 1]) + ">";
    rt.FieldCursor = 0;
    switch (field) {
      case 1: runtime::FieldListInput(rt, script, {&run.cash_code}); break;
      case 2: runtime::FieldListInput(rt, script, {&auto_answer}); break;
      case 3: runtime::FieldListInput(rt, script, {&run.beginning_discount_date}); break;
      case 4: runtime::FieldListInput(rt, script, {&run.ending_discount_date}); break;
      default: runtime::FieldListInput(rt, script, {&run.due_date}); break;
    }
    // Kept in a local because the pick list and the accept prompt below set InputKeyCode again. 0
    // means the field was completed normally and moves forward.
    const int left = rt.InputKeyCode;
    if (field == 1) {
      // F2 or a code of 0 opens the pick list; a cancelled list leaves the code as it was. After
      // F2 the field is asked again with the chosen code in it, while after a 0 the chosen code
      // goes straight on to the checks.
      if (left == key::function_key(2) || run.cash_code == 0) {
        const std::int16_t chosen = ChooseAccountCode(task.ap.rt, task.cash_items, "<Cash Acct.>", 1);
        if (chosen != 0) run.cash_code = chosen;
        runtime::FieldListInput(rt, script + "!", {&run.cash_code});
        if (left == key::function_key(2)) continue;
      }
      // The code indexes the account table, so this must come before ShowCashAccountNumber. It
      // also precedes the tests for the leave keys: whatever key ended the input, a code outside 1
      // to 9 repeats the field.
      if (run.cash_code < 1 || run.cash_code > 9) continue;
      ShowCashAccountNumber(task);
      if (task.CashAccount() == 0) {
        ShowAPMessage(task.ap, "", "022");
        return SetupEnd::kLeft;
      }
    }
    if (field >= 3) {
      const std::int16_t value =
          field == 3 ? run.beginning_discount_date : field == 4 ? run.ending_discount_date : run.due_date;
      if (value == runtime::kNoDate) continue;  // a date must be given
    }
    // Equal dates pass. F10 is let through here because the accept step below makes the same
    // comparison, whichever field F10 was pressed in.
    if (field == 4 && left != key::kF10 && run.ending_discount_date < run.beginning_discount_date) {
      ShowAPMessage(task.ap, "", "105");
      continue;
    }
    const bool forward = left == 0;
    if (left == key::kF10 || (forward && field == 5) || (forward && field == 3 && !autosel)) {
      // Without automatic selection the ending date is not the user's to choose; it is derived
      // again here because the beginning date may have changed since.
      if (!autosel) run.ending_discount_date = static_cast<std::int16_t>(run.beginning_discount_date + 7);
      // The beginning date can be moved after the ending date was entered. With an ending date of
      // 1007, a new beginning date of 1010 and F10, the cursor goes to field 4, which then offers
      // 1017.
      if (autosel && run.ending_discount_date < run.beginning_discount_date) {
        ShowAPMessage(task.ap, "", "105");
        field = 4;
        continue;
      }
      if (left != key::kF10 && forward && field == 3 && !autosel) {
        // Without automatic selection the cursor goes back to the top; the
        // set-up is accepted with F10 only.
        field = NextSetupField(field, true, autosel, task.resume);
        continue;
      }
      std::string answer;
      // Only from the first field does the prompt take the leave keys and show the menu key bar.
      // The bar's block ends with the prompt, so the former legend is back before the loop goes
      // on.
      if (field == 1) {
        MenuKeyBar bar(rt);
        answer = shared::PromptChoice(rt, "Accept (Y/N):", 20, 1, "Y", "YN", kLeaveKeys, "");
      } else {
        answer = shared::PromptChoice(rt, "Accept (Y/N):", 20, 1, "Y", "YN", "", "");
      }
      shared::ShowText(rt, 20, 1, "[KL]");
      // The keys are judged before the answer, since the prompt starts from Y and a key press must
      // not count as acceptance.
      if (LeftWith(rt, key::kF10, key::kShiftF10)) return SetupEnd::kLeft;
      if (BackKey(rt.InputKeyCode) || BackKey(rt.LastKey)) return SetupEnd::kAgain;
      if (answer == "Y") return SetupEnd::kAccepted;
      field = task.resume ? 2 : 1;
      continue;
    }
    // Shift-F10 leaves without the accept prompt. A key that is neither forward nor back falls
    // through below and the same field is asked again.
    if (left == key::kShiftF10) return SetupEnd::kLeft;
    if (forward) {
      field = NextSetupField(field, true, autosel, task.resume);
    } else if (BackKey(left)) {
      field = NextSetupField(field, false, autosel, task.resume);
    }
  }
}

}  // namespace

// The code is read from the first two characters of the chosen line, not from its position, so the
// list may omit unused codes. A choice outside the list gives 0, and so does the empty last line.
std::int16_t ChooseAccountCode(runtime::RunTimeShareBlock& rt, const std::vector<std::string>& items,
                               std::string_view title, int columns) {
  shared::PopUpMenuPlace place;
  place.columns = columns;
  const std::int16_t choice = shared::PopUpMenu(rt, place, items, title, "");
  if (choice < 1 || static_cast<std::size_t>(choice) >= items.size()) return 0;
  // " 1 - 100000" gives 1.
  return static_cast<std::int16_t>(std::atoi(items[static_cast<std::size_t>(choice)].substr(0, 2).c_str()));
}

void BuildSelectionLayouts(shared::ScreenLayoutTable& layouts) {
  FillLayout(layouts, 1, kInvoiceDisplay);
  FillLayout(layouts, 2, kDetailSummary);
  FillLayout(layouts, 3, kAmountToPay);
}

// Both reads fill entries 0 to 10, of which the codes 1 to 9 are kept as accounts. The pick-list
// lines are stored whole, so their positions stay as the read built them.
void LoadSelectionTables(SelectionTask& task) {
  runtime::RunTimeShareBlock& rt = task.ap.rt;
  std::array<double, 11> values{};
  std::vector<std::string> items(11);
  shared::ModuleAccountText(rt, task.ap.fields, values, items);
  shared::ErrorReport(rt);
  for (int k = 1; k <= 9; ++k) task.ap_accounts[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(values[static_cast<std::size_t>(k)]);
  task.ap_items = items;
  // Emptied so that nothing of the A/P accounts shows up among the cash accounts; a cash account
  // of 0 is what the set-up takes as a code without an account.
  values.fill(0);
  items.assign(11, "");
  shared::ModuleAccountText2(rt, task.ap.fields, values, items);
  shared::ErrorReport(rt);
  for (int k = 1; k <= 9; ++k) task.cash_accounts[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(values[static_cast<std::size_t>(k)]);
  task.cash_items = items;
  task.discount_account = static_cast<std::int32_t>(shared::ModuleRecordNumber(rt, task.ap.fields, kOptionsSlot));
  shared::ErrorReport(rt);
  BuildSelectionLayouts(task.layouts);
}

bool PaymentRunSetup(SelectionTask& task) {
  APState& ap = task.ap;
  runtime::RunTimeShareBlock& rt = ap.rt;
  // The options file stays exclusive for the whole task; SelectInvoicesForPayment reopens it in
  // keyed mode at the end, also after a false return from here.
  if (ReopenWithOptionsMode(rt, runtime::open_mode::kExclusive) == 5) {
    ShowAPMessage(ap, "", "106");
    rt.InputKeyCode = key::kF10;
    return false;
  }
  shared::ErrorReport(rt);
  const SelectionControl control = ReadSelectionControl(rt);
  LoadSelectionTables(task);
  // This replaces the whole run, so the control record is put in afterwards. It stands outside the
  // loop: starting the screen over does not reset the run to its defaults.
  task.run = DefaultPaymentRun(ap.RunDateNumber, ap.GenerationCode);
  task.run.control = control;
  task.run.manual_credit_applied = 0;

  for (;;) {
    task.auto_select = false;
    task.resume = false;
    shared::ShowText(rt, 1, 1, "[KL]");
    const EarlierSelection earlier = FindEarlierSelection(rt);
    bool resume = false;
    if (earlier.exists) {
      const std::string date = runtime::DateToText(earlier.date);
      std::string answer;
      for (;;) {
        MenuKeyBar bar(rt);
        answer = shared::PromptChoice(rt, "Work From Selection Made " + date + " (Y/N):", 4, 1, "N", "YN",
                                      kLeaveKeys, "300");
        if (LeftWith(rt, key::kF10, key::kShiftF10)) return false;
        // Any other key code above 1 asks the question again.
        if (rt.InputKeyCode <= 1) break;
      }
      shared::ShowText(rt, 4, 1, "[KL]");
      resume = answer == "Y";
    }
    // Called even when there is no earlier selection or the answer was N. Its result, not the
    // answer, decides whether the run resumes.
    task.resume = TakeEarlierSelection(task.run, earlier, resume);

    runtime::FieldListInput(rt,
                            "[M0401KL]Cash Account Code:[M0601KL]Auto Select (Y/N):"
                            "[M0801KL]Beginning Discount Date:[M1001KL]Ending Discount Date:"
                            "[M1201KL]Due Date:<>",
                            {});
    std::string auto_answer = "N";
    runtime::FieldListInput(rt, "[H]<N042001Y062001D082608D102308D121108!",
                            {&task.run.cash_code, &auto_answer, &task.run.beginning_discount_date,
                             &task.run.ending_discount_date, &task.run.due_date});
    // Guards the table index, as the code need not be set yet. For a resumed selection this is
    // where the account number appears, field 1 being skipped.
    if (task.run.cash_code >= 1 && task.run.cash_code <= 9) ShowCashAccountNumber(task);
    const SetupEnd end = SetupFieldLoop(task, auto_answer);
    if (end == SetupEnd::kLeft) return false;
    if (end == SetupEnd::kAgain) continue;
    task.auto_select = auto_answer == "Y";
    break;
  }
  // Reached only after acceptance, so leaving the screen starts no run.
  StartPaymentRun(rt, ap.fields, task.run, task.auto_select, task.resume);
  return true;
}

// Both refusals come before PaymentRunSetup changes the options file's mode, so they can leave at
// once. From there on, every way out passes through the report end and the reopening at the
// bottom.
void SelectInvoicesForPayment(APState& ap) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  SelectionTask task(ap);
  task.report = ManualCheckReport{};
  // A manual check stopped part way is finished before anything else.
  FinishStoppedManualCheck(task);
  switch (SelectionStartCheck(rt, ap.fields)) {
    case SelectionRefusal::kNoInvoices:
      ShowAPMessage(ap, "", "041");
      rt.LastKey = key::kF10;
      rt.InputKeyCode = key::kF10;
      ProgramSwitchAP(ap);
      return;
    case SelectionRefusal::kChecksWaiting:
      ShowAPMessage(ap, "", "025");
      rt.InputKeyCode = key::kF10;
      ProgramSwitchAP(ap);
      return;
    case SelectionRefusal::kNone:
      break;
  }
  if (PaymentRunSetup(task)) {
    for (;;) {
      runtime::FieldListInput(rt, "[C]<>", {});
      ShowRunTotals(rt, task.run, task.CashAccount());
      // Written on each return to the menu, so the totals of the vendors just handled are stored
      // before the next choice.
      WriteSelectionControl(rt, task.run.control);
      // The choices count from 1, so the first line is an empty filler, and the list ends with an
      // empty line like the account lists.
      const std::vector<std::string> items = {"", "A - All Vendors <306>", "S - Selected Vendors ", ""};
      shared::PopUpMenuPlace place;
      place.top = 9;  // below the totals, which stay in sight
      std::int16_t choice = 0;
      {
        // The block ends before the vendor routines run, so they start with the former key bar.
        MenuKeyBar bar(rt);
        choice = shared::PopUpMenu(rt, place, items, "AS<<Select Vendors>", kLeaveKeys);
      }
      if (choice == key::kF10 || choice == key::kShiftF10) break;
      if (choice == 1) AllVendors(task);
      if (choice == 2) SelectedVendors(task);
    }
  }
  // The report end, the reopening and its message may change the key, so it is kept here and
  // restored for ProgramSwitchAP.
  const std::int16_t leaving_key = rt.InputKeyCode;
  if (task.report.started) {
    shared::PrintReportEnd(rt, task.report.line, "Enter Manual Checks Control Report");
    runtime::ReportTrailer(rt, 0);
  }
  // A file in use is only reported, with the title of the slot the file table stands at; the task
  // still ends normally.
  if (ReopenWithOptionsMode(rt, runtime::open_mode::kKeyed) == 5) {
    const std::string& title = rt.Files.slots[static_cast<std::size_t>(rt.Files.FileSlot)].SlotTitle;
    ShowAPMessage(ap, title + " in use by another program.");
  }
  // Cleared so that a status left by the reopening is not carried into the next program.
  rt.StatusWord = 0;
  rt.InputKeyCode = leaving_key;
  ProgramSwitchAP(ap);
}

}  // namespace payables
