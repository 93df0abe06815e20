#include "purchasing/inventory_update.h"

#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/dates.h"
#include "runtime/error_trap.h"
#include "runtime/file_table.h"
#include "purchasing/po_restart.h"
#include "runtime/share_block.h"
#include "shared/restart_journal.h"

namespace purchasing {

namespace {

constexpr char kParked = 't';

// The item key of a line and the costing key of an item, as the files
// store them.
std::string PaddedItemKey(const std::string& item) {
  std::string key = item.substr(0, shared::kItemKeyLength);
  key.resize(shared::kItemKeyLength, ' ');
  return key;
}
std::string PaddedCostingKey(const shared::ItemMaster& item) {
  shared::CostingRecord costing;
  costing.Department = item.Department;
  costing.ItemNumber = item.ItemNumber;
  costing.Method = item.CostingMethod;
  return costing.Key1();
}

// An at-or-after search that stopped on an entry: the key itself (0) or a
// greater one (105).
bool Positioned(const runtime::RunTimeShareBlock& rt) { return rt.StatusWord == 0 || rt.StatusWord == 105; }

bool KeyExists(runtime::RunTimeShareBlock& rt, int slot, std::int16_t key_number, const std::string& key) {
  runtime::FileSlotEntry& s = Slot(rt, slot);
  s.SlotKeyNumber = key_number;
  s.SlotKey = key;
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  return rt.StatusWord == 0 && s.SlotKey == key;
}

// The posting of one waiting line, decided whole from the files before
// its first write, so that it can be written again from the journal after
// a stop: every record as it must end up and every slot an added record
// takes.
struct LineStep {
  enum Action : char {
    kOpenAgain = 'O',  // the line rewritten open, its status keys to "O"
    kParkWritten = 'T',  // rewritten still waiting (serial units short), keys to "t"
    kParkAsItIs = 'M',   // item not in the master: only its keys to "t"
    kRemove = 'D',       // a cancelled order's line: its keys and record go
  };
  std::int32_t line_at = 0;
  char action = kOpenAgain;
  std::string line;  // the line as it is written back (kOpenAgain, kParkWritten), or as it was
  std::int32_t master_at = 0;  // 0: the item master is not written
  std::string master;
  std::int32_t costing_at = 0;  // 0: no layer is added
  std::string costing;
  std::int32_t transaction_at = 0;  // 0: no "RCP" transaction
  std::string transaction;
  bool generation_key = false;  // the transaction gives its generation its key-3 entry
  std::int32_t copy_at = 0;     // 0: no "P" copy
  std::string copy;
  std::int32_t units_at = 0;  // the slot of the first unit added to the units available
  std::vector<std::int32_t> units;  // the PO serial records moved, by position
};

// The journal of a posting run: "INVENTORY UPDATE", whether a line of the
// run was parked, the phase (P posting lines, R putting parked lines back
// under "I") and the step of the line being posted. It lies in the PO data
// directory from just before the run's first write until its last; a run
// that finds one finishes the stopped run first.
constexpr int kJournalFile = 214;  // the language file number the journal is held under
constexpr std::size_t kJournalSize = 4096;

struct JournalText {
  bool parked = false;
  char phase = 'P';
  std::optional<LineStep> step;
};

std::string JournalWords(const JournalText& j) {
  std::ostringstream out;
  out << "INVENTORY UPDATE\nparked " << (j.parked ? 1 : 0) << "\nphase " << j.phase << "\n";
  if (j.step) {
    const LineStep& s = *j.step;
    out << "line " << s.line_at << ' ' << s.action << ' ' << JournalWord(s.line) << "\nmaster " << s.master_at << ' '
        << JournalWord(s.master) << "\ncosting " << s.costing_at << ' ' << JournalWord(s.costing) << "\ntransaction "
        << s.transaction_at << ' ' << JournalWord(s.transaction) << ' ' << (s.generation_key ? 1 : 0) << "\ncopy "
        << s.copy_at << ' ' << JournalWord(s.copy) << "\nunits " << s.units_at << ' ' << s.units.size();
    for (const std::int32_t at : s.units) out << ' ' << at;
    out << "\n";
  }
  out << "end\n";
  return out.str();
}

std::optional<JournalText> ParseJournal(const std::string& text) {
  std::istringstream in(text);
  std::string word, second;
  JournalText j;
  int parked = 0;
  if (!(in >> word >> second) || word != "INVENTORY" || second != "UPDATE") return std::nullopt;
  if (!(in >> word >> parked) || word != "parked") return std::nullopt;
  j.parked = parked != 0;
  if (!(in >> word >> j.phase) || word != "phase") return std::nullopt;
  if (!(in >> word)) return std::nullopt;
  if (word == "line") {
    LineStep s;
    std::string line, master, costing, transaction, copy, label;
    int generation = 0;
    std::size_t units = 0;
    if (!(in >> s.line_at >> s.action >> line >> label >> s.master_at >> master) || label != "master") {
      return std::nullopt;
    }
    if (!(in >> label >> s.costing_at >> costing) || label != "costing") return std::nullopt;
    if (!(in >> label >> s.transaction_at >> transaction >> generation) || label != "transaction") {
      return std::nullopt;
    }
    if (!(in >> label >> s.copy_at >> copy) || label != "copy") return std::nullopt;
    if (!(in >> label >> s.units_at >> units) || label != "units") return std::nullopt;
    for (std::size_t i = 0; i < units; ++i) {
      std::int32_t at = 0;
      if (!(in >> at)) return std::nullopt;
      s.units.push_back(at);
    }
    s.line = JournalBytes(line);
    s.master = JournalBytes(master);
    s.costing = JournalBytes(costing);
    s.transaction = JournalBytes(transaction);
    s.generation_key = generation != 0;
    s.copy = JournalBytes(copy);
    j.step = s;
    if (!(in >> word)) return std::nullopt;
  }
  if (word != "end") return std::nullopt;
  return j;
}

std::string JournalName(const POState& po) { return po.PathOf(shared::module::kPO) + "POUPDATE.J" + po.CompanyCode; }

// Writes the step of a line; done again from the journal, it ends in the
// same files.
void WriteStep(POState& po, const LineStep& step, const UpdateSlots& slots) {
  runtime::RunTimeShareBlock& rt = po.rt;
  const InventorySlots& in = slots.inventory;
  if (step.costing_at != 0) WriteAt(rt, in.costing, step.costing_at, step.costing, "costing");
  if (!step.units.empty()) {
    shared::Appender available(rt, in.available);
    const std::int32_t length = runtime::RecordLengthQuery(rt, Slot(rt, in.available).SlotHandle);
    for (std::size_t i = 0; i < step.units.size(); ++i) {
      const std::int32_t at = step.units[i];
      std::string record;
      // A PO serial record already deleted was moved whole by the stopped
      // run: the unit is among the units available with its keys.
      if (!Live(rt, in.serial, at, record)) continue;
      const POSerial serial = DecodePOSerial(record);
      const std::string unit = shared::EncodeSpecificUnit(AvailableUnit(serial));
      const std::string keys[] = {unit.substr(0, shared::kItemKeyLength), shared::SerialNumberKey(serial.SerialNumber)};
      shared::PutOutput(rt, available, in.available, unit, keys,
                        step.units_at + static_cast<std::int32_t>(i) * length);
      shared::RemoveKeyIfPresent(rt, in.serial, 1, serial.Key1(), at);
      shared::RemoveKeyIfPresent(rt, in.serial, 2, shared::SerialNumberKey(serial.SerialNumber), at);
      runtime::RecordDeleteAt(rt, Slot(rt, in.serial).SlotHandle, at);
      Check(rt, "PO serial");
    }
  }
  if (step.master_at != 0) WriteAt(rt, in.master, step.master_at, step.master, "item master");
  if (step.transaction_at != 0) {
    const shared::InventoryTransaction t = shared::DecodeTransaction(step.transaction);
    const std::string keys[] = {t.Key1(), t.Key2(), step.generation_key ? t.Key3() : std::string()};
    shared::Appender register_file(rt, slots.transactions);
    shared::PutOutput(rt, register_file, slots.transactions, step.transaction, keys, step.transaction_at);
  }
  if (step.copy_at != 0) {
    const POLine copy = DecodePOLine(step.copy);
    const std::string keys[] = {copy.Key1(), copy.Key2(), copy.Key3()};
    shared::Appender lines(rt, slots.lines);
    shared::PutOutput(rt, lines, slots.lines, step.copy, keys, step.copy_at);
  }
  const POLine line = DecodePOLine(step.line);
  switch (step.action) {
    case LineStep::kOpenAgain:
      WriteAt(rt, slots.lines, step.line_at, step.line, "line");
      MoveStatusKeys(rt, slots.lines, line.Number, line_state::kReceived, line_state::kOpen, step.line_at);
      break;
    case LineStep::kParkWritten:
      WriteAt(rt, slots.lines, step.line_at, step.line, "line");
      MoveStatusKeys(rt, slots.lines, line.Number, line_state::kReceived, kParked, step.line_at);
      break;
    case LineStep::kParkAsItIs:
      MoveStatusKeys(rt, slots.lines, line.Number, line_state::kReceived, kParked, step.line_at);
      break;
    case LineStep::kRemove: {
      // Nothing is left to receive on a cancelled order: the line goes, its
      // history copy stays.
      POLine keyed = line;
      keyed.State = line_state::kReceived;
      shared::RemoveKeyIfPresent(rt, slots.lines, 1, keyed.Key1(), step.line_at);
      shared::RemoveKeyIfPresent(rt, slots.lines, 2, keyed.Key2(), step.line_at);
      shared::RemoveKeyIfPresent(rt, slots.lines, 3, keyed.Key3(), step.line_at);
      std::string record;
      if (Live(rt, slots.lines, step.line_at, record)) {
        runtime::RecordDeleteAt(rt, Slot(rt, slots.lines).SlotHandle, step.line_at);
        Check(rt, "line");
      }
      break;
    }
    default:
      break;
  }
}

// Puts every line parked by the run back under "I".
void RestoreParkedLines(POState& po, const UpdateSlots& slots) {
  runtime::RunTimeShareBlock& rt = po.rt;
  for (;;) {
    runtime::FileSlotEntry& s = Slot(rt, slots.lines);
    s.SlotKeyNumber = 2;
    s.SlotKey = std::string(1, kParked);
    rt.Files.IsamOpCode = 1;
    runtime::IsamOperation(rt);
    if (!Positioned(rt) || s.SlotKey.size() != 7 || s.SlotKey[0] != kParked) break;
    MoveStatusKeys(rt, slots.lines, s.SlotKey.substr(1), kParked, line_state::kReceived, s.SlotRecordPos);
  }
}

class UpdateJournal {
 public:
  UpdateJournal(POState& po, const UpdateSlots& slots)
      : po_(po), slots_(slots), file_(po.rt, JournalName(po), kJournalFile, kJournalSize, slots.lines) {}

  // Finishes the run a stop left unfinished: its line, then its parked
  // lines. True when there was one.
  bool FinishStopped() {
    const std::optional<std::string> text = StoppedJournal(file_);
    if (!text) return false;
    const std::optional<JournalText> j = ParseJournal(*text);
    if (!j) file_.Fail(114);
    if (j->phase == 'P' && j->step) WriteStep(po_, *j->step, slots_);
    if (j->parked) {
      Save({true, 'R', std::nullopt});
      RestoreParkedLines(po_, slots_);
    }
    file_.Drop();
    return true;
  }

  void Step(const LineStep& step, bool parks) {
    parked_ = parked_ || parks;
    Save({parked_, 'P', step});
  }

  // The end of the run: its parked lines back under "I", the journal gone.
  void End() {
    if (!started_) return;
    if (parked_) {
      Save({true, 'R', std::nullopt});
      RestoreParkedLines(po_, slots_);
    }
    file_.Drop();
    started_ = false;
  }

 private:
  void Save(const JournalText& j) {
    file_.Save(JournalWords(j));
    started_ = true;
  }

  POState& po_;
  const UpdateSlots& slots_;
  shared::JournalFile file_;
  bool parked_ = false;
  bool started_ = false;
};

// The line's receipt in the item master and the costing files, decided:
// q and c as posted (method "U": the units moved and the last one's cost).
struct ItemPosting {
  double quantity = 0;
  double unit_cost = 0;
  bool short_of_units = false;
};

ItemPosting DecideItem(POState& po, POLine& line, shared::ItemMaster& item, const LineReceiptFigures& figures,
                       const UpdateSlots& slots, LineStep& step) {
  runtime::RunTimeShareBlock& rt = po.rt;
  const double h = item.QuantityOnHand();
  double q = figures.quantity;
  double c = figures.unit_cost;
  double cost = item.CurrentCost;
  double value = c * q;
  bool short_of_units = false;
  switch (item.CostingMethod) {
    case shared::costing::kAverage:
      cost = AverageCostAfter(item.CurrentCost, h, q, c);
      break;
    case shared::costing::kLIFO:
    case shared::costing::kFIFO: {
      const double layer = LayerQuantity(h, q);
      if (layer > 0) {
        if (const std::optional<CostLayerReceipt> receipt =
                DecideCostLayer(po, PaddedCostingKey(item), layer, c, slots.inventory)) {
          step.costing_at = receipt->position;
          step.costing = receipt->record;
          cost = receipt->cost;
        }
      }
      break;
    }
    case shared::costing::kSpecificUnit: {
      POSerial key;
      key.Number = line.Number;
      key.Item = line.Item;
      step.units =
          SerialUnitsToPost(po, key.Key1(), static_cast<std::int16_t>(std::floor(q)), slots.inventory);
      step.units_at = shared::Appender(rt, slots.inventory.available).Peek();
      double last = 0, total = 0;
      for (const std::int32_t at : step.units) {
        std::string record;
        Live(rt, slots.inventory.serial, at, record);
        last = DecodePOSerial(record).UnitCost;
        total += last;
      }
      const double moved = static_cast<double>(step.units.size());
      short_of_units = moved != q;
      q = moved;
      if (!step.units.empty()) {
        c = last;
        line.ReceiptUnitCost = last;
        cost = last;
        value = total;
      } else {
        c = item.LastCost;
        value = 0;
      }
      break;
    }
    default:
      break;
  }
  ApplyReceiptToItem(item, q, c, cost, value);
  return {q, c, short_of_units};
}

// Decides the posting of the waiting line at `position`, names it in the
// journal and writes it.
PostedLine PostLine(POState& po, UpdateJournal& journal, std::int32_t position, bool entered_cost,
                    const std::function<void(const PostedLineReport&)>& report, const UpdateSlots& slots) {
  runtime::RunTimeShareBlock& rt = po.rt;
  std::string record;
  runtime::RecordReadAt(rt, Slot(rt, slots.lines).SlotHandle, position, 0, record);
  Check(rt, "line");
  POLine line = DecodePOLine(record);
  const LineReceiptFigures figures = ReceiptFigures(line, entered_cost);

  LineStep step;
  step.line_at = position;
  std::optional<PostedLineReport> posted_report;
  bool short_of_units = false;
  if (figures.post) {
    // Only the item of exactly this key: a near key is another item.
    const std::optional<std::string> found = FindRecord(rt, slots.inventory.master, 1, PaddedItemKey(line.Item));
    if (!found) {
      ShowPOMessage(po, "", "018");
      step.action = LineStep::kParkAsItIs;
      step.line = record;
      journal.Step(step, true);
      WriteStep(po, step, slots);
      return PostedLine::kItemMissing;
    }
    step.master_at = rt.Files.slots[static_cast<std::size_t>(slots.inventory.master)].SlotRecordPos;
    shared::ItemMaster item = shared::DecodeItemMaster(*found);
    const ItemPosting posted = DecideItem(po, line, item, figures, slots, step);
    short_of_units = posted.short_of_units;
    step.master = shared::EncodeItemMaster(item);
    posted_report = PostedLineReport{line, item.Description, posted.quantity, posted.unit_cost};

    const std::int16_t date = runtime::DateFromText(po.RunDate).value_or(runtime::kNoDate);
    const shared::InventoryTransaction t =
        ReceiptTransaction(item, po.INGeneration, date, posted.quantity, posted.unit_cost);
    step.transaction = shared::EncodeTransaction(t);
    step.transaction_at = shared::Appender(rt, slots.transactions).Peek();
    step.generation_key = !KeyExists(rt, slots.transactions, 3, t.Key3());
    AddPostedQuantity(line, posted.quantity);
  }

  POLine copy = line;
  copy.State = line_state::kPosted;
  step.copy = EncodePOLine(copy);
  step.copy_at = shared::Appender(rt, slots.lines).Peek();

  const std::optional<std::string> header = FindRecord(rt, slots.headers, 1, PONumber(line.Number));
  PostedLine result = PostedLine::kPosted;
  if (header && DecodePOHeader(*header).Status == po_status::kCancelled) {
    step.action = LineStep::kRemove;
  } else if (short_of_units) {
    step.action = LineStep::kParkWritten;
    result = PostedLine::kParked;
  } else {
    step.action = LineStep::kOpenAgain;
    line.State = line_state::kOpen;
    line.ReceiptUnitCost = 0;
  }
  step.line = EncodePOLine(line);
  journal.Step(step, result == PostedLine::kParked);
  WriteStep(po, step, slots);
  if (posted_report && report) report(*posted_report);
  return result;
}

}  // namespace

bool FinishStoppedUpdate(POState& po, const UpdateSlots& slots) {
  UpdateJournal journal(po, slots);
  return journal.FinishStopped();
}

int PostWaitingLines(POState& po, std::string_view order, bool entered_cost,
                     const std::function<void(const PostedLineReport&)>& report, const UpdateSlots& slots) {
  runtime::RunTimeShareBlock& rt = po.rt;
  UpdateJournal journal(po, slots);
  journal.FinishStopped();
  int visited = 0;
  for (;;) {
    // The first waiting line: each one visited leaves "I", so the search
    // starts again from the top.
    runtime::FileSlotEntry& s = Slot(rt, slots.lines);
    if (order.empty()) {
      s.SlotKeyNumber = 2;
      s.SlotKey = std::string(1, line_state::kReceived);
    } else {
      s.SlotKeyNumber = 1;
      s.SlotKey = PONumber(order) + line_state::kReceived;
    }
    rt.Files.IsamOpCode = 1;
    runtime::IsamOperation(rt);
    if (!Positioned(rt)) break;
    const std::string key = s.SlotKey;
    const bool waiting = order.empty() ? key.size() == 7 && key[0] == line_state::kReceived
                                       : key == PONumber(order) + line_state::kReceived;
    if (!waiting) break;
    PostLine(po, journal, s.SlotRecordPos, entered_cost, report, slots);
    ++visited;
  }
  journal.End();
  return visited;
}

}  // namespace purchasing
