/*
 * Lets the user type, confirm and add one new ship-to address in a popup. The two IDs come from
 * the invoice state, and the six address fields are edited in a loop that ends with F8 or with one
 * attempt to add the record. The window is closed on each way out, and `added` starts true and is
 * cleared on F8 or a failed add.
 */
#include "invoicing/sishpfly.h"

#include "invoicing/si_dialogs.h"
#include "invoicing/si_records.h"
#include "platform/console/keys.h"
#include "runtime/error_trap.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/message_box.h"
#include "runtime/record_bytes.h"
#include "runtime/screen_script.h"
#include "runtime/screen_window.h"
#include "runtime/share_block.h"
#include "runtime/text.h"

namespace invoicing {

namespace {

constexpr int kWindow = 8;

// True for a key code other than 0 and 13, so a "yes" ended by such a key does not accept the
// address.
bool Special(std::int16_t key) { return key != 0 && key != 13; }

}  // namespace

void AddShipTo(SIState& si, bool& added) {
  runtime::RunTimeShareBlock& rt = si.rt;
  added = true;
  std::int16_t placed = 0;
  runtime::PopupWindowOpen(rt, "080107351879<>", placed);
  ShipTo s = DecodeShipTo(std::string(kShipToLength, ' '));
  std::string customer = runtime::PaddedText(si.CurrentCustomerId, 6);
  std::string ship_to = runtime::PaddedText(si.CurrentShipToId, 6);
  // The IDs are shown as fields, not as script text: an ID may hold any
  // character the user typed.
  runtime::ShowScript(rt,
                      "[W08M0102KL]CUST. ID:[M0120]SHIP-TO ID:[RRM0002]Name.........:[RM0002]Address 1....:"
                      "[RM0002]Address 2....:[RM0002]City, State..:[RM0002]ZIP Code.....:[RM0002]Telephone....:<>");
  runtime::FieldListInput(rt, "[W08H]<A011206A013206!", {&customer, &ship_to});
  // `s` lives outside the loop, so declining the prompt brings back the address as typed.
  for (;;) {
    rt.FieldCursor = 0;
    runtime::FieldListInput(rt,
                            "[W08H]<A{  80}031725000A{  80}041725000A{  80}051725000A{  80}061725000"
                            "A{  80}071710000A{  80}081712000>",
                            {&s.Name, &s.Address[0], &s.Address[1], &s.Address[2], &s.Zip, &s.Telephone});
    const std::int16_t key = rt.InputKeyCode;
    if (key == console::key::function_key(8)) {
      added = false;
      runtime::PopupWindowClose(rt, kWindow);
      return;
    }
    if (key != console::key::kF10) continue;
    rt.ScreenScriptVar.fill("");
    rt.ScreenScriptVar[0] = "[W08M1001L]ACCEPT (Y/N):[H]<Y001501000>";
    rt.ScreenOption = 0;
    // Starts non-zero, so the answer counts as yes unless the input sets it to 0.
    rt.YesNoAnswer = -1;
    runtime::InputYesNoField(rt);
    if (Special(rt.InputKeyCode) || rt.YesNoAnswer == 0) continue;
    s.CustomerId = customer;
    s.ShipToId = ship_to;
    runtime::FileSlotEntry& slot = rt.Files.slots[static_cast<std::size_t>(si.slot.ShipTo)];
    // RecordAdd receives only `rt`, so slot number, key number, key and record must be in place
    // before it.
    rt.Files.FileSlot = static_cast<std::int16_t>(si.slot.ShipTo);
    slot.SlotKeyNumber = 1;
    slot.SlotKey = s.Key();
    slot.SlotRecord = EncodeShipTo(s);
    runtime::RecordAdd(rt);
    // Kept because later calls share `rt`; it is put back after the message.
    const std::int16_t status = rt.StatusWord;
    runtime::PopupWindowClose(rt, kWindow);
    if (status == 0) return;
    added = false;
    if (status != 125) FileFailure(si, si.slot.ShipTo);
    // Another program added this ship-to ID while the address was typed:
    // nothing of this window was written.
    Tell(si, "", "Ship-to ID " + runtime::TrimRight(ship_to) + " of customer " + runtime::TrimRight(customer) +
                     " was added by another program meanwhile.  Nothing was written.");
    rt.StatusWord = status;
    return;
  }
}

}  // namespace invoicing
