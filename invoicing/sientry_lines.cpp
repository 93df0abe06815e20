// The line screen of invoice entry and its postings: the line types, the
// running totals, the item fields, the detail record, and the journalled
// writes of a line added, edited or deleted.
#include "invoicing/sientry_lines.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "invoicing/arsilib.h"
#include "invoicing/si_dialogs.h"
#include "invoicing/sicommon.h"
#include "platform/console/keys.h"
#include "runtime/field_input.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/key_bar.h"
#include "runtime/menu.h"
#include "runtime/numbers.h"
#include "runtime/record_bytes.h"
#include "runtime/screen_script.h"
#include "runtime/screen_window.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "shared/inadditm.h"
#include "shared/restart_journal.h"
#include "shared/suite_conventions.h"

namespace invoicing {

namespace {

// The place of a type in this list is its type number, and each entry takes three characters with
// its comma. SC must stay last, because LineTypeNumber cuts off the final entry for new lines.
constexpr std::string_view kTypeCommas = "SA,SS,RE,RS,SN,RN,PA,CR,FR,AD,MD,MC,ST,CO,CI,CM,SC";
constexpr int kJournalNumber = 17;  // the entry journal's language file
constexpr std::size_t kPostingJournalSize = 4096;
// The line postings share the journal file with the header entries of a new invoice. The two marks
// at the start of the text tell them apart when a stopped entry is finished.
constexpr std::string_view kPostingMark = "INVOICE LINE ";
constexpr std::string_view kHeaderJournalMark = "INVOICE ENTRY ";
// The header and customer locks use groups 1 and 2 (EntryValues), so releasing these two groups
// lets go of inventory items without unlocking the invoice.
constexpr int kAddItemGroup = 3;
constexpr int kEditItemGroup = 4;

bool In(std::string_view type, std::string_view list) {
  // The search moves three characters at a time, so only whole entries match. A type that is not
  // two characters long, an empty one included, is in no list.
  for (std::size_t at = 0; at + 2 <= list.size(); at += 3) {
    if (list.substr(at, 2) == type) return true;
  }
  return false;
}

std::string Two(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// The index and record calls without a slot argument work on the file chosen in Files.FileSlot, so
// this must run before them, and again after any call that may have chosen another file.
runtime::FileSlotEntry& Select(SIState& si, int slot) {
  si.rt.Files.FileSlot = static_cast<std::int16_t>(slot);
  return si.rt.Files.slots[static_cast<std::size_t>(slot)];
}

int DetailSlot(const SIState& si, bool repeating) { return repeating ? si.slot.RepeatingDetails : si.slot.Details; }

// The two invoice kinds build key 1 differently, so every posting has to carry its kind along with
// the record image.
std::string DetailKey1(const InvoiceDetail& d, bool repeating) { return repeating ? d.RepeatingKey1() : d.Key1(); }

std::string ReadAt(SIState& si, int slot, std::int32_t position) {
  runtime::FileSlotEntry& entry = Select(si, slot);
  std::string record;
  runtime::RecordReadAt(si.rt, entry.SlotHandle, position, 0, record);
  if (si.rt.StatusWord != 0) FileFailure(si, slot);
  return record;
}

void WriteAt(SIState& si, int slot, std::int32_t position, const std::string& record) {
  runtime::FileSlotEntry& entry = Select(si, slot);
  runtime::RecordWriteAt(si.rt, entry.SlotHandle, position, record);
  if (si.rt.StatusWord != 0) FileFailure(si, slot);
}

// The flag chooses the journal's name and the detail file together. A posting saved under one kind
// must therefore be looked for under the same kind.
shared::JournalFile PostingJournal(SIState& si, bool repeating) {
  return shared::JournalFile(si.rt, InvoiceEntryJournalName(si, repeating), kJournalNumber, kPostingJournalSize,
                             DetailSlot(si, repeating));
}

}  // namespace

// ---- Line types ----------------------------------------------------------------------------------

int LineTypeNumber(std::string_view type, bool edit) {
  if (type.size() != 2) return 0;
  // SC can be the type of an existing line but not of a new one: it gives 17 with `edit` set and 0
  // without.
  const std::string_view list = edit ? kTypeCommas : kTypeCommas.substr(0, kTypeCommas.size() - 3);
  const std::size_t at = list.find(type);
  // A find can also hit across a comma. The text "A," is found at 1, which is not a multiple of 3,
  // and is refused; "RE" is found at 6 and gives type number 3.
  if (at == std::string_view::npos || at % 3 != 0) return 0;
  return static_cast<int>(at / 3) + 1;
}

LineTypeRules RulesOf(std::string_view type) {
  LineTypeRules r;
  r.item_line = In(type, "SA,SS,RE,RS,SN,RN");
  r.return_line = In(type, "RE,RS,RN");
  r.stocked = In(type, "SA,SS,RE,RS");
  // Stocked types belong to item class P and service types to class S. The non-stocked sale and
  // return keep a blank class, which becomes the first character of their item field.
  r.item_class = In(type, "SA,RE") ? 'P' : In(type, "SS,RS") ? 'S' : ' ';
  r.stored_negative = In(type, "PA,CR,MC");
  r.taxable_total = In(type, "SA,SS,RE,RS,SN,RN,FR,MD,MC");
  r.payment = type == "PA";
  r.tax_level = type == "ST" ? 1 : type == "CO" ? 2 : type == "CI" ? 3 : 0;
  r.comment = type == "CM";
  r.asks_product_code = In(type, "PA,CR,AD,MD,MC");
  return r;
}

// ---- Running totals ------------------------------------------------------------------------------

namespace {

void AddLine(InvoiceTotals& t, const InvoiceDetail& line, double sign) {
  const LineTypeRules r = RulesOf(line.LineType);
  const double amount = sign * line.Amount;
  // The early returns decide which totals a line touches: a comment none, a tax line only its
  // level, a payment only Payments. All other lines change the net, and the taxable types also the
  // taxable or exempt part. A miscellaneous credit of -25 flagged T lowers net and taxable by 25.
  if (r.comment) return;
  if (r.tax_level != 0) {
    t.TaxLineAmount[static_cast<std::size_t>(r.tax_level - 1)] += amount;
    return;
  }
  if (r.payment) {
    t.Payments += amount;
    return;
  }
  t.NetAmount += amount;
  if (!r.taxable_total) return;
  // A line counts as taxable only with flag "T"; any other flag (also a
  // blank freight flag) counts as exempt, in the post and its reverse alike.
  if (line.TaxFlag == 'T') {
    t.TaxableAmount += amount;
  } else {
    t.ExemptAmount += amount;
  }
}

}  // namespace

void PostToTotals(InvoiceTotals& totals, const InvoiceDetail& line) { AddLine(totals, line, 1); }
// The reverse runs the same rules with the opposite sign, so it takes a line out of the very
// totals that line went into, provided it is given the record as it was posted.
void ReverseFromTotals(InvoiceTotals& totals, const InvoiceDetail& line) { AddLine(totals, line, -1); }

namespace {

// The records of key 1 = `key` of `slot` in key order, with their places.
std::vector<std::pair<std::int32_t, std::string>> LinesOf(SIState& si, int slot, const std::string& key) {
  std::vector<std::pair<std::int32_t, std::string>> out;
  // Slot 0 means the file is not open, which counts as having no lines.
  if (slot == 0) return out;
  runtime::FileSlotEntry& entry = Select(si, slot);
  entry.SlotKeyNumber = 1;
  entry.SlotKey = key;
  si.rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(si.rt);
  // The key given is only the beginning of the stored keys, so an inexact hit is the normal result
  // of the first search. The comparison with the beginning ends the loop at the first line of
  // another invoice.
  while (si.rt.StatusWord == 0 || si.rt.StatusWord == runtime::kNotExact) {
    if (entry.SlotKey.compare(0, key.size(), key) != 0) break;
    runtime::RecordRead(si.rt);
    if (si.rt.StatusWord != 0) FileFailure(si, slot);
    // Places and records are copied into the list before any of them is used, so a caller may
    // delete lines while it walks through the result, as RemoveTaxLines does.
    out.emplace_back(entry.SlotRecordPos, entry.SlotRecord);
    si.rt.Files.IsamOpCode = 2;
    runtime::IsamOperation(si.rt);
  }
  // The search usually ends on a status that is not zero. It is cleared so that later checks do
  // not take the end of the lines for a file error.
  si.rt.StatusWord = 0;
  return out;
}

std::string LinesKey(const EntryValues& v) {
  // The key begins with flag "C", so lines taken off, which are filed under "V", are not found.
  // Padding to six characters keeps invoice 12 from also finding the lines of 123.
  return v.repeating ? "C" + runtime::PaddedText(v.header.CustomerId, 6) + runtime::PaddedText(v.header.Number, 6)
                     : "C" + runtime::PaddedText(v.header.Number, 6);
}

}  // namespace

InvoiceTotals TotalsOfLines(SIState& si, const EntryValues& v) {
  InvoiceTotals t;
  for (const auto& [at, record] : LinesOf(si, DetailSlot(si, v.repeating), LinesKey(v))) {
    PostToTotals(t, DecodeInvoiceDetail(record));
  }
  return t;
}

// ---- Item fields ------------------------------------------------------------------------------------

double AvailableBalance(const shared::ItemMaster& item) {
  // Units pending are units on invoices entered here, so they are already off the balance.
  // Beginning 100, sold 30, returned 2, received 50, adjusted -5, components 10 and pending 12
  // leave 95.
  const double b = static_cast<double>(item.BeginningQuantity) - item.Period.Sold + item.Period.Returned +
                   item.Period.Received + item.Period.Adjusted - item.Period.Components - item.UnitsPending;
  return ROUND(b, 2);
}

bool ExceedsBalance(const shared::ItemMaster& item, double shipped, double balance) {
  // Only class P items that do not allow a negative balance are held back. Shipping nothing is
  // allowed even when the balance is already below zero.
  return shipped > balance && item.NegativeAllowed == 'N' && item.ItemType == 'P' && shipped != 0;
}

std::string PriceText(double price) {
  if (!(price > 0)) return std::string(6, ' ') + "0.0000";
  char text[64];
  // Plain decimals, never an exponent; the fifth and further decimals cut.
  std::snprintf(text, sizeof text, "%.8f", price);
  std::string s = text;
  const std::size_t point = s.find('.');
  // The point and four decimals are kept: 12.5 is printed as 12.50000000, cut to 12.5000 and
  // padded with five blanks to the twelve places the menus expect.
  s = s.substr(0, point + 5);
  if (s.size() >= 12) return s.substr(s.size() - 12);
  return std::string(12 - s.size(), ' ') + s;
}

// The discount is rounded to cents by itself. Three units at 19.99 with 10 percent give 5.997, so
// the discount is 6.00.
double DiscountAmount(double shipped, double percent, double price) { return ROUND(shipped * percent * price / 100, 2); }

double LineAmount(double price, double shipped, double percent) {
  // The rounded discount is subtracted, so the amount agrees with the discount when that is shown
  // separately: 59.97 less 6.00 is 53.97. A return has a negative shipped quantity, which makes
  // both parts and the result negative.
  return ROUND(ROUND(price, 4) * shipped - DiscountAmount(shipped, percent, price), 2);
}

// The small tolerance admits 99.99 itself, which has no exact binary value. A discount of 100
// percent is refused.
bool DiscountAllowed(double percent) { return percent >= 0 && percent <= 99.99 + 1e-9; }

char DefaultTaxFlag(std::string_view type, const TaxCode& tax, char item_tax_status) {
  if (In(type, "ST,CO,CI")) return 'E';
  if (type == "FR") return tax.FreightFlag;
  if (In(type, "SN,RN,MD,MC")) return tax.ExemptDefault == 'E' ? 'E' : 'T';
  // Either side can make a stocked or service line exempt, the tax code or the item. The
  // non-stocked types have no item record, so for them only the tax code decides.
  if (In(type, "SA,SS,RE,RS")) return tax.ExemptDefault == 'E' || item_tax_status == 'E' ? 'E' : 'T';
  return ' ';
}

// ---- The detail record -----------------------------------------------------------------------------

InvoiceDetail BuildDetailRecord(const LineEntry& line, const InvoiceHeader& header, const Distribution& dist) {
  // The record starts as all blanks, and the numbers are then set to zero one by one below. A line
  // type that does not use a field therefore stores a blank or a zero there.
  InvoiceDetail d = DecodeInvoiceDetail(std::string(kInvoiceDetailLength, ' '));
  const LineTypeRules r = RulesOf(line.type);
  d.Flag = 'C';
  d.Number = runtime::PaddedText(header.Number, 6);
  d.DocumentType = header.DocumentType == 'C' ? 'C' : 'I';
  d.LineMark = 'L';
  d.LineType = line.type;
  d.Description = runtime::PaddedText(line.text, 160);
  d.SerialNumber = runtime::PaddedText(line.serial, 25);
  d.CustomerId = runtime::PaddedText(header.CustomerId, 6);
  d.Account1 = dist.Account1;
  d.Account2 = dist.Account2;
  d.QuantityOrdered = d.QuantityShipped = d.UnitCost = d.UnitPrice = d.Amount = d.DiscountPercent = 0;
  d.Item = std::string(19, ' ');
  d.Unit = std::string(4, ' ');
  d.ProductCode = ' ';
  d.PriceCode = ' ';
  d.TaxFlag = line.tax_flag;
  // A comment leaves before any amount or item value is copied, so whatever the entry still holds
  // from earlier fields does not reach its record.
  if (r.comment) {
    d.Account1 = d.Account2 = std::string(6, ' ');
    d.TaxFlag = ' ';
    d.SerialNumber = std::string(25, ' ');
    return d;
  }
  d.Amount = line.amount;
  if (r.item_line) {
    d.ProductCode = line.product_code;
    // The class letter and the 18-character ID make the 19 characters of the item field. Code that
    // needs only the ID takes everything from the second character on.
    d.Item = std::string(1, r.item_class) + runtime::PaddedText(line.item_id, 18);
    d.Unit = runtime::PaddedText(line.unit, 4);
    d.QuantityOrdered = line.ordered;
    d.QuantityShipped = line.shipped;
    d.UnitCost = line.unit_cost;
    d.PriceCode = line.price_code;
    d.UnitPrice = line.unit_price;
    d.DiscountPercent = line.discount;
  } else {
    d.SerialNumber = std::string(25, ' ');
    if (r.tax_level != 0) {
      d.TaxFlag = 'E';
    } else if (r.asks_product_code) {
      d.ProductCode = line.product_code;
    }
  }
  // A negative amount of these types changes places between the two accounts. The amount itself
  // keeps its sign, so whoever reads the record must allow for both.
  if (In(line.type, "AD,ST,CO,CI,FR") && line.amount < 0) std::swap(d.Account1, d.Account2);
  return d;
}

// ---- Postings ---------------------------------------------------------------------------------------

namespace {
// Words are separated by blanks, so a missing image needs a word of its own; without the "-" all
// the words after it would move up one place.
std::string ImageHex(const std::string& image) { return image.empty() ? "-" : shared::BytesHex(image); }
}  // namespace

std::string EncodeLinePosting(const LinePosting& p) {
  // The text is a row of words: operation, record place, kind with the key letter, old image, new
  // image, the items with their count and the serials with theirs. A new current line with one
  // item and no serial reads like "A 512 CK - (hex) 1 88 (hex) 0 end" after the mark.
  std::string t = std::string(kPostingMark) + p.op + " " + std::to_string(p.detail_at) + " " +
                  (p.repeating ? "R" : "C") + (p.item_keys ? "K" : "N") + " " + ImageHex(p.old_detail) + " " +
                  ImageHex(p.new_detail) + " " + std::to_string(p.items.size());
  // The journal holds the units the item is to have, not the change. Applying it twice gives the
  // same stock, where a change would be counted twice.
  for (const auto& u : p.items) t += " " + std::to_string(u.at) + " " + shared::Hex(u.pending);
  t += " " + std::to_string(p.serials.size());
  for (const auto& s : p.serials) t += " " + std::to_string(s.at) + " " + std::string(1, s.status);
  // The closing word shows that the text is complete. DecodeLinePosting refuses a posting without
  // it.
  return t + " end";
}

std::optional<LinePosting> DecodeLinePosting(std::string_view text) try {
  if (text.substr(0, kPostingMark.size()) != kPostingMark) return std::nullopt;
  std::vector<std::string> w;
  std::string word;
  for (char c : text.substr(kPostingMark.size())) {
    if (c == ' ') {
      if (!word.empty()) w.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) w.push_back(word);
  LinePosting p;
  std::size_t k = 0;
  // Past the last word this gives an empty string. The number conversions throw on that, and the
  // handler at the end turns the exception into "not a posting", so a text that is cut short is
  // never half used.
  auto next = [&]() -> std::string { return k < w.size() ? w[k++] : std::string(); };
  const std::string op = next();
  if (op.size() != 1) return std::nullopt;
  p.op = op[0];
  p.detail_at = static_cast<std::int32_t>(std::stol(next()));
  const std::string kind = next();
  if (kind.size() != 2) return std::nullopt;
  p.repeating = kind[0] == 'R';
  p.item_keys = kind[1] == 'K';
  // Old and new images: hex of 288 bytes each, or "-" for none.
  const std::string old_hex = next();
  const std::string new_hex = next();
  p.old_detail = old_hex == "-" ? "" : shared::BytesFromHex(old_hex);
  p.new_detail = new_hex == "-" ? "" : shared::BytesFromHex(new_hex);
  const int items = std::stoi(next());
  for (int i = 0; i < items; ++i) {
    LinePosting::Units u;
    u.at = static_cast<std::int32_t>(std::stol(next()));
    u.pending = static_cast<float>(shared::FromHex(next()));
    p.items.push_back(u);
  }
  const int serials = std::stoi(next());
  for (int i = 0; i < serials; ++i) {
    LinePosting::Serial s;
    s.at = static_cast<std::int32_t>(std::stol(next()));
    s.status = next()[0];
    p.serials.push_back(s);
  }
  // A missing serial status does not throw but reads as a zero character; this last test is what
  // catches it.
  if (next() != "end") return std::nullopt;
  return p;
} catch (const std::exception&) {
  return std::nullopt;
}

namespace {

// Applies a posting; each step gives the same files when done again.
void ApplyPosting(SIState& si, const LinePosting& p) {
  const int slot = DetailSlot(si, p.repeating);
  runtime::RunTimeShareBlock& rt = si.rt;
  // Removing a tax line carries no new image, so the old one stands in to give the decoder a full
  // record.
  const InvoiceDetail now = DecodeInvoiceDetail(p.new_detail.empty() ? p.old_detail : p.new_detail);
  const InvoiceDetail was = DecodeInvoiceDetail(p.old_detail);
  const bool new_key2 = p.item_keys && now.HasItemKey();
  const bool old_key2 = p.item_keys && !p.old_detail.empty() && was.HasItemKey();
  switch (p.op) {
    case 'A': {
      shared::Appender file(rt, slot);
      // Key 2 is the item key and exists only for current invoices whose line has an item. The
      // empty text in its place means that no such key is to be added.
      const std::string keys[] = {DetailKey1(now, p.repeating), new_key2 ? now.Key2() : std::string()};
      shared::PutOutput(rt, file, slot, p.new_detail, keys, p.detail_at);
      break;
    }
    case 'E': {
      WriteAt(si, slot, p.detail_at, p.new_detail);
      // The old item key goes only if the line lost its item or its key text changed. Key 1 is
      // left alone, because an edited line stays at its record place under the same invoice.
      if (old_key2 && (!new_key2 || was.Key2() != now.Key2())) {
        shared::RemoveKeyIfPresent(rt, slot, 2, was.Key2(), p.detail_at);
      }
      if (new_key2) {
        // The first entry is empty because key 1 is already in the index and only key 2 is to be
        // added.
        const std::string keys[] = {std::string(), now.Key2()};
        shared::AddKeys(rt, slot, keys, p.detail_at);
      }
      break;
    }
    case 'D':
      WriteLineTakenOff(si, p.repeating, p.detail_at, was);
      break;
    case 'X': {
      shared::RemoveKeyIfPresent(rt, slot, 1, DetailKey1(was, p.repeating), p.detail_at);
      const std::string record = ReadAt(si, slot, p.detail_at);
      // A first byte of 255 is read as a record already deleted, so finishing a stopped removal
      // does not delete the same place again.
      if (record.empty() || static_cast<unsigned char>(record[0]) != 255) {
        runtime::RecordDeleteAt(rt, Select(si, slot).SlotHandle, p.detail_at);
        if (rt.StatusWord != 0) FileFailure(si, slot);
      }
      break;
    }
    default:
      break;
  }
  // Stock is written after the detail record and its keys, for each kind of posting. If the
  // program stops in between, the journal still holds the units and statuses to be written.
  WriteStock(si, p.items, p.serials);
}

}  // namespace

void WriteLineTakenOff(SIState& si, bool repeating, std::int32_t at, const InvoiceDetail& line) {
  runtime::RunTimeShareBlock& rt = si.rt;
  const int slot = DetailSlot(si, repeating);
  // A deleted line is not erased. It loses its item key, its record is flagged "V", and its key 1
  // moves from the "C" form to the "V" form, which takes it out of LinesOf.
  if (!repeating && line.HasItemKey()) shared::RemoveKeyIfPresent(rt, slot, 2, line.Key2(), at);
  InvoiceDetail gone = line;
  gone.Flag = 'V';
  const std::string record = ReadAt(si, slot, at);
  // The record is rewritten only while it still carries "C". When a stopped deletion is finished,
  // a record already flagged is left as it is and only the keys are gone through again.
  if (!record.empty() && DecodeInvoiceDetail(record).Flag == 'C') WriteAt(si, slot, at, EncodeInvoiceDetail(gone));
  // Both forms of key 1 are built from copies, so the result does not depend on which flag the
  // caller's line carries.
  InvoiceDetail live = line;
  live.Flag = 'C';
  shared::RemoveKeyIfPresent(rt, slot, 1, DetailKey1(live, repeating), at);
  const std::string keys[] = {DetailKey1(gone, repeating)};
  shared::AddKeys(rt, slot, keys, at);
}

void WriteStock(SIState& si, const std::vector<LinePosting::Units>& items,
                const std::vector<LinePosting::Serial>& serials) {
  for (const auto& u : items) {
    // The item record is read again and only its pending units replaced, so the other values
    // written to it since the line was begun are kept.
    shared::ItemMaster item = shared::DecodeItemMaster(ReadAt(si, si.slot.Items, u.at));
    item.UnitsPending = u.pending;
    WriteAt(si, si.slot.Items, u.at, shared::EncodeItemMaster(item));
  }
  for (const auto& s : serials) {
    shared::SpecificUnit unit = shared::DecodeSpecificUnit(ReadAt(si, si.slot.Serials, s.at));
    unit.Status = s.status;
    WriteAt(si, si.slot.Serials, s.at, shared::EncodeSpecificUnit(unit));
  }
}

void PostLineWrites(SIState& si, const LinePosting& p) {
  shared::JournalFile journal = PostingJournal(si, p.repeating);
  const std::string text = EncodeLinePosting(p);
  // The order carries the recovery. Before the save is complete no data file has changed; between
  // save and drop the posting can be applied again from its text; after the drop nothing is left
  // to do.
  journal.Save(text);
  ApplyPosting(si, p);
  journal.Drop();
}

bool FinishStoppedLinePosting(SIState& si, bool repeating) {
  // True means that a stopped posting was found and completed. False covers everything else,
  // including a journal that belongs to another step and is left in place.
  if (DetailSlot(si, repeating) == 0) return false;
  shared::JournalFile journal = PostingJournal(si, repeating);
  if (!journal.Exists()) return false;
  const std::optional<std::string> text = journal.Load();
  if (!text) {
    // Shorter than a posting: the header journal of a new invoice (left
    // for FinishStoppedEntry), or a journal whose first write never
    // happened, which holds nothing and goes.
    std::FILE* f = runtime::NumberedFile(si.rt, kJournalNumber);
    std::string head(kHeaderJournalMark.size(), ' ');
    // The file is read from its start for the length of the header mark. Fewer bytes than that, or
    // different ones, mean that it is no header journal, and it is dropped.
    const bool header = f != nullptr && (std::rewind(f), std::fread(head.data(), 1, head.size(), f) == head.size()) &&
                        head == kHeaderJournalMark;
    if (header) {
      journal.Close();
    } else {
      journal.Drop();
    }
    return false;
  }
  const std::optional<LinePosting> p = DecodeLinePosting(*text);
  if (!p) {
    // The save or cancel of this kind (FinishStoppedSave).
    journal.Close();
    return false;
  }
  // A posting that changes items or serial units can be finished only with those files open.
  // Applying the detail part alone and dropping the journal would lose the stock change.
  const bool items_open = (p->items.empty() || si.slot.Items != 0) && (p->serials.empty() || si.slot.Serials != 0);
  if (p->repeating != repeating || !items_open) {
    // Left for an invoice entry that has the posting's files open.
    journal.Close();
    return false;
  }
  ApplyPosting(si, *p);
  journal.Drop();
  return true;
}


namespace {

// The item of `item_class` + `id` on file: its place and record.
bool FindItem(SIState& si, char item_class, const std::string& id, std::int32_t& at, shared::ItemMaster& item) {
  std::string record;
  const std::string key = std::string(1, item_class) + runtime::PaddedText(id, 18);
  if (si.slot.Items == 0 || shared::ReadRecordByKey(si.rt, si.slot.Items, key, record) != 0) return false;
  // The place is taken straight after the read, while the slot still points to this item; another
  // read of the item file would move it.
  at = si.rt.Files.slots[static_cast<std::size_t>(si.slot.Items)].SlotRecordPos;
  item = shared::DecodeItemMaster(record);
  return true;
}

// The place of the serial unit of `serial` (key 2), 0 when there is none.
std::int32_t SerialPlace(SIState& si, const std::string& serial) {
  if (si.slot.Serials == 0 || runtime::TrimBlanks(serial).empty()) return 0;
  runtime::FileSlotEntry& entry = Select(si, si.slot.Serials);
  entry.SlotKeyNumber = 2;
  entry.SlotKey = shared::SerialNumberKey(serial);
  si.rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(si.rt);
  const bool found = si.rt.StatusWord == 0 && entry.SlotKey == shared::SerialNumberKey(serial);
  const std::int32_t at = found ? entry.SlotRecordPos : 0;
  // The slot goes back to key 1, since this search is the one that switches the serial file to key
  // 2.
  entry.SlotKeyNumber = 1;
  si.rt.StatusWord = 0;
  return at;
}

}  // namespace

namespace {

bool Inventory(const SIState& si) { return si.Options.Interfaced != 'N' && si.slot.Items != 0; }

bool Stocked(const SIState& si, const EntryValues& v, const InvoiceDetail* d) {
  // A missing line counts as not stocked, so DecideLinePosting can ask this about the old line of
  // an addition without testing the pointer first. Repeating invoices are never stocked in this
  // sense.
  return d != nullptr && !v.repeating && Inventory(si) && RulesOf(d->LineType).stocked;
}

bool Serialized(const SIState& si, const EntryValues& v, const InvoiceDetail* d) {
  return Stocked(si, v, d) && !runtime::TrimBlanks(d->SerialNumber).empty();
}

// Moves the units pending of the item of `item_key` (class + ID) by
// `change`: onto the value already decided for it in `items`, or onto its
// record's. An item no longer on file has nothing to move.
void MoveUnits(SIState& si, std::vector<LinePosting::Units>& items, const std::string& item_key, double change) {
  std::int32_t item_at = 0;
  shared::ItemMaster item;
  if (item_key.empty() || !FindItem(si, item_key[0], item_key.substr(1), item_at, item)) return;
  // The item's record does not change until the posting is applied, so a second change must build
  // on the value already decided. With 10 pending on file, -3 and then +5 give 7 and then 12 in
  // one entry; starting from the record again would lose the -3.
  for (LinePosting::Units& u : items) {
    if (u.at == item_at) {
      u.pending = static_cast<float>(static_cast<double>(u.pending) + change);
      return;
    }
  }
  items.push_back({item_at, static_cast<float>(static_cast<double>(item.UnitsPending) + change)});
}

void SetSerial(SIState& si, std::vector<LinePosting::Serial>& serials, const std::string& serial, char status) {
  const std::int32_t at = SerialPlace(si, serial);
  if (at == 0) return;
  // A unit named twice in one posting keeps a single entry, and the later status wins.
  for (LinePosting::Serial& s : serials) {
    if (s.at == at) {
      s.status = status;
      return;
    }
  }
  serials.push_back({at, status});
}

}  // namespace

void GiveBackStock(SIState& si, const EntryValues& v, const InvoiceDetail& line,
                   std::vector<LinePosting::Units>& items, std::vector<LinePosting::Serial>& serials) {
  // The shipped quantity is taken off the pending units. A return line has a negative quantity, so
  // giving it back raises them: -2 shipped adds 2.
  if (Stocked(si, v, &line)) MoveUnits(si, items, line.Item, -line.QuantityShipped);
  if (Serialized(si, v, &line)) SetSerial(si, serials, line.SerialNumber, 'A');
}

LinePosting DecideLinePosting(SIState& si, const EntryValues& v, char op, std::int32_t at, const InvoiceDetail* old,
                              const InvoiceDetail* now) {
  // Nothing is written here; the values for the files are only worked out. They rest on the item
  // record as it is now, so the caller must hold the item's lock from before this call until
  // PostLineWrites has finished.
  LinePosting p;
  p.op = op;
  p.detail_at = at;
  p.repeating = v.repeating;
  p.item_keys = !v.repeating;
  if (old != nullptr) p.old_detail = EncodeInvoiceDetail(*old);
  if (now != nullptr) p.new_detail = EncodeInvoiceDetail(*now);
  // Repeating invoices move no inventory.
  if (v.repeating) return p;
  if (now == nullptr || op == 'D') {
    if (old != nullptr) GiveBackStock(si, v, *old, p.items, p.serials);
    return p;
  }
  // Units pending, as the values the items are to hold.
  const bool same_item = Stocked(si, v, old) && Stocked(si, v, now) && old->Item == now->Item;
  // When the item changes, the old one gives up all its units and the new one takes its full
  // quantity. When it stays, only the difference moves: 5 shipped changed to 8 adds 3.
  if (Stocked(si, v, old) && !same_item) MoveUnits(si, p.items, old->Item, -old->QuantityShipped);
  if (Stocked(si, v, now)) {
    MoveUnits(si, p.items, now->Item, same_item ? now->QuantityShipped - old->QuantityShipped : now->QuantityShipped);
  }
  // Serial units: a unit leaving the line is available again, one coming
  // onto a sale is on an invoice.
  const bool serial_changed =
      old == nullptr || runtime::TrimRight(old->SerialNumber) != runtime::TrimRight(now->SerialNumber);
  // With the serial number unchanged, the unit already has the status this line gave it, and no
  // serial entry goes into the posting.
  if (!serial_changed) return p;
  if (Serialized(si, v, old)) SetSerial(si, p.serials, old->SerialNumber, 'A');
  // The old unit is set before the new one, so if both name the same record, the status for the
  // new line is the one that stays.
  if (Serialized(si, v, now)) SetSerial(si, p.serials, now->SerialNumber, now->LineType == "SA" ? 'C' : 'A');
  return p;
}

LinePosting DeletedLinePosting(SIState& si, const EntryValues& v, std::int32_t at, const InvoiceDetail& line) {
  LinePosting p = DecideLinePosting(si, v, 'D', at, &line, nullptr);
  InvoiceDetail gone = line;
  gone.Flag = 'V';
  // DecideLinePosting leaves the new image empty for a deletion, so the line as it will stand on
  // file, flagged "V", is filled in here.
  p.new_detail = EncodeInvoiceDetail(gone);
  return p;
}

// ---- The line screen ------------------------------------------------------------------------------

namespace {

namespace key = console::key;

// The place of a menu line is used as an index into kTransactionTypeList, so both must keep the
// same order. SC is missing here because a new line cannot have that type.
constexpr const char* kTypeMenu[] = {
    " SA - SALE (STOCKED) <000>",     " SS - SALE (SERVICE) <000>",       " RE - RETURN (STOCKED) <000>",
    " RS - RETURN (SERVICE) <000>",   " SN - SALE (NON-STOCKED) <000>",   " RN - RETURN (NON-STOCKED) <000>",
    " PA - PAYMENT <000>",            " CR - CREDIT <000>",               " FR - FREIGHT <000>",
    " AD - ADJUSTMENT <000>",         " MD - MISC. DEBIT <000>",          " MC - MISC. CREDIT <000>",
    " ST - STATE SALES TAX <000>",    " CO - COUNTY SALES TAX <000>",     " CI - CITY SALES TAX <000>",
    " CM - COMMENT <000>"};

// Each mode has the number of its function key, F5 to F8 and F10. ModeOf depends on this.
enum Mode { kList = 5, kAdd = 6, kEdit = 7, kDelete = 8, kTotals = 10 };

// How the entry of one line ended.
enum class Ended { kAccepted, kRestart, kBack, kTotals };

// The state of one visit to the line screen. page_ ties the numbers on the screen to record
// places, so every choice of a line goes through page_first_ and page_. The totals are the
// caller's and change only after a line has been written.
class Lines {
 public:
  Lines(SIState& si, EntryValues& v, InvoiceTotals& totals, const LineScreenExits& exits)
      : si_(si), rt_(si.rt), v_(v), totals_(totals), exits_(exits) {}

  void Run(bool new_invoice) {
    DrawScreen();
    int mode = kAdd;
    int from = kAdd;  // the line mode F10 was pressed in
    if (!new_invoice) {
      // The tax lines go before the lines are counted, so that the count, and with it the number
      // of the next new line, covers only lines that remain.
      RemoveTaxLines();
      line_count_ = static_cast<int>(LinesOf(si_, DetailSlot(si_, v_.repeating), LinesKey(v_)).size());
      mode = kList;
    }
    for (;;) {
      // `from` keeps the last line mode, so the totals step knows where the user came from and can
      // send the user back there.
      if (mode >= kList && mode <= kDelete) from = mode;
      switch (mode) {
        case kAdd: mode = AddLines(); break;
        case kEdit: mode = EditLines(); break;
        case kDelete: mode = DeleteLines(); break;
        case kList: mode = ListLines(); break;
        default: {
          // No item stays locked while the totals are worked on. On the way back the chosen mode
          // takes its own locks again.
          ReleaseItem();
          if (!exits_.totals) return;
          const int next = exits_.totals(si_, v_, totals_, from);
          // An answer outside the modes 5 to 8 ends the line screen.
          if (next < kList || next > kDelete) return;
          DrawScreen();
          ShowLinePage();
          mode = next;
        }
      }
    }
  }

 private:
  bool Current() const { return !v_.repeating; }
  bool Interfaced() const { return si_.Options.Interfaced != 'N' && si_.slot.Items != 0; }
  int Slot() const { return DetailSlot(si_, v_.repeating); }
  static int RowOf(int n) { return (n - 1) % 10 + 7; }
  static std::string At(int row, std::string_view tail) { return "[M" + Two(row) + std::string(tail); }

  void Ask(std::string script, std::string value) {
    // The input calls take their script and value from shared variables, so what an earlier field
    // left there is cleared first.
    rt_.ScreenScriptVar.fill("");
    rt_.ScreenScriptVar[0] = std::move(script);
    rt_.ScreenOption = 0;
    rt_.FieldText = std::move(value);
  }

  // One field of `script`; the key that ended it.
  template <typename T>
  std::int16_t Field(const std::string& script, T& value) {
    rt_.FieldCursor = 0;
    runtime::FieldListInput(rt_, script, {&value});
    return rt_.InputKeyCode;
  }

  std::int16_t Text(const std::string& script, std::string& value, std::string_view choices = {}) {
    Ask(script, value);
    rt_.FieldChoiceCheck = choices.empty() ? 0 : 1;
    rt_.FieldChoices = std::string(choices);
    runtime::InputTextField(rt_);
    // The choice check is switched off again at once; left on, it would limit the next text field
    // to the choices of this one.
    rt_.FieldChoiceCheck = 0;
    value = rt_.FieldText;
    return rt_.InputKeyCode;
  }

  bool YesNo(const std::string& script, bool yes) {
    Ask(script, "");
    rt_.YesNoAnswer = yes ? -1 : 0;
    runtime::InputYesNoField(rt_);
    // A special key counts as No, whatever answer was offered, so a deletion or an acceptance
    // needs a plain answer.
    return rt_.InputKeyCode == 0 && rt_.YesNoAnswer != 0;
  }

  void Say(const std::string& script) { runtime::ShowScript(rt_, script); }

  // ---- The screen ---------------------------------------------------------------------------

  void DrawScreen() {
    std::string title = si_.DocumentTitle;
    std::string id = v_.header.CustomerId, name = runtime::PaddedText(v_.header.SoldToName, 25), number = v_.header.Number;
    // Below the invoice number the header's fields give way to the lines.
    for (int row = 3; row <= 20; ++row) Say(At(row, "01K]<>"));
    Say("[M0351KL]" + title + ":<>");
    runtime::FieldListInput(rt_, "[M0301]CUSTOMER ID:[H]<A031406A032225A036706!", {&id, &name, &number});
    Say("[M0524L]PROD[M0039]Q U A N T I T Y   PRICE[M0073]DISC T/[R]LN.TYP...PRODUCT.ID.....CD.U/M......."
        "ORDERED.....SHIPPED.CD..UNIT.PRICE..PCT..E<>");
    std::int16_t status = 0;
    runtime::SetKeyBar(rt_, "5 F5-List Lines|6 F6-Add Lines|7 F7-Edit Lines|8 F8-Del Lines", status);
  }

  void ClearLineArea() {
    for (int row = 7; row <= 16; ++row) Say(At(row, "01K]<>"));
  }

  void ShowLine(int n, const InvoiceDetail& d) {
    const int row = RowOf(n);
    std::int16_t number = static_cast<std::int16_t>(n);
    std::string type = d.LineType;
    const LineTypeRules r = RulesOf(d.LineType);
    // Comments show 40 characters of text, item lines their quantities and prices, and the other
    // types 20 characters and the amount. The values are copied into locals because the field list
    // works on references to values it could change.
    if (r.comment) {
      std::string text = d.Description.substr(0, 40);
      runtime::FieldListInput(rt_, At(row, "01ZH]<N000102C000402A000740!"), {&number, &type, &text});
    } else if (r.item_line) {
      std::string item = d.Item.size() > 1 ? d.Item.substr(1) : "";
      std::string code(1, d.ProductCode), unit = d.Unit, price_code(1, d.PriceCode), flag(1, d.TaxFlag);
      double ordered = d.QuantityOrdered, shipped = d.QuantityShipped, price = d.UnitPrice,
             discount = d.DiscountPercent;
      runtime::FieldListInput(rt_, At(row, "01ZH]<N000102C000402A000718A002601C002804Q003312Q004612S005913Q007206C007901!"),
                              {&number, &type, &item, &code, &unit, &ordered, &shipped, &price, &discount, &flag});
      (void)price_code;
    } else {
      std::string text = d.Description.substr(0, 20), flag(1, d.TaxFlag);
      double amount = d.Amount;
      runtime::FieldListInput(rt_, At(row, "01ZH]<N000102C000402A000720Q006111C007901!"), {&number, &type, &text, &amount, &flag});
    }
  }

  void ShowLinePage() {
    ClearLineArea();
    for (std::size_t k = 0; k < page_.size(); ++k) {
      // The lines are read from the file again, so the page shows what was stored, not what was
      // last typed. After a deletion the lines below move up and take new numbers, since a number
      // is only a place in page_.
      ShowLine(page_first_ + static_cast<int>(k), DecodeInvoiceDetail(ReadAt(si_, Slot(), page_[k])));
    }
  }

  // ---- Modes ---------------------------------------------------------------------------------

  static bool IsModeKey(std::int16_t k) {
    return k == key::function_key(5) || k == key::function_key(6) || k == key::function_key(7) ||
           k == key::function_key(8) || k == key::kF10;
  }
  // F7 gives mode 7 because the codes of the keys used here follow on from F1; F10 is handled on
  // its own.
  static int ModeOf(std::int16_t k) { return k == key::kF10 ? kTotals : k - key::kF1 + 1; }

  int AddLines() {
    Say("[M1801KM0270Z]Add Lines<>");
    for (;;) {
      const int n = line_count_ + 1;
      if (n % 10 == 1) {
        ClearLineArea();
        page_.clear();
        page_first_ = n;
      }
      ReleaseItem();
      LineEntry line;
      // The type of the last accepted line is offered again. Before the first one it is empty, and
      // Enter on an empty type opens the type menu.
      line.type = last_type_;
      InvoiceDetail written;
      const Ended ended = EnterLine(n, nullptr, line);
      if (ended == Ended::kTotals) return kTotals;
      // A line given up does not use its number; the loop asks for the same number again.
      if (ended != Ended::kAccepted) continue;
      last_type_ = line.type;
      line_count_ = n;
    }
  }

  // The number of a line on the current page, or the mode a key chose.
  std::optional<int> AskLineNumber(const std::string& prompt, int& mode) {
    for (;;) {
      std::int16_t number = 1;
      const std::int16_t k = Field(prompt, number);
      Say("[M2001K]<>");
      if (k != 0) {
        if (IsModeKey(k)) mode = ModeOf(k);
        else continue;
        return std::nullopt;
      }
      if (number >= page_first_ && number < page_first_ + static_cast<int>(page_.size())) return number;
    }
  }

  int EditLines() {
    Say("[M1801KM0270Z]Edit Lines<>");
    for (;;) {
      if (page_.empty()) return EmptyPage("[M2001KHB]CANNOT EDIT EMPTY SCREEN - SELECT NEXT FUNCTION:<I{560}005001212>");
      int mode = 0;
      const std::optional<int> n =
          AskLineNumber("[M2001KL]ENTER THE NUMBER OF THE LINE TO EDIT:[H]<N{5680}003903213>", mode);
      if (!n) return mode;
      const std::int32_t at = page_[static_cast<std::size_t>(*n - page_first_)];
      const InvoiceDetail old = DecodeInvoiceDetail(ReadAt(si_, Slot(), at));
      // The item is locked before the fields open, because the posting at the end works from its
      // pending units. If the lock fails, the user is asked for another line number.
      if (!LockLineItem(old, kEditItemGroup)) continue;
      // The entry is a copy and `old` stays untouched, since the posting and the totals need the
      // line as it was.
      LineEntry line = EntryOf(old);
      EnterLine(*n, &old, line, at);
      ReleaseItem();
      // The page is drawn again whether the line was accepted or given up, which also wipes
      // half-entered values off the screen.
      ShowLinePage();
    }
  }

  int DeleteLines() {
    Say("[M1801KM0270ZL]Del Lines<>");
    for (;;) {
      if (page_.empty()) {
        return EmptyPage("[M2001KHB]CANNOT DELETE FROM EMPTY SCREEN - SELECT NEXT FUNCTION:<I{560}005701212>");
      }
      int mode = 0;
      const std::optional<int> n =
          AskLineNumber("[M1901KL]ENTER THE NUMBER OF THE LINE TO DELETE:[H]<N{5670}004103213>", mode);
      if (!n) return mode;
      const bool yes = YesNo("[M2001KLB]DELETE (Y/N):[H]<Y001501090>", false);
      Say("[M1901K][M2001K]<>");
      if (!yes) continue;
      const std::size_t index = static_cast<std::size_t>(*n - page_first_);
      const std::int32_t at = page_[index];
      const InvoiceDetail old = DecodeInvoiceDetail(ReadAt(si_, Slot(), at));
      if (!LockLineItem(old, kEditItemGroup)) continue;
      // The files are written before the running totals change, so the totals follow only what has
      // been stored.
      PostLineWrites(si_, DeletedLinePosting(si_, v_, at, old));
      ReverseFromTotals(totals_, old);
      ReleaseItem();
      page_.erase(page_.begin() + static_cast<std::ptrdiff_t>(index));
      ShowLinePage();
    }
  }

  int EmptyPage(const std::string& prompt) {
    for (;;) {
      std::string nothing;
      const std::int16_t k = Field(prompt, nothing);
      Say("[M2001K]<>");
      if (IsModeKey(k)) return ModeOf(k);
    }
  }

  int ListLines() {
    Say("[M1801KM0270L]List Lines<>");
    const auto lines = LinesOf(si_, Slot(), LinesKey(v_));
    std::size_t k = 0;
    int n = 1;
    for (;;) {
      ClearLineArea();
      page_.clear();
      page_first_ = n;
      // k and n run on from page to page, so each round takes the next ten lines: with 23 lines
      // the pages hold 10, 10 and 3.
      for (; k < lines.size() && page_.size() < 10; ++k, ++n) {
        page_.push_back(lines[k].first);
        ShowLine(n, DecodeInvoiceDetail(lines[k].second));
      }
      const bool more = k < lines.size();
      for (;;) {
        std::string nothing;
        const std::int16_t key_code =
            Field(more ? "[M2001KL]PRESS 'ENTER' TO LIST MORE LINES:[H]<I{6780}003401>"
                       : "[M2001KL]END OF INVOICE - SELECT NEXT FUNCTION[H]<I{6780}005001212>",
                  nothing);
        Say("[M2001K]<>");
        // F5 is ignored here because the lines are being listed already; the other mode keys leave
        // the list.
        if (IsModeKey(key_code) && key_code != key::function_key(5)) {
          // The count is set to all lines, even if the user left before the last page. A line
          // added next is numbered after the last one of the invoice, not after the last one
          // shown.
          line_count_ = static_cast<int>(lines.size());
          return ModeOf(key_code);
        }
        if (more && key_code == 0) break;
      }
    }
  }

  // ---- One line --------------------------------------------------------------------------------

  static LineEntry EntryOf(const InvoiceDetail& d) {
    LineEntry e;
    e.type = d.LineType;
    // The class letter at the front is dropped, since the screen works with the bare ID;
    // BuildDetailRecord puts the letter on again.
    e.item_id = d.Item.size() > 1 ? d.Item.substr(1, 18) : std::string(18, ' ');
    e.text = d.Description;
    e.product_code = d.ProductCode;
    e.unit = d.Unit;
    e.ordered = d.QuantityOrdered;
    e.shipped = d.QuantityShipped;
    e.unit_cost = d.UnitCost;
    e.price_code = d.PriceCode;
    e.unit_price = d.UnitPrice;
    e.discount = d.DiscountPercent;
    e.amount = d.Amount;
    e.tax_flag = d.TaxFlag;
    e.serial = d.SerialNumber;
    return e;
  }

  // The type of the line: kAccepted with line.type set, or how it ended.
  Ended EnterType(int n, LineEntry& line) {
    const int row = RowOf(n);
    for (;;) {
      std::int16_t number = static_cast<std::int16_t>(n);
      runtime::FieldListInput(rt_, At(row, "01ZH]<N000102!"), {&number});
      std::string type = line.type;
      const std::int16_t k = Text(At(row, "07ZH]<C{2 0}000402227>"), type);
      if (k == key::kF10) return Ended::kTotals;
      // Apart from F10 and F2, a special key starts the line over, which brings back the type used
      // last.
      if (k != 0 && k != key::function_key(2)) return Ended::kRestart;
      type = runtime::TrimRight(type);
      if (k == key::function_key(2) || type.empty()) {
        std::vector<std::string> menu = {"01Y00021071016650216< SELECT TRANSACTION TYPE >"};
        for (const char* item : kTypeMenu) menu.emplace_back(item);
        const std::int16_t chosen = PopUpMenu(si_, menu);
        if (chosen < 1 || chosen > 16) continue;
        // The list holds two letters per type without separators, so the third choice reads the
        // two letters at index 4.
        type = std::string(kTransactionTypeList.substr(static_cast<std::size_t>(chosen - 1) * 2, 2));
      }
      for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      // The test is the one for new lines, so typing SC is refused like an unknown type.
      if (LineTypeNumber(type, false) == 0) {
        line.type.clear();
        return Ended::kRestart;
      }
      line.type = type;
      std::string shown = type;
      runtime::FieldListInput(rt_, At(row, "07ZL]<C000402!"), {&shown});
      return Ended::kAccepted;
    }
  }

  // The text window titled `title` under the line of `row`: false after a
  // special key.
  bool TextWindow(const std::string& title, int row, std::string& text) {
    std::int16_t placed = 0;
    // The window opens three rows below the line, so that the line itself stays visible: for row 7
    // it takes rows 10 to 15.
    runtime::PopupWindowOpen(rt_, "0702" + Two(row + 3) + "18" + Two(row + 8) + "59< " + title + " >", placed);
    std::string value = runtime::PaddedText(text, 160);
    rt_.FieldCursor = 0;
    runtime::FieldListInput(rt_, "[W07]<A010100155>", {&value});
    const std::int16_t k = rt_.InputKeyCode;
    // The window is closed before the key is tested, so it is gone in both cases. The caller's
    // text changes only after a plain end.
    runtime::PopupWindowClose(rt_, 7);
    if (k != 0) return false;
    text = runtime::PaddedText(value, 160);
    return true;
  }

  // The distribution record of `type` + `code`, read into `dist`.
  bool DistributionOf(const std::string& type, char code, Distribution& dist) {
    // ReadDistribution takes its type and code from the shared state and answers through
    // RecordFoundFlag, so both must be set just before the call. The caller's record is changed
    // only when one was found.
    si_.CurrentTransactionType = type;
    si_.CurrentProductCode = std::string(1, code);
    ReadDistribution(si_);
    if (si_.RecordFoundFlag == 0) return false;
    dist = DecodeDistribution(rt_.Files.slots[static_cast<std::size_t>(si_.slot.Distribution)].SlotRecord);
    return true;
  }

  // The product code at `column` ("21ZH]" or "26ZH]"): false after a
  // special key.
  bool EnterCode(int row, const std::string& dist_type, const std::string& field, const std::string& list,
                 LineEntry& line, Distribution& dist) {
    for (;;) {
      si_.CurrentTransactionType = dist_type;
      si_.CurrentProductCode = std::string(1, line.product_code);
      Ask(At(row, field), std::string(1, line.product_code));
      (void)list;
      EnterProductCode(si_);
      if (rt_.InputKeyCode != 0) return false;
      line.product_code = si_.CurrentProductCode.empty() ? ' ' : si_.CurrentProductCode[0];
      // The code counts only if a distribution record exists for it, because the line's two
      // accounts come from there. Otherwise it is asked again.
      if (DistributionOf(dist_type, line.product_code, dist)) return true;
    }
  }

  // The taxable flag at column 79: false after a special key.
  bool EnterTaxFlag(int row, LineEntry& line, const InvoiceDetail* old, bool item_changed) {
    const std::string& t = line.type;
    // Tax lines are exempt by definition and the second group carries no flag at all. Neither asks
    // the user, and both count as done.
    if (In(t, "ST,CO,CI")) {
      line.tax_flag = 'E';
      return true;
    }
    if (In(t, "AD,CR,PA,CM,SC")) {
      line.tax_flag = ' ';
      return true;
    }
    // A new line takes the default; an edited one keeps its flag unless its
    // item changed.
    const bool fresh = old == nullptr || item_changed;
    if (fresh) line.tax_flag = DefaultTaxFlag(t, v_.tax, item_tax_status_);
    std::string flag(1, line.tax_flag);
    // The line's present flag is added to the choices, so an unusual one, such as a blank flag on
    // a freight line, can be kept with Enter.
    std::string choices = flag + "TE";
    const std::int16_t k = Text(At(row, "79ZH]<C007901050>"), flag, choices);
    if (k != 0) return false;
    line.tax_flag = flag.empty() ? ' ' : flag[0];
    return true;
  }

  // ACCEPT: the line's amount made final and the question.
  bool AcceptLine(LineEntry& line) {
    const LineTypeRules r = RulesOf(line.type);
    // Payments and credits are made negative through the absolute value, so a line edited again,
    // whose amount is negative already, does not turn positive.
    if (line.type == "PA" || line.type == "CR") line.amount = -std::fabs(line.amount);
    if (line.type == "MC" && line.amount > 0.005) line.amount = -line.amount;
    // The credit limit is tested only for a line that adds to the debt, and after the sign is
    // settled, so that a payment typed as a positive number sets off no warning.
    if (Current() && line.amount > 0.005) LineCreditCheck(si_, v_, totals_.NetAmount, line.amount, totals_.Payments);
    if (!r.comment) {
      line.amount = ROUND(line.amount, 2);
      double shown = line.amount;
      runtime::FieldListInput(rt_, "[M1955L]NET AMOUNT:[H]<Q006612!", {&shown});
    }
    const bool yes = YesNo("[M2001ZL]ACCEPT (Y/N):[H]<Y001501128>", true);
    Say("[M1955K][M2001K]<>");
    return yes;
  }

  // An amount line (all types but the item lines and comments).
  Ended EnterAmountLine(int n, LineEntry& line, const InvoiceDetail* old, Distribution& dist) {
    const int row = RowOf(n);
    const LineTypeRules r = RulesOf(line.type);
    for (;;) {
      if (In(line.type, "FR,ST,CO,CI,SC")) {
        line.product_code = ' ';
        // These types have no code for the user to correct, so a missing distribution record ends
        // the line instead of asking again.
        if (!DistributionOf(line.type, ' ', dist)) {
          Tell(si_, "008");
          return old ? Ended::kBack : Ended::kRestart;
        }
      } else if (!EnterCode(row, line.type, "21ZH]<C{2}002601150>", "", line, dist)) {
        return old ? Ended::kBack : Ended::kRestart;
      }
      for (;;) {
        if (r.tax_level == 0) {
          if (old == nullptr && line.type == "FR" && runtime::TrimBlanks(line.text).empty()) line.text = "FREIGHT";
          if (!TextWindow("Misc. Comment", row, line.text)) {
            // Back to the product code; a type without one leaves the line.
            if (!r.asks_product_code) return old ? Ended::kBack : Ended::kRestart;
            break;
          }
          std::string shown = line.text.substr(0, 20);
          runtime::FieldListInput(rt_, At(row, "30ZH]<A003000!"), {&shown});
        }
        for (;;) {
          // These types are typed without a sign and AcceptLine supplies it. Adjustments and tax
          // lines take the sign as typed, as does freight on a credit memo.
          const bool positive = In(line.type, "PA,CR,FR,MD,MC") && !(line.type == "FR" && v_.header.DocumentType == 'C');
          // A stored payment of -50 is offered as 50, the way it was typed.
          double amount = positive ? std::fabs(line.amount) : line.amount;
          const std::int16_t k = Field(At(row, "51ZL]AMOUNT:<Q006111027>"), amount);
          if (k != 0) break;
          if (positive && amount < 0) {
            Say("[B]<>");
            continue;
          }
          line.amount = amount;
          if (In(line.type, "PA,CR,MC")) {
            double shown = -amount;
            runtime::FieldListInput(rt_, At(row, "61Z]<Q006111!"), {&shown});
          }
          if (!EnterTaxFlag(row, line, old, false)) continue;
          if (AcceptLine(line)) return Ended::kAccepted;
        }
        // A tax line has neither a code nor a text to go back to, so leaving its amount leaves the
        // line.
        if (r.tax_level != 0) return old ? Ended::kBack : Ended::kRestart;
      }
    }
  }

  // ---- Item lines ----------------------------------------------------------------------------

  // The item of the line is on file: its record and place (inventory lines).
  struct HeldItem {
    bool on_file = false;
    std::int32_t at = 0;
    shared::ItemMaster item;
  };

  bool ReadItemRecord(char item_class, const std::string& id, HeldItem& held) {
    // The earlier item is cleared first, so a failed search cannot leave the old record looking
    // like the item of this line.
    held = HeldItem{};
    held.on_file = FindItem(si_, item_class, id, held.at, held.item);
    return held.on_file;
  }

  void ReleaseItem() {
    runtime::ReleaseLockGroup(rt_, kAddItemGroup);
    runtime::ReleaseLockGroup(rt_, kEditItemGroup);
  }

  // The item of a line to edit or delete, read and locked: false (after the
  // message) when it cannot be.
  bool LockLineItem(const InvoiceDetail& d, int group) {
    old_item_ = HeldItem{};
    // Without inventory, or for a type that is not stocked, there is nothing to lock and the line
    // may be changed at once.
    if (!RulesOf(d.LineType).stocked || !Interfaced()) return true;
    const char item_class = d.Item.empty() ? ' ' : d.Item[0];
    const std::string id = d.Item.size() > 1 ? d.Item.substr(1) : "";
    if (!ReadItemRecord(item_class, id, old_item_)) {
      Tell(si_, "", "Inventory Item: " + runtime::TrimRight(id) + " not found.  Line cannot be edited.");
      return false;
    }
    // Repeating invoices move no stock, so their items are looked up but not locked.
    if (Current()) {
      // The lock call names neither file nor record. It works on the selected slot and its
      // position, so both are set right before it.
      Select(si_, si_.slot.Items).SlotRecordPos = old_item_.at;
      if (!runtime::RecordInUseCheck(rt_, group)) {
        Tell(si_, "", "Inventory Item " + runtime::TrimRight(id) + " is in use by another program.  Please try again later.");
        return false;
      }
    }
    return true;
  }

  // The serial record at `at`.
  shared::SpecificUnit SerialAt(std::int32_t at) { return shared::DecodeSpecificUnit(ReadAt(si_, si_.slot.Serials, at)); }

  std::optional<SerialChoice> LookupSerial(const std::string& prefix) {
    // A lookup handed in through the exits takes the place of the plain pick list. Both ways give
    // a record and its place, or nothing when the user chose none.
    if (exits_.serial_lookup) return exits_.serial_lookup(si_, prefix);
    const std::optional<std::string> chosen = PickKeyFromFile(
        si_, si_.slot.Serials, "{    }01Y000210745207701@@< SELECT SERIAL NUMBER >", prefix, 1, 19, 20, 25);
    if (!chosen) return std::nullopt;
    SerialChoice c;
    c.position = rt_.Files.slots[static_cast<std::size_t>(si_.slot.Serials)].SlotRecordPos;
    c.record = ReadAt(si_, si_.slot.Serials, c.position);
    return c;
  }

  bool HasSerials(const std::string& prefix) {
    runtime::FileSlotEntry& entry = Select(si_, si_.slot.Serials);
    entry.SlotKeyNumber = 1;
    entry.SlotKey = prefix;
    rt_.Files.IsamOpCode = 1;
    runtime::IsamOperation(rt_);
    // The prefix is shorter than a full key, so an inexact hit is expected; comparing the
    // beginning decides whether the item has a unit.
    const bool any = (rt_.StatusWord == 0 || rt_.StatusWord == runtime::kNotExact) &&
                     entry.SlotKey.compare(0, prefix.size(), prefix) == 0;
    rt_.StatusWord = 0;
    return any;
  }

  // The item of an item line: kAccepted with `held` (inventory lines) or
  // how the line ended.
  Ended EnterItem(int row, LineEntry& line, const InvoiceDetail* old, HeldItem& held) {
    const LineTypeRules r = RulesOf(line.type);
    const bool inventory = r.stocked && Interfaced();
    const int group = old ? kEditItemGroup : kAddItemGroup;
    for (;;) {
      si_.CurrentItemClass = r.item_class;
      std::string id = line.item_id;
      if (!inventory) {
        const std::int16_t k = Text(At(row, "07KH]<A000718053>"), id);
        if (k != 0) return old ? Ended::kBack : Ended::kRestart;
      } else {
        // For a new line the item chosen before is let go when the ID is asked again, or items
        // merely tried would stay locked. In Edit the lock stays, because the posting may still
        // have to take units off the line's old item.
        if (old == nullptr) runtime::ReleaseLockGroup(rt_, kAddItemGroup);
        Ask(At(row, "07KH]<A{2}000718053>"), id);
        EnterItemId(si_);
        if (rt_.InputKeyCode != 0) return old ? Ended::kBack : Ended::kRestart;
        id = si_.CurrentItemId;
      }
      line.item_id = runtime::PaddedText(id, 18);
      std::string shown = line.item_id;
      runtime::FieldListInput(rt_, At(row, "07KH]<A000718053!"), {&shown});
      held = HeldItem{};
      // Lines without an inventory record count as taxable as far as the item goes; the item's own
      // status replaces this further down.
      item_tax_status_ = 'T';
      if (!inventory) return Ended::kAccepted;
      if (!ReadItemRecord(r.item_class, line.item_id, held)) {
        std::int16_t placed = 0;
        runtime::PopupWindowOpen(rt_, "070311221479< Add Inventory Item? >", placed);
        Say("[W07BM0102H]This item does not exist in the Inventory Master File.<>");
        Say("[W07M0202H]Do you want to add this item (Y/N).:<>");
        const bool add = YesNo("[W07M0202H]<Y003901>", true);
        runtime::PopupWindowClose(rt_, 7);
        if (!add) continue;
        std::string item_key = std::string(1, r.item_class) + line.item_id;
        shared::AddItemFiles files;
        files.master = si_.slot.Items;
        files.vendor = si_.slot.Vendors;
        files.extended = si_.slot.ExtendedDescriptions;
        files.costing = si_.slot.Costing;
        files.available = si_.slot.Serials;
        files.sold = si_.slot.Tracking;
        files.distribution = si_.slot.Distribution;
        files.supplemental = si_.slot.SupplementalMaster;
        files.point_of_sale = si_.PointOfSaleFlag;
        files.ar_installed = true;
        files.ap_installed = si_.slot.Vendors != 0;
        files.run_date = si_.RunDate;
        shared::AddInventoryItem(rt_, item_key, files, "", si_.DefaultCosting, group);
        // The key is kept before the screen is drawn again, since drawing runs field lists that
        // share the same key code.
        const std::int16_t ended = rt_.InputKeyCode;
        DrawScreen();
        ShowLinePage();
        if (ended == 2) continue;
        // Only the last 18 characters are the ID: a 19-character key loses its class letter here.
        // The new item is then read back, and the ID is asked again if it is not on file.
        line.item_id = runtime::PaddedText(item_key.size() >= 18 ? item_key.substr(item_key.size() - 18) : item_key, 18);
        if (!ReadItemRecord(r.item_class, line.item_id, held)) continue;
      }
      // The unchanged item of an edited line was locked by LockLineItem before the fields opened.
      // Only a new or different item needs a lock here.
      const bool changed = old == nullptr || old->Item != std::string(1, r.item_class) + line.item_id;
      if (Current() && changed) {
        Select(si_, si_.slot.Items).SlotRecordPos = held.at;
        if (!runtime::RecordInUseCheck(rt_, group)) {
          Tell(si_, "", "Inventory Item " + runtime::TrimRight(line.item_id) +
                           " is in use by another program.  Please try again later.");
          continue;
        }
      }
      if (held.item.ComponentItem == 'N') {
        Tell(si_, "", "This Item is a non-saleable component item.  It cannot be invoiced.");
        continue;
      }
      line.unit = held.item.SellingUnit;
      // Items costed by the specific unit need a chosen serial unit. They are turned away from
      // repeating invoices and from stocked returns, and the user is asked for another item.
      if (held.item.ItemType == 'P' && held.item.CostingMethod == shared::costing::kSpecificUnit) {
        if (v_.repeating) {
          Tell(si_, "014");
          continue;
        }
        if (In(line.type, "RE")) {
          Tell(si_, "076");
          continue;
        }
      }
      item_tax_status_ = held.item.TaxStatus;
      return Ended::kAccepted;
    }
  }

  bool SpecificUnit(const HeldItem& held) const {
    return held.on_file && held.item.ItemType == 'P' && held.item.CostingMethod == shared::costing::kSpecificUnit;
  }

  // Description: false after a special key (the item is asked again).
  bool EnterDescription(int row, LineEntry& line, const InvoiceDetail* old, const HeldItem& held, bool inventory) {
    // An edited line that keeps its item keeps its own wording. With a different item, or on a new
    // line, the text starts from the item's description.
    const bool same_item = old != nullptr && old->Item.substr(1) == line.item_id;
    std::string text = same_item ? old->Description : (held.on_file ? held.item.Description : std::string());
    if (inventory && held.on_file && held.item.ExtendedDescription == 'Y') {
      if (!same_item && si_.slot.ExtendedDescriptions != 0) {
        std::string record;
        if (shared::ReadRecordByKey(rt_, si_.slot.ExtendedDescriptions, std::string(1, held.item.ItemType) + line.item_id,
                                    record) == 0) {
          text = shared::DecodeExtendedDescription(record).Text;
        }
      }
      if (!TextWindow(" Extended Description ", row, text)) return false;
      std::string shown = held.item.Description;
      runtime::FieldListInput(rt_, At(row + 1, "10ZH]Description.:<A002420!"), {&shown});
    } else {
      std::string short_text = runtime::PaddedText(text, 20).substr(0, 20);
      if (Field(At(row + 1, "10ZH]Description.:<A002420>"), short_text) != 0) return false;
      text = short_text;
    }
    line.text = runtime::PaddedText(text, 160);
    return true;
  }

  Ended EnterItemLine(int n, LineEntry& line, const InvoiceDetail* old, Distribution& dist, HeldItem& held) {
    const int row = RowOf(n);
    const LineTypeRules r = RulesOf(line.type);
    const bool inventory = r.stocked && Interfaced();
    // The non-stocked sale and return have no distribution of their own and use the accounts of
    // the stocked ones.
    const std::string dist_type = line.type == "SN" ? "SA" : line.type == "RN" ? "RE" : line.type;
  item:
    // Each inner loop is one step of the line: item and description, product code, unit,
    // quantities, pricing. Leaving a loop goes back one step, and the two labels serve where a
    // step has to pass over more than one loop.
    for (;;) {
      const Ended e = EnterItem(row, line, old, held);
      if (e != Ended::kAccepted) return e;
      const bool item_changed = old == nullptr || old->Item.substr(1) != line.item_id;
      if (!EnterDescription(row, line, old, held, inventory)) continue;
      // The item's product code is offered only for a new line; an edited one keeps the code it
      // has.
      if (old == nullptr && inventory && held.on_file) line.product_code = held.item.ProductCode;
    code:
      for (;;) {
        if (!EnterCode(row, dist_type, "26ZH]<C{2}002601150>", "", line, dist)) break;  // back to the description
        if (!held.on_file || !inventory) {
          if (line.unit.empty()) line.unit = std::string(4, ' ');
        }
        for (;;) {
          std::string unit = runtime::PaddedText(line.unit, 4);
          // Going back from the unit returns to the product code, not to the description, so the
          // jump enters the code loop afresh.
          if (Text(At(row, "29ZH]<C002804039>"), unit) != 0) goto code;
          line.unit = unit;
          // Quantities.
          for (;;) {
            const Ended q = EnterQuantities(row, line, old, held, inventory);
            if (q == Ended::kBack) break;  // back to the unit
            if (q == Ended::kRestart) goto item;
            // Price code, price, discount, flag, cost, accept.
            const Ended p = EnterPricing(row, line, old, held, inventory, item_changed);
            if (p == Ended::kAccepted) return Ended::kAccepted;
          }
        }
      }
    }
  }

  // The quantities (and the serial number): kAccepted, kBack to the unit
  // of measure, kRestart to the item.
  Ended EnterQuantities(int row, LineEntry& line, const InvoiceDetail* old, HeldItem& held, bool inventory) {
    // A unit with its own serial number is sold one at a time, so both quantities are fixed at 1
    // and the user chooses the unit instead.
    if (inventory && SpecificUnit(held) && line.type == "SA") {
      line.ordered = line.shipped = 1;
      double one = 1;
      runtime::FieldListInput(rt_, At(row, "33ZH]<Q003312!"), {&one});
      runtime::FieldListInput(rt_, At(row, "46ZH]<Q004612!"), {&one});
      const std::string prefix = std::string(1, held.item.ItemType) + line.item_id;
      if (!HasSerials(prefix)) {
        Tell(si_, "012");
        return Ended::kRestart;
      }
      for (;;) {
        const std::optional<SerialChoice> chosen = LookupSerial(prefix);
        if (!chosen) return Ended::kBack;
        const shared::SpecificUnit unit = shared::DecodeSpecificUnit(chosen->record);
        const bool same = old != nullptr && runtime::TrimRight(old->SerialNumber) == runtime::TrimRight(unit.SerialNumber);
        // Status 'C' marks a unit already on an invoice, and it is refused unless it is the very
        // unit this edited line holds.
        if (!same && unit.Status == 'C') {
          Tell(si_, "013");
          continue;
        }
        line.serial = runtime::PaddedText(unit.SerialNumber, 25);
        // The cost is that of the chosen unit. EnterPricing leaves it alone for such items instead
        // of taking the item's current cost.
        line.unit_cost = unit.UnitCost;
        std::string shown = line.serial;
        runtime::FieldListInput(rt_, At(row + 1, "10Z]SERIAL #:<A002000!"), {&shown});
        return Ended::kAccepted;
      }
    }
    // Any other line has its serial number blanked. If an edited line moves away from a serial
    // item, the posting sees the difference and makes the old unit available again.
    line.serial = std::string(25, ' ');
    for (;;) {
      double ordered = std::fabs(line.ordered);
      const std::int16_t k = Field(At(row, "45ZH]<Q003312152>"), ordered);
      if (k != 0) return Ended::kBack;
      if (ordered < 0) {
        Say("[B]<>");
        continue;
      }
      const double old_ordered = line.ordered;
      if (RulesOf(line.type).return_line) {
        // A return is typed as a positive number and stored negative. Ordered and shipped are the
        // same, so typing 2 stores -2 twice and no shipped quantity is asked.
        line.ordered = line.shipped = -ordered;
        double shown = line.ordered;
        runtime::FieldListInput(rt_, At(row, "33Z]<Q003312!"), {&shown});
        runtime::FieldListInput(rt_, At(row, "46Z]<Q004612!"), {&shown});
        return Ended::kAccepted;
      }
      line.ordered = ordered;
      double balance = inventory && held.on_file ? AvailableBalance(held.item) : 0;
      // The units of an edited line are already counted as pending and so are off the balance.
      // They are added back: with 3 available and 5 on the line, up to 8 may be shipped.
      if (old != nullptr && old->Item.substr(1) == line.item_id) balance += old->QuantityShipped;
      for (;;) {
        // An edited line whose ordered quantity did not change offers its stored shipped quantity,
        // so a partial shipment is not overwritten. Otherwise all units ordered are offered.
        double shipped = old != nullptr && old_ordered == ordered ? line.shipped : ordered;
        const std::int16_t s = Field(At(row, "56ZH]<Q004612153>"), shipped);
        if (s != 0) break;  // back to the quantity ordered
        if (shipped < 0) {
          Say("[B]<>");
          continue;
        }
        if (Current() && inventory && held.on_file && ExceedsBalance(held.item, shipped, balance)) {
          double shown = balance;
          runtime::FieldListInput(rt_, "[M1801KHB]QUANTITY EXCEEDS AVAILABLE BALANCE[R]CURRENT BALANCE IS <Q002011!",
                                  {&shown});
          std::string nothing;
          Field(std::string("[R]PRESS 'ENTER'<I001601>"), nothing);
          Say("[LM1701K][M1801K][M1901K][M2001K]<>");
          continue;
        }
        line.shipped = shipped;
        return Ended::kAccepted;
      }
    }
  }

  // The price code (inventory lines): false when the user went back.
  bool EnterPriceCode(int row, LineEntry& line, const InvoiceDetail* old, const HeldItem& held, double& price) {
    for (;;) {
      std::string code(1, line.price_code);
      // There are two kinds of price codes. With point of sale the digits 1 to 5 name price
      // breaks, where 0 passes on that none is chosen yet; without it the letters A to C name the
      // item's three prices.
      if (si_.PointOfSaleFlag) {
        std::string choices = " 12345.";
        if (old != nullptr) choices += old->PriceCode;
        const std::int16_t k = Text(At(row, "59Z]<C{2}005901054>"), code, choices);
        if (k == key::kEscape || k == key::kShiftTab) return false;
        const char c = code.empty() ? ' ' : code[0];
        std::int16_t wanted = c >= '1' && c <= '5' ? static_cast<std::int16_t>(c - '0') : 0;
        if (k == key::function_key(2)) wanted = 0;
        const std::int16_t chosen = ChoosePriceBreak(si_, si_.slot.SupplementalMaster, held.item.ItemType,
                                                     held.item.Department, held.item.ItemNumber, price, wanted);
        if (chosen == 0) continue;
        line.price_code = static_cast<char>('0' + chosen);
      } else {
        const std::int16_t k = Text(At(row, "59Z]<C{2}005901054>"), code, " ABCabc");
        if (k == key::kEscape || k == key::kShiftTab) return false;
        char c = code.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(code[0])));
        if (k == key::function_key(2) || c == ' ') {
          std::vector<std::string> menu = {"01Y01021075711790103ABC<< SELECT PRICE CODE>"};
          for (int p = 0; p < 3; ++p) {
            menu.push_back(std::string(" ") + static_cast<char>('A' + p) + " - " +
                           PriceText(held.item.Prices[static_cast<std::size_t>(p)]) + " <000>");
          }
          const std::int16_t chosen = PopUpMenu(si_, menu);
          if (chosen < 1 || chosen > 3) continue;
          c = static_cast<char>('A' + chosen - 1);
        }
        line.price_code = c;
        // The letter is turned into an index, so B takes Prices[1]. The result is only an offer,
        // since the unit price field that follows can change it.
        price = ROUND(held.item.Prices[static_cast<std::size_t>(c - 'A')], 4);
      }
      std::string shown(1, line.price_code);
      runtime::FieldListInput(rt_, At(row, "59H]<C005901!"), {&shown});
      return true;
    }
  }

  // Price code to ACCEPT: kAccepted, or kBack to the quantities.
  Ended EnterPricing(int row, LineEntry& line, const InvoiceDetail* old, const HeldItem& held, bool inventory,
                     bool item_changed) {
    // The steps nest as price code, unit price, discount, then tax flag with cost and ACCEPT. A
    // special key goes back one step; without an inventory item there is no price code, and the
    // unit price goes straight back to the quantities.
    for (;;) {
      double price = line.unit_price;
      if (inventory && held.on_file) {
        if (!EnterPriceCode(row, line, old, held, price)) return Ended::kBack;
      }
      const double found = price;
      for (;;) {
        const std::int16_t k = Field(At(row, "70ZH]<S005913055>"), price);
        if (k != 0) {
          if (inventory && held.on_file) break;  // back to the price code
          return Ended::kBack;
        }
        if (price < 0) {
          Say("[B]<>");
          // A negative price is replaced by the one offered before, so the field does not start
          // from the refused value.
          price = found;
          continue;
        }
        line.unit_price = ROUND(price, 4);
        for (;;) {
          double discount = line.discount;
          const std::int16_t d = Field(At(row, "72HZ]<Q007206056>"), discount);
          if (d != 0) break;  // back to the unit price
          if (!DiscountAllowed(discount)) {
            Say("[B]<>");
            continue;
          }
          line.discount = discount;
          // The amount is worked out again after every change of price or discount, before the
          // question is asked. Two units at 10.00 with 5 percent give 19.00.
          line.amount = LineAmount(line.unit_price, line.shipped, line.discount);
          for (;;) {
            if (!EnterTaxFlag(row, line, old, item_changed)) break;  // back to the discount
            bool asked_cost = false;
            // The cost of returned goods is asked, except under standard costing, where the item's
            // current cost is taken without a question. Sales of inventory items take the current
            // cost too, unless the serial unit has already set it.
            if (RulesOf(line.type).return_line && inventory && held.on_file) {
              if (held.item.CostingMethod == shared::costing::kStandard) {
                line.unit_cost = held.item.CurrentCost;
              } else {
                double cost = old != nullptr ? line.unit_cost
                              : held.item.CostingMethod == shared::costing::kSpecificUnit ? held.item.CurrentCost
                                                                                          : line.unit_cost;
                if (Field(At(row + 1, "47L]UNIT COST:[H]<Q005811008>"), cost) != 0) continue;
                line.unit_cost = cost;
                asked_cost = true;
              }
            } else if (inventory && held.on_file && !SpecificUnit(held)) {
              line.unit_cost = held.item.CurrentCost;
            }
            if (AcceptLine(line)) return Ended::kAccepted;
            if (asked_cost) continue;
          }
        }
      }
    }
  }

  // ---- Writing a line --------------------------------------------------------------------------

  // Enters line `n` (`old` in Edit, at `at`); an accepted line is written
  // and posted.
  Ended EnterLine(int n, const InvoiceDetail* old, LineEntry& line, std::int32_t at = 0) {
    const int row = RowOf(n);
    if (old == nullptr) {
      const Ended e = EnterType(n, line);
      if (e != Ended::kAccepted) return e;
    } else {
      std::int16_t number = static_cast<std::int16_t>(n);
      std::string type = line.type;
      runtime::FieldListInput(rt_, At(row, "01ZH]<N000102C000402!"), {&number, &type});
    }
    const LineTypeRules r = RulesOf(line.type);
    Distribution dist;
    HeldItem held;
    Ended e = Ended::kAccepted;
    if (r.comment) {
      if (!TextWindow("Comment", row, line.text)) return old ? Ended::kBack : Ended::kRestart;
      std::string shown = line.text.substr(0, 40);
      runtime::FieldListInput(rt_, At(row, "07ZH]<A000740!"), {&shown});
      // A comment has a fixed blank flag that is never asked, so the result needs no test.
      EnterTaxFlag(row, line, old, false);
      if (!AcceptLine(line)) return old ? Ended::kBack : Ended::kRestart;
      dist.Account1 = dist.Account2 = std::string(6, ' ');
    } else if (r.item_line) {
      e = EnterItemLine(n, line, old, dist, held);
    } else {
      e = EnterAmountLine(n, line, old, dist);
    }
    if (e != Ended::kAccepted) return e;
    InvoiceDetail d = BuildDetailRecord(line, v_.header, dist);
    if (old == nullptr) {
      shared::Appender file(rt_, Slot());
      // The place the new record will get has to be known before it is written, because the
      // journal must name it. The same place is then kept in page_ so the line can be chosen for
      // editing.
      const std::int32_t slot_at = file.Peek();
      PostLineWrites(si_, DecideLinePosting(si_, v_, 'A', slot_at, nullptr, &d));
      PostToTotals(totals_, d);
      page_.push_back(slot_at);
    } else {
      // The built record starts with flag "C"; an edited line keeps the flag it had.
      d.Flag = old->Flag;
      PostLineWrites(si_, DecideLinePosting(si_, v_, 'E', at, old, &d));
      // The old line leaves the totals before the new one enters them. An edit may change the type
      // of total touched, for instance from taxable to exempt, which adding a mere difference
      // would miss.
      ReverseFromTotals(totals_, *old);
      PostToTotals(totals_, d);
    }
    ShowLine(n, d);
    return Ended::kAccepted;
  }

  // An opened invoice's sales-tax lines go: the save writes them again.
  void RemoveTaxLines() {
    for (const auto& [at, record] : LinesOf(si_, Slot(), LinesKey(v_))) {
      const InvoiceDetail d = DecodeInvoiceDetail(record);
      if (RulesOf(d.LineType).tax_level == 0) continue;
      LinePosting p;
      p.op = 'X';
      p.detail_at = at;
      p.repeating = v_.repeating;
      p.old_detail = record;
      // Each tax line is a posting of its own. If the program stops between two of them, the lines
      // gone so far are complete and the rest are still whole. The totals handed in must include
      // these lines, as they are taken off here.
      PostLineWrites(si_, p);
      ReverseFromTotals(totals_, d);
    }
  }

  SIState& si_;
  runtime::RunTimeShareBlock& rt_;
  EntryValues& v_;
  InvoiceTotals& totals_;
  const LineScreenExits& exits_;
  // After a deletion this list closes up, so an index into it is good only until the page next
  // changes.
  std::vector<std::int32_t> page_;  // the record places of the lines on the page
  int page_first_ = 1;              // the number of the page's first line
  int line_count_ = 0;              // the number of the last line
  std::string last_type_;
  // Set while the item is entered and used later for the default tax flag, so the item must always
  // come before the flag.
  char item_tax_status_ = 'T';
  HeldItem old_item_;
};

}  // namespace

void LineScreen(SIState& si, EntryValues& v, InvoiceTotals& totals, bool new_invoice, const LineScreenExits& exits) {
  Lines(si, v, totals, exits).Run(new_invoice);
}

}  // namespace invoicing
