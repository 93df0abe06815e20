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
  return JournalWord(unit.SerialNumber) + ' ' + shared::Hex(unit.UnitCost);
}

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
  POLine copy = DecodePOLine(step.line);
  copy.State = line_state::kPosted;
  return EncodePOLine(copy);
}

// Writes the step; done again from the journal, it ends in the same files.
void WriteStep(POState& po, const ReceiptStep& step, const ReceiptSlots& slots) {
  runtime::RunTimeShareBlock& rt = po.rt;
  if (!step.units.empty()) {
    shared::Appender serials(rt, slots.serial);
    const std::int32_t length = runtime::RecordLengthQuery(rt, Slot(rt, slots.serial).SlotHandle);
    for (std::size_t i = 0; i < step.units.size(); ++i) {
      const POSerial unit = DecodePOSerial(step.units[i]);
      const std::string keys[] = {unit.Key1(), shared::SerialNumberKey(unit.SerialNumber)};
      shared::PutOutput(rt, serials, slots.serial, step.units[i], keys,
                        step.units_at + static_cast<std::int32_t>(i) * length);
    }
  }
  const POLine line = DecodePOLine(step.line);
  WriteAt(rt, slots.lines, step.line_at, step.line, "line");
  if (step.from != line.State) MoveStatusKeys(rt, slots.lines, line.Number, step.from, line.State, step.line_at);
  if (step.copy_at != 0) {
    const std::string copy = CopyOf(step);
    const POLine keyed = DecodePOLine(copy);
    const std::string keys[] = {keyed.Key1(), keyed.Key2(), keyed.Key3()};
    shared::Appender lines(rt, slots.lines);
    shared::PutOutput(rt, lines, slots.lines, copy, keys, step.copy_at);
  }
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
  step.from = line.State;
  step.line = EncodePOLine(received.line);
  if (received.history) step.copy_at = shared::Appender(rt, slots.lines).Peek();
  AddReceiptToOrder(header, accepted.quantity, accepted.cost, line.UnitCost, accepted.rounded);
  step.header_at = header_at;
  step.header = EncodePOHeader(header);
  if (!accepted.units.empty()) {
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
  journal.Save(JournalText(step));
  WriteStep(po, step, slots);
  journal.Drop();
}

bool FinishStoppedReceipt(POState& po, const ReceiptSlots& slots) {
  shared::JournalFile journal(po.rt, JournalName(po), kJournalFile, kJournalSize, slots.lines);
  const std::optional<std::string> text = StoppedJournal(journal);
  if (!text) return false;
  const std::optional<ReceiptStep> step = ParseJournal(*text);
  if (!step) journal.Fail(114);
  WriteStep(po, *step, slots);
  journal.Drop();
  return true;
}

}  // namespace purchasing
