// The inventory update task of PODUTY1: the choice of one order or all,
// the posting run and the Update Inventory Control Report.

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <utility>
#include <string>

#include "platform/console/keys.h"
#include "purchasing/inventory_update.h"
#include "purchasing/report_columns.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/menu.h"
#include "runtime/print_using.h"
#include "runtime/report_output.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"

namespace purchasing {

namespace {

constexpr std::string_view kTitle = "Update Inventory Control Report";
// Unit costs print through this mask as well as quantities, so both show two decimals and a
// trailing minus when negative.
constexpr std::string_view kQuantity = "########.##-";

std::string Number(double x) { return runtime::FormatUsing(kQuantity, {x}); }

// Prints posted lines as they come in and keeps its own count of printed lines to decide where
// pages break. Nothing is printed before the first posted line, so a task that posts nothing gets
// no heading. One object serves all runs of the task, so the page number and the current order
// carry over from one run to the next. It keeps a reference to the POState, which must outlive it.
class ControlReport {
 public:
  ControlReport(POState& po, bool on) : po_(po), on_(on) {}

  void Line(const PostedLineReport& posted) {
    if (!on_) return;
    runtime::RunTimeShareBlock& rt = po_.rt;
    const std::string order = PONumber(posted.line.Number);
    if (!started_) {
      started_ = true;
      runtime::ReportPageInit(rt, po_.CompanyName, heading_);
      // Set before Heading, which ends by printing the order number.
      order_ = order;
      Heading();
    } else if (order != order_) {
      order_ = order;
      if (runtime::ReportPageLength(rt) - line_ < 6) {
        runtime::PageEject(rt, line_);
        Heading();
      } else {
        OrderLines();
      }
    }
    runtime::ReportPrintLine(rt, ReportColumns({{3, posted.line.Item},
                                           {25, posted.description},
                                           {50, Number(posted.quantity)},
                                           {66, Number(posted.unit_cost)}}));
    ++line_;
    // Breaks as soon as an item leaves fewer than 5 lines, which keeps room for the three closing
    // lines End prints. The new heading repeats the order number, so items carried over stay
    // identified.
    if (runtime::ReportPageLength(rt) - line_ < 5) {
      runtime::PageEject(rt, line_);
      Heading();
    }
  }

  // The end of the report when it was started, and the output closed.
  void End() {
    // End switches the report off when it is done, so a second call, or a Line after it, does
    // nothing.
    if (!on_) return;
    runtime::RunTimeShareBlock& rt = po_.rt;
    if (started_) {
      runtime::ReportPrintLine(rt, "");
      runtime::ReportPrintLine(rt, "");
      runtime::ReportPrintLine(rt, ReportColumns({{25, "*** End of Update Inventory Control Report ***"}}));
      // PageEject is given the line count, so the three closing lines have to be added first.
      line_ = static_cast<std::int16_t>(line_ + 3);
      runtime::PageEject(rt, line_);
    }
    // Runs even when no line was printed, because the output has to be closed either way.
    runtime::ReportTrailer(rt, 25);
    on_ = false;
  }

 private:
  void Heading() {
    runtime::RunTimeShareBlock& rt = po_.rt;
    runtime::SetReportWidth(rt, 80);
    runtime::PrintHeadingLines(rt, 80, kTitle, ++page_, heading_, -1);
    runtime::ReportPrintLine(rt, ReportColumns({{27, "INVENTORY ITEM"}, {48, "NUMBER POSTED"}, {66, "UNIT COST"}}));
    runtime::ReportPrintLine(rt, ReportColumns({{9, "ITEM ID"}, {29, "DESCRIPTION"}, {48, "TO INVENTORY"}, {67, "POSTED"}}));
    runtime::ReportPrintLine(rt, ReportColumns({{3, std::string(19, '-')},
                                           {25, std::string(20, '-')},
                                           {48, std::string(13, '-')},
                                           {64, std::string(13, '-')}}));
    // The count restarts at 8 for the title and column headings, and OrderLines brings it to 11
    // before the first item.
    line_ = 8;
    OrderLines();
  }
  void OrderLines() {
    runtime::RunTimeShareBlock& rt = po_.rt;
    runtime::ReportPrintLine(rt, "");
    runtime::ReportPrintLine(rt, "Purchase Order Number: " + order_);
    runtime::ReportPrintLine(rt, "");
    line_ = static_cast<std::int16_t>(line_ + 3);
  }

  POState& po_;
  bool on_;
  bool started_ = false;
  // Lines printed so far on the current page; whatever prints directly must add to it, or the page
  // breaks drift.
  std::int16_t line_ = 0;
  int page_ = 0;
  std::string heading_;
  std::string order_;
};

// Right-aligned in 14 places with two decimals, so 1234.5 becomes seven blanks and 1234.50 and the
// amounts on the header screen line up.
std::string Amount(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%14.2f", x);
  return buf;
}

// The question of the posting window; true on Yes.
bool ConfirmPosting(POState& po, const std::string& second_line) {
  runtime::RunTimeShareBlock& rt = po.rt;
  rt.ScreenScriptVar.fill("");
  rt.ScreenScriptVar[0] = "[W02M0102KH]Preparing to post all outstanding line items[RM0002]" + second_line +
                          "[RRM0002]Do you wish to continue? (Y/N):[H]<Y{  0*0}003401121>";
  rt.ScreenOption = 0;
  rt.YesNoAnswer = -1;
  runtime::YesNoWindow(rt, "020312161763<>");
  // Leaving the window with a key that sets InputKeyCode counts as No, whatever the answer field
  // holds.
  return rt.InputKeyCode == 0 && rt.YesNoAnswer != 0;
}

// One order: its number, its header shown, the question, the run. Returns
// the number of lines visited.
int UpdateOneOrder(POState& po, ControlReport& report) {
  runtime::RunTimeShareBlock& rt = po.rt;
  const UpdateSlots slots;
  // Every refusal, and a No to the question, comes back to the number prompt. The loop is left by
  // a key that ends the input, which returns 0, or by a posting run.
  for (;;) {
    runtime::ShowScript(rt, "[C]<>");
    std::string number;
    runtime::FieldListInput(rt, "[M0201KL]PURCHASE ORDER #.....:<C{2}022406025>", {&number});
    if (rt.InputKeyCode != 0) return 0;
    const std::size_t last = number.find_last_not_of(' ');
    // A blank field is asked again without a message, and so is a number with characters outside
    // the alphabet below.
    if (last == std::string::npos) continue;
    const std::string order = PONumber(number.substr(0, last + 1));
    if (InvalidCharacters(order, kPONumberAlphabet, 6) != 0) continue;

    runtime::FileSlotEntry& headers = rt.Files.slots[static_cast<std::size_t>(slots.headers)];
    // IsamOperation takes its request from the share block, so the current slot, the key number,
    // the key and the operation code must all be set before the call. It only finds the record;
    // RecordRead then fetches it into SlotRecord for decoding.
    rt.Files.FileSlot = static_cast<std::int16_t>(slots.headers);
    headers.SlotKeyNumber = 1;
    headers.SlotKey = order;
    rt.Files.IsamOpCode = 1;
    runtime::IsamOperation(rt);
    if (rt.StatusWord != 0) {
      ShowPOMessage(po, "", "007");
      continue;
    }
    runtime::RecordRead(rt);
    if (rt.StatusWord != 0) {
      ShowPOMessage(po, "", "008");
      continue;
    }
    const POHeader header = DecodePOHeader(headers.SlotRecord);
    if (header.Status == po_status::kUnused || header.Status == po_status::kClosed) {
      ShowPOMessage(po, "", "034");
      continue;
    }
    runtime::ShowScript(rt, "[M0301L]VENDOR ID............: " + header.VendorId + "[M0401L]AMOUNT ORDERED.......: " +
                                Amount(header.AmountOrdered) + "[M0501L]AMOUNT RECEIVED......: " +
                                Amount(header.AmountReceived) + "[M0601L]AMOUNT BACK-ORDERED..: " +
                                Amount(header.AmountBackOrdered) + "[M0701L]" + std::string(78, '=') + "<>");

    runtime::FileSlotEntry& lines = rt.Files.slots[static_cast<std::size_t>(slots.lines)];
    rt.Files.FileSlot = static_cast<std::int16_t>(slots.lines);
    lines.SlotKeyNumber = 1;
    // The line key is the order number followed by the state, so this lookup succeeds only if the
    // order has a line waiting for the update. An order without one is refused before the question
    // is asked.
    lines.SlotKey = order + line_state::kReceived;
    rt.Files.IsamOpCode = 1;
    runtime::IsamOperation(rt);
    if (rt.StatusWord != 0) {
      ShowPOMessage(po, "", "039");
      continue;
    }
    std::string shown = order;
    // Leading blanks are dropped for the question only; the run below still gets the full key form
    // in order.
    shown.erase(0, shown.find_first_not_of(' '));
    if (!ConfirmPosting(po, "to Inventory for Purchase Order #" + shown + ".")) continue;
    return PostWaitingLines(po, order, po.POOptions[29] == 'Y',
                            [&](const PostedLineReport& r) { report.Line(r); });
  }
}

// A report to the screen shows what a run posted before the menu is drawn
// over it: the user pages past it, and the next run starts a page of its own.
void ShowRunOnScreen(runtime::RunTimeShareBlock& rt) {
  if (rt.report.kind == runtime::ReportKind::kScreen && rt.report.view_unseen) runtime::ReportScreenView(rt);
}

// The file set opened again with the PO options in `mode`. A refusal
// ("090": another program holds them) ends the report and leaves the task
// through the program selections; false then.
bool Reopen(POState& po, ControlReport& report, std::int16_t mode) {
  const std::optional<POOpenFailure> failure = ReopenPOFileTable(po, mode);
  // An empty result means the files are open. After a false return the report is closed and the
  // program switch has been made, so the caller has nothing left to do but return.
  if (!failure) return true;
  report.End();
  ShowPOMessage(po, failure->text, failure->code, failure->prompt);
  ProgramSwitchPO(po);
  return false;
}

}  // namespace

// Each way out passes through ProgramSwitchPO, either here or inside Reopen. The menu repeats
// until something other than its two entries comes back, and written collects whether any run,
// including one finished at the start, posted something.
void UpdateInventory(POState& po) {
  runtime::RunTimeShareBlock& rt = po.rt;
  const TaskReport start = StartTaskReport(po, 3);
  if (start == TaskReport::kTaskEnds) {
    ProgramSwitchPO(po);
    return;
  }
  if (!po.InventoryInterfaced()) {
    ShowPOMessage(po, "", "038");
    ProgramSwitchPO(po);
    return;
  }
  // A run stopped part way is finished before anything else is offered.
  bool written = FinishStoppedUpdate(po);
  ControlReport report(po, start == TaskReport::kReportOn);
  int chosen = 1;
  std::int16_t left_with = 0;
  for (;;) {
    runtime::ShowScript(rt, "[C]<>");
    // The last choice goes back into the menu definition as 01 or 02.
    rt.MenuLines[0] = "{  0*0}01Y" + std::string(chosen == 1 ? "01" : "02") + "032041310670102SA<< SELECT ITEMS TO POST >";
    rt.MenuLines[1] = " S - Items Received For A Specific Purchase Order <120>";
    rt.MenuLines[2] = " A - Items Received For ALL Purchase Orders       <120>";
    rt.MenuLines[3].clear();
    std::int16_t choice = runtime::MenuShow(rt);
    runtime::MenuClose(rt, choice);
    if (choice == 1) {
      chosen = 1;
      // The run stands left of the || on purpose: with written first, a true value would skip the
      // posting. The same holds for the run over all orders below.
      written = UpdateOneOrder(po, report) > 0 || written;
      ShowRunOnScreen(rt);
    } else if (choice == 2) {
      chosen = 2;
      // Every order is posted with the PO options held alone, so that no
      // receipt or other update runs beside it; the menu shares them again.
      runtime::ReleaseLockGroup(rt, 1);
      if (!Reopen(po, report, runtime::open_mode::kExclusive)) return;
      if (ConfirmPosting(po, "to Inventory for ALL open Purchase Orders.")) {
        written = PostWaitingLines(po, "", po.POOptions[29] == 'Y',
                                   [&](const PostedLineReport& r) { report.Line(r); }) > 0 ||
                  written;
        ShowRunOnScreen(rt);
      }
      // Reached after a No as well, so the exclusive hold never lasts into the next menu.
      if (!Reopen(po, report, runtime::open_mode::kKeyed)) return;
    } else {
      left_with = choice;
      break;
    }
  }
  report.End();
  if (po.TaskEndFlags[3] != 'N' && written) {
    const std::int16_t key = rt.InputKeyCode;
    runtime::ShowScript(rt, "[C]<>");
    rt.InputKeyCode = key;
  }
  // Put back after the report and screen calls, so that ProgramSwitchPO sees the key that left the
  // menu.
  rt.InputKeyCode = left_with;
  ProgramSwitchPO(po);
}

}  // namespace purchasing
