// The point-of-sale data screen of an inventory item.

#include "shared/inposdat.h"

#include <array>
#include <utility>

#include "platform/console/cp437.h"
#include "platform/console/keys.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/hand_over.h"
#include "runtime/message_box.h"
#include "runtime/screen_script.h"
#include "runtime/screen_window.h"
#include "runtime/share_block.h"
#include "shared/aplib_prompts.h"

namespace shared {

namespace key = console::key;

// A bubble sort that swaps whole pairs, so a price stays with its quantity. Both swap conditions
// need a positive right-hand quantity, so a zero never moves ahead of a positive one, and equal
// quantities keep their order. Quantities 10, 0, 5, 0, 1 become 10, 5, 0, 1, 0 after the first
// pass and 1, 5, 10, 0, 0 at the end.
void SortPriceBreaks(SupplementalItem& item) {
  auto& b = item.Breaks;
  int m = kPriceBreaks;
  for (;;) {
    int last_swap = 0;
    for (int j = 1; j < m; ++j) {
      PriceBreak& p = b[static_cast<std::size_t>(j - 1)];
      PriceBreak& q = b[static_cast<std::size_t>(j)];
      const bool swap = (p.Quantity > q.Quantity && q.Quantity > 0) || (p.Quantity == 0 && q.Quantity > 0);
      if (swap) {
        std::swap(p, q);
        last_swap = j;
      }
    }
    if (last_swap == 0) return;
    // Everything from the last swap onward is already in place, so the next pass stops short of
    // it. last_swap is below m, so m shrinks on every pass and the loop must end.
    m = last_swap;
  }
}

bool InInventoryModule(const runtime::RunTimeShareBlock& rt) {
  return runtime::HandOverCut(rt.HandOver, runtime::handover::kModulePrefix) == "IN";
}

namespace {

void Say(runtime::RunTimeShareBlock& rt, std::string_view text) {
  rt.MessageCode.clear();
  rt.MessageText = std::string(text);
  rt.MessagePrompt = rt.EnterPrompt;
  runtime::ShowMessageBox(rt);
}

// Two digits hold for 0 to 99 only: 5 gives "05", but 100 would give three digits and shift the
// fixed-width parts that FieldItem joins.
std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Where field f (1-22) stands and what it holds.
struct PosField {
  char type;
  int row, column, length;
};

// Fields 5 to 14 alternate quantity and price, one pair a row: field 8 gives pair (8 - 5) / 2 = 1
// with remainder 1, so the second price, at row 11, column 35. The numbering must match
// PosValues::Ref, and f must not exceed 22, or the last line reads past kTaxColumns.
PosField FieldAt(int f) {
  if (f <= 3) return {'C', 5 + f, 13, 4};
  if (f == 4) return {'Y', 7, 75, 1};
  if (f <= 14) {
    const int pair = (f - 5) / 2;
    return (f - 5) % 2 == 0 ? PosField{'Q', 10 + pair, 12, 12} : PosField{'Q', 10 + pair, 35, 14};
  }
  if (f <= 19) return {'C', 10 + (f - 15), 64, 10};
  static constexpr int kTaxColumns[] = {13, 40, 67};
  return {'C', 17, kTaxColumns[f - 20], 1};
}

// Joins type, optional key set, row, column and length without separators: field 8 with no keys
// gives "Q113514".
std::string FieldItem(int f, std::string_view keys) {
  const PosField p = FieldAt(f);
  return std::string(1, p.type) + std::string(keys) + Two(p.row) + Two(p.column) + Two(p.length);
}

// The 22 editable values of a record.
struct PosValues {
  // The one-character flags of the record are held as strings here, because Ref hands out pointers
  // to strings and doubles for the input routine to work on.
  std::string department, klass, sub_class, print;
  std::array<double, kPriceBreaks> quantity{}, price{};
  std::array<std::string, kCategories> category;
  std::array<std::string, 3> tax;

  explicit PosValues(const SupplementalItem& s)
      : department(s.Department), klass(s.Class), sub_class(s.SubClass), print(1, s.PrintExtended),
        category(s.Categories), tax{std::string(1, s.CityTax), std::string(1, s.CountyTax), std::string(1, s.StateTax)} {
    for (int k = 0; k < kPriceBreaks; ++k) {
      quantity[static_cast<std::size_t>(k)] = s.Breaks[static_cast<std::size_t>(k)].Quantity;
      price[static_cast<std::size_t>(k)] = s.Breaks[static_cast<std::size_t>(k)].Price;
    }
  }
  // Writes back only the values edited here, so the rest of the record, such as ItemKey, keeps
  // what it had. Anything but exactly "Y" in print becomes 'N', and an emptied tax code becomes a
  // blank instead of being indexed.
  void Into(SupplementalItem& s) const {
    s.Department = department;
    s.Class = klass;
    s.SubClass = sub_class;
    s.PrintExtended = print == "Y" ? 'Y' : 'N';
    for (int k = 0; k < kPriceBreaks; ++k) {
      s.Breaks[static_cast<std::size_t>(k)] = {quantity[static_cast<std::size_t>(k)], price[static_cast<std::size_t>(k)]};
    }
    s.Categories = category;
    s.CityTax = tax[0].empty() ? ' ' : tax[0][0];
    s.CountyTax = tax[1].empty() ? ' ' : tax[1][0];
    s.StateTax = tax[2].empty() ? ' ' : tax[2][0];
  }
  // The pointers lead into this object, so it must outlive the input call that uses them. Field 13
  // gives quantity[4] and field 14 price[4], the last pair.
  runtime::FieldRef Ref(int f) {
    if (f == 1) return &department;
    if (f == 2) return &klass;
    if (f == 3) return &sub_class;
    if (f == 4) return &print;
    if (f <= 14) {
      const std::size_t pair = static_cast<std::size_t>((f - 5) / 2);
      return (f - 5) % 2 == 0 ? &quantity[pair] : &price[pair];
    }
    if (f <= 19) return &category[static_cast<std::size_t>(f - 15)];
    return &tax[static_cast<std::size_t>(f - 20)];
  }
};

std::string Prefix(bool in_window) { return in_window ? "[W02]" : "[W00]"; }

void ShowValues(runtime::RunTimeShareBlock& rt, const ItemMaster& item, const SupplementalItem& sup, bool in_window) {
  const std::string p = Prefix(in_window);
  std::string id = sup.ItemKey, description = item.Description, location = item.Location;
  runtime::FieldListInput(rt, p + "[L]<A031819A035820A041808!", {&id, &description, &location});
  // A scratch copy: the field list needs pointers it may write through, while sup is const here.
  PosValues v(sup);
  std::string list = p + "[L]<";
  std::vector<runtime::FieldRef> refs;
  for (int f = 1; f <= 22; ++f) {
    // The list text and refs are matched by position, so both must grow in the same field order.
    list += FieldItem(f, "");
    refs.push_back(v.Ref(f));
  }
  runtime::FieldListInput(rt, list + "!", refs);
}

// The label positions here and the field positions in FieldAt must be changed together:
// "DEPARTMENT:" starts at row 6, column 1, and its field stands at row 6, column 13.
void DrawScreen(runtime::RunTimeShareBlock& rt, bool in_window) {
  const std::string p = Prefix(in_window);
  const std::string rule(static_cast<std::size_t>(in_window ? 78 : 80), static_cast<char>(0xC4));
  runtime::ShowScript(rt, p + "[C][M0127H]POINT-OF-SALE INFORMATION<>");
  runtime::ShowScript(rt, p + "[M0301L]ITEM ID (SKU #): [M0340]ITEM DESCRIPTION:[M0401]LOCATION:<>");
  runtime::ShowScript(rt, p + "[M0501L]" + rule + "<>");
  runtime::ShowScript(rt, p + "[M0601L]DEPARTMENT:[M0701]CLASS:[M0740]PRINT EXTENDED DESCRIPTION? (Y/N):"
                              "[M0801] SUB-CLASS:<>");
  runtime::ShowScript(rt, p + "[M0901L]" + rule + "<>");
  runtime::ShowScript(rt, p + "[M1001L]QTYS:   1.[M1108]2.[M1208]3.[M1308]4.[M1408]5.[M1027]PRICES:[M1052]CATEGORIES:<>");
  runtime::ShowScript(rt, p + "[M1501L]" + rule + "<>");
  runtime::ShowScript(rt, p + "[M1607L]CITY TAX TABLE[M1633]COUNTY TAX TABLE[M1660]STATE TAX TABLE<>");
}

bool Back(int code) { return code == key::kEscape || code == key::kUp || code == key::kShiftTab; }

// The record of `slot` under key 1 = `key` padded to `length` exists.
bool KeyExists(runtime::RunTimeShareBlock& rt, int slot, std::string key, std::size_t length) {
  // An out-of-range slot or one with no open handle counts as "not found", and no file operation
  // is tried on it.
  if (slot < 1 || slot > runtime::kFileSlotCount || rt.Files.slots[static_cast<std::size_t>(slot)].SlotHandle == 0) {
    return false;
  }
  key.resize(length, ' ');
  // FileSlot is left on this slot afterwards, so code that next works on another file must set it
  // again.
  rt.Files.FileSlot = static_cast<std::int16_t>(slot);
  runtime::FileSlotEntry& s = rt.Files.slots[static_cast<std::size_t>(slot)];
  s.SlotKeyNumber = 1;
  s.SlotKey = key;
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  // Operation 1 also succeeds in positioning on a greater key, with a status other than 0. Only
  // status 0 means that the key itself was found.
  return rt.StatusWord == 0;
}

}  // namespace

// Edits a copy of the values one field at a time and looks at the ending key after each. The copy
// goes into sup only after the loop, so F8 in a field returns with sup unchanged.
void EditPointOfSaleFields(runtime::RunTimeShareBlock& rt, int slot, const ItemMaster& item, SupplementalItem& sup,
                           bool in_window) {
  const bool inventory = InInventoryModule(rt);
  // Fields 1, 2 and 20 to 22 are checked against files at slot + 1 to slot + 3, which are open
  // only under the inventory module. The range 3 to 19 leaves out all fields that need them.
  const int first = inventory ? 1 : 3;
  const int last = inventory ? 22 : 19;
  const std::string p = Prefix(in_window);
  PosValues v(sup);
  int f = first;
  for (;;) {
    rt.FieldCursor = 0;
    runtime::FieldListInput(rt, p + "[L]<" + FieldItem(f, "{2 8 0}") + ">", {v.Ref(f)});
    const int code = rt.InputKeyCode;
    // Tested before the checks below, so the user can leave even from a field whose value would be
    // refused. The caller recognises this exit by F8 in LastKey together with 2 in InputKeyCode.
    if (code == key::function_key(8)) {
      rt.LastKey = key::function_key(8);
      rt.InputKeyCode = 2;
      return;
    }
    bool ok = true;
    if (code == key::function_key(2) && f >= 15 && f <= 19) {
      // The categories come from the store file, which only the inventory
      // programs open.
      Say(rt, "Error reading Point of Sale Store file.");
      continue;
    }
    // With slot 5, departments are looked up in slot 6 and classes in slot 8, under a key of 4
    // characters.
    if ((f == 1 || f == 2) && (code == key::function_key(2) || !KeyExists(rt, slot + (f == 1 ? 1 : 3),
                                                                          f == 1 ? v.department : v.klass, 4))) {
      Say(rt, std::string("This Point of Sale ") + (f == 1 ? "department" : "class") + " does not exist.");
      ok = false;
    }
    if (f >= 5 && f <= 14) {
      const std::size_t pair = static_cast<std::size_t>((f - 5) / 2);
      const bool is_quantity = (f - 5) % 2 == 0;
      // Zero is allowed and marks an unused break. Negative quantities must be kept out because
      // SortPriceBreaks only orders positive ones and zeros.
      if ((is_quantity ? v.quantity[pair] : v.price[pair]) < 0) {
        Say(rt, std::string("You cannot enter a negative value for a ") +
                    (is_quantity ? "quantity level" : "price level") + " field.");
        ok = false;
      }
    }
    if (f >= 20) {
      const std::string& code_text = v.tax[static_cast<std::size_t>(f - 20)];
      // An exempt item may hold only "0", which PointOfSaleItemData has already set, so walking
      // through the fields unchanged passes. For other items the code must exist in slot + 2 as a
      // one-character key.
      if (item.TaxStatus == 'E' && code_text != "0") {
        Say(rt, "This item is a tax exempt item.  You cannot assign a tax code to a tax exempt item.");
        ok = false;
      } else if (item.TaxStatus != 'E' && !KeyExists(rt, slot + 2, code_text, 1)) {
        Say(rt, "This is an invalid tax code.");
        ok = false;
      }
    }
    // A refused value keeps the user on the same field, whichever key ended the input, including
    // F10 and the keys that go back.
    if (!ok) continue;
    if (code == key::kF10) {
      const std::string answer =
          PromptChoice(rt, "Accept? (Y/N):", in_window ? 18 : 20, 1, "Y", "YN", p, "");
      ShowText(rt, in_window ? 18 : 20, 1, p + "[KL]");
      if (rt.LastKey == key::function_key(8) || answer == "Y") break;
      // Answering "N" returns to the first field with everything typed so far still in v.
      f = first;
      continue;
    }
    // Movement wraps at both ends of the permitted range: outside the inventory module, Up on
    // field 3 goes to 19 and Enter on 19 goes to 3. Codes that match neither branch stay on the
    // field.
    if (Back(code)) {
      f = f == first ? last : f - 1;
    } else if (code <= 1) {
      f = f == last ? first : f + 1;
    }
  }
  v.Into(sup);
  // Sorted only once editing is over, so the rows do not jump about while the user types.
  SortPriceBreaks(sup);
}

void PointOfSaleItemData(runtime::RunTimeShareBlock& rt, int slot, const std::string& master,
                         std::string& supplemental, std::int16_t window, std::int16_t new_record, std::int16_t mode,
                         std::int16_t& changed) {
  const ItemMaster item = DecodeItemMaster(master);
  if (item.ComponentItem == 'N') return;
  const bool in_window = window == -1;
  SupplementalItem sup = new_record == -1 ? NewSupplementalItem(item) : DecodeSupplementalItem(supplemental);
  // Comes before the snapshot below, so this zeroing alone does not count as a change by the user.
  if (item.TaxStatus == 'E') sup.CityTax = sup.CountyTax = sup.StateTax = '0';
  const std::string before = EncodeSupplementalItem(sup);
  DrawScreen(rt, in_window);
  ShowValues(rt, item, sup, in_window);
  const std::string p = Prefix(in_window);
  rt.InputKeyCode = 0;
  if (mode == kPosEdit) {
    // A new record goes straight to the fields. An existing one is first offered for acceptance,
    // and only "N" opens it for editing.
    bool edit = new_record == -1;
    if (!edit) {
      const std::string answer = PromptChoice(rt, "Accept? (Y/N):", in_window ? 18 : 20, 1, "Y", "YN", p, "");
      if (rt.InputKeyCode > 1) {
        rt.InputKeyCode = 2;
        return;
      }
      edit = answer == "N";
    }
    if (edit) EditPointOfSaleFields(rt, slot, item, sup, in_window);
    // Both values are needed, since LastKey alone could be left from an earlier key. The
    // supplemental argument has not been written yet, so the caller keeps its own record.
    if (rt.LastKey == key::function_key(8) && rt.InputKeyCode == 2) return;
    const std::string after = EncodeSupplementalItem(sup);
    // changed is set to -1 here but never cleared, so the caller must start it at 0.
    if (after != before) changed = -1;
    supplemental = after;
    if (!InInventoryModule(rt)) {
      // The Enter that closes the notice passes through the same input routine, so LastKey is
      // saved and put back for the caller.
      const int last_key = rt.LastKey;
      std::int16_t placed = 0;
      runtime::PopupWindowOpen(rt, "031014052275< PLEASE NOTE >", placed);
      runtime::ShowScript(rt,
                          "[W03M0101L]Since the add inventory items screen does not allow you to enter "
                          "[M0201] values for the Point of Sale department, class, and tax fields, be"
                          "[M0301] sure that you enter these values later using the Inventory "
                          "[M0401] Maintain Items program.<>");
      std::string enter;
      runtime::FieldListInput(rt,
                              std::string("[W03M0601H]Press ") + std::string(console::cp437("◄──┘").view()) +
                                  " to continue...<I062701>",
                              {&enter});
      runtime::PopupWindowClose(rt, 3);
      rt.LastKey = last_key;
    }
    // Marks a normal end, as opposed to the 2 left when the user backs out.
    rt.InputKeyCode = 0;
    return;
  }
  // supplemental is not written in this mode or in any other show mode, even if the record was
  // built here for a new item.
  if (mode == kPosShowWait) {
    std::string enter;
    runtime::FieldListInput(rt,
                            p + "[M" + Two(in_window ? 18 : 20) + "01H]PRESS " +
                                std::string(console::cp437("◄──┘").view()) + " TO CONTINUE...<I" +
                                Two(in_window ? 18 : 20) + "2801>",
                            {&enter});
  }
}

}  // namespace shared
