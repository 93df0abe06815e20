/*
 * Prompts for a vendor, a vendor range or an invoice and looks the answer up by key. A prompt runs
 * its field through FieldListInput, branches on InputKeyCode, offers a list for F2 or a blank
 * entry, then searches the file. Results travel through the share block: InputKeyCode and LastKey
 * tell how the user left, and the slot's SlotKey where the search stopped, so they must be read
 * before the next input or file operation. SelectVendorRange calls EnterVendorRange, which calls
 * EnterVendorId for both of its prompts.
 */
#include "shared/aplib_entry.h"

#include "shared/ap_field_numbers.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/message_box.h"
#include "runtime/numbers.h"
#include "runtime/share_block.h"
#include "shared/aplib.h"
#include "shared/aplib_control.h"
#include "shared/aplib_detail.h"
#include "shared/aplib_picklist.h"
#include "shared/aplib_prompts.h"
#include "shared/ccexlook.h"

namespace shared {
namespace {

namespace vend = shared::vend;

// Escape is its ASCII code; the others are 256 plus the PC scan code, as F2: 256 + 60 = 316. They
// are all above 1, which the tests of InputKeyCode > 1 rely on.
constexpr std::int16_t kEscape = 27;
constexpr std::int16_t kShiftTab = 271;
constexpr std::int16_t kUp = 328;
constexpr std::int16_t kDown = 336;
constexpr std::int16_t kF2 = 316;
constexpr std::int16_t kF10 = 324;
constexpr std::int16_t kShiftF10 = 349;
constexpr int kWideVendorListField = 36;

std::string TwoDigits(int n) { return runtime::ZeroPad(static_cast<std::int16_t>(n), 2); }

bool Blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// Leaves the script open at "<": the caller adds the field and then ">" or "!". Row 5, column 10
// and "Vendor ID: " give "[M0510KL]Vendor ID: [H]<".
std::string Head(std::string_view prefix, int row, int column, std::string_view label) {
  return std::string(prefix) + "[M" + TwoDigits(row) + TwoDigits(column) + "KL]" + std::string(label) + "[H]<";
}

void Message(runtime::RunTimeShareBlock& rt, std::string_view code) {
  rt.MessageCode = std::string(code);
  rt.MessageText.clear();
  rt.MessagePrompt = rt.EnterPrompt.empty() ? std::string(runtime::kEnterPrompt) : rt.EnterPrompt;
  runtime::ShowMessageBox(rt);
}

// Column starts are 1-based places in the vendor record, 0 marking an unused column. The wide form
// shows 68 characters of columns instead of 31, so its window has to begin at screen column 1.
ListSpec VendorListSpec(const FieldTable& table, std::string_view options) {
  ListSpec spec;
  spec.column_start = {1, 7, 0, 0, 0, 0};
  spec.column_length = {6, 25, 0, 0, 0, 0};
  spec.left = 16;
  if (GetField(table, kOptionsSlot, kWideVendorListField, options) == "Y") {
    spec.column_start = {1, 7, 32, 117, 0, 0};
    spec.column_length = {6, 25, 23, 14, 0, 0};
    spec.left = 1;
  }
  spec.key_start = 1;
  spec.key_length = 6;
  spec.key_number = 1;
  spec.top = 2;
  spec.rows = 12;
  spec.file_slot = kVendorSlot;
  return spec;
}

// Decides whether a failed search deserves message 019. The starting prompt counts Up as leaving,
// the ending prompt Down.
bool BackedOut(std::int16_t key, bool down_instead_of_up) {
  return key == kEscape || key == kShiftTab || key == (down_instead_of_up ? kDown : kUp);
}

// Reads the record the slot stands on, so it must follow a successful search directly. Column 27
// is the first one behind the ID on both prompts: 1 + 20 + 6 and 3 + 18 + 6.
void ShowName(runtime::RunTimeShareBlock& rt, const FieldTable& table, int row) {
  runtime::RecordRead(rt);
  ErrorReport(rt);
  const std::string name = GetField(table, kVendorSlot, vend::kName, rt.Files.slots[kVendorSlot].SlotRecord);
  runtime::FieldListInput(rt, "[M" + TwoDigits(row) + "27KL]- " + name + "<>", {});
}

}  // namespace

std::int16_t EnterVendorId(runtime::RunTimeShareBlock& rt, const FieldTable& table, std::string_view options,
                           std::string& vendor, int row, int column, std::string_view label, std::string_view prefix) {
  // An ID of another length is replaced by blanks, not padded, so "V002" is lost as a default
  // while "V002  " is kept.
  if (vendor.size() != 6) vendor.assign(6, ' ');
  const std::string field =
      FieldSpec(table, kVendorSlot, 1, row, column + static_cast<int>(label.size()), 6, "", 17);
  const std::string head = Head(prefix, row, column, label);
  rt.FieldNumber = 1;
  rt.FieldCursor = 0;
  runtime::FieldListInput(rt, head + field + ">", {&vendor});
  const std::int16_t key = rt.InputKeyCode;
  if (key == kEscape || key == kShiftTab || key == kUp || key == kF10 || key == kShiftF10) return 0;

  if (key == kF2 || Blank(vendor)) {
    std::int16_t result = 0;
    // The bound of one character 255 sorts after any ID that begins with a lower one, so the list
    // can run to the end of the file.
    ListWindow(rt, VendorListSpec(table, options), vendor, "", std::string(1, '\xFF'), "Select Vendor", result);
    if (rt.InputKeyCode == 2) {
      vendor.assign(6, ' ');
      rt.LastKey = kEscape;
      return kListLeft;
    }
    vendor = rt.Files.slots[kVendorSlot].SlotKey;
    vendor.resize(6, ' ');
    runtime::FieldListInput(rt, head + field + "!", {&vendor});
  }
  // An ID was given, so InputKeyCode is 0 whatever the search finds; the returned status alone
  // tells a missing vendor. A vendor picked from the list is searched again too, which sets the
  // slot by key 1.
  rt.InputKeyCode = 0;
  rt.Files.FileSlot = kVendorSlot;
  runtime::FileSlotEntry& slot = rt.Files.slots[kVendorSlot];
  slot.SlotKeyNumber = 1;
  slot.SlotKey = vendor;
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  // Up to 105 the status is an ordinary answer, such as 103 past the last key or 105 between two
  // keys.
  if (rt.StatusWord > 105) ErrorReport(rt);
  return rt.StatusWord;
}

void EnterInvoiceId(runtime::RunTimeShareBlock& rt, const FieldTable& table, int row, int column,
                    std::string_view label, std::string_view vendor, std::string& invoice, std::string& record,
                    bool must_be_new, std::string_view kinds, std::string_view title) {
  if (invoice.size() != 23) invoice.resize(23, ' ');
  const int at = column + static_cast<int>(label.size());
  const std::string field = FieldSpec(table, kInvoiceSlot, 2, row, at, 23, title.empty() ? "" : "2", 200);
  const std::string head = Head("", row, column, label);
  const std::string v(vendor);
  for (;;) {
    rt.FieldNumber = 1;
    rt.FieldCursor = 0;
    runtime::FieldListInput(rt, head + field + ">", {&invoice});
    const std::int16_t key = rt.InputKeyCode;
    if (key == kEscape || key == kUp || key == kShiftTab) {
      rt.InputKeyCode = 2;
      return;
    }
    if (key == kF10 || key == kShiftF10) return;
    if (key == kF2 || Blank(invoice)) {
      if (title.empty() || kinds.empty()) continue;
      rt.Files.FileSlot = kInvoiceSlot;
      KeyedPickRequest request;
      // The box spans row to row + 11 and 41 columns from the field. Row 6 with the field at
      // column 19 gives "06191759".
      request.spec = "01Y00021" + TwoDigits(row) + TwoDigits(at) + TwoDigits(row + 11) + TwoDigits(at + 40) +
                     "01@@< " + std::string(title) + " >";
      // The key is vendor (6), kind (1) and invoice number (23), so the number starts at place 8
      // and `vendor` must be 6 characters long. The kinds must ascend, as the first and last of
      // them bound the list.
      request.start_key = v + kinds.front();
      request.bound = v + kinds.back();
      request.key_part_start = 8;
      request.key_part_length = 23;
      request.rows = 12;
      std::int16_t result = 0;
      const std::string chosen = KeyedPickList(rt, request, result);
      if (rt.InputKeyCode == 2) return;
      invoice = chosen;
      invoice.resize(23, ' ');
      runtime::FieldListInput(rt, head + field + "!", {&invoice});
    }
    rt.Files.FileSlot = kInvoiceSlot;
    runtime::FileSlotEntry& slot = rt.Files.slots[kInvoiceSlot];
    bool found = false;
    // The first kind that has the number wins. Stopping there matters: another search would move
    // the slot off the record that is read below.
    for (const char k : kinds) {
      slot.SlotKeyNumber = 1;
      slot.SlotKey = v + k + invoice;
      rt.Files.IsamOpCode = 1;
      runtime::IsamOperation(rt);
      if (rt.StatusWord > 105) ErrorReport(rt);
      if (rt.StatusWord == 0) {
        found = true;
        break;
      }
    }
    rt.InputKeyCode = 0;
    if (must_be_new) {
      if (!found) return;
      Message(rt, "023");
      continue;
    }
    if (!found) {
      Message(rt, "020");
      continue;
    }
    runtime::RecordRead(rt);
    ErrorReport(rt);
    record = slot.SlotRecord;
    rt.InputKeyCode = 0;
    return;
  }
}

std::int16_t EnterVendorRange(runtime::RunTimeShareBlock& rt, const FieldTable& table, std::string_view options,
                              std::string& vendor, std::string& start, std::string& end, int row,
                              std::string_view keys) {
  // One prompt, asked until the vendor is found or the user backs out.
  auto ask = [&](int at_row, int column, std::string_view label, bool down_instead_of_up) -> bool {
    for (;;) {
      const std::int16_t status = EnterVendorId(rt, table, options, vendor, at_row, column, label, keys);
      // This test must come before the one for 0, because EnterVendorId returns 0 for an exit key
      // as well as for a vendor found.
      if (status == kListLeft || rt.InputKeyCode > 1) return false;
      if (status == 0) return true;
      if (!Blank(vendor) && !BackedOut(rt.LastKey, down_instead_of_up)) Message(rt, "019");
      // Offers the key where the search stopped as the next default.
      vendor = rt.Files.slots[kVendorSlot].SlotKey.substr(0, 6);
    }
  };
  // Leaving the ending prompt leads back to the starting one; leaving that one returns 0. `start`
  // is set once its vendor is found, `end` after the order check.
  for (;;) {
    if (!ask(row, 1, "Starting Vendor ID: ", false)) return 0;
    start = rt.Files.slots[kVendorSlot].SlotKey;
    ShowName(rt, table, row);
    if (!ask(row + 2, 3, "Ending Vendor ID: ", true)) continue;
    const std::string found = rt.Files.slots[kVendorSlot].SlotKey;
    // Equal IDs pass, giving a range of one vendor.
    if (start > found) {
      Message(rt, "073");
      vendor = start;
      continue;
    }
    end = found;
    ShowName(rt, table, row + 2);
    rt.InputKeyCode = 0;
    return -1;
  }
}

void SelectVendorRange(runtime::RunTimeShareBlock& rt, const FieldTable& table, std::string_view options,
                       std::string& start, std::string& end, int row, std::string_view keys) {
  for (;;) {
    runtime::FieldListInput(rt, "[M" + TwoDigits(row) + "01K]<>", {});
    rt.Files.FileSlot = kVendorSlot;
    runtime::FileSlotEntry& slot = rt.Files.slots[kVendorSlot];
    slot.SlotKeyNumber = 1;
    rt.Files.IsamOpCode = 0;
    runtime::IsamOperation(rt);
    // Without vendors `first` is empty, and the choice of all vendors then gives an empty start
    // and end.
    const std::string first = rt.StatusWord == 0 ? slot.SlotKey : std::string();
    PopUpMenuPlace place;
    place.window = 3;
    place.flag = true;
    place.default_item = 0;
    place.style = 3;
    place.spacing = 2;
    place.columns = 1;
    const std::string items[] = {"", "A - All Vendors <055>", "R - Range Of Vendors ", ""};
    const std::int16_t choice = PopUpMenu(rt, place, items, "AR<<Select Vendors>", keys);
    if (choice == 1) {
      start = first;
      end = std::string(first.size(), '\xFF');
      rt.InputKeyCode = 0;
      return;
    }
    if (choice == 2) {
      std::string vendor = first;
      if (EnterVendorRange(rt, table, options, vendor, start, end, row, "{2}") == -1) return;
      continue;
    }
    // A menu that was left is reported as Escape, so callers need not know 201.
    rt.LastKey = choice == kListLeft ? kEscape : choice;
    return;
  }
}

}  // namespace shared
