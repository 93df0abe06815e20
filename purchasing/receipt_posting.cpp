/*
 * Writes an accepted receipt, or a change to one received unit, so that a stop partway can be
 * finished later. DecideReceipt works out the records and the slots they will take before anything
 * is written. The posting functions save that step as text in a journal, write the files and drop
 * the journal. FinishStoppedReceipt reads a leftover journal and runs the same writing functions,
 * so these must give the same files when repeated. Both kinds of step share one journal name and
 * are told apart by its first line.
 */
#include "purchasing/receipt_posting.h"

#include <optional>
#include <sstream>

#include "purchasing/po_restart.h"
#include "purchasing/receiving.h"
#include "runtime/file_table.h"
#include "shared/in_records.h"
#include "shared/restart_journal.h"

namespace purchasing {

namespace {

// The journal of a receipt: "RECEIPT", then the decided step. It lies in
// the PO data directory from just before the receipt's first write until
// its last.
constexpr int kJournalFile = 215;  // the language file number the journal is held under
constexpr std::size_t kJournalSize = 4096;

std::string JournalName(const POState& po) { return po.PathOf(shared::module::kPO) + "PORECV.J" + po.CompanyCode; }

// A unit's PO serial record is the line's item and order with the unit's
// number and cost: the journal keeps only those two.
std::string UnitWords(const std::string& record) {
  const POSerial unit = DecodePOSerial(record);
  // The cost is written with Hex and read back with FromHex in ParseJournal, so the two have to
  // change together.
  return JournalWord(unit.SerialNumber) + ' ' + shared::Hex(unit.UnitCost);
}

// The labels and their order are what ParseJournal expects. The number of units stands before them
// so the reader knows how many pairs follow, and "end" shows that the text is whole.
std::string JournalText(const ReceiptStep& s) {
  std::ostringstream out;
  out << "RECEIPT\nline " << s.line_at << ' ' << s.from << ' ' << JournalWord(s.line) << "\ncopy " << s.copy_at
      << "\nheader " << s.header_at << ' ' << JournalWord(s.header) << "\nunits " << s.units_at << ' '
      << s.units.size();
  for (const std::string& unit : s.units) out << ' ' << UnitWords(unit);
  out << "\nend\n";
  return out.str();
}

POSerial UnitOf(const POLine& line, const std::string& serial_number, double cost) {
  return {line.Item, serial_number, line.Number, cost};
}

// A wrong label, a missing value or a text without "end" gives none, so a journal cut short is not
// taken for a smaller receipt.
std::optional<ReceiptStep> ParseJournal(const std::string& text) {
  std::istringstream in(text);
  std::string word, line, header;
  ReceiptStep s;
  std::size_t units = 0;
  if (!(in >> word) || word != "RECEIPT") return std::nullopt;
  if (!(in >> word >> s.line_at >> s.from >> line) || word != "line") return std::nullopt;
  if (!(in >> word >> s.copy_at) || word != "copy") return std::nullopt;
  if (!(in >> word >> s.header_at >> header) || word != "header") return std::nullopt;
  if (!(in >> word >> s.units_at >> units) || word != "units") return std::nullopt;
  s.line = JournalBytes(line);
  s.header = JournalBytes(header);
  // The line has to be decoded before the units, as their records are rebuilt from its item and
  // order number.
  const POLine received = DecodePOLine(s.line);
  for (std::size_t i = 0; i < units; ++i) {
    std::string number, cost;
    if (!(in >> number >> cost)) return std::nullopt;
    s.units.push_back(EncodePOSerial(UnitOf(received, JournalBytes(number), shared::FromHex(cost))));
  }
  if (!(in >> word) || word != "end") return std::nullopt;
  return s;
}

// The line's history copy: the line as received, under "P".
std::string CopyOf(const ReceiptStep& step) {
  // The copy differs from the line in its state alone, so the journal needs to keep only the slot
  // it goes to.
  POLine copy = DecodePOLine(step.line);
  copy.State = line_state::kPosted;
  return EncodePOLine(copy);
}

// Writes the step; done again from the journal, it ends in the same files.
void WriteStep(POState& po, const ReceiptStep& step, const ReceiptSlots& slots) {
  runtime::RunTimeShareBlock& rt = po.rt;
  // The order of the writes is units, line, history copy, header. Each goes to a slot fixed in the
  // step, which is what lets a second run land on the same records.
  if (!step.units.empty()) {
    shared::Appender serials(rt, slots.serial);
    const std::int32_t length = runtime::RecordLengthQuery(rt, Slot(rt, slots.serial).SlotHandle);
    for (std::size_t i = 0; i < step.units.size(); ++i) {
      const POSerial unit = DecodePOSerial(step.units[i]);
      const std::string keys[] = {unit.Key1(), shared::SerialNumberKey(unit.SerialNumber)};
      // The units lie one record length apart: with units_at 5000 and a length of 64, three units
      // go to 5000, 5064 and 5128.
      shared::PutOutput(rt, serials, slots.serial, step.units[i], keys,
                        step.units_at + static_cast<std::int32_t>(i) * length);
    }
  }
  const POLine line = DecodePOLine(step.line);
  WriteAt(rt, slots.lines, step.line_at, step.line, "line");
  // The status keys are moved only when the receipt changed the line's state; step.from is kept
  // for this, because the record just written no longer shows the old one.
  if (step.from != line.State) MoveStatusKeys(rt, slots.lines, line.Number, step.from, line.State, step.line_at);
  // A copy_at of 0 means that the receipt leaves no history copy.
  if (step.copy_at != 0) {
    const std::string copy = CopyOf(step);
    const POLine keyed = DecodePOLine(copy);
    const std::string keys[] = {keyed.Key1(), keyed.Key2(), keyed.Key3()};
    shared::Appender lines(rt, slots.lines);
    shared::PutOutput(rt, lines, slots.lines, copy, keys, step.copy_at);
  }
  WriteAt(rt, slots.headers, step.header_at, step.header, "header");
}

// The journal of a serial edit: "SERIAL EDIT", the unit's slot and its
// record before and after ("-" when taken back), the line and the order.
std::string EditText(const SerialEditStep& s) {
  std::ostringstream out;
  out << "SERIAL EDIT\nunit " << s.unit_at << ' ' << JournalWord(s.before) << ' ' << JournalWord(s.after)
      << "\nline " << s.line_at << ' ' << JournalWord(s.line) << "\nheader " << s.header_at << ' '
      << JournalWord(s.header) << "\nend\n";
  return out.str();
}

std::optional<SerialEditStep> ParseEdit(const std::string& text) {
  std::istringstream in(text);
  std::string word, before, after, line, header;
  SerialEditStep s;
  // The first line is read whole because it holds two words; the rest is read word by word.
  if (!std::getline(in, word) || word != "SERIAL EDIT") return std::nullopt;
  if (!(in >> word >> s.unit_at >> before >> after) || word != "unit") return std::nullopt;
  if (!(in >> word >> s.line_at >> line) || word != "line") return std::nullopt;
  if (!(in >> word >> s.header_at >> header) || word != "header") return std::nullopt;
  if (!(in >> word) || word != "end") return std::nullopt;
  s.before = JournalBytes(before);
  s.after = JournalBytes(after);
  s.line = JournalBytes(line);
  s.header = JournalBytes(header);
  return s;
}

// Writes the edit; done again from the journal, it ends in the same files.
void WriteEdit(POState& po, const SerialEditStep& step, const ReceiptSlots& slots) {
  runtime::RunTimeShareBlock& rt = po.rt;
  const POSerial before = DecodePOSerial(step.before);
  const std::string old_number = shared::SerialNumberKey(before.SerialNumber);
  // A non-empty record after the edit means the unit stays: its own record is rewritten in place,
  // and the function returns without writing the line or the order.
  if (!step.after.empty()) {
    // The new number's entry first, so the unit is never without one.
    const POSerial after = DecodePOSerial(step.after);
    const std::string new_number = shared::SerialNumberKey(after.SerialNumber);
    WriteAt(rt, slots.serial, step.unit_at, step.after, "serial");
    // With an unchanged number this has to be skipped, since removing the old entry would take out
    // the one the unit still needs.
    if (new_number != old_number) {
      const std::string keys[] = {"", new_number};
      shared::AddKeys(rt, slots.serial, keys, step.unit_at);
      shared::RemoveKeyIfPresent(rt, slots.serial, 2, old_number, step.unit_at);
    }
    return;
  }
  // An empty record after the edit means the unit is taken back. Its keys go before its record, so
  // no key is left pointing at a freed slot, and a key already gone from an earlier run is passed
  // over.
  shared::RemoveKeyIfPresent(rt, slots.serial, 2, old_number, step.unit_at);
  shared::RemoveKeyIfPresent(rt, slots.serial, 1, before.Key1(), step.unit_at);
  // Only the unit itself: a slot already freed stays as it is.
  std::string there;
  if (Live(rt, slots.serial, step.unit_at, there) && there == step.before) {
    runtime::RecordDeleteAt(rt, Slot(rt, slots.serial).SlotHandle, step.unit_at);
    Check(rt, "serial");
  }
  WriteAt(rt, slots.lines, step.line_at, step.line, "line");
  WriteAt(rt, slots.headers, step.header_at, step.header, "header");
}

}  // namespace

ReceiptStep DecideReceipt(POState& po, std::int32_t line_at, const POLine& line, POHeader& header,
                          std::int32_t header_at, const AcceptedReceipt& accepted, const ReceiptSlots& slots) {
  runtime::RunTimeShareBlock& rt = po.rt;
  LineReceipt received = ReceiveOnLine(line, accepted.quantity, accepted.cost, po.InventoryInterfaced());
  received.line.Comment = accepted.comment;
  ReceiptStep step;
  step.line_at = line_at;
  // The state before the receipt, which WriteStep compares with the new one.
  step.from = line.State;
  step.line = EncodePOLine(received.line);
  // The slot is decided now so that the journal can name it; without history copy_at keeps its 0.
  if (received.history) step.copy_at = shared::Appender(rt, slots.lines).Peek();
  // The caller's header is changed here, before anything is written, and the step takes its
  // encoded form. Calling DecideReceipt twice for one receipt would count it twice on the order.
  AddReceiptToOrder(header, accepted.quantity, accepted.cost, line.UnitCost, accepted.rounded);
  step.header_at = header_at;
  step.header = EncodePOHeader(header);
  if (!accepted.units.empty()) {
    // Only the first unit's slot is kept; WriteStep derives the others from it.
    step.units_at = shared::Appender(rt, slots.serial).Peek();
    for (const ReceivedUnit& u : accepted.units) {
      step.units.push_back(EncodePOSerial(UnitOf(line, u.serial_number, u.cost)));
    }
  }
  return step;
}

POLine ReceivedLine(const ReceiptStep& step) { return DecodePOLine(step.line); }

void PostReceipt(POState& po, const ReceiptStep& step, const ReceiptSlots& slots) {
  shared::JournalFile journal(po.rt, JournalName(po), kJournalFile, kJournalSize, slots.lines);
  // Stopped before the journal is saved, the receipt has changed no file; stopped after it, the
  // saved text is enough to finish.
  journal.Save(JournalText(step));
  WriteStep(po, step, slots);
  journal.Drop();
}

void PostSerialEdit(POState& po, const SerialEditStep& step, const ReceiptSlots& slots) {
  shared::JournalFile journal(po.rt, JournalName(po), kJournalFile, kJournalSize, slots.lines);
  journal.Save(EditText(step));
  WriteEdit(po, step, slots);
  // Dropped after the last write, as a stop any earlier still needs the text. A stop just before
  // this repeats the whole edit, with the same result.
  journal.Drop();
}

bool FinishStoppedReceipt(POState& po, const ReceiptSlots& slots) {
  shared::JournalFile journal(po.rt, JournalName(po), kJournalFile, kJournalSize, slots.lines);
  const std::optional<std::string> text = StoppedJournal(journal);
  // False means that nothing was pending; true means that a stopped step has now been completed.
  if (!text) return false;
  if (text->starts_with("SERIAL EDIT")) {
    const std::optional<SerialEditStep> edit = ParseEdit(*text);
    // A text that does not parse goes to Fail before any file is written. The next line relies on
    // Fail not returning, as there is no step to write.
    if (!edit) journal.Fail(114);
    WriteEdit(po, *edit, slots);
    journal.Drop();
    return true;
  }
  const std::optional<ReceiptStep> step = ParseJournal(*text);
  if (!step) journal.Fail(114);
  WriteStep(po, *step, slots);
  journal.Drop();
  return true;
}

}  // namespace purchasing
