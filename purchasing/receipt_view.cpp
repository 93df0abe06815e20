// The order view and the line detail of the receipts.

#include "purchasing/receipt_view.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/console/keys.h"
#include "purchasing/po_entry_files.h"
#include "purchasing/po_entry_rules.h"
#include "runtime/field_input.h"
#include "runtime/screen_script.h"
#include "runtime/screen_window.h"
#include "runtime/share_block.h"

namespace purchasing {

namespace {

namespace key = console::key;

// Draws an order's lines for reading only, either three to a screen in one window or a single line
// in another. Both views build their headings and line blocks through the same two helpers, which
// assemble script text from window, row and column numbers, then wait at a one-character prompt.
// How the prompt ended is read from the shared runtime block, whose key code is set back to 0
// before the caller goes on.
constexpr int kViewWindow = 3;
// Both window numbers are also written out in the open, clear and prompt scripts below, so a
// constant and its literals must change together.
constexpr int kDetailWindow = 2;
const std::string kEnterKey = "\x11\xc4\xc4\xd9";  // the Enter key's picture

// Rows and windows take exactly two digits in the scripts, so 3 becomes "03".
std::string Two(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// The headings over the lines, from row `row` of window `window`.
std::string Headings(int window, int row) {
  return "[W" + Two(window) + "M" + Two(row) + "01KL]  TYPE  \xc4\xc4 DEPT/ITEM # \xc4\xc4\xc4[M" + Two(row) +
         "34]QUANTITY[M" + Two(row) + "49L]UNIT COST      TOTAL COST[R]<>";
}

// One line from row `row` of window `window`: number, type, item,
// quantity, unit cost and total; description, units and ratio; vendor
// item number, comment and the units received. "*" marks an added line.
void ShowLine(runtime::RunTimeShareBlock& rt, int window, int row, std::size_t number, const POLine& line) {
  // Works on local copies because the field list takes addresses, while the record stays const. A
  // block fills three rows: row 3 gives 03, 04 and 05.
  const std::string w = "[W" + Two(window) + "]";
  const std::string r0 = Two(row), r1 = Two(row + 1), r2 = Two(row + 2);
  // The first character of the item is its type and the rest its number, so "SAB12" shows as S and
  // AB12.
  std::string type = line.Item.substr(0, 1), item = line.Item.substr(1);
  double quantity = line.QuantityOrdered, cost = line.UnitCost, received = line.QuantityReceived;
  double total = LineTotal(line.QuantityOrdered, line.UnitCost), ratio = line.Ratio;
  std::string description = line.Description, receiving = line.ReceivingUnit, selling = line.SellingUnit,
              vendor_item = line.VendorItemNumber, comment = line.Comment;
  const bool added = line.PrintMark == 'A' || line.PrintMark == 'C';
  runtime::ShowScript(rt, w + "[M" + r0 + "01]" + (number > 0 ? std::to_string(number) + "." : std::string()) +
                              (added ? "[M" + r0 + "30]*" : "") + "[M" + r1 + "01]DESC:[M" + r1 + "30]REC UNIT:[M" +
                              r1 + "46]SELL UNIT:[M" + r1 + "62]RATIO:[M" + r2 + "01]VND ITEM #:[M" + r2 +
                              "31]COMMENT.:[M" + r2 + "61]RECEIVED:<>");
  // Fields and addresses pair up by position, so a field added or moved in the script needs the
  // same change in the list.
  runtime::FieldListInput(rt, w + "[H]<C" + r0 + "0401A" + r0 + "0918Q" + r0 + "3211V" + r0 + "4612Q" + r0 + "6314A" +
                                  r1 + "0720C" + r1 + "4004C" + r1 + "5704Q" + r1 + "6911A" + r2 + "1410A" + r2 +
                                  "4020Q" + r2 + "6811!",
                          {&type, &item, &quantity, &cost, &total, &description, &receiving, &selling, &ratio,
                           &vendor_item, &comment, &received});
}

}  // namespace

void ViewPurchaseOrder(POState& po, const std::string& number) {
  runtime::RunTimeShareBlock& rt = po.rt;
  const std::vector<std::int32_t> at = OrderLinePositions(po, number);
  std::int16_t placed = 0;
  runtime::PopupWindowOpen(rt, "03!0110012480<>", placed);
  // Rounds up, so 7 lines need 3 screens; an order with no lines gives 0 and the window closes at
  // once.
  const std::size_t screens = (at.size() + 2) / 3;
  for (std::size_t screen = 0; screen < screens; ++screen) {
    runtime::ShowScript(rt, "[W03C]<>");
    runtime::ShowScript(rt, Headings(kViewWindow, 1));
    for (std::size_t i = 0; i < 3 && screen * 3 + i < at.size(); ++i) {
      // A line that can't be read leaves its block blank, and the later lines keep their numbers
      // and rows.
      const std::optional<POLine> line = ReadOrderLine(po, at[screen * 3 + i]);
      if (line) ShowLine(rt, kViewWindow, static_cast<int>(3 + 3 * i), screen * 3 + i + 1, *line);
    }
    std::string k = " ";
    rt.FieldCursor = 0;
    runtime::FieldListInput(rt, "[W03M1302H]Screen #: " + std::to_string(screen + 1) + "[M1350H]Press " + kEnterKey +
                                    " to continue...[H]<C{         0}137701>",
                            {&k});
    if (rt.InputKeyCode != 0) break;  // F10 or Escape
  }
  runtime::PopupWindowClose(rt, kViewWindow);
  // Clears the key that ended the view so that it isn't left set for the caller.
  rt.InputKeyCode = 0;
}

void ShowLineDetail(POState& po, const POLine& line) {
  runtime::RunTimeShareBlock& rt = po.rt;
  std::int16_t placed = 0;
  runtime::PopupWindowOpen(rt, "020315012480< LINE ITEM DETAIL >", placed);
  runtime::ShowScript(rt, Headings(kDetailWindow, 1));
  // Number 0 leaves out the line number.
  ShowLine(rt, kDetailWindow, 2, 0, line);
  runtime::ShowScript(rt, std::string("[W02M0501]STOCKED: ") + (line.Stocked == 'Y' ? "YES" : "NO") +
                              "[M0750H]Press " + kEnterKey + " to continue...<>");
  // Only Enter closes it.
  for (;;) {
    std::string k = " ";
    rt.FieldCursor = 0;
    runtime::FieldListInput(rt, "[W02H]<C{          }077701>", {&k});
    // Any other way out of the field brings the prompt up again.
    if (rt.InputKeyCode == 0 && rt.LastKey == key::kEnter) break;
  }
  runtime::PopupWindowClose(rt, kDetailWindow);
  rt.InputKeyCode = 0;
}

// Builds one clear per row, from [M0601K] to [M2101K], without the closing <> so that more script
// can follow.
std::string BelowTheOrder() {
  std::string script;
  for (int row = 6; row <= 21; ++row) script += "[M" + Two(row) + "01K]";
  return script;
}

}  // namespace purchasing
