// The save, the printing at once and the cancel of invoice entry, with the
// entry journal that lets each be finished after a stop.
//
// Journal texts (the terminal's entry journal, or for repeating invoices
// the one beside it with "R" after the terminal; 4096 bytes, rewritten whole
// at offset 0 by one write; records and amounts as hex so that blanks and
// values survive exactly):
//
//   INVOICE SAVE
//   kind C|R                        current or repeating invoices
//   header <position> <header record>
//   customer <position or 0> <unposted total>
//   old <n> <position> ...          the tax lines on file, deleted
//   tax <n> <slot> <record> ...     the new tax lines, appended at their slots
//   end
//
//   INVOICE CANCEL
//   kind C|R
//   header <position> <void header record, or - for a repeating invoice> <its key 1>
//   customer <position or 0> <unposted total>
//   lines <n> <position> ...        the invoice's live lines
//   items <n> <position> <units pending> ...
//   serials <n> <position> ...
//   end
//
// The numbers journal of the same file (InvoiceEntryJournalName) is 64
// bytes and begins "INVOICE ENTRY ": neither reader takes the other's text
// for its own, and the save or cancel comes only after the header was
// accepted, when the numbers journal is gone.
#include "invoicing/sientry_save.h"

#include <chrono>
#include <cmath>
#include <sstream>
#include <thread>

#include "invoicing/arsilib.h"
#include "invoicing/arsilib_switch.h"
#include "invoicing/si_dialogs.h"
#include "invoicing/sicommon.h"
#include "invoicing/sifmtbox.h"
#include "invoicing/siprint2.h"
#include "invoicing/silookup.h"
#include "platform/console/keys.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/message_box.h"
#include "runtime/record_bytes.h"
#include "runtime/report_output.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "shared/in_records.h"
#include "shared/restart_journal.h"
#include "shared/suite_conventions.h"

namespace invoicing {

namespace {

constexpr std::size_t kJournalSize = 4096;
constexpr int kJournalNumber = 18;
constexpr std::string_view kSaveMark = "INVOICE SAVE";
constexpr std::string_view kCancelMark = "INVOICE CANCEL";
constexpr const char* kTaxTypes[] = {"ST", "CO", "CI"};
// The lock group of the A/R options record while position 237 is set.
constexpr int kOptionsLockGroup = 1;
constexpr int kOptionsLockAttempts = 200;  // about a second

std::string Six(std::string_view text) { return runtime::PaddedText(text, 6); }

bool IsTaxLine(std::string_view type) { return type == "ST" || type == "CO" || type == "CI"; }

runtime::FileSlotEntry& Select(SIState& si, int slot) {
  si.rt.Files.FileSlot = static_cast<std::int16_t>(slot);
  return si.rt.Files.slots[static_cast<std::size_t>(slot)];
}

std::string ReadAt(SIState& si, int slot, std::int32_t position) {
  std::string record;
  runtime::RecordReadAt(si.rt, Select(si, slot).SlotHandle, position, 0, record);
  if (si.rt.StatusWord != 0) FileFailure(si, slot);
  return record;
}

void WriteAt(SIState& si, int slot, std::int32_t position, const std::string& record) {
  runtime::RecordWriteAt(si.rt, Select(si, slot).SlotHandle, position, record);
  if (si.rt.StatusWord != 0) FileFailure(si, slot);
}

void DeleteAt(SIState& si, int slot, std::int32_t position) {
  runtime::RecordDeleteAt(si.rt, Select(si, slot).SlotHandle, position);
  if (si.rt.StatusWord != 0) FileFailure(si, slot);
}

bool Deleted(const std::string& record) { return !record.empty() && static_cast<unsigned char>(record[0]) == 255; }

// The record of exactly `key` under key `key_number`, or position 0.
std::int32_t Find(SIState& si, int slot, std::string_view key, std::string& record, std::int16_t key_number = 1) {
  runtime::FileSlotEntry& s = Select(si, slot);
  s.SlotKeyNumber = key_number;
  s.SlotKey = std::string(key);
  si.rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(si.rt);
  const std::int16_t status = si.rt.StatusWord;
  if (status != 0 && status != runtime::kNotExact && status != runtime::kEndOfIndex && status != runtime::kKeyChanged) {
    FileFailure(si, slot);
  }
  si.rt.StatusWord = 0;
  if (status != 0 || s.SlotKey.compare(0, key.size(), key) != 0) return 0;
  const std::int32_t position = s.SlotRecordPos;
  record = ReadAt(si, slot, position);
  return Deleted(record) ? 0 : position;
}

int HeaderSlot(const SIState& si, bool repeating) { return repeating ? si.slot.RepeatingHeaders : si.slot.Headers; }
int DetailSlot(const SIState& si, bool repeating) { return repeating ? si.slot.RepeatingDetails : si.slot.Details; }

// The key 1 of an invoice's live lines.
std::string LineKey(const InvoiceHeader& h, bool repeating) {
  return repeating ? "C" + Six(h.CustomerId) + Six(h.Number) : "C" + Six(h.Number);
}

struct LineOnFile {
  std::int32_t position = 0;
  InvoiceDetail detail;
};

// The live lines of the invoice, in key order.
std::vector<LineOnFile> LinesOf(SIState& si, const InvoiceHeader& h, bool repeating) {
  runtime::RunTimeShareBlock& rt = si.rt;
  const int slot = DetailSlot(si, repeating);
  const std::string prefix = LineKey(h, repeating);
  std::vector<LineOnFile> out;
  runtime::FileSlotEntry& s = Select(si, slot);
  s.SlotKeyNumber = 1;
  s.SlotKey = prefix;
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  while ((rt.StatusWord == 0 || rt.StatusWord == runtime::kNotExact) && s.SlotKey == prefix) {
    const std::string key = s.SlotKey;
    const std::int32_t position = s.SlotRecordPos;
    const std::string record = ReadAt(si, slot, position);
    if (!Deleted(record)) out.push_back({position, DecodeInvoiceDetail(record)});
    runtime::FileSlotEntry& again = Select(si, slot);
    again.SlotKeyNumber = 1;
    again.SlotKey = key;
    again.SlotRecordPos = position;
    rt.Files.IsamOpCode = 2;
    runtime::IsamOperation(rt);
  }
  rt.StatusWord = 0;
  return out;
}

shared::JournalFile Journal(SIState& si, bool repeating) {
  return shared::JournalFile(si.rt, InvoiceEntryJournalName(si, repeating), kJournalNumber, kJournalSize, HeaderSlot(si, repeating));
}

// ---- Journal texts ---------------------------------------------------------------------

std::string PositionsText(const std::vector<std::int32_t>& positions) {
  std::string out = std::to_string(positions.size());
  for (const std::int32_t p : positions) out += " " + std::to_string(p);
  return out;
}

std::vector<std::int32_t> ReadPositions(std::istream& in) {
  std::size_t n = 0;
  in >> n;
  std::vector<std::int32_t> out;
  for (std::size_t k = 0; k < n && in; ++k) {
    std::int32_t p = 0;
    in >> p;
    out.push_back(p);
  }
  return out;
}

std::string SaveText(const SaveDecision& d, bool repeating) {
  std::ostringstream out;
  out << kSaveMark << "\n"
      << "kind " << (repeating ? 'R' : 'C') << "\n"
      << "header " << d.header_position << " " << shared::BytesHex(d.header) << "\n"
      << "customer " << d.customer_position << " " << shared::Hex(d.unposted) << "\n"
      << "old " << PositionsText(d.old_tax_lines) << "\n"
      << "tax " << d.tax_lines.size();
  for (std::size_t k = 0; k < d.tax_lines.size(); ++k) {
    out << " " << d.tax_slots[k] << " " << shared::BytesHex(d.tax_lines[k]);
  }
  out << "\nend\n";
  return out.str();
}

std::optional<SaveDecision> ParseSave(std::istream& in) {
  SaveDecision d;
  std::string word, hex;
  in >> word >> d.header_position >> hex;
  if (word != "header") return std::nullopt;
  d.header = shared::BytesFromHex(hex);
  in >> word >> d.customer_position >> hex;
  if (word != "customer") return std::nullopt;
  d.unposted = shared::FromHex(hex);
  in >> word;
  if (word != "old") return std::nullopt;
  d.old_tax_lines = ReadPositions(in);
  std::size_t n = 0;
  in >> word >> n;
  if (word != "tax") return std::nullopt;
  for (std::size_t k = 0; k < n && in; ++k) {
    std::int32_t slot = 0;
    in >> slot >> hex;
    d.tax_slots.push_back(slot);
    d.tax_lines.push_back(shared::BytesFromHex(hex));
  }
  in >> word;
  if (!in || word != "end") return std::nullopt;
  return d;
}

std::string CancelText(const CancelDecision& d, bool repeating) {
  std::ostringstream out;
  out << kCancelMark << "\n"
      << "kind " << (repeating ? 'R' : 'C') << "\n"
      << "header " << d.header_position << " " << (d.header.empty() ? "-" : shared::BytesHex(d.header)) << " "
      << shared::BytesHex(d.header_key.empty() ? "-" : d.header_key) << "\n"
      << "customer " << d.customer_position << " " << shared::Hex(d.unposted) << "\n"
      << "lines " << PositionsText(d.lines) << "\n"
      << "items " << d.items.size();
  for (const LinePosting::Units& item : d.items) out << " " << item.at << " " << shared::Hex(static_cast<double>(item.pending));
  out << "\nserials " << d.serials.size();
  for (const LinePosting::Serial& unit : d.serials) out << " " << unit.at << " " << unit.status;
  out << "\nend\n";
  return out.str();
}

std::optional<CancelDecision> ParseCancel(std::istream& in) {
  CancelDecision d;
  std::string word, hex, key;
  in >> word >> d.header_position >> hex >> key;
  if (word != "header") return std::nullopt;
  if (hex != "-") d.header = shared::BytesFromHex(hex);
  d.header_key = shared::BytesFromHex(key);
  if (d.header_key == "-") d.header_key.clear();
  in >> word >> d.customer_position >> hex;
  if (word != "customer") return std::nullopt;
  d.unposted = shared::FromHex(hex);
  in >> word;
  if (word != "lines") return std::nullopt;
  d.lines = ReadPositions(in);
  std::size_t n = 0;
  in >> word >> n;
  if (word != "items") return std::nullopt;
  for (std::size_t k = 0; k < n && in; ++k) {
    LinePosting::Units item;
    in >> item.at >> hex;
    item.pending = static_cast<float>(shared::FromHex(hex));
    d.items.push_back(item);
  }
  in >> word >> n;
  if (word != "serials") return std::nullopt;
  for (std::size_t k = 0; k < n && in; ++k) {
    LinePosting::Serial unit;
    in >> unit.at >> unit.status;
    d.serials.push_back(unit);
  }
  in >> word;
  if (!in || word != "end") return std::nullopt;
  return d;
}

// ---- Shared writes ------------------------------------------------------------------------

void WriteUnposted(SIState& si, std::int32_t position, double unposted) {
  if (position == 0) return;
  Customer c = DecodeCustomer(ReadAt(si, si.slot.Customers, position));
  c.Unposted = unposted;
  WriteAt(si, si.slot.Customers, position, EncodeCustomer(c));
}

// The customer of the invoice, held in the customer lock group and read
// under the lock: its position, or 0 when it is not on file (nothing of
// it is written then); -1 when another program holds it.
std::int32_t LockCustomer(SIState& si, const EntryValues& v, Customer& c) {
  std::string record;
  const std::int32_t position = Find(si, si.slot.Customers, Six(v.header.CustomerId), record);
  if (position == 0) return 0;
  if (!runtime::RecordInUseCheck(si.rt, v.CustomerLockGroup)) return -1;
  c = DecodeCustomer(ReadAt(si, si.slot.Customers, position));
  return position;
}

}  // namespace

// ---- Save -----------------------------------------------------------------------------------

InvoiceHeader SavedHeader(const EntryValues& v, const InvoiceTotals& totals, const SalesTaxResult& tax, bool add) {
  InvoiceHeader h = v.header;
  if (h.DocumentType == 'B') h.DocumentType = 'I';
  if (!v.repeating || add) h.Status = 'A';
  h.Taxable = totals.TaxableAmount;
  h.Exempt = totals.ExemptAmount;
  h.Payments = totals.Payments;
  h.Net = totals.NetAmount;
  h.Total = tax.InvoiceTotal + totals.Payments;
  return h;
}

InvoiceDetail TaxLine(const SIState& si, const InvoiceHeader& header, int level, double amount) {
  InvoiceDetail d = DecodeInvoiceDetail(std::string(kInvoiceDetailLength, ' '));
  d.Flag = 'C';
  d.Number = Six(header.Number);
  d.DocumentType = header.DocumentType;
  d.LineMark = 'L';
  d.LineType = kTaxTypes[level];
  d.Description = std::string(160, ' ');
  d.ProductCode = ' ';
  d.Item = std::string(19, ' ');
  d.Unit = "    ";
  d.QuantityOrdered = d.QuantityShipped = d.UnitCost = d.UnitPrice = d.DiscountPercent = 0;
  d.PriceCode = ' ';
  d.Amount = amount;
  d.Account1 = si.SalesTaxAccounts[static_cast<std::size_t>(level)][0];
  d.Account2 = si.SalesTaxAccounts[static_cast<std::size_t>(level)][1];
  d.TaxFlag = 'E';
  d.SerialNumber = std::string(25, ' ');
  d.CustomerId = Six(header.CustomerId);
  return d;
}

void WriteSave(SIState& si, const SaveDecision& d, bool repeating) {
  const int details = DetailSlot(si, repeating);
  const InvoiceHeader header = DecodeInvoiceHeader(d.header);
  const std::string line_key = LineKey(header, repeating);
  // The tax lines on file: their key removed, then the record deleted. A
  // slot found deleted was done; one live with another record was reused
  // by another program after the delete and is not ours any more.
  for (const std::int32_t position : d.old_tax_lines) {
    const std::string record = ReadAt(si, details, position);
    if (Deleted(record)) {
      DeleteAt(si, details, position);  // its free entry, should the stop have come before it
      continue;
    }
    const InvoiceDetail line = DecodeInvoiceDetail(record);
    if (line.Flag != 'C' || Six(line.Number) != Six(header.Number) || !IsTaxLine(line.LineType)) continue;
    shared::RemoveKeyIfPresent(si.rt, details, 1, line_key, position);
    DeleteAt(si, details, position);
  }
  shared::Appender appender(si.rt, details);
  for (std::size_t k = 0; k < d.tax_lines.size(); ++k) {
    const std::string keys[] = {line_key};
    shared::PutOutput(si.rt, appender, details, d.tax_lines[k], keys, d.tax_slots[k]);
  }
  WriteAt(si, HeaderSlot(si, repeating), d.header_position, d.header);
  WriteUnposted(si, d.customer_position, d.unposted);
}

namespace {

// Decides the save of an invoice with lines: the header with its totals,
// the tax lines anew, the customer's unposted total.
SaveDecision DecideSave(SIState& si, EntryValues& v, const InvoiceTotals& totals, const SalesTaxResult& tax, bool add,
                        const std::vector<LineOnFile>& lines) {
  SaveDecision d;
  d.header_position = v.header_position;
  const InvoiceHeader h = SavedHeader(v, totals, tax, add);
  d.header = EncodeInvoiceHeader(h);
  for (const LineOnFile& line : lines) {
    if (IsTaxLine(line.detail.LineType)) d.old_tax_lines.push_back(line.position);
  }
  shared::Appender appender(si.rt, DetailSlot(si, v.repeating));
  std::int32_t slot = appender.Peek();
  for (int level = 0; level < kTaxLevels; ++level) {
    const double amount = tax.LineAmount[static_cast<std::size_t>(level)];
    if (!(std::fabs(amount) > 0.005)) continue;
    d.tax_lines.push_back(EncodeInvoiceDetail(TaxLine(si, h, level, amount)));
    d.tax_slots.push_back(slot);
    slot += static_cast<std::int32_t>(kInvoiceDetailLength);
  }
  if (!v.repeating) {
    Customer c;
    const std::int32_t position = LockCustomer(si, v, c);
    d.customer_position = position;  // -1: held by another program
    if (position > 0) {
      d.unposted = c.Unposted + h.Total - v.SavedTotal;
      v.customer = c;
    }
  }
  return d;
}

void PostSave(SIState& si, const SaveDecision& d, bool repeating) {
  shared::JournalFile journal = Journal(si, repeating);
  journal.Save(SaveText(d, repeating));
  WriteSave(si, d, repeating);
  journal.Drop();
}

// "PRINT INVOICE (Y/N)" and the printing: false when printing was broken
// off (the program selections were called).
bool PrintAtOnce(SIState& si, EntryValues& v) {
  runtime::RunTimeShareBlock& rt = si.rt;
  rt.ScreenScriptVar.fill("");
  rt.ScreenScriptVar[0] = "[M2001KL]PRINT INVOICE (Y/N):[H]<Y002201214>";
  rt.ScreenOption = 0;
  rt.YesNoAnswer = 0;
  runtime::InputYesNoField(rt);
  if (rt.InputKeyCode != 0 || rt.YesNoAnswer == 0) return true;
  std::string record;
  const std::int32_t at = Find(si, si.slot.Headers, "C" + Six(v.header.Number), record);
  if (at != 0 && DecodeInvoiceHeader(record).Printed == 'Y') {
    rt.YesNoAnswer = 0;
    Tell(si, "017", {}, "03K][H]CONTINUE - Y/N:<Y001901>");
    if (rt.InputKeyCode != 0 || rt.YesNoAnswer == 0) return true;
  }
  std::int16_t print_anyway = 0, message_answer = 0;
  char format_letter = 'I';
  const std::int16_t box = FormatBox(si, print_anyway, v.header.CustomerId, message_answer, format_letter, 0);
  if (box != kBoxGoOn || print_anyway == 0) {
    runtime::ReportTrailer(rt, 0);  // a report the box opened before the user backed out
    return true;
  }
  si.InvoicePrintedFlag = 0;
  PrintInvoices(si, v.header.Number, v.header.Number, 'C', 'C', format_letter, message_answer != 0);
  if (rt.InputKeyCode == runtime::kReportBreakKey) {
    runtime::ReportTrailer(rt, 0);
    ProgramSwitchAR(si);
    return false;
  }
  runtime::ReportTrailer(rt, 0);
  if (si.InvoicePrintedFlag == 0) return true;
  // The options record notes that invoices were printed.
  if (Find(si, si.slot.Headers, "C" + Six(v.header.Number), record) == 0) return true;
  const std::int32_t options_at = Find(si, si.slot.Options, kAROptionsKey, record);
  if (options_at == 0) return true;
  // Another terminal holds the options record only for the moment it
  // takes or gives back a number: wait a little for it.
  bool locked = false;
  for (int attempt = 0; attempt < kOptionsLockAttempts && !locked; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Select(si, si.slot.Options).SlotRecordPos = options_at;
    locked = runtime::RecordInUseCheck(rt, kOptionsLockGroup);
  }
  if (locked) {
    AROptions options = DecodeAROptions(ReadAt(si, si.slot.Options, options_at));
    options.Printed = 'Y';
    WriteAt(si, si.slot.Options, options_at, EncodeAROptions(options));
  }
  runtime::ReleaseLockGroup(rt, kOptionsLockGroup);
  return true;
}

// An edited current invoice saved without lines and with no total: the
// header void, the customer's unposted total less what the header held.
void VoidEditedInvoice(SIState& si, EntryValues& v) {
  CancelDecision d;
  d.header_position = v.header_position;
  InvoiceHeader h = v.header;
  h.Status = 'V';
  h.DocumentType = 'I';
  d.header = EncodeInvoiceHeader(h);
  Customer c;
  const std::int32_t position = LockCustomer(si, v, c);
  if (position > 0) {
    d.customer_position = position;
    d.unposted = c.Unposted - v.SavedTotal;
  }
  PostCancel(si, d, false);
  runtime::ReleaseLockGroup(si.rt, v.CustomerLockGroup);
}

}  // namespace

SaveOutcome SaveInvoice(SIState& si, EntryValues& v, const InvoiceTotals& totals, const SalesTaxResult& tax,
                        bool add) {
  runtime::RunTimeShareBlock& rt = si.rt;
  const std::vector<LineOnFile> lines = LinesOf(si, v.header, v.repeating);
  if (lines.empty() && ROUND(tax.InvoiceTotal + totals.Payments, 2) == 0) {
    runtime::ShowScript(rt, "[M1701K]<>");
    rt.ScreenScriptVar.fill("");
    rt.ScreenScriptVar[0] = "[M2001ZL]INVOICE HAS NO DETAIL LINES - CANCEL (Y/N):<Y004401172>";
    rt.ScreenOption = 0;
    rt.YesNoAnswer = -1;
    runtime::InputYesNoField(rt);
    if (rt.InputKeyCode != 0) return SaveOutcome::kBack;
    if (rt.YesNoAnswer != 0) {
      if (v.repeating) {
        DeleteInvoiceHeader(si, v);
      } else if (add) {
        AbandonNewInvoice(si, v);
      } else {
        VoidEditedInvoice(si, v);
      }
      v.NeedNewNumber = true;
      return SaveOutcome::kGivenUp;
    }
  }
  const SaveDecision d = DecideSave(si, v, totals, tax, add, lines);
  if (d.customer_position < 0) {
    Tell(si, "", "Customer " + runtime::TrimRight(v.header.CustomerId) +
                     " is in use by another program.  Please try again later.");
    return SaveOutcome::kBack;
  }
  PostSave(si, d, v.repeating);
  v.header = DecodeInvoiceHeader(d.header);
  v.SavedTotal = v.header.Total;
  if (!v.repeating) {
    runtime::ReleaseLockGroup(rt, v.CustomerLockGroup);
    if (!PrintAtOnce(si, v)) return SaveOutcome::kLeave;
  }
  v.NeedNewNumber = true;
  return SaveOutcome::kSaved;
}

// ---- Cancel ---------------------------------------------------------------------------------

bool DecideCancel(SIState& si, const EntryValues& v, CancelDecision& d) {
  const int headers = HeaderSlot(si, v.repeating);
  const std::string record = ReadAt(si, headers, v.header_position);
  if (Deleted(record)) return false;
  InvoiceHeader h = DecodeInvoiceHeader(record);
  if (h.Status == 'V' || h.Status == 'C' || Six(h.Number) != Six(v.header.Number)) return false;
  d = CancelDecision();
  d.header_position = v.header_position;
  if (v.repeating) {
    d.header_key = h.RepeatingKey1();
  } else {
    const double total = h.Total;
    h.Status = 'V';
    h.DocumentType = 'I';
    d.header = EncodeInvoiceHeader(h);
    std::string customer;
    const std::int32_t position = Find(si, si.slot.Customers, Six(h.CustomerId), customer);
    if (position != 0) {
      d.customer_position = position;
      d.unposted = DecodeCustomer(ReadAt(si, si.slot.Customers, position)).Unposted - total;
    }
  }
  for (const LineOnFile& line : LinesOf(si, h, v.repeating)) {
    d.lines.push_back(line.position);
    GiveBackStock(si, v, line.detail, d.items, d.serials);
  }
  return true;
}

void WriteCancel(SIState& si, const CancelDecision& d, bool repeating) {
  const int headers = HeaderSlot(si, repeating);
  const int details = DetailSlot(si, repeating);
  if (repeating) {
    if (!d.header_key.empty()) shared::RemoveKeyIfPresent(si.rt, headers, 1, d.header_key, d.header_position);
    DeleteAt(si, headers, d.header_position);
  } else {
    WriteAt(si, headers, d.header_position, d.header);
  }
  WriteUnposted(si, d.customer_position, d.unposted);
  for (const std::int32_t position : d.lines) {
    WriteLineTakenOff(si, repeating, position, DecodeInvoiceDetail(ReadAt(si, details, position)));
  }
  WriteStock(si, d.items, d.serials);
}

void PostCancel(SIState& si, const CancelDecision& d, bool repeating) {
  shared::JournalFile journal = Journal(si, repeating);
  journal.Save(CancelText(d, repeating));
  WriteCancel(si, d, repeating);
  journal.Drop();
}

void CancelInvoice(SIState& si, EntryValues& v) {
  runtime::RunTimeShareBlock& rt = si.rt;
  if (v.header.Status == 'C') {
    Tell(si, "016");
    return;
  }
  // The header stays held in its own group while the customer is taken in
  // the customer's: no other terminal can open this invoice until its
  // cancel is written.
  if (!v.repeating) {
    Customer c;
    if (LockCustomer(si, v, c) < 0) {
      Tell(si, "", "Customer " + runtime::TrimRight(v.header.CustomerId) +
                       " is in use by another program.  Please try again later.");
      return;
    }
  }
  double total = v.header.Total;
  runtime::FieldListInput(rt, "[M1901KH]Total Invoice Amount..:<Q002512!", {&total});
  rt.ScreenScriptVar.fill("");
  rt.ScreenScriptVar[0] = "[M2001KLB]CANCEL THIS INVOICE (Y/N):[H]<Y002901211>";
  rt.ScreenOption = 0;
  rt.YesNoAnswer = 0;
  runtime::InputYesNoField(rt);
  const bool yes = rt.InputKeyCode == 0 && rt.YesNoAnswer != 0;
  if (yes) {
    CancelDecision d;
    if (DecideCancel(si, v, d)) {
      PostCancel(si, d, v.repeating);
    } else {
      Tell(si, "015");
    }
  }
  runtime::ShowScript(rt, "[M1901K]<>");
  runtime::ReleaseLockGroup(rt, v.CustomerLockGroup);
}

// ---- Starting again ---------------------------------------------------------------------------

void FinishStoppedSave(SIState& si, bool repeating) {
  if (HeaderSlot(si, repeating) == 0 || DetailSlot(si, repeating) == 0) return;
  shared::JournalFile journal = Journal(si, repeating);
  if (!journal.Exists()) return;
  const std::optional<std::string> text = journal.Load();
  if (!text) {
    journal.Close();
    return;  // no journal of ours (the numbers journal, or one cut short before its first write)
  }
  std::istringstream in(*text);
  std::string mark, word;
  char kind = ' ';
  std::getline(in, mark);
  in >> word >> kind;
  if ((mark == kSaveMark || mark == kCancelMark) && (word != "kind" || (kind != 'R' && kind != 'C'))) {
    journal.Fail(57);
  }
  if (kind != (repeating ? 'R' : 'C')) {
    // The other kind's files are not open: it is finished when entry of
    // that kind next starts.
    journal.Close();
    return;
  }
  if (mark == kSaveMark) {
    const std::optional<SaveDecision> d = ParseSave(in);
    if (!d) journal.Fail(57);
    WriteSave(si, *d, repeating);
  } else if (mark == kCancelMark) {
    const std::optional<CancelDecision> d = ParseCancel(in);
    if (!d) journal.Fail(57);
    WriteCancel(si, *d, repeating);
  } else {
    journal.Close();
    return;
  }
  journal.Drop();
}

// ---- The invoice after its header -----------------------------------------------------------

namespace {

// The serial numbers of a specific-unit item (`prefix`: class + item ID)
// in the lookup window: the number and its status, twelve to a page. The
// chosen unit, or nothing when the window was left.
std::optional<SerialChoice> SerialLookupWindow(SIState& si, const std::string& prefix) {
  runtime::RunTimeShareBlock& rt = si.rt;
  rt.MenuLines.fill("");
  rt.MenuLines[0] = "{    }01Y000210745207701@@< SELECT SERIAL NUMBER >";
  Select(si, si.slot.Serials);
  LookupRequest request;
  request.prefix = prefix;
  request.column_start = {1, 20, 53};
  request.column_length = {0, 25, 1};
  request.lines_per_page = 12;
  request.key_part_start = 2;
  request.key_part_length = 18;
  const std::int16_t result = RecordLookup(si, request);
  if (result < 1 || result > request.lines_per_page) return std::nullopt;
  const runtime::FileSlotEntry& chosen = rt.Files.slots[static_cast<std::size_t>(si.slot.Serials)];
  return SerialChoice{chosen.SlotRecordPos, chosen.SlotRecord};
}

// The line mode of a choice at "INVOICE COMPLETE".
int LineMode(TotalsChoice choice) {
  switch (choice) {
    case TotalsChoice::kListLines: return 5;
    case TotalsChoice::kAddLines: return 6;
    case TotalsChoice::kEditLines: return 7;
    default: return 8;
  }
}

}  // namespace

bool CompleteInvoice(SIState& si, EntryValues& v, bool new_invoice) {
  InvoiceTotals totals = new_invoice ? InvoiceTotals() : TotalsOfLines(si, v);
  bool go_on = true;
  LineScreenExits exits;
  exits.serial_lookup = SerialLookupWindow;
  exits.totals = [&](SIState& s, EntryValues& ev, InvoiceTotals& t, int from) {
    for (;;) {
      SalesTaxResult tax;
      const TotalsChoice choice = ShowTotalsAndAsk(s, ev, t, tax);
      if (choice == TotalsChoice::kBack) return from;
      if (choice != TotalsChoice::kSave) return LineMode(choice);
      const SaveOutcome saved = SaveInvoice(s, ev, t, tax, new_invoice);
      if (saved == SaveOutcome::kBack) continue;
      go_on = saved != SaveOutcome::kLeave;
      return 0;
    }
  };
  LineScreen(si, v, totals, new_invoice, exits);
  return go_on;
}

}  // namespace invoicing
