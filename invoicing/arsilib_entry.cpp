// The entry fields of the library: customer ID, ship-to ID and product
// code, each with the list of its file.
#include "invoicing/arsilib.h"

#include "platform/console/keys.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/message_box.h"
#include "runtime/pick_list.h"
#include "runtime/record_bytes.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "shared/ccexlook.h"

namespace invoicing {

namespace {

// The caller's script, given back before the field is asked again.
struct SavedScript {
  // Taken before the first AskField and restored before each retry, because the field input, the
  // list or the message box may have changed both members; a retry must start from the caller's
  // script again.
  explicit SavedScript(const runtime::RunTimeShareBlock& rt) : var(rt.ScreenScriptVar), option(rt.ScreenOption) {}
  void Restore(runtime::RunTimeShareBlock& rt) const {
    rt.ScreenScriptVar = var;
    rt.ScreenOption = option;
  }
  decltype(runtime::RunTimeShareBlock::ScreenScriptVar) var;
  decltype(runtime::RunTimeShareBlock::ScreenOption) option;
};

// The field once: true when it ended in a way that leaves the routine (F10,
// Shift-F10 when `shift_leaves`), InputKeyCode then 3.
bool AskField(SIState& si, bool shift_leaves) {
  // The leaving keys are folded into code 3 so that the Enter routines return before they store
  // anything. For other keys InputKeyCode stays as the input set it, since WantsList tests it
  // next.
  runtime::RunTimeShareBlock& rt = si.rt;
  rt.FieldChoiceCheck = 0;
  runtime::InputTextField(rt);
  if (rt.InputKeyCode == console::key::kF10 || (shift_leaves && rt.InputKeyCode == console::key::kShiftF10)) {
    rt.InputKeyCode = 3;
    return true;
  }
  return false;
}

// F2 opens the list whatever was typed. A blank field opens it only after a normal end (code 0);
// blank with another key goes on to be stored.
bool WantsList(const runtime::RunTimeShareBlock& rt) {
  return rt.InputKeyCode == console::key::function_key(2) ||
         (rt.InputKeyCode == 0 && runtime::TrimBlanks(rt.FieldText).empty());
}

}  // namespace

std::optional<std::string> PickKeyFromFile(SIState& si, int slot, std::string spec, const std::string& prefix,
                                           int key_start, int key_length, int text_start, int text_length) {
  // Makes `slot` the current slot and does not put the former one back.
  runtime::RunTimeShareBlock& rt = si.rt;
  if (slot == 0) return std::nullopt;
  rt.Files.FileSlot = static_cast<std::int16_t>(slot);
  rt.Files.slots[static_cast<std::size_t>(slot)].SlotKeyNumber = 1;
  runtime::SlotPickSource source(rt);
  runtime::PickListRequest request;
  request.spec = std::move(spec);
  request.start_key = prefix;
  // The keys run from the prefix to the prefix plus the highest byte: customer "ABC001" gives
  // "ABC001" to "ABC001\xFF", so other customers' keys stay out.
  request.end_key = prefix + "\xFF";
  request.key_part_start = key_start;
  request.key_part_length = key_length;
  request.text_start = text_start;
  request.text_length = text_length;
  request.rows = ListRows(si);
  std::string line;
  const std::int16_t result = runtime::FilePickList(rt, request, source, line);
  // The result is a row of the page, 1 to rows; anything else means no choice. The chosen key
  // itself is read from the slot, not from `line`.
  if (result < 1 || result > request.rows) return std::nullopt;
  const std::string& key = rt.Files.slots[static_cast<std::size_t>(slot)].SlotKey;
  return runtime::RecordReader(key).Text(static_cast<std::size_t>(key_start), static_cast<std::size_t>(key_length));
}

// 0 or 13 gives 12; 1 and 12 stand.
int ListRows(const SIState& si) { return si.PickListRows >= 1 && si.PickListRows <= 12 ? si.PickListRows : 12; }

void EnterCustomerId(SIState& si) {
  runtime::RunTimeShareBlock& rt = si.rt;
  si.PickListRows = static_cast<std::int16_t>(ListRows(si));
  const SavedScript saved(rt);
  for (;;) {
    if (AskField(si, true)) return;
    if (WantsList(rt)) {
      // The narrow list shows the ID and 25 characters from 7. The wide one adds the columns at 32
      // and 117, so it starts at the left edge; a start and length of 0 leave a column out.
      shared::ListSpec spec;
      const bool wide = si.Options.WideCustomerList == 'Y';
      spec.column_start = {1, 7, static_cast<std::int16_t>(wide ? 32 : 0), static_cast<std::int16_t>(wide ? 117 : 0), 0, 0};
      spec.column_length = {6, 25, static_cast<std::int16_t>(wide ? 25 : 0), static_cast<std::int16_t>(wide ? 12 : 0), 0, 0};
      spec.key_start = 1;
      spec.key_length = 6;
      spec.key_number = 1;
      spec.top = 1;
      spec.left = wide ? 1 : 16;
      spec.rows = 12;
      spec.file_slot = static_cast<std::int16_t>(si.slot.Customers);
      std::int16_t result = 0;
      shared::ListWindow(rt, spec, runtime::TrimRight(rt.FieldText), "", "\xFF", "SELECT CUSTOMER ID", result);
      // Here the key code, not `result`, tells whether the list was left without a choice.
      if (rt.InputKeyCode != 0) {
        rt.FieldText.clear();
        saved.Restore(rt);
        continue;
      }
      rt.FieldText = rt.Files.slots[static_cast<std::size_t>(si.slot.Customers)].SlotKey.substr(0, 6);
    }
    si.CurrentCustomerId = rt.FieldText;
    return;
  }
}

void EnterShipToId(SIState& si, bool allow_customer_id) {
  runtime::RunTimeShareBlock& rt = si.rt;
  si.PickListRows = static_cast<std::int16_t>(ListRows(si));
  const SavedScript saved(rt);
  // Padded because it is the first part of the ship-to key: "ABCD" must search as "ABCD" plus two
  // blanks. The ship-to ID follows at 7-12.
  const std::string customer = runtime::PaddedText(si.CurrentCustomerId, 6);
  for (;;) {
    if (AskField(si, true)) return;
    if (WantsList(rt)) {
      const std::optional<std::string> chosen =
          PickKeyFromFile(si, si.slot.ShipTo, "01Y000210102256101@@< SELECT SHIP-TO ID >", customer, 7, 6, 13, 25);
      if (!chosen) {
        rt.FieldText.clear();
        saved.Restore(rt);
        continue;
      }
      rt.FieldText = *chosen;
      rt.InputKeyCode = 0;  // a choice ends the field as Enter does
    }
    // Both sides are padded to 6, so a short entry still matches. The test comes after the list,
    // so a chosen ID is refused like a typed one.
    if (!allow_customer_id && runtime::PaddedText(rt.FieldText, 6) == customer) {
      rt.MessageCode.clear();
      rt.MessageText = "The Shipping ID cannot be the same as the Customer ID.";
      rt.MessagePrompt = rt.EnterPrompt;
      runtime::ShowMessageBox(rt);
      rt.FieldText.clear();
      saved.Restore(rt);
      continue;
    }
    si.CurrentShipToId = rt.FieldText;
    return;
  }
}

void EnterProductCode(SIState& si) {
  runtime::RunTimeShareBlock& rt = si.rt;
  static constexpr std::string_view kCodes = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ ";
  si.PickListRows = static_cast<std::int16_t>(ListRows(si));
  const SavedScript saved(rt);
  const std::string previous = rt.FieldText;
  for (;;) {
    if (AskField(si, false)) return;
    // WantsList is not used, as blank is itself a product code: an empty entry is stored as one
    // blank, and only F2 opens the list.
    if (rt.InputKeyCode == console::key::function_key(2)) {
      const std::optional<std::string> chosen =
          PickKeyFromFile(si, si.slot.Distribution, "01Y000210102256101@@< SELECT PRODUCT CODE >",
                       runtime::PaddedText(si.CurrentTransactionType, 2), 3, 1, 4, 20);
      if (!chosen) {
        rt.FieldText = previous;
        saved.Restore(rt);
        continue;
      }
      rt.FieldText = *chosen;
      rt.InputKeyCode = 0;  // a choice ends the field as Enter does
    }
    // The padding makes sure there is a first character to test. A lower-case "a" is not in
    // kCodes, so the field gets its previous value and is asked again without a message.
    const std::string code = runtime::PaddedText(rt.FieldText, 1);
    if (kCodes.find(code[0]) == std::string_view::npos) {
      rt.FieldText = previous;
      saved.Restore(rt);
      continue;
    }
    si.CurrentProductCode = code;
    return;
  }
}

}  // namespace invoicing
