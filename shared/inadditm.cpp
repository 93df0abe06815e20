// The add-item dialog: the item key, two pages of master data, serial units,
// the point-of-sale data, and a save that writes the whole item or none of it.

#include "shared/inadditm.h"

#include <cmath>
#include <functional>
#include <vector>

#include "platform/console/keys.h"
#include "runtime/chaining.h"
#include "runtime/dates.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/key_bar.h"
#include "runtime/menu.h"
#include "runtime/message_box.h"
#include "runtime/screen_script.h"
#include "runtime/screen_window.h"
#include "runtime/share_block.h"
#include "shared/aplib_prompts.h"
#include "shared/inposdat.h"

namespace shared {

namespace key = console::key;

namespace {

constexpr int kF2 = key::function_key(2);
constexpr int kF8 = key::function_key(8);

// Making the slot current is as important as the reference returned: the key calls take no slot
// argument and work on `FileSlot`. That is why some callers use this as a bare statement before
// `KeyEntryInsert` or `KeyEntryRemove`. The number is used as an index unchecked, so it must be
// valid.
runtime::FileSlotEntry& Slot(runtime::RunTimeShareBlock& rt, int slot) {
  rt.Files.FileSlot = static_cast<std::int16_t>(slot);
  return rt.Files.slots[static_cast<std::size_t>(slot)];
}

// On success the slot stays current and its `SlotRecordPos` is the record found, which callers
// read next. False covers a missing key as well as a failed operation; a caller that must tell
// them apart looks at `StatusWord`, as `StartItem` does.
bool FindExact(runtime::RunTimeShareBlock& rt, int slot, std::int16_t key_number, std::string_view k) {
  runtime::FileSlotEntry& s = Slot(rt, slot);
  s.SlotKeyNumber = key_number;
  s.SlotKey = std::string(k);
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  return rt.StatusWord == 0;
}

// Cuts as well as fills, so the result has exactly `n` characters: "HD" becomes "HD " for 3, and
// "HDWX" becomes "HDW". The fixed offsets into the item key rely on this.
std::string Pad(std::string_view text, std::size_t n) {
  std::string s(text.substr(0, std::min(text.size(), n)));
  s.resize(n, ' ');
  return s;
}

std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The keys that mean going back one step. They also count as codes above 1 in the tests here, so a
// caller that treats them specially has to test them first.
bool Back(int code) { return code == key::kEscape || code == key::kUp || code == key::kShiftTab; }

void Message(runtime::RunTimeShareBlock& rt, std::string_view code, std::string_view text = {}) {
  rt.MessageCode = std::string(code);
  rt.MessageText = std::string(text);
  rt.MessagePrompt = rt.EnterPrompt;
  // The key fields are kept across the box, so the caller still sees the key that ended its own
  // input and not whatever the box left there.
  const int last = rt.LastKey;
  const int left = rt.InputKeyCode;
  runtime::ShowMessageBox(rt);
  rt.MessageCode.clear();
  rt.LastKey = last;
  rt.InputKeyCode = left;
}

// Removes the record at `at` of `slot` with the given key entries.
void Unwrite(runtime::RunTimeShareBlock& rt, int slot, std::int32_t at,
             std::initializer_list<std::pair<std::int16_t, std::string>> keys) {
  // Key entries go before the record, so that no key is left pointing at a deleted position. The
  // status of these calls is not reported; a caller that needs a status sets it afterwards.
  runtime::FileSlotEntry& s = Slot(rt, slot);
  for (const auto& [number, k] : keys) runtime::KeyEntryRemove(rt, number, k, at);
  runtime::RecordDeleteAt(rt, s.SlotHandle, at);
}

}  // namespace

// ---- Starting values, serial units, save and undo -------------------------------------

ItemMaster NewItemMaster(std::string_view item_key, std::string_view vendor_id, char default_costing_method) {
  // Padding first makes the fixed cuts valid even for a short key: "PELEMETER-DMM" gives type P,
  // department ELE and item number METER-DMM with six blanks.
  const std::string k = Pad(item_key, kItemKeyLength);
  ItemMaster m;
  m.ItemType = k[0];
  m.Department = k.substr(1, 3);
  m.ItemNumber = k.substr(4, 15);
  m.VendorId = Pad(vendor_id, 6);
  // A service item gets standard costing and tax status E whatever default was passed in;
  // `CheckPage1` later holds it to standard costing.
  const bool service = m.ItemType == 'S';
  m.CostingMethod = service ? costing::kStandard : default_costing_method;
  m.TaxStatus = service ? 'E' : 'T';
  m.ReorderReportDate = kNoDate;
  return m;
}

int SerialUnitCount(double quantity_on_hand) { return static_cast<int>(std::nearbyint(quantity_on_hand)); }

// A number counts as taken whether its unit is still available or already sold. The sold file is
// optional and a slot of 0 skips it. The lookup changes the current slot, so callers select theirs
// again before writing.
bool SerialNumberInUse(runtime::RunTimeShareBlock& rt, std::string_view serial_number, int available, int sold) {
  const std::string k = SerialNumberKey(serial_number);
  return FindExact(rt, available, 2, k) || (sold > 0 && FindExact(rt, sold, 2, k));
}

// Takes out the units filed under the item's key 1. A unit that is merely held by its serial
// number has no such entry yet and is not found here; `EnterSerialUnits` removes those itself.
void RemoveItemSerials(runtime::RunTimeShareBlock& rt, std::string_view item_key, int available) {
  const std::string k = Pad(item_key, kItemKeyLength);
  // Each pass takes the first unit of the item; a unit whose keys cannot be
  // removed ends the passes rather than being found for ever.
  for (int guard = 0; guard < 100000 && FindExact(rt, available, 1, k); ++guard) {
    runtime::FileSlotEntry& s = rt.Files.slots[static_cast<std::size_t>(available)];
    // Kept before the calls that follow, since the two key removals and the delete must all
    // concern this same record.
    const std::int32_t at = s.SlotRecordPos;
    runtime::RecordRead(rt);
    // Key 1 does not carry the serial number, so it is cut from the record, right behind the 19
    // characters of the item key, to build the key 2 entry.
    const std::string serial = s.SlotRecord.substr(kItemKeyLength, kSerialNumberLength);
    // This is the entry the loop searches by, so removing it is what lets the next pass reach the
    // next unit.
    runtime::KeyEntryRemove(rt, 1, k, at);
    if (rt.StatusWord != 0) break;
    runtime::KeyEntryRemove(rt, 2, SerialNumberKey(serial), at);
    runtime::RecordDeleteAt(rt, s.SlotHandle, at);
  }
}

bool EnterSerialUnits(runtime::RunTimeShareBlock& rt, std::string_view item_key, int count, int available, int sold,
                      double& unit_cost, double& total) {
  // `unit_cost` goes in as the cost offered for the first unit and comes out as the last one
  // entered; each cost is offered again for the next unit. `total` receives the sum. Costs of 10,
  // 10 and 12.50 give a total of 32.50 and a `unit_cost` of 12.50. A count of 0 asks nothing and
  // succeeds with total 0.
  const std::string k = Pad(item_key, kItemKeyLength);
  total = 0;
  std::int16_t placed = 0;
  runtime::PopupWindowOpen(rt, "030314171963<>", placed);
  double cost = unit_cost;
  for (int i = 1; i <= count; ++i) {
    runtime::ShowScript(rt, "[W03C][M0101H]INFORMATION FOR UNIT #" + std::to_string(i) + " OF " +
                                std::to_string(count) + ":[M0201L]SERIAL NUMBER...: [M0301]COST OF UNIT....:<>");
    // Declared outside the retry loop, so a rejected number stays in the field to be corrected.
    std::string serial(kSerialNumberLength, ' ');
    for (;;) {
      rt.FieldCursor = 0;
      runtime::FieldListInput(rt, "[W03L]<A021925034>", {&serial});
      // Leaving is possible at the first unit, where nothing is on file yet, so no cleanup is
      // needed. From the second unit on these keys do not leave: the number goes through the same
      // checks as after a normal entry.
      if (i == 1 && Back(rt.InputKeyCode)) {
        runtime::PopupWindowClose(rt, 3);
        rt.InputKeyCode = key::kEscape;
        return false;
      }
      if (rt.InputKeyCode > 1 && !Back(rt.InputKeyCode)) continue;
      if (serial.find_first_not_of(' ') == std::string::npos) {
        Message(rt, "064");
        continue;
      }
      if (SerialNumberInUse(rt, serial, available, sold)) {
        Message(rt, "065");
        continue;
      }
      // The number is held at once, so that no other terminal takes it
      // while the cost is asked.
      runtime::FileSlotEntry& s = Slot(rt, available);
      // For now the record has just the item key and the serial number and is filed under key 2.
      // It gets its cost, status and key 1 once the cost is accepted.
      s.SlotKeyNumber = 2;
      s.SlotKey = SerialNumberKey(serial);
      s.SlotRecord = Pad(k + serial, kSpecificUnitLength);
      runtime::RecordAdd(rt);
      // Treated like a number found in use: another terminal can take it between the lookup and
      // this add.
      if (rt.StatusWord == 125) {
        Message(rt, "065");
        continue;
      }
      if (rt.StatusWord != 0) {
        Message(rt, "", "Error encountered while adding this serial number.");
        continue;
      }
      // Kept because the later write, key insert and undo need the position of this record
      // whatever other calls do to the slot.
      const std::int32_t at = s.SlotRecordPos;
      bool back = false;
      for (;;) {
        rt.FieldCursor = 0;
        runtime::FieldListInput(rt, "[W03L]<Q031914035>", {&cost});
        if (Back(rt.InputKeyCode)) {
          back = true;
          break;
        }
        if (rt.InputKeyCode > 1) continue;
        if (cost < 0) {
          Message(rt, "041");
          continue;
        }
        break;
      }
      if (back) {
        // Gives the number up again. Key 2 is the only entry at this point, so it is the only one
        // to remove; the user is then asked for the serial number again.
        Unwrite(rt, available, at, {{2, SerialNumberKey(serial)}});
        continue;
      }
      const std::string record = EncodeSpecificUnit({k, serial, cost, 'A'});
      runtime::RecordWriteAt(rt, Slot(rt, available).SlotHandle, at, record);
      bool ok = rt.StatusWord == 0;
      if (ok) {
        // The item key comes last, so a unit shows up under its item only when its record is
        // complete. From here on `RemoveItemSerials` can find it.
        runtime::KeyEntryInsert(rt, 1, k, at);
        ok = rt.StatusWord == 0;
      }
      if (!ok) {
        Unwrite(rt, available, at, {{2, SerialNumberKey(serial)}});
        Message(rt, "", "Error encountered while adding this serial number.");
        continue;
      }
      total += cost;
      break;
    }
  }
  unit_cost = cost;
  runtime::PopupWindowClose(rt, 3);
  // Tells the caller that the entry ended normally, where leaving gives Escape.
  rt.InputKeyCode = 0;
  return true;
}

// Expects the master to be reserved at `position` under key 1 and the serial units to be on file
// already. Writes the supplement, extended description, costing record and then the master. On
// failure all of it is taken out, including the reservation and the serial units made earlier, and
// false is returned with a non-zero `StatusWord`.
bool SaveNewItem(runtime::RunTimeShareBlock& rt, const AddItemFiles& files, const ItemMaster& master,
                 std::int32_t position, const NewItemParts& parts) {
  // What has been written, to take out again when a later write fails.
  std::vector<std::function<void()>> undo;
  // The status is taken by value because the undo steps overwrite `StatusWord`. Steps run newest
  // first, so key entries go before the record they point to. The master's key 1 goes last: while
  // it exists, an interrupted undo can still be found and finished by `ClearUnfinishedAdd`. A
  // status of 0 becomes 106 so that a failure never reads as success.
  auto fail = [&](std::int16_t status) {
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) (*it)();
    RemoveItemSerials(rt, master.Key1(), files.available);
    Unwrite(rt, files.master, position, {{1, master.Key1()}});
    rt.StatusWord = status == 0 ? 106 : status;
    return false;
  };

  // Supplement.
  if (parts.supplement && master.ComponentItem != 'N' && files.point_of_sale && files.supplemental > 0) {
    const SupplementalItem& s = *parts.supplement;
    runtime::FileSlotEntry& slot = Slot(rt, files.supplemental);
    slot.SlotKeyNumber = 1;
    slot.SlotKey = s.ItemKey;
    slot.SlotRecord = EncodeSupplementalItem(s);
    runtime::RecordAdd(rt);
    if (rt.StatusWord != 0) return fail(rt.StatusWord);
    const std::int32_t at = slot.SlotRecordPos;
    // `at` and `s` are captured by copy because both names end with this block, while a later step
    // may still fail and run the undo.
    undo.push_back([&, at, s] { Unwrite(rt, files.supplemental, at, {{1, s.ItemKey}}); });
    // Each further key gets its own undo step, so a failure at key 3 takes out key 2 and the
    // record but does not touch an entry that was never made.
    for (const auto& [number, k] : {std::pair<std::int16_t, std::string>{2, s.Key2()}, {3, s.Key3()}}) {
      Slot(rt, files.supplemental);
      runtime::KeyEntryInsert(rt, number, k, at);
      if (rt.StatusWord != 0) return fail(rt.StatusWord);
      undo.push_back([&, at, number, k] {
        Slot(rt, files.supplemental);
        runtime::KeyEntryRemove(rt, number, k, at);
      });
    }
  }

  // Extended description.
  if (master.ExtendedDescription == 'Y') {
    runtime::FileSlotEntry& slot = Slot(rt, files.extended);
    slot.SlotKeyNumber = 1;
    slot.SlotKey = master.Key1();
    // 160 characters are the four lines of 40 that the dialog edits.
    slot.SlotRecord = EncodeExtendedDescription({master.Key1(), Pad(parts.extended_text, 160)});
    runtime::RecordAdd(rt);
    if (rt.StatusWord != 0) return fail(rt.StatusWord);
    const std::int32_t at = slot.SlotRecordPos;
    undo.push_back([&, at] { Unwrite(rt, files.extended, at, {{1, master.Key1()}}); });
  }

  // Costing layers for LIFO and FIFO.
  if (master.CostingMethod == costing::kLIFO || master.CostingMethod == costing::kFIFO) {
    // The record is written even with nothing on hand, with all its layers empty, so that a LIFO
    // or FIFO item has one from the start.
    CostingRecord c;
    c.Department = master.Department;
    c.ItemNumber = master.ItemNumber;
    c.Method = master.CostingMethod;
    const double on_hand = master.BeginningQuantity;
    if (on_hand > 0) {
      // The run date is needed just for an opening layer, so a date that cannot be read matters
      // only with stock on hand. It fails before anything of the costing record is written.
      const std::optional<std::int16_t> date = runtime::DateFromText(files.run_date);
      if (!date) return fail(106);
      // The opening stock becomes one layer: 10 on hand at 2.50 is stored as the run date, 10,
      // 2.50 and N, in the first of the twelve places.
      c.Layers[0] = {*date, static_cast<float>(on_hand), master.CurrentCost, 'N'};
    }
    runtime::FileSlotEntry& slot = Slot(rt, files.costing);
    slot.SlotKeyNumber = 1;
    slot.SlotKey = c.Key1();
    slot.SlotRecord = EncodeCostingRecord(c);
    runtime::RecordAdd(rt);
    if (rt.StatusWord != 0) return fail(rt.StatusWord);
    const std::int32_t at = slot.SlotRecordPos;
    // The key is copied out because `c` is gone by the time an undo step can run.
    const std::string costing_key = c.Key1();
    undo.push_back([&, at, costing_key] { Unwrite(rt, files.costing, at, {{1, costing_key}}); });
  }
  // Master last, and its key 2 the very last write: a master without its
  // key-2 entry is an add that did not finish (every finished item has one,
  // a blank vendor too), which the next add of that key clears away
  // (ClearUnfinishedAdd). The record, key 3 for the first item of a
  // department, then key 2.
  runtime::RecordWriteAt(rt, Slot(rt, files.master).SlotHandle, position, EncodeItemMaster(master));
  if (rt.StatusWord != 0) return fail(rt.StatusWord);
  // Key 3 is type and department, such as PELE, and serves as the list of departments on file, so
  // a second item of the department adds no entry. The search can move the slot to another item's
  // record, which is why the calls below use `position`.
  const bool department_known = FindExact(rt, files.master, 3, master.Key3());
  if (!department_known) {
    runtime::KeyEntryInsert(rt, 3, master.Key3(), position);
    if (rt.StatusWord != 0) return fail(rt.StatusWord);
    undo.push_back([&, position] {
      Slot(rt, files.master);
      runtime::KeyEntryRemove(rt, 3, master.Key3(), position);
    });
  }
  Slot(rt, files.master);
  // Needs no undo step, as no write follows that could fail.
  runtime::KeyEntryInsert(rt, 2, master.Key2(), position);
  if (rt.StatusWord != 0) return fail(rt.StatusWord);

  rt.StatusWord = 0;
  return true;
}

// True means that leftovers were found and removed. False means there was nothing to do: no such
// item, a finished one, or one whose record is locked elsewhere. The lock group is released again
// on each path that asked for the lock.
bool ClearUnfinishedAdd(runtime::RunTimeShareBlock& rt, const AddItemFiles& files, std::string_view item_key,
                        int lock_group) {
  const std::string k = Pad(item_key, kItemKeyLength);
  if (!FindExact(rt, files.master, 1, k)) return false;
  runtime::FileSlotEntry& s = rt.Files.slots[static_cast<std::size_t>(files.master)];
  const std::int32_t at = s.SlotRecordPos;
  runtime::RecordRead(rt);
  if (rt.StatusWord != 0) return false;
  // The vendor that makes up key 2 is known only from the stored record, so it has to be read and
  // decoded before the search.
  const ItemMaster m = DecodeItemMaster(s.SlotRecord);
  // Finished: its key-2 entry names this record.
  Slot(rt, files.master);
  s.SlotKeyNumber = 2;
  s.SlotKey = m.Key2();
  rt.Files.IsamOpCode = 1;
  // Many items can share a vendor, so one hit proves nothing. Op code 1 finds the first entry and
  // 2 steps on from there until a non-zero status; the add is finished if one of the positions is
  // this record's own.
  for (runtime::IsamOperation(rt); rt.StatusWord == 0; rt.Files.IsamOpCode = 2, runtime::IsamOperation(rt)) {
    if (s.SlotRecordPos == at) return false;
  }
  // Unfinished, unless the terminal adding it is still at work (it holds
  // the record's lock).
  s.SlotRecordPos = at;
  if (!runtime::RecordInUseCheck(rt, lock_group)) {
    runtime::ReleaseLockGroup(rt, lock_group);
    return false;
  }
  // Removes records for as long as the key is found. The searched key goes first and a failed
  // removal stops the work, since the same record would otherwise be found again without end. A
  // slot of 0 or less stands for a file that is not there.
  auto take_out = [&](int slot, std::int16_t key_number, const std::string& key,
                      std::initializer_list<std::pair<std::int16_t, std::string>> others) {
    if (slot <= 0) return;
    while (FindExact(rt, slot, key_number, key)) {
      const std::int32_t pos = rt.Files.slots[static_cast<std::size_t>(slot)].SlotRecordPos;
      runtime::RecordRead(rt);
      const std::string record = rt.Files.slots[static_cast<std::size_t>(slot)].SlotRecord;
      runtime::KeyEntryRemove(rt, key_number, key, pos);
      if (rt.StatusWord != 0) return;
      for (const auto& [n, other] : others) {
        Slot(rt, slot);
        runtime::KeyEntryRemove(rt, n, other, pos);
      }
      (void)record;
      runtime::RecordDeleteAt(rt, rt.Files.slots[static_cast<std::size_t>(slot)].SlotHandle, pos);
    }
  };
  // The supplement's keys 2 and 3 hold its description and item number, so the record has to be
  // read before they can be named. A slot without an open handle is left alone.
  if (files.supplemental > 0 && rt.Files.slots[static_cast<std::size_t>(files.supplemental)].SlotHandle != 0) {
    SupplementalItem probe;
    if (FindExact(rt, files.supplemental, 1, k)) {
      runtime::RecordRead(rt);
      probe = DecodeSupplementalItem(rt.Files.slots[static_cast<std::size_t>(files.supplemental)].SlotRecord);
      take_out(files.supplemental, 1, k, {{2, probe.Key2()}, {3, probe.Key3()}});
    }
  }
  take_out(files.extended, 1, k, {});
  // Both methods are tried because the reserved master still has its starting values and cannot
  // tell which one the user chose. The costing key drops the item type and ends in the method:
  // PELEWIRE-12GA with its blanks becomes ELEWIRE-12GA with the same blanks and L.
  for (const char method : {costing::kLIFO, costing::kFIFO}) {
    take_out(files.costing, 1, k.substr(1) + method, {});
  }
  RemoveItemSerials(rt, k, files.available);
  Slot(rt, files.master);
  runtime::KeyEntryRemove(rt, 3, m.Key3(), at);  // when this record held it
  // The master goes last. If the cleanup is cut short before this, key 1 still leads to the record
  // and the next call can take up the work again.
  Unwrite(rt, files.master, at, {{1, k}});
  runtime::ReleaseLockGroup(rt, lock_group);
  return true;
}

// Removes a master that so far has only key 1, which is its state between `StartItem` and the
// save. It goes by the key alone, so it must be called only for a key this dialog has reserved;
// `Dialog::Undo` checks that. The locks are released even when the key is not found.
void UndoNewItem(runtime::RunTimeShareBlock& rt, const AddItemFiles& files, std::string_view item_key,
                 int lock_group) {
  const std::string k = Pad(item_key, kItemKeyLength);
  if (FindExact(rt, files.master, 1, k)) {
    runtime::FileSlotEntry& s = rt.Files.slots[static_cast<std::size_t>(files.master)];
    const std::int32_t at = s.SlotRecordPos;
    runtime::RecordInUseCheck(rt, lock_group);
    Unwrite(rt, files.master, at, {{1, k}});
  }
  runtime::ReleaseLockGroup(rt, lock_group);
}

// ---- The dialog -----------------------------------------------------------------------

namespace {

// What a step asks the main loop to do next. `kItemNumber` gives the reservation up and asks for
// another number, `kPage1` goes back with the entries kept, and `kPage2` runs the second page
// again. `kSaved` means just that the second page is complete; the files are written after it.
enum class Way { kOn, kAbandon, kItemNumber, kPage1, kPage2, kSaved };

// State of one run of the dialog. The fields edit the loose strings and doubles, which `LoadPage1`
// fills from `m` and `TakePage1` copies back, so `m` does not change while a page is being typed.
// `reserved` and `serials_entered` record what is already on file and has to be taken out if the
// user gives up.
struct Dialog {
  runtime::RunTimeShareBlock& rt;
  const AddItemFiles& files;
  int lock_group;
  ItemMaster m;
  std::string key;  // 19
  std::int32_t position = 0;
  bool reserved = false;
  std::array<std::string, 4> ext_lines{std::string(40, ' '), std::string(40, ' '), std::string(40, ' '),
                                        std::string(40, ' ')};
  // Page 1 values as the fields edit them.
  std::string desc, ext = "N", product = " ", location, rec_unit, sell_unit, vendor, vendor_item, neg = "N",
                    method, component = "S", tax;
  double factor = 1, current = 0, last = 0, level = 0, reorder = 0;
  std::int16_t report_date = kNoDate;
  std::array<double, 3> prices{};
  // Page 2.
  double on_hand = 0, sales = 0, cost_of_sales = 0, sold = 0, received = 0, returned = 0, adjusted = 0,
         components = 0;
  // Sum of the unit costs, used as the valuation of a specific-unit item.
  double serial_total = 0;
  bool serials_entered = false;
  std::optional<SupplementalItem> supplement;

  bool Service() const { return m.ItemType == 'S'; }
  // Fields 19 to 21 are the three selling prices, which are asked here only without point of sale.
  int Page1Fields() const { return files.point_of_sale ? 18 : 21; }

  // The flags are cleared along with the work, so a second call does nothing. That matters because
  // the main loop runs it when going back to the item number and again at the end.
  void Undo() {
    if (serials_entered) RemoveItemSerials(rt, key, files.available);
    serials_entered = false;
    if (reserved) UndoNewItem(rt, files, key, lock_group);
    reserved = false;
  }
};

// Each M code gives the row and column of a label, and these have to fit the field positions in
// `Page1Item`. The tax status label, for example, starts at row 8, column 42, and its field at row
// 8, column 66.
const char* const kPage1Labels =
    "[W02M0303L]ITEM DESCRIPTION..:[M0403]EXT DESCRIPTION...:[M0503]PRODUCT CODE......:"
    "[M0603]LOCATION..........:[M0703]RECEIVING UNIT....:[M0803]SELLING UNIT......:"
    "[M0903]CONVERSION FACTOR.:[M1003]VENDOR ID.........:[M1103]VENDOR ITEM #.....:"
    "[M1203]NEG QUANTITY......:[M1303]COSTING TYPE......:[M1403]COMPONENT ITEM....:"
    "[M1503]CURRENT COST......:[M1603]LAST COST/UNIT....:"
    "[M0842]ITEM TAX STATUS.......:[M0942]REORDER LEVEL.........:[M1042]REORDER QUANTITY......:"
    "[M1142]ON REORDER RPT DATE...:<>";
const char* const kPriceLabels =
    "[W02M1342L]SELLING PRICES[M1442]PRICE A..........:[M1542]PRICE B..........:[M1642]PRICE C..........:<>";

// Field f of page 1: its item (type, row, column, length) and its value.
std::string Page1Item(int f) {
  struct P {
    char type;
    int row, column, length;
  };
  static constexpr P kAt[] = {
      {'A', 3, 23, 20}, {'C', 4, 23, 1},  {'C', 5, 23, 1},  {'C', 6, 23, 8},  {'C', 7, 23, 4},  {'C', 8, 23, 4},
      {'Q', 9, 23, 11}, {'A', 10, 23, 6}, {'C', 11, 23, 10}, {'C', 12, 23, 1}, {'C', 13, 23, 1}, {'C', 14, 23, 1},
      {'V', 15, 23, 14}, {'V', 16, 23, 14}, {'C', 8, 66, 1}, {'Q', 9, 66, 11}, {'Q', 10, 66, 11}, {'D', 11, 66, 8},
      {'Q', 14, 61, 13}, {'Q', 15, 61, 13}, {'Q', 16, 61, 13},
  };
  // Fields count from 1 and the table from 0. Field 15 is C, row 8, column 66, length 1 and gives
  // "C086601"; the two-digit padding matters because the parts have no separators.
  const P& p = kAt[f - 1];
  return std::string(1, p.type) + Two(p.row) + Two(p.column) + Two(p.length);
}

// The numbering has to agree with `Page1Item` and `CheckPage1`: field 7 is the conversion factor
// in all three. The result points into `d`, so input lands there directly. The default case turns
// 19 to 21 into prices 0 to 2.
runtime::FieldRef Page1Ref(Dialog& d, int f) {
  switch (f) {
    case 1: return &d.desc;
    case 2: return &d.ext;
    case 3: return &d.product;
    case 4: return &d.location;
    case 5: return &d.rec_unit;
    case 6: return &d.sell_unit;
    case 7: return &d.factor;
    case 8: return &d.vendor;
    case 9: return &d.vendor_item;
    case 10: return &d.neg;
    case 11: return &d.method;
    case 12: return &d.component;
    case 13: return &d.current;
    case 14: return &d.last;
    case 15: return &d.tax;
    case 16: return &d.level;
    case 17: return &d.reorder;
    case 18: return &d.report_date;
    default: return &d.prices[static_cast<std::size_t>(f - 19)];
  }
}

// The check of page-1 field f: the INERROR number of a failing value (and
// the field the cursor goes to), or "" when it passes.
struct Check {
  std::string code;
  // 0 leaves the cursor on the field that was checked.
  int cursor = 0;
};

// Changes nothing, so it can run on leaving a field and once more for the whole page. The second
// run is needed because some rules join two fields: a conversion factor of 12 is fine under
// average costing but fails as soon as the costing type becomes U.
Check CheckPage1(const Dialog& d, int f) {
  const char method = d.method.empty() ? ' ' : d.method[0];
  const bool specific = method == costing::kSpecificUnit;
  switch (f) {
    case 2: return {d.ext == "Y" || d.ext == "N" ? "" : "010"};
    case 3: {
      const char c = d.product.empty() ? ' ' : d.product[0];
      return {(c == ' ' || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) ? "" : "107"};
    }
    case 7:
      if (d.factor <= 0) return {"121"};
      if (specific && d.factor > 1) return {"124"};
      return {};
    case 10:
      if (d.neg != "Y" && d.neg != "N") return {"012"};
      // A service item never goes negative, and specific units are counted by serial number, so
      // both refuse Y here. The costing type repeats the second rule for the case where that field
      // is changed afterwards.
      if (d.neg == "Y" && d.Service()) return {"135"};
      if (d.neg == "Y" && specific) return {"103"};
      return {};
    case 11:
      // The order decides the message: a blank gets its own, and a service item is told about
      // standard costing before the letter itself is looked at.
      if (method == ' ') return {"013"};
      if (d.Service() && method != costing::kStandard) return {"134"};
      if (std::string_view("ASLFU").find(method) == std::string_view::npos) return {"014"};
      if (specific && d.neg == "Y") return {"103"};
      // Sends the cursor to the conversion factor, as the costing type may be what the user wants
      // and the factor what has to change.
      if (specific && d.factor > 1) return {"124", 7};
      if (specific && (d.component == "C" || d.component == "N")) return {"125"};
      return {};
    case 12:
      if (d.component != "S" && d.component != "C" && d.component != "N") return {"015"};
      if (specific && d.component != "S") return {"125"};
      return {};
    case 13: return {d.current < 0 ? "016" : ""};
    case 14: return {d.last < 0 ? "017" : ""};
    case 15: return {d.tax == "T" || d.tax == "E" ? "" : "105"};
    case 16: return {d.level < 0 ? "018" : ""};
    case 17: return {d.reorder < 0 ? "019" : ""};
    case 19: return {d.prices[0] < 0 ? "020" : ""};
    case 20: return {d.prices[1] < 0 ? "021" : ""};
    case 21: return {d.prices[2] < 0 ? "022" : ""};
    // Fields without a rule of their own pass. The vendor is among them; `Page1` tests it, because
    // whether a blank is accepted there depends on the direction the user moves in.
    default: return {};
  }
}

// The list ends in an exclamation mark instead of a closing bracket, the form this dialog uses to
// paint values without asking for them.
void ShowExtendedLines(Dialog& d) {
  runtime::FieldListInput(d.rt, "[W02L]<A043640A053640A063640A073640!",
                          {&d.ext_lines[0], &d.ext_lines[1], &d.ext_lines[2], &d.ext_lines[3]});
}

// The extended-description window; returns F8 or F10 when the user left
// with them, else 0.
int ExtendedDescription(Dialog& d) {
  runtime::RunTimeShareBlock& rt = d.rt;
  std::int16_t placed = 0;
  runtime::PopupWindowOpen(rt, "040308351376< Extended Description >", placed);
  rt.FieldCursor = 0;
  runtime::FieldListInput(rt, "[W04L]<A{8 0}014040A{8 0}024040A{8 0}034040A{8 0}044040>",
                          {&d.ext_lines[0], &d.ext_lines[1], &d.ext_lines[2], &d.ext_lines[3]});
  // Read before the window closes and the lines are painted again, as both may change the key
  // code.
  const int code = rt.InputKeyCode;
  runtime::PopupWindowClose(rt, 4);
  ShowExtendedLines(d);
  return code == kF8 || code == key::kF10 ? code : 0;
}

// The costing-type menu; `current` when the user leaves it.
std::string ChooseCostingType(runtime::RunTimeShareBlock& rt, const std::string& current) {
  // The letters stand in the same order as the menu lines below, and the choice counts from 1:
  // choice 3 is L. A line moved in one place has to move in the other.
  static constexpr std::string_view kTypes = "SALFU";
  rt.MenuLines[0] = "03Y00021132319600105SALFU<< Select Costing Type >";
  rt.MenuLines[1] = " S - Standard Cost               <510>";
  rt.MenuLines[2] = " A - Current Average Cost        <510>";
  rt.MenuLines[3] = " L - Last In / First Out (LIFO)  <510>";
  rt.MenuLines[4] = " F - First In / First Out (FIFO) <510>";
  rt.MenuLines[5] = " U - Specific Unit Costing       <510>";
  std::int16_t choice = runtime::MenuShow(rt);
  runtime::MenuClose(rt, choice);
  if (choice < 1 || choice > 5) return current;
  return std::string(1, kTypes[static_cast<std::size_t>(choice - 1)]);
}

// The answer alone is not enough for the callers: they also look at `LastKey` for F8 and at
// `InputKeyCode` for any other way of leaving the prompt.
std::string Accept(runtime::RunTimeShareBlock& rt) {
  const std::string answer = PromptChoice(rt, "ACCEPT (Y/N) :", 18, 3, "Y", "YN", "[W02]", "");
  ShowText(rt, 18, 1, "[W02][KL]");
  return answer;
}

Way Page1(Dialog& d) {
  runtime::RunTimeShareBlock& rt = d.rt;
  runtime::ShowScript(rt, std::string("[W02M0301K][M0401K][M0501K][M0601K][M0701K][M0801K][M0901K][M1001K][M1101K]"
                                      "[M1201K][M1301K][M1401K][M1501K][M1601K][M1701K][M1801K]<>"));
  runtime::ShowScript(rt, kPage1Labels);
  if (!d.files.point_of_sale) runtime::ShowScript(rt, kPriceLabels);
  const int fields = d.Page1Fields();
  {
    // Paints the whole page once with the current values. After that the loop edits one field at a
    // time, which allows a check each time a field is left.
    std::string list = "[W02L]<";
    std::vector<runtime::FieldRef> refs;
    for (int f = 1; f <= fields; ++f) {
      list += Page1Item(f);
      refs.push_back(Page1Ref(d, f));
    }
    runtime::FieldListInput(rt, list + "!", refs);
  }
  int f = 1;
  for (;;) {
    rt.FieldCursor = 0;
    const std::string item = Page1Item(f);
    // The digits in braces add F8 and F10 as keys that end the field, and F2 on fields 3, 8 and
    // 11. They go between the type letter and the position, so field 11 becomes "C{2   8
    // 0}132301".
    const std::string keys = f == 3 || f == 8 || f == 11 ? "{2   8 0}" : "{8 0}";
    runtime::FieldListInput(rt, "[W02L]<" + item.substr(0, 1) + keys + item.substr(1) + ">", {Page1Ref(d, f)});
    const int code = rt.InputKeyCode;
    if (code == kF8) return Way::kAbandon;
    if (code == kF2) {
      if (f == 8 && !d.files.ap_installed) Message(rt, "089");
      // A service item's costing type is always "S": F2 offers nothing.
      if (f == 11 && !d.Service()) d.method = ChooseCostingType(rt, d.method);
      // F2 stays on the same field. A costing type taken from the menu is checked when the field
      // is left.
      continue;
    }
    if (f == 2) {
      // The window opens when the field is left with Y, except by F10, which goes straight to
      // accepting the page. Answering N wipes the lines, so that text typed under an earlier Y is
      // not kept.
      if (d.ext == "Y" && code != key::kF10) {
        const int left = ExtendedDescription(d);
        if (left == kF8) return Way::kAbandon;
        if (left == key::kF10) {
          // F10 inside the window counts as F10 on the page and goes on to the full check.
          f = fields;
          goto done;
        }
      } else if (d.ext == "N") {
        for (std::string& l : d.ext_lines) l = std::string(40, ' ');
        ShowExtendedLines(d);
      }
    }
    // Runs for moves in both directions, so a failing value holds the cursor even when the user
    // wants to go back.
    if (const Check c = CheckPage1(d, f); !c.code.empty()) {
      Message(rt, c.code);
      if (c.cursor != 0) f = c.cursor;
      continue;
    }
    if (code != key::kF10) {
      if (Back(code)) {
        f = f == 1 ? fields : f - 1;
      } else {
        // Products need a vendor, but the test is made only when moving forward, so the user can
        // still go back from an empty field. The page as a whole is tested for it again before it
        // is accepted.
        if (f == 8 && !d.Service() && d.vendor.find_first_not_of(' ') == std::string::npos) {
          Message(rt, "011");
          continue;
        }
        f = f == fields ? 1 : f + 1;
      }
      continue;
    }
  done:
    // Every field is checked again before the page is accepted.
    bool all_ok = true;
    for (int g = 1; g <= fields && all_ok; ++g) {
      if (const Check c = CheckPage1(d, g); !c.code.empty()) {
        Message(rt, c.code);
        f = c.cursor != 0 ? c.cursor : g;
        all_ok = false;
      }
    }
    if (!all_ok) continue;
    if (!d.Service() && d.vendor.find_first_not_of(' ') == std::string::npos) {
      Message(rt, "011");
      f = 8;
      continue;
    }
    const std::string answer = Accept(rt);
    // F8 is looked at first because the next test takes every other code above 1 as a wish to
    // change the item number.
    if (rt.LastKey == kF8) return Way::kAbandon;
    if (rt.InputKeyCode > 1) return Way::kItemNumber;
    if (answer == "Y") return Way::kOn;
    f = 1;
  }
}

// Call it after page 1 was accepted: the checks have then made sure that the one-letter strings
// hold a character, so taking the first one is valid. Quantities are narrowed to float, the form
// the record keeps them in. With point of sale the prices stay as they were, since they were not
// asked.
void TakePage1(Dialog& d) {
  ItemMaster& m = d.m;
  m.Description = d.desc;
  m.ExtendedDescription = d.ext == "Y" ? 'Y' : 'N';
  m.ProductCode = d.product.empty() ? ' ' : d.product[0];
  m.Location = d.location;
  m.ReceivingUnit = d.rec_unit;
  m.SellingUnit = d.sell_unit;
  m.ConversionFactor = static_cast<float>(d.factor);
  m.VendorId = Pad(d.vendor, 6);
  m.VendorItemNumber = d.vendor_item;
  m.NegativeAllowed = d.neg[0];
  m.CostingMethod = d.method[0];
  m.ComponentItem = d.component[0];
  m.CurrentCost = d.current;
  m.LastCost = d.last;
  m.TaxStatus = d.tax[0];
  m.ReorderLevel = static_cast<float>(d.level);
  m.ReorderQuantity = static_cast<float>(d.reorder);
  m.ReorderReportDate = d.report_date;
  if (!d.files.point_of_sale) m.Prices = d.prices;
}

const char* const kPage2Labels =
    "[W02C][M0303L]QUANTITY-ON-HAND.........:[M0503]YEAR-THROUGH-LAST-PERIOD INFORMATION:"
    "[M0605]PROFITABLITY:[M0707]SALES.................:[M0807]COST OF SALES.........:"
    "[M1005]QUANTITY FIGURES:[M1107]NUMBER SOLD...........:[M1207]NUMBER RECEIVED.......:"
    "[M1307]NUMBER RETURNED.......:[M1407]NUMBER ADJUSTED.......:[M1507]NUMBER AS COMPONENTS..:<>";

// Field numbers run from 1 to 8 in the order of the rows in `Page2Item`.
runtime::FieldRef Page2Ref(Dialog& d, int f) {
  double* const refs[] = {&d.on_hand, &d.sales, &d.cost_of_sales, &d.sold, &d.received, &d.returned, &d.adjusted,
                          &d.components};
  return refs[f - 1];
}

std::string Page2Item(int f, std::string_view keys) {
  static constexpr int kRows[] = {3, 7, 8, 11, 12, 13, 14, 15};
  // Field 4 with the keys "{8 0}" gives "Q{8 0}114211": row 11, column 42, length 11. The first
  // three fields are one character wider.
  return "Q" + std::string(keys) + Two(kRows[f - 1]) + "42" + (f <= 3 ? "12" : "11");
}

// Goes round at both ends and skips the fields a service item does not have: on hand, received and
// adjusted. For a service item 4 leads to 6, 8 leads to 2, and 2 leads back to 8. The loop ends
// because five fields remain.
int NextPage2(const Dialog& d, int f, bool forward) {
  for (;;) {
    f = forward ? (f == 8 ? 1 : f + 1) : (f == 1 ? 8 : f - 1);
    if (!d.Service() || (f != 1 && f != 5 && f != 7)) return f;
  }
}

Way Page2(Dialog& d) {
  runtime::RunTimeShareBlock& rt = d.rt;
  runtime::ShowScript(rt, kPage2Labels);
  {
    std::string list = "[W02L]<";
    std::vector<runtime::FieldRef> refs;
    for (int f = 1; f <= 8; ++f) {
      list += Page2Item(f, "");
      refs.push_back(Page2Ref(d, f));
    }
    runtime::FieldListInput(rt, list + "!", refs);
  }
  const int first = d.Service() ? 2 : 1;
  int f = first;
  for (;;) {
    rt.FieldCursor = 0;
    runtime::FieldListInput(rt, "[W02L]<" + Page2Item(f, "{8 0}") + ">", {Page2Ref(d, f)});
    const int code = rt.InputKeyCode;
    if (code == kF8) return Way::kAbandon;
    // F10 passes this test by, so the same rule is applied again after the page is accepted.
    if (f == 1 && code != key::kF10 && d.on_hand < 0 && d.neg == "N") {
      Message(rt, "120");
      continue;
    }
    if (code != key::kF10) {
      if (Back(code)) {
        f = NextPage2(d, f, false);
      } else if (code <= 1) {
        // A code that is neither a step back nor a normal end leaves the cursor where it is.
        f = NextPage2(d, f, true);
      }
      continue;
    }
    const std::string answer = Accept(rt);
    if (rt.LastKey == kF8) return Way::kAbandon;
    if (rt.InputKeyCode > 1) {
      // Serial units depend on the costing type chosen on page 1, so they do not outlive a return
      // to it.
      if (d.serials_entered) RemoveItemSerials(rt, d.key, d.files.available);
      d.serials_entered = false;
      return Way::kPage1;
    }
    if (answer != "Y") {
      f = first;
      continue;
    }
    if (d.on_hand < 0 && d.neg == "N") {
      Message(rt, "120");
      continue;
    }
    const bool specific = d.m.CostingMethod == costing::kSpecificUnit;
    // Units are asked for only with stock on hand under specific costing. If the user leaves the
    // entry, nothing is on file and page 2 goes on.
    if (specific && d.on_hand > 0 && !d.serials_entered) {
      double cost = d.current;
      if (!EnterSerialUnits(rt, d.key, SerialUnitCount(d.on_hand), d.files.available, d.files.sold, cost,
                            d.serial_total)) {
        continue;
      }
      d.serials_entered = true;
      // Both copies are set: `m` is what gets saved, and `TakePage1` would put the old cost back
      // from `current` if page 1 were passed again.
      d.current = cost;
      d.m.CurrentCost = cost;
    }
    if (d.m.ComponentItem != 'N' && d.files.point_of_sale) {
      std::string sup;
      std::int16_t changed = 0;
      // The master is handed over as an encoded record and the supplement comes back the same way.
      // Nothing is written to the files from here; `SaveNewItem` stores the decoded supplement
      // together with the rest.
      PointOfSaleItemData(rt, d.files.supplemental, EncodeItemMaster(d.m), sup, -1, -1, kPosEdit, changed);
      if (rt.InputKeyCode == 2) {
        if (rt.LastKey == kF8) return Way::kAbandon;
        if (d.serials_entered) RemoveItemSerials(rt, d.key, d.files.available);
        d.serials_entered = false;
        // Leaving the point-of-sale data takes the serial units out again, and the caller then
        // starts page 2 afresh with the figures already typed.
        return Way::kPage2;
      }
      d.supplement = DecodeSupplementalItem(sup);
    }
    return Way::kSaved;
  }
}

// Type, department and item number; then the reserved master. kOn when
// the master is reserved and locked.
Way StartItem(Dialog& d, bool ask_number) {
  runtime::RunTimeShareBlock& rt = d.rt;
  // With `ask_number` the number is asked for again even though the key already has one; that is
  // the way back from page 1.
  std::string department = d.key.substr(1, 3);
  std::string number = d.key.substr(4, 15);
  // An add of this very key that a killed process left unfinished goes
  // first, so that its key 3 does not pass for a department on file.
  if (department.find_first_not_of(' ') != std::string::npos && number.find_first_not_of(' ') != std::string::npos) {
    std::string typed = d.key;
    if (typed[0] >= 'a' && typed[0] <= 'z') typed[0] = static_cast<char>(typed[0] - 'a' + 'A');
    ClearUnfinishedAdd(rt, d.files, typed, d.lock_group);
  }
  runtime::ShowScript(rt, "[W02M0101L]ITEM TYPE (P/S):[M0133]DEPT:[M0150]ITEM NUMBER:<>");
  std::string type(1, d.key[0]);
  runtime::FieldListInput(rt, "[W02L]<C011801!", {&type});
  if (type != "P" && type != "S") {
    std::int16_t placed = 0;
    runtime::PopupWindowOpen(rt, "070911161475<>", placed);
    runtime::ShowScript(rt, "[W07M0102L]'" + type + "' Is Not A Valid Item Type.[M0202]P = Product       S = Service<>");
    const std::string answer =
        PromptChoice(rt, "Please Specify The Correct Item Type (P/S):", 4, 2, " ", "PS", "[W07]", "");
    runtime::PopupWindowClose(rt, 7);
    if (rt.InputKeyCode > 1 || Back(rt.LastKey)) return Way::kAbandon;
    type = answer;
    runtime::FieldListInput(rt, "[W02L]<C011801!", {&type});
  }
  d.key[0] = type[0];
  // Fixed before the loop, because it decides what a refusal means: a department passed in by the
  // caller ends the dialog, while a typed one can be entered again.
  const bool dept_given = department.find_first_not_of(' ') != std::string::npos;
  for (;;) {
    if (!dept_given) {
      rt.FieldCursor = 0;
      runtime::FieldListInput(rt, "[W02L]<C{0}013903>", {&department});
      if (rt.InputKeyCode == key::kF10) return Way::kAbandon;
      if (department.find_first_not_of(' ') == std::string::npos) continue;
    } else {
      runtime::FieldListInput(rt, "[W02L]<C013903!", {&department});
    }
    if (!InInventoryModule(rt) && !FindExact(rt, d.files.master, 3, type + Pad(department, 3))) {
      // A status above 105 is taken as a failed operation and not as a missing department, so no
      // new department is offered then.
      if (rt.StatusWord > 105) {
        Message(rt, "143");
        return Way::kAbandon;
      }
      rt.MessageCode.clear();
      rt.MessageText = "Preparing To Add Department '" + department + "' To The Inventory Master File.";
      rt.MessagePrompt = rt.YesNoPrompt;
      // Set to -1, the value that counts as yes below; any other answer declines the new
      // department.
      rt.YesNoAnswer = -1;
      runtime::ShowMessageBox(rt);
      if (rt.InputKeyCode > 1) return Way::kAbandon;
      if (rt.YesNoAnswer != -1) {
        if (dept_given) return Way::kAbandon;
        continue;
      }
    }
    break;
  }
  // Replaces 3 characters at 1 and 15 at 4 with padded text of the same width, so the key keeps
  // its 19 characters.
  d.key.replace(1, 3, Pad(department, 3));
  bool number_given = !ask_number && number.find_first_not_of(' ') != std::string::npos;
  for (;;) {
    if (!number_given) {
      rt.FieldCursor = 0;
      runtime::FieldListInput(rt, "[W02L]<C{0}016115>", {&number});
      if (rt.InputKeyCode == key::kF10) return Way::kAbandon;
      if (number.find_first_not_of(' ') == std::string::npos || rt.InputKeyCode > 1) continue;
    } else {
      runtime::FieldListInput(rt, "[W02L]<C016115!", {&number});
    }
    d.key.replace(4, 15, Pad(number, 15));
    // Has to come before the search, or the leftovers of a broken-off add would be reported as an
    // existing item. An add still in progress at another terminal is left alone and does count as
    // existing.
    ClearUnfinishedAdd(rt, d.files, d.key, d.lock_group);
    if (FindExact(rt, d.files.master, 1, d.key)) {
      Message(rt, "", "This Inventory item already exists!");
      // Makes the loop ask even when the number came from the caller, who would otherwise get the
      // same message without end.
      number_given = false;
      continue;
    }
    break;
  }
  // Reserve the key: the starting record is added under key 1 and locked.
  const std::string vendor = d.m.VendorId;
  const char method = d.m.CostingMethod;
  // Built anew from the final key, since type, department and number may have changed above. Only
  // the vendor and the costing method are carried over.
  d.m = NewItemMaster(d.key, vendor, d.Service() ? costing::kStandard : method);
  runtime::FileSlotEntry& s = Slot(rt, d.files.master);
  s.SlotKeyNumber = 1;
  s.SlotKey = d.key;
  s.SlotRecord = EncodeItemMaster(d.m);
  // The record goes in under key 1 alone. Without a key 2 entry it counts as unfinished, which is
  // how `ClearUnfinishedAdd` recognizes it if the program stops before the save.
  runtime::RecordAdd(rt);
  if (rt.StatusWord != 0) {
    Message(rt, "143");
    return Way::kAbandon;
  }
  d.position = s.SlotRecordPos;
  // Set before the lock is tried, so that abandoning after a failed lock still takes the new
  // record out.
  d.reserved = true;
  if (!runtime::RecordInUseCheck(rt, d.lock_group)) {
    std::string trimmed = d.key;
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    Message(rt, "", s.SlotTitle + " record: " + trimmed + " is in use by another program. Please try again later.");
    return Way::kAbandon;
  }
  return Way::kOn;
}

// The counterpart of `TakePage1`. It runs only for a newly reserved item; on the way back from
// page 2 it would overwrite what the user typed.
void LoadPage1(Dialog& d) {
  const ItemMaster& m = d.m;
  d.desc = m.Description;
  d.ext = std::string(1, m.ExtendedDescription);
  d.product = std::string(1, m.ProductCode);
  d.location = m.Location;
  d.rec_unit = m.ReceivingUnit;
  d.sell_unit = m.SellingUnit;
  d.factor = m.ConversionFactor;
  d.vendor = m.VendorId;
  d.vendor_item = m.VendorItemNumber;
  d.neg = std::string(1, m.NegativeAllowed);
  d.method = std::string(1, m.CostingMethod);
  d.component = std::string(1, m.ComponentItem);
  d.current = m.CurrentCost;
  d.last = m.LastCost;
  d.tax = std::string(1, m.TaxStatus);
  d.level = m.ReorderLevel;
  d.reorder = m.ReorderQuantity;
  d.report_date = m.ReorderReportDate;
  d.prices = m.Prices;
}

}  // namespace

void AddInventoryItem(runtime::RunTimeShareBlock& rt, std::string& item_key, const AddItemFiles& files,
                      std::string vendor_id, char default_costing_method, int lock_group) {
  // Help files and key bar are shared by the whole program, so the caller's settings are kept here
  // and put back at the end.
  const std::string help = rt.FieldText.empty() ? rt.HelpFileName : rt.FieldText;
  const std::string error = rt.ErrorFileName;
  const std::string legend = rt.KeyBarLegend;
  std::int16_t status = 0;
  runtime::SetHelpFiles(rt, "INHELP", "INERROR");
  runtime::SetKeyBar(rt, "8 F8 - Undo", status);
  std::int16_t placed = 0;
  runtime::PopupWindowOpen(rt, "020105012480< Add New Inventory Item >", placed);

  if (vendor_id.empty()) vendor_id = std::string(6, ' ');
  Dialog d{rt, files, lock_group, NewItemMaster(item_key, vendor_id, default_costing_method), Pad(item_key, 19)};
  if (!d.key.empty() && d.key[0] >= 'a' && d.key[0] <= 'z') d.key[0] = static_cast<char>(d.key[0] - 'a' + 'A');
  // `m` was built from the key as passed in, so it needs the upper-case type as well.
  d.m.ItemType = d.key[0];

  Way way = StartItem(d, false);
  bool saved = false;
  while (way != Way::kAbandon && !saved) {
    if (way == Way::kOn) LoadPage1(d);
    Way p1 = Page1(d);
    if (p1 == Way::kItemNumber) {
      // Frees the old key and its lock first, so that the user can enter the same number again
      // without being told it exists.
      d.Undo();
      way = StartItem(d, true);
      continue;
    }
    if (p1 == Way::kAbandon) {
      way = Way::kAbandon;
      break;
    }
    TakePage1(d);
    Way p2 = Way::kPage2;
    while (p2 == Way::kPage2) p2 = Page2(d);
    if (p2 == Way::kAbandon) {
      way = Way::kAbandon;
      break;
    }
    if (p2 == Way::kPage1) {
      // Any value but `kOn` makes the next pass skip `LoadPage1`, so page 1 comes back with its
      // entries.
      way = Way::kPage1;
      continue;
    }
    // Saving.
    ItemMaster& m = d.m;
    m.BeginningQuantity = static_cast<float>(d.on_hand);
    m.YearSales = d.sales;
    m.YearCostOfSales = d.cost_of_sales;
    m.Year = {static_cast<float>(d.sold), static_cast<float>(d.received), static_cast<float>(d.returned),
              static_cast<float>(d.adjusted), static_cast<float>(d.components)};
    // Specific units are valued at the sum of their own costs, other items at quantity times
    // current cost. Three units at 10, 10 and 12.50 give 32.50, where 3 times the last cost would
    // give 37.50.
    m.Valuation = m.CostingMethod == costing::kSpecificUnit ? d.serial_total : d.on_hand * m.CurrentCost;
    NewItemParts parts;
    for (const std::string& l : d.ext_lines) parts.extended_text += Pad(l, 40);
    parts.supplement = d.supplement;
    if (!SaveNewItem(rt, files, m, d.position, parts)) {
      // The item is out again whole: the user is told and nothing stays.
      d.reserved = false;
      d.serials_entered = false;
      Message(rt, "143", " The item was not saved; nothing of it was kept.");
      way = Way::kAbandon;
      break;
    }
    saved = true;
  }

  if (saved) {
    runtime::ReleaseLockGroup(rt, lock_group);
    // The caller gets the full key back, as type, department and number may all differ from what
    // was passed in. An `InputKeyCode` of 0 reports a saved item and 2 an abandoned one.
    item_key = d.key;
    rt.InputKeyCode = 0;
  } else {
    d.Undo();
    runtime::ReleaseLockGroup(rt, lock_group);
    rt.InputKeyCode = 2;
  }
  runtime::PopupWindowClose(rt, 2);
  // The code is the result the caller reads, so it is kept across the two calls that restore the
  // settings.
  const int left = rt.InputKeyCode;
  runtime::SetHelpFiles(rt, help, error);
  runtime::SetKeyBar(rt, legend, status);
  rt.InputKeyCode = left;
}

}  // namespace shared
