// The serial edit of the receipts: the line's units listed, one chosen,
// its number or cost changed or the unit taken back, each written whole.

#include "purchasing/receipt_serial_edit.h"

#include <optional>
#include <string>

#include "platform/console/keys.h"
#include "purchasing/lookup.h"
#include "purchasing/po_restart.h"
#include "purchasing/poinvrtn.h"
#include "purchasing/receipt_posting.h"
#include "purchasing/receiving.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/screen_script.h"
#include "runtime/screen_window.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "shared/ccsklook.h"
#include "shared/in_records.h"

namespace purchasing {

namespace {

namespace key = console::key;

// Apart from the groups the receipt task uses for the order and the line (1 and 3), so releasing a
// unit leaves those held.
constexpr int kUnitLock = 4;
constexpr int kListWindow = 4;
constexpr int kEditWindow = 5;

// One editing session on one line. Run alternates between choosing a unit and editing it; both
// kinds of edit go through PostSerialEdit and set written_, which tells the task to show the
// order's amounts again.
class SerialEdit {
 public:
  SerialEdit(POState& po, std::int32_t line_at, POHeader& header, std::int32_t header_at)
      : po_(po), rt_(po.rt), line_at_(line_at), header_(header), header_at_(header_at) {}

  bool Run() {
    std::int16_t placed = 0;
    runtime::PopupWindowOpen(rt_, "04!0110012280<>", placed);
    for (;;) {
      runtime::ReleaseLockGroup(rt_, kUnitLock);
      std::string record;
      // Read afresh on each pass, since a take-back changes the stored line. With factor 1 and 6
      // received, two take-backs must give 5 and then 4; from a stale copy both would write 5.
      if (!Live(rt_, slots_.lines, line_at_, record)) break;
      const POLine line = DecodePOLine(record);
      const std::optional<std::int32_t> unit_at = ChooseUnit(line);
      if (!unit_at) break;
      EditUnit(line, *unit_at);
    }
    runtime::ReleaseLockGroup(rt_, kUnitLock);
    runtime::PopupWindowClose(rt_, kListWindow);
    // The key that left the list must not reach the caller as one of its own.
    rt_.InputKeyCode = 0;
    return written_;
  }

 private:
  // The unit chosen from the line's PO serial records, taken in group 4;
  // none when the list was left or is empty.
  std::optional<std::int32_t> ChooseUnit(const POLine& line) {
    for (;;) {
      rt_.Files.FileSlot = static_cast<std::int16_t>(slots_.serial);
      rt_.MenuLines.fill("");
      rt_.MenuLines[0] = "{    }01Y000310712146802@@< SELECT A SERIAL NUMBER TO EDIT >";
      shared::SkLookupArguments args;
      args.start_text = POSerial{line.Item, "", line.Number, 0}.Key1();
      args.key_part_start = 20;
      args.key_part_length = 25;
      args.page_size = 12;
      args.key_number = 1;
      args.result_length = 25;
      LookupList(po_, args);
      if (!(args.result >= 1 && args.result <= 36) || rt_.InputKeyCode != 0) return std::nullopt;
      // The lookup leaves the chosen record's position in the slot; it is kept here because the
      // reads below can move it.
      const std::int32_t at = rt_.Files.slots[static_cast<std::size_t>(slots_.serial)].SlotRecordPos;
      std::string record;
      if (!Live(rt_, slots_.serial, at, record)) continue;
      const POSerial unit = DecodePOSerial(record);
      if (!FindRecord(rt_, slots_.serial, 2, shared::SerialNumberKey(unit.SerialNumber))) {
        ShowPOMessage(po_, "Error encountered seeking serial number.");
        continue;
      }
      // The search by number may have moved the slot, so it is put back on the chosen record
      // before the in-use check.
      Slot(rt_, slots_.serial).SlotRecordPos = at;
      if (!runtime::RecordInUseCheck(rt_, kUnitLock)) continue;  // held elsewhere: the list again
      return at;
    }
  }

  void EditUnit(const POLine& line, std::int32_t unit_at) {
    std::string record;
    // Read again now that the unit is held: the edit is compared with these bytes, and they go
    // into the step as its before record.
    if (!Live(rt_, slots_.serial, unit_at, record)) return;
    const POSerial before = DecodePOSerial(record);
    std::string number = runtime::TrimRight(before.SerialNumber);
    double cost = before.UnitCost;
    std::int16_t placed = 0;
    runtime::PopupWindowOpen(rt_, "050314171963<>", placed);
    runtime::ShowScript(rt_, "[W05C][M0102L]EDIT SERIAL NUMBER[M0302L]SERIAL NUMBER...: "
                             "[M0402L]COST OF UNIT....: <>");
    runtime::FieldListInput(rt_, "[W05H]<Q042014!", {&cost});
    for (;;) {
      rt_.FieldCursor = 0;
      runtime::FieldListInput(rt_, "[W05]<C{8}032025078>", {&number});
      // F8 takes the unit back. The answer is preset to No, and No returns to the serial number
      // with nothing written.
      if (rt_.InputKeyCode == key::kF1 + 7) {
        rt_.YesNoAnswer = 0;
        ShowPOMessage(po_, "", "046", rt_.YesNoPrompt);
        if (rt_.YesNoAnswer == 0) continue;
        TakeBack(line, unit_at, record);
        break;
      }
      if (rt_.InputKeyCode != 0) break;
      const std::string typed = runtime::TrimBlanks(number);
      if (typed.empty()) {
        ShowPOMessage(po_, "", "044");
        continue;
      }
      // Only a changed number is checked, as the unit's own record would make its present number
      // look taken.
      if (typed != runtime::TrimBlanks(before.SerialNumber) && SerialNumberFree(po_, typed, true) > 0) continue;
      rt_.FieldCursor = 0;
      runtime::FieldListInput(rt_, "[W05]<Q042014079>", {&cost});
      if (rt_.InputKeyCode != 0) continue;  // back to the serial number
      if (!(cost > 0)) {
        ShowPOMessage(po_, "", "045");
        continue;
      }
      POSerial after = before;
      after.SerialNumber = typed;
      after.UnitCost = cost;
      const std::string changed = EncodePOSerial(after);
      // Accepting both fields unchanged posts nothing, and written_ stays as it was.
      if (changed != record) {
        SerialEditStep step;
        step.unit_at = unit_at;
        step.before = record;
        step.after = changed;
        PostSerialEdit(po_, step, slots_);
        written_ = true;
      }
      break;
    }
    runtime::PopupWindowClose(rt_, kEditWindow);
  }

  // The unit's record deleted, the line's received quantity and the
  // order's amounts lowered by one selling unit.
  void TakeBack(const POLine& line, std::int32_t unit_at, const std::string& record) {
    // Worked out on copies, so if posting throws, the task's header keeps its old amounts. At a
    // factor of 4 one selling unit is 1/4, so 6 received becomes 5.75.
    POLine lowered = line;
    POHeader header = header_;
    if (!TakeBackSerialUnit(lowered, header)) return;  // a line without a factor: nothing to take back
    // The after field stays empty, which marks the step as a take-back.
    SerialEditStep step;
    step.unit_at = unit_at;
    step.before = record;
    step.line_at = line_at_;
    step.line = EncodePOLine(lowered);
    step.header_at = header_at_;
    step.header = EncodePOHeader(header);
    PostSerialEdit(po_, step, slots_);
    header_ = header;
    written_ = true;
  }

  POState& po_;
  runtime::RunTimeShareBlock& rt_;
  const ReceiptSlots slots_;
  std::int32_t line_at_;
  // The task's own header, so later receipts on the order start from the lowered amounts.
  POHeader& header_;
  std::int32_t header_at_;
  bool written_ = false;
};

}  // namespace

// Takes no lock on the line or the order itself: the receipt task holds both while this runs.
bool EditSerialNumbers(POState& po, std::int32_t line_at, POHeader& header, std::int32_t header_at) {
  return SerialEdit(po, line_at, header, header_at).Run();
}

}  // namespace purchasing
