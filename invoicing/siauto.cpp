/*
 * Turns repeating invoice templates into current invoices, prints a control report of the run, and
 * can also list the active templates. For each due template the work goes in a fixed order: the
 * whole invoice is decided in memory, reported, saved as a journal, written to the files, and the
 * journal is dropped. A run that stopped midway is completed from that journal before anything
 * else is asked. The file routines share one current slot and one status word in the run-time
 * block, so a scan keeps its key and position and restores them after other file work.
 */
#include "invoicing/siauto.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <vector>

#include "invoicing/arsilib.h"
#include "invoicing/sientry_tax.h"
#include "platform/console/keys.h"
#include "runtime/dates.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/message_box.h"
#include "runtime/numbers.h"
#include "runtime/print_using.h"
#include "runtime/report_output.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "shared/aplib.h"
#include "shared/in_records.h"
#include "shared/restart_journal.h"
#include "shared/suite_conventions.h"

namespace invoicing {

namespace {

// The three tables run in parallel: a letter's place here is its index into the days and the
// words. 'M' is at 2, giving 28 days and "MONTHLY", so a new letter needs an entry at the same
// place in each.
constexpr std::string_view kFrequencies = "WTMBQSA";
constexpr int kFrequencyDays[] = {7, 14, 28, 59, 90, 180, 365};
constexpr std::string_view kFrequencyWords[] = {"WEEKLY",    "BI-WEEKLY", "MONTHLY",  "BI-MONTHLY",
                                                "QUARTERLY", "SEMI-ANNUALLY", "ANNUALLY"};

double Cents(double x) { return RoundTo(x, 2); }

}  // namespace

// An unknown letter gives 0 days, which TemplateDue takes as a template that does not come due.
int FrequencyDays(char frequency) {
  const std::size_t at = kFrequencies.find(frequency);
  return at == std::string_view::npos || frequency == '\0' ? 0 : kFrequencyDays[at];
}

std::string_view FrequencyWord(char frequency) {
  const std::size_t at = kFrequencies.find(frequency);
  return at == std::string_view::npos || frequency == '\0' ? std::string_view() : kFrequencyWords[at];
}

// A template is due when it is active, has a known frequency and periods left, has reached its
// beginning date, and its interval has passed since the last invoice. Without a beginning date
// there is no lower limit, and without a last invoice it is due at once. A monthly template last
// invoiced on day 1000 is due from day 1028 on.
bool TemplateDue(const InvoiceHeader& t, std::int16_t date) {
  const int days = FrequencyDays(t.Frequency);
  // Just a zero count ends a template; a negative one passes this test.
  if (t.Status != 'A' || days == 0 || t.Periods == 0) return false;
  if (t.BeginningDate != kNoDate && t.BeginningDate > date) return false;
  return t.LastInvoiceDate == kNoDate || static_cast<int>(t.LastInvoiceDate) + days <= date;
}

RepeatingTax RepeatingSalesTax(const TaxCode& tax, double taxable) {
  RepeatingTax out;
  const double sign = taxable > 0 ? 1.0 : taxable < 0 ? -1.0 : 0.0;
  const int cents = TaxableCents(taxable);
  for (std::size_t l = 0; l < kTaxLevels; ++l) {
    const TaxLevel& level = tax.Levels[l];
    // A level with brackets applies its rate to whole units alone, and the bracket amount is added
    // below. For 10.40 at a rate of 5 the rate part is 0.50, not 0.52.
    const double base = level.Brackets ? std::fabs(std::trunc(taxable)) : std::fabs(taxable);
    double amount = Cents(static_cast<double>(level.Rate) * base / 100);
    if (level.Brackets) amount += BracketCents(level, cents) / 100.0;
    out.level[l] = Cents(CapLevelTax(level, l, amount * sign));
    out.total += out.level[l];
  }
  out.total = Cents(out.total);
  return out;
}

// Tries numbers upwards from the candidate and goes back to the restart number once. With last
// 500, restart 100 and candidate 499, where 499 and 500 are in use, it goes on at 100. The result
// is empty when the second pass also runs beyond the last number, or when the restart number lies
// above it.
std::optional<std::int32_t> NextFreeNumber(std::int32_t candidate, const NumberRange& range,
                                           const std::function<bool(std::int32_t)>& in_use) {
  // A last number of zero or less stands for no limit of its own, so the largest six-digit number
  // applies.
  const std::int32_t last = range.last > 0 ? range.last : 999999;
  bool restarted = false;
  for (;;) {
    if (candidate > last) {
      // Once round the range without a free number: there is none.
      if (restarted || range.restart > last) return std::nullopt;
      candidate = range.restart;
      // Without this mark a range that is completely in use would be searched for ever.
      restarted = true;
    }
    if (!in_use(candidate)) return candidate;
    ++candidate;
  }
}

namespace {

namespace key = console::key;

// Leading zeros make the number fit the fixed-width keys: 42 becomes "000042".
std::string SixDigits(std::int32_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "%06d", static_cast<int>(n));
  return text;
}

// Cuts or fills with blanks to exactly n characters. Keys and report columns are fixed in width,
// so a short id must be filled before it is looked up.
std::string Pad(std::string_view s, std::size_t n) {
  std::string out(s.substr(0, std::min(s.size(), n)));
  out.resize(n, ' ');
  return out;
}

// `text` at 1-based column `column` of `line`.
std::string& At(std::string& line, std::size_t column, std::string_view text) {
  if (line.size() < column - 1) line.resize(column - 1, ' ');
  // Everything from the column on is cut off before the text is added, so a line has to be built
  // from left to right. Placing text at an earlier column loses what stood to the right of it.
  line.resize(column - 1);
  line += text;
  return line;
}

std::string Amount(double x) { return runtime::FormatUsing("###,###,###.##-", {x}); }

// The list holds two-character codes with one separator between them, hence the step of 3:
// "ST,CO,CI" is read at 0, 3 and 6. A type of another length does not match.
bool IsOneOf(std::string_view type, std::string_view list) {
  for (std::size_t at = 0; at + 2 <= list.size(); at += 3) {
    if (list.substr(at, 2) == type) return true;
  }
  return false;
}

void Tell(SIState& si, std::string_view text) {
  runtime::RunTimeShareBlock& rt = si.rt;
  rt.MessageCode.clear();
  rt.MessageText = std::string(text);
  rt.MessagePrompt = rt.EnterPrompt;
  runtime::ShowMessageBox(rt);
}

// Besides returning the entry, this makes the slot the current one for the file routines called
// next. Any call that goes through here for another file therefore moves the current slot, even
// while a caller still holds a reference to its own entry.
runtime::FileSlotEntry& Slot(SIState& si, int slot) {
  si.rt.Files.FileSlot = static_cast<std::int16_t>(slot);
  return si.rt.Files.slots[static_cast<std::size_t>(slot)];
}

// The key-1 entry after (key, position) of `slot`, after other work moved
// the slot's place.
void NextEntry(SIState& si, int slot, const std::string& key, std::int32_t position) {
  // Key number, key and record position are put back together, since a lookup in the same slot
  // replaces them and the step forward starts from them.
  runtime::FileSlotEntry& s = Slot(si, slot);
  s.SlotKeyNumber = 1;
  s.SlotKey = key;
  s.SlotRecordPos = position;
  si.rt.Files.IsamOpCode = 2;
  runtime::IsamOperation(si.rt);
}

// A failed file operation on `slot`: the file error, then the trap.
void Check(SIState& si, int slot) {
  if (si.rt.StatusWord == 0) return;
  // The current slot may have moved since the failing call, so it is set again before the error is
  // reported.
  si.rt.Files.FileSlot = static_cast<std::int16_t>(slot);
  shared::ErrorReport(si.rt);
}

std::string ReadAt(SIState& si, int slot, std::int32_t position) {
  std::string record;
  runtime::RecordReadAt(si.rt, Slot(si, slot).SlotHandle, position, 0, record);
  Check(si, slot);
  return record;
}

void WriteAt(SIState& si, int slot, std::int32_t position, const std::string& record) {
  runtime::RecordWriteAt(si.rt, Slot(si, slot).SlotHandle, position, record);
  Check(si, slot);
}

// Holds the record for this program, waiting with a message while another
// program has it.
void Lock(SIState& si, int slot, std::int32_t position, std::string_view what) {
  for (;;) {
    // The lock is kept on return. Write and SaveNextNumber release the lock request group once
    // their records are written.
    if (runtime::RecordLockRequest(si.rt, Slot(si, slot).SlotHandle, position) == 0) return;
    Tell(si, std::string(what) + " in use by another program. Press Enter to try again.");
  }
}

// The record of exactly `key` (key 1) and its position, or position 0.
std::int32_t Find(SIState& si, int slot, std::string_view key, std::string& record) {
  const std::int16_t status = shared::ReadRecordByKey(si.rt, slot, key, record);
  // Callers read position 0 as "not found", so they must test the result before using the record
  // text.
  if (status == 0) return Slot(si, slot).SlotRecordPos;
  // These three statuses just mean that the exact key is absent. Any other one is a real file
  // error and is reported.
  if (status != runtime::kNotExact && status != runtime::kEndOfIndex && status != runtime::kKeyChanged) {
    Check(si, slot);
  }
  // A plain "not found" must not stay in the shared status word, where a later Check or a scan
  // loop would take it for a failure.
  si.rt.StatusWord = 0;
  return 0;
}

// What the report shows of a line with an inventory problem.
struct StockNote {
  // False when the item has no record. Such notes are printed but left out of the low stock count.
  bool found = true;
  std::string item;
  double ordered = 0;
  double shipped = 0;
};

// There is one entry per item record, however many lines sell the item. The value as read goes
// into the journal, and the value after is what Write stores.
struct ItemUpdate {
  std::int32_t position = 0;
  double before = 0;  // units pending as read
  double after = 0;
};

// Everything one template's invoice writes, decided before the first write.
struct Invoice {
  std::int32_t template_position = 0;
  std::string number;
  std::int16_t date = kNoDate;
  // Periods left once this invoice is made. It is kept as a finished value, so that writing the
  // template twice does not count down twice.
  std::int16_t periods_after = 0;
  std::string header;                 // the current invoice header
  std::string customer_id;
  std::vector<std::string> lines;     // its lines, tax lines last
  // Runs parallel to the lines: entry k holds the two keys of line k, the second one empty when
  // the line has no item key.
  std::vector<std::array<std::string, 2>> line_keys;
  std::vector<ItemUpdate> items;
  std::int32_t customer_position = 0;  // 0: no customer record
  double unposted_before = 0;
  double unposted_after = 0;
  // This is the amount added to the customer's unposted total. The template's payments are not in
  // it, unlike in the total of the invoice header.
  double total = 0;                    // net + tax
  bool over_limit = false;
  bool inventory = false;              // inventory is interfaced
  // Cleared by a missing item or a shortage; it decides whether the report says that all items are
  // available.
  bool all_available = true;
  std::vector<StockNote> notes;
  std::string sold_to;
};

// What a stopped run left for the template it was writing.
struct Journal {
  std::int32_t template_position = 0;
  std::string number;
  std::int16_t date = kNoDate;
  std::int16_t periods_after = 0;
  std::int32_t header_at = 0;
  std::int32_t detail_at = 0;
  std::int32_t customer_position = 0;
  double unposted_before = 0;
  // Units pending as read before the stopped run wrote anything, by the item's record position.
  std::map<std::int32_t, double> pending_before;
};

constexpr std::size_t kJournalSize = 4096;
constexpr int kJournalNumber = 9;

// Holds what cannot be read back once writing has begun: old balances, the periods left and the
// places in the output files. Lines and amounts are left out because Decide works them out again
// from the template. The number is written as a bare word, so it must not contain blanks.
std::string JournalText(const Invoice& v, std::int32_t header_at, std::int32_t detail_at) {
  std::ostringstream out;
  out << "REPEATING INVOICE\n"
      << "template " << v.template_position << " " << v.number << " " << v.date << " " << v.periods_after << " "
      << header_at << " " << detail_at << "\n"
      << "customer " << v.customer_position << " " << shared::Hex(v.unposted_before) << "\n";
  for (const ItemUpdate& item : v.items) out << "item " << item.position << " " << shared::Hex(item.before) << "\n";
  // Marks the text as complete; ParseJournal refuses a journal without this line.
  out << "end\n";
  return out.str();
}

// Accepts a text just when it has the right first line, known words and a closing "end". The order
// of the lines between does not matter.
std::optional<Journal> ParseJournal(const std::string& text) {
  std::istringstream in(text);
  std::string word;
  Journal j;
  if (!std::getline(in, word) || word != "REPEATING INVOICE") return std::nullopt;
  while (in >> word) {
    if (word == "template") {
      in >> j.template_position >> j.number >> j.date >> j.periods_after >> j.header_at >> j.detail_at;
    } else if (word == "customer") {
      std::string hex;
      in >> j.customer_position >> hex;
      j.unposted_before = shared::FromHex(hex);
    } else if (word == "item") {
      std::int32_t position = 0;
      std::string hex;
      in >> position >> hex;
      j.pending_before[position] = shared::FromHex(hex);
    } else if (word == "end") {
      return in.fail() ? std::nullopt : std::optional<Journal>(j);
    } else {
      return std::nullopt;
    }
  }
  // Reached when the text stops before "end", and also after a number that could not be read,
  // because the failed stream ends the loop.
  return std::nullopt;
}

// Carries one processing run: the two output files, the journal, the invoice date, and the page
// position and counts of the report. FinishStoppedRun has to come before Run, since Run saves its
// own journal in the same place.
class Processing {
 public:
  explicit Processing(SIState& si)
      : si_(si),
        rt_(si.rt),
        headers_(si.rt, si.slot.Headers),
        details_(si.rt, si.slot.Details),
        journal_(si.rt, shared::DataFileName(si.ARPath(), "", "", "SIAUTO.J", si.CompanyCode), kJournalNumber,
                 kJournalSize, si.slot.RepeatingHeaders) {}

  // A template a stopped run was writing is finished first: its invoice
  // as decided then, at the places the journal names.
  void FinishStoppedRun() {
    if (!journal_.Exists()) return;
    const std::optional<std::string> text = journal_.Load();
    const std::optional<Journal> j = text ? ParseJournal(*text) : std::nullopt;
    // Text that loads but cannot be parsed is an error, since writing may already have started.
    // When no text loads, nothing is written and the journal is just dropped.
    if (text && !j) journal_.Fail(57);
    if (j) {
      // The invoice keeps the number and date it was given in the stopped run. It is neither
      // printed nor counted in the new report, and the next number in the options is not touched;
      // Run passes over the number because its header is now on file.
      Invoice v = Decide(j->template_position, j->number, j->date, &*j);
      Write(v, j->header_at, j->detail_at);
    }
    journal_.Drop();
  }

  // Looks just for a first index entry. A template that is not due counts too, so a run may still
  // end with nothing to process.
  bool HasTemplates() {
    runtime::FileSlotEntry& s = Slot(si_, si_.slot.RepeatingHeaders);
    s.SlotKeyNumber = 1;
    rt_.Files.IsamOpCode = 0;
    runtime::IsamOperation(rt_);
    const bool any = rt_.StatusWord == 0 || rt_.StatusWord == runtime::kKeyChanged;
    rt_.StatusWord = 0;
    return any;
  }

  // Asks for the date; false when the user left.
  bool AskDate() {
    for (;;) {
      rt_.ScreenScriptVar.fill("");
      rt_.ScreenScriptVar[0] = "[CM0501KL]INVOICE DATE:[H]<D001508217>";
      rt_.ScreenOption = 0;
      // The run date is offered as the default on every pass of the loop, so a date that was not
      // accepted has to be typed again.
      const std::optional<std::int16_t> run_date = runtime::DateFromText(si_.RunDate);
      rt_.FieldValue = run_date ? *run_date : kNoDate;
      runtime::InputDateNumberField(rt_);
      if (rt_.InputKeyCode != 0) return false;
      date_ = static_cast<std::int16_t>(rt_.FieldValue);
      rt_.ScreenScriptVar.fill("");
      rt_.ScreenScriptVar[0] = "[M0701KL]ACCEPT (Y/N):[H]<Y001501128>";
      rt_.YesNoAnswer = -1;
      runtime::InputYesNoField(rt_);
      // Answering no, leaving this question or having no date leads back to the date field. The
      // way out of the loop without a date is a key code at the date field itself.
      if (rt_.InputKeyCode == 0 && rt_.YesNoAnswer != 0 && date_ != kNoDate) return true;
    }
  }

  void Run() {
    StartReport();
    runtime::ShowScript(rt_, "[M1041KL]AUTO #    CUST.     INVOICE[M1141]------    ------    -------"
                             "[M1201L]PROCESSING AUTO. INVOICES - WORKING ON:<>");
    const NumberRange range{static_cast<std::int32_t>(runtime::NumberValue(si_.Options.RangeLast)),
                            static_cast<std::int32_t>(runtime::NumberValue(si_.Options.RangeRestart))};
    std::int32_t candidate = static_cast<std::int32_t>(runtime::NumberValue(si_.Options.NextNumber));
    // The number is found ahead of need. Having none is no problem until a due template asks for
    // it.
    std::optional<std::int32_t> number = NextFreeNumber(candidate, range, [&](std::int32_t n) { return InUse(n); });
    bool stopped = false;

    const int slot = si_.slot.RepeatingHeaders;
    // Taken after the number search, whose lookups leave the current slot on the invoice headers.
    runtime::FileSlotEntry& s = Slot(si_, slot);
    s.SlotKeyNumber = 1;
    rt_.Files.IsamOpCode = 0;
    runtime::IsamOperation(rt_);
    while (rt_.StatusWord == 0 || rt_.StatusWord == runtime::kKeyChanged) {
      // Deciding and writing an invoice uses several files and moves the current slot, so the
      // place in the index is kept here for NextEntry at the end of the loop.
      const std::string at_key = s.SlotKey;
      const std::int32_t at_position = s.SlotRecordPos;
      runtime::RecordRead(rt_);
      Check(si_, slot);
      const InvoiceHeader t = DecodeInvoiceHeader(s.SlotRecord);
      std::string id = Pad(t.Number, 6), customer = Pad(t.CustomerId, 6);
      runtime::FieldListInput(rt_, "[H]<A124106A125106!", {&id, &customer});
      if (s.SlotRecord[0] != '\xff' && TemplateDue(t, date_)) {
        if (!number) {
          Tell(si_, "There is no free invoice number left in the numbering range. The remaining "
                    "repeating invoices were not processed.");
          stopped = true;
          break;
        }
        std::string shown = SixDigits(*number);
        runtime::FieldListInput(rt_, "[H]<A126106!", {&shown});
        Invoice v = Decide(at_position, SixDigits(*number), date_, nullptr);
        ReportInvoice(v);
        // Both places are fixed before the journal is saved, so a rerun writes to the same places
        // instead of adding the invoice a second time.
        const std::int32_t header_at = headers_.Peek();
        const std::int32_t detail_at = details_.Peek();
        // The journal must be saved before the first write and dropped after the last. Saved
        // later, a stop in between would leave a partly written invoice that nothing could
        // complete; dropped earlier, the remaining writes would be lost.
        journal_.Save(JournalText(v, header_at, detail_at));
        Write(v, header_at, detail_at);
        journal_.Drop();
        ++processed_;
        if (v.over_limit) ++over_limit_;
        candidate = *number + 1;
        // The search runs after Write, so the header just added is already seen as in use, also
        // when the range starts again.
        number = NextFreeNumber(candidate, range, [&](std::int32_t n) { return InUse(n); });
      }
      NextEntry(si_, slot, at_key, at_position);
    }
    rt_.StatusWord = 0;
    Totals();
    // The next number of the options: the first free one after this run's.
    if (number && !stopped) SaveNextNumber(*number);
    runtime::CloseFiles(rt_);
    const std::string read = "[M1801KL]PROCESSING COMPLETE. " + runtime::NumberText(processed_) +
                             " REPEATING INVOICES READ.<>";
    runtime::ShowScript(rt_, read);
    std::string enter;
    runtime::FieldListInput(rt_, "[M1922KL]" + runtime::NumberText(processed_) +
                                     " CURRENT INVOICES ADDED[R]PRESS 'ENTER'<I001501>",
                            {&enter});
  }

 private:
  // The key is built like the first header key in Write, so a number counts as used once its
  // current invoice is on file.
  bool InUse(std::int32_t n) {
    std::string record;
    return Find(si_, si_.slot.Headers, "C" + SixDigits(n), record) != 0;
  }

  void SaveNextNumber(std::int32_t number) {
    const int slot = si_.slot.Options;
    std::string record;
    const std::int32_t position = Find(si_, slot, kAROptionsKey, record);
    if (position == 0) {
      // Find has cleared the status, so it is set again here; otherwise Check would return without
      // reporting the missing options record.
      rt_.StatusWord = runtime::kNotExact;
      Check(si_, slot);
    }
    Lock(si_, slot, position, "The A/R options record");
    // Read again under the lock, so that changes other programs made to the other options are kept
    // and the next number alone is replaced.
    AROptions options = DecodeAROptions(ReadAt(si_, slot, position));
    options.NextNumber = SixDigits(number);
    WriteAt(si_, slot, position, EncodeAROptions(options));
    runtime::ReleaseLockGroup(rt_, runtime::kLockRequestGroup);
    si_.Options.NextNumber = options.NextNumber;
  }

  // The invoice of the template at `position`. With a journal, the
  // quantities and totals the stopped run had read stand in for the files'
  // (which it may already have changed).
  Invoice Decide(std::int32_t position, const std::string& number, std::int16_t date, const Journal* j) {
    Invoice v;
    v.template_position = position;
    v.number = number;
    v.date = date;
    const InvoiceHeader t = DecodeInvoiceHeader(ReadAt(si_, si_.slot.RepeatingHeaders, position));
    // After a stopped run the template may already be counted down, and subtracting again would
    // lose a period.
    v.periods_after = j ? j->periods_after : static_cast<std::int16_t>(t.Periods - 1);
    v.customer_id = t.CustomerId;
    v.sold_to = t.SoldToName;
    v.inventory = si_.Options.Interfaced == 'Y' && si_.slot.Items != 0;

    std::string record;
    const bool have_tax = Find(si_, si_.slot.Tax, Pad(t.TaxCode, 3), record) != 0;
    const TaxCode tax = DecodeTaxCode(have_tax ? record : std::string(kTaxCodeLength, '\0'));

    // The totals start from those of the template and are corrected line by line, so lines that do
    // not go through inventory need no sum of their own.
    double taxable = t.Taxable, exempt = t.Exempt, net = t.Net;
    std::map<std::int32_t, std::size_t> item_at;  // item position -> v.items
    const int slot = si_.slot.RepeatingDetails;
    runtime::FileSlotEntry& s = Slot(si_, slot);
    const std::string prefix = t.RepeatingKey1();
    s.SlotKeyNumber = 1;
    s.SlotKey = prefix;
    // Positions by a partial key, so an inexact match is expected and the loop accepts it. The
    // comparison with the prefix ends the scan at the next template's lines.
    rt_.Files.IsamOpCode = 1;
    runtime::IsamOperation(rt_);
    while ((rt_.StatusWord == 0 || rt_.StatusWord == runtime::kKeyChanged || rt_.StatusWord == runtime::kNotExact) &&
           s.SlotKey.compare(0, prefix.size(), prefix) == 0) {
      const std::string at_key = s.SlotKey;
      const std::int32_t at_position = s.SlotRecordPos;
      runtime::RecordRead(rt_);
      Check(si_, slot);
      InvoiceDetail d = DecodeInvoiceDetail(s.SlotRecord);
      // The template's own tax lines are left out because tax is worked out again below from the
      // quantities that really ship. Copying them would charge it twice.
      if (s.SlotRecord[0] != '\xff' && !IsOneOf(d.LineType, "ST,CO,CI")) {
        if (v.inventory && IsOneOf(d.LineType, "SA,SS,RE,RS")) {
          auto total_of = [&](double& amount_total, double amount) {
            (d.TaxFlag == 'T' ? taxable : exempt) += amount;
            amount_total += amount;
          };
          // The old amount comes out before shipping changes the line, and the new one goes in
          // afterwards. Take 10 units at 5.00 less 10 percent, stored as 45.00: if 4 ship, the
          // discount is 2.00 and the amount 18.00, so the net falls by 27.00.
          total_of(net, -d.Amount);
          ShipFromStock(v, d, j, item_at);
          const double discount = Cents(d.DiscountPercent * d.QuantityShipped * d.UnitPrice / 100);
          d.Amount = Cents(d.UnitPrice * d.QuantityShipped - discount);
          total_of(net, d.Amount);
        }
        // The number has to be set before the line is encoded and its keys are built, or both
        // would still carry the template's.
        d.Number = number;
        v.lines.push_back(EncodeInvoiceDetail(d));
        v.line_keys.push_back({d.Key1(), d.HasItemKey() ? d.Key2() : std::string()});
      }
      NextEntry(si_, slot, at_key, at_position);
    }
    rt_.StatusWord = 0;

    const RepeatingTax taxes = RepeatingSalesTax(tax, taxable);
    static constexpr const char* kTaxTypes[] = {"ST", "CO", "CI"};
    static constexpr const char* kTaxRecords[] = {"ST ", "CO ", "CI "};
    for (std::size_t l = 0; l < kTaxLevels; ++l) {
      // A level that rounds to zero gets no tax line.
      if (std::fabs(taxes.level[l]) <= 0.005) continue;
      InvoiceDetail d = DecodeInvoiceDetail("");
      d.Flag = 'C';
      d.Number = number;
      d.DocumentType = t.DocumentType;
      d.LineMark = 'L';
      d.LineType = kTaxTypes[l];
      d.Amount = taxes.level[l];
      // Without a distribution record the tax line is still made, just without accounts being set
      // from it.
      if (Find(si_, si_.slot.Distribution, kTaxRecords[l], record) != 0) {
        const Distribution dist = DecodeDistribution(record);
        d.Account1 = dist.Account1;
        d.Account2 = dist.Account2;
      }
      d.TaxFlag = 'E';
      d.CustomerId = t.CustomerId;
      v.lines.push_back(EncodeInvoiceDetail(d));
      v.line_keys.push_back({d.Key1(), std::string()});
    }
    v.total = Cents(net + taxes.total);

    // The copy starts from the template, and the four fields that Write changes there are all
    // replaced below. A header decided again after the template was advanced therefore comes out
    // the same.
    InvoiceHeader h = t;
    h.Flag = 'C';
    h.Number = number;
    h.InvoiceDate = date;
    h.ShipDate = date;
    h.Field343 = std::string(6, ' ');
    h.Periods = 0;
    h.LastInvoiceDate = 0;
    h.Taxable = taxable;
    h.Exempt = exempt;
    h.Net = net;
    h.Total = Cents(net + taxes.total + t.Payments);
    v.header = EncodeInvoiceHeader(h);

    v.customer_position = Find(si_, si_.slot.Customers, Pad(t.CustomerId, 6), record);
    if (v.customer_position != 0) {
      Lock(si_, si_.slot.Customers, v.customer_position, "Customer " + runtime::TrimRight(t.CustomerId));
      const Customer c = DecodeCustomer(ReadAt(si_, si_.slot.Customers, v.customer_position));
      v.unposted_before = j ? j->unposted_before : c.Unposted;
      // Stored later as a finished value rather than added to the record, so that it can be
      // written twice.
      v.unposted_after = v.unposted_before + v.total;
      if (si_.Options.CreditCheck == 'Y' && c.CreditLimit != 0) {
        // With a limit of 1000, a balance of 700, 200 unposted and an invoice of 150, the customer
        // is 50 over. This just marks the report; the invoice is still made. A limit of zero means
        // no check.
        v.over_limit = Cents(c.Balance + v.total + v.unposted_before - c.CreditLimit) > 0.01;
      }
    }
    return v;
  }

  // The quantity a sale, service or return line ships and the units
  // pending it adds to its item.
  void ShipFromStock(Invoice& v, InvoiceDetail& d, const Journal* j, std::map<std::int32_t, std::size_t>& item_at) {
    std::string record;
    const std::int32_t position = Find(si_, si_.slot.Items, Pad(d.Item, 19), record);
    const bool sale = d.LineType == "SA";
    // For an item without a record a sale ships nothing, while the other line types keep their
    // quantity. No pending units are recorded, as there is no record to put them in.
    if (position == 0) {
      v.all_available = false;
      if (sale) d.QuantityShipped = 0;
      v.notes.push_back({false, Pad(d.Item, 19), d.QuantityOrdered, d.QuantityShipped});
      return;
    }
    auto known = item_at.find(position);
    // The first line for an item locks it and reads its pending units; later lines go on from the
    // running value. With 5 pending and two lines shipping 3 and 2, the item ends at 10.
    if (known == item_at.end()) {
      Lock(si_, si_.slot.Items, position, "Item " + runtime::TrimRight(d.Item));
      const shared::ItemMaster item = shared::DecodeItemMaster(ReadAt(si_, si_.slot.Items, position));
      double before = item.UnitsPending;
      if (j) {
        const auto kept = j->pending_before.find(position);
        if (kept != j->pending_before.end()) before = kept->second;
      }
      // The index is taken before the entry is added. An index stays valid when the vector grows,
      // which a pointer would not.
      known = item_at.emplace(position, v.items.size()).first;
      v.items.push_back({position, before, before});
    }
    ItemUpdate& update = v.items[known->second];
    if (sale) {
      shared::ItemMaster item = shared::DecodeItemMaster(record);
      // Availability is judged with the units taken by earlier lines of this invoice, which are
      // not in the file yet.
      item.UnitsPending = static_cast<float>(update.after);
      const double available = item.UnitsAvailable();
      // With 10 ordered and 4 available, 4 ship; with -3 available, none do. If there is enough,
      // or the item allows negative stock, the line keeps the shipped quantity of the template.
      if (available < d.QuantityOrdered && item.NegativeAllowed == 'N') {
        // A shortage never ships a negative quantity.
        d.QuantityShipped = available > 0 ? available : 0;
        v.all_available = false;
        v.notes.push_back({true, Pad(d.Item, 19), d.QuantityOrdered, d.QuantityShipped});
      }
    }
    // Returns and service lines count as well, with the sign of their quantity. The sum is
    // narrowed to a float because that is how the item record receives it.
    update.after = static_cast<float>(update.after + d.QuantityShipped);
  }

  // The decided invoice written: the header first (a header that cannot be
  // added leaves no lines behind), its lines, the items, the template
  // advanced, the customer. Every step can be done again.
  void Write(const Invoice& v, std::int32_t header_at, std::int32_t detail_at) {
    const std::string header_keys[] = {"C" + Pad(v.number, 6), "C" + Pad(v.customer_id, 6)};
    shared::PutOutput(rt_, headers_, si_.slot.Headers, v.header, header_keys, header_at);
    for (std::size_t k = 0; k < v.lines.size(); ++k) {
      // Line k lies k record lengths after the first one, so the single detail position in the
      // journal is enough to find each line again.
      const std::int32_t at = detail_at + static_cast<std::int32_t>(k * kInvoiceDetailLength);
      shared::PutOutput(rt_, details_, si_.slot.Details, v.lines[k], v.line_keys[k], at);
    }
    for (const ItemUpdate& update : v.items) {
      Lock(si_, si_.slot.Items, update.position, "An item");
      // The record is read afresh and just its pending units are set, so its other fields stay as
      // they are on file. Setting the value instead of adding to it lets this step be repeated.
      shared::ItemMaster item = shared::DecodeItemMaster(ReadAt(si_, si_.slot.Items, update.position));
      item.UnitsPending = static_cast<float>(update.after);
      WriteAt(si_, si_.slot.Items, update.position, shared::EncodeItemMaster(item));
    }
    InvoiceHeader t = DecodeInvoiceHeader(ReadAt(si_, si_.slot.RepeatingHeaders, v.template_position));
    t.Field343 = v.number;
    t.Periods = v.periods_after;
    // This date, with the reduced period count, keeps the template from being due again until its
    // interval has passed.
    t.LastInvoiceDate = v.date;
    t.ShipDate = v.date;
    WriteAt(si_, si_.slot.RepeatingHeaders, v.template_position, EncodeInvoiceHeader(t));
    if (v.customer_position != 0) {
      Lock(si_, si_.slot.Customers, v.customer_position, "Customer " + runtime::TrimRight(v.customer_id));
      Customer c = DecodeCustomer(ReadAt(si_, si_.slot.Customers, v.customer_position));
      c.Unposted = v.unposted_after;
      WriteAt(si_, si_.slot.Customers, v.customer_position, EncodeCustomer(c));
    }
    runtime::ReleaseLockGroup(rt_, runtime::kLockRequestGroup);
  }

  // ---- The control report ----

  void Heading() {
    runtime::PrintHeadingLines(rt_, 132, kTitle, page_++, heading_, -1);
    std::string line;
    runtime::ReportPrintLine(rt_, At(line, 90, "Low Stock Items"));
    line = "Inv #  Cust ID     Customer Name          Invoice Amount";
    runtime::ReportPrintLine(rt_, At(line, 75, "   Item ID           Quantity Ordered   Quantity Available"));
    line = "------ ------- -------------------------  ---------------";
    runtime::ReportPrintLine(rt_, At(line, 75, "-------------------  ----------------   ---------------"));
    runtime::ReportPrintLine(rt_, "");
    // The heading is printed without going through Print, so the line count is set here instead of
    // being counted up.
    line_ = 10;
  }

  void Print(const std::string& text) {
    runtime::ReportPrintLine(rt_, runtime::TrimRight(text));
    ++line_;
  }

  // A new page when fewer than `room` lines are left on this one.
  void Room(int room) {
    if (PageFullCheck(si_, line_, room)) Heading();
  }

  void StartReport() {
    runtime::ReportScreenView(rt_);
    runtime::ReportPageInit(rt_, si_.CompanyName, heading_);
    runtime::SetReportWidth(rt_, 132);
    Heading();
  }

  // Runs before the invoice is written, from the decided values alone. Shortages come first, one
  // line each, followed by the amount and any credit limit warning.
  void ReportInvoice(const Invoice& v) {
    Print(v.number + " " + Pad(v.customer_id, 6) + "  " + Pad(v.sold_to, 25));
    for (const StockNote& note : v.notes) {
      Room(7);
      std::string line;
      if (!note.found) At(line, 50, "Not Found in Inventory");
      At(line, 75, note.item);
      Print(line + "    " + Amount(note.ordered) + "    " + Amount(note.shipped));
    }
    std::string line;
    if (v.inventory && v.all_available) Print(At(line, 75, "All items available"));
    line.clear();
    At(line, 16, "Current Invoice Amount");
    At(line, 43, Amount(v.total));
    if (v.over_limit) At(line, 60, "* * * Credit Limit Exceeded * * *");
    Print(line);
    Print("");
    for (const StockNote& note : v.notes) {
      if (note.found) ++low_stock_;
    }
  }

  void Totals() {
    Room(17);
    if (processed_ == 0) {
      Print("No Automatic Invoices were scheduled to be processed.");
      Print("");
    } else {
      Print("");
      Print("Totals:");
      auto count = [&](const char* label, std::int32_t n) {
        std::string line;
        Print(At(line, 10, label) + runtime::FormatUsing("##,###", {n}));
      };
      count("Repeating Invoices Processed.:", processed_);
      // Each processed template makes exactly one invoice, so both counts come from the same
      // value.
      count("Current Invoices Created.....:", processed_);
      count("Customers Over Credit Limit..:", over_limit_);
      count("Low Stock Inventory Items....:", low_stock_);
      Print("");
      Print("");
    }
    std::string line;
    Print(At(line, 42, "* * * End of " + std::string(kTitle) + " * * *"));
    runtime::PageEject(rt_);
    runtime::ReportTrailer(rt_, 0);
  }

  static constexpr std::string_view kTitle = "Process Automatic Invoices Control Report";

  SIState& si_;
  runtime::RunTimeShareBlock& rt_;
  shared::Appender headers_;
  shared::Appender details_;
  shared::JournalFile journal_;
  std::int16_t date_ = kNoDate;
  std::string heading_;
  int page_ = 1;
  std::int16_t line_ = 1;
  std::int32_t processed_ = 0;
  std::int32_t over_limit_ = 0;
  std::int32_t low_stock_ = 0;
};

// Takes the printer assignment at the 1-based place k, so k must be at least 1. A blank or a place
// beyond the end of the flags gives "S".
std::string Assignment(const SIState& si, std::size_t k) {
  const char a = si.PrinterFlags.size() >= k ? si.PrinterFlags[k - 1] : ' ';
  return a == ' ' ? std::string("S") : std::string(1, a);
}

}  // namespace

// A stopped run is completed before the first question, so this happens even when the user then
// declines the report or leaves the date. Once the report has started, leaving still has to close
// it with the trailer.
void ProcessRepeatingInvoices(SIState& si) {
  runtime::RunTimeShareBlock& rt = si.rt;
  Processing run(si);
  run.FinishStoppedRun();
  if (!run.HasTemplates()) {
    Tell(si, "No Repeating Invoices have been set up.");
    return;
  }
  runtime::ReportStart(rt, 2, Assignment(si, 1));
  if (rt.InputKeyCode == runtime::kReportDeclined) return;
  if (!run.AskDate()) {
    runtime::ReportTrailer(rt, 0);
    return;
  }
  run.Run();
}

// ---- The list ---------------------------------------------------------------------------

void ListRepeatingInvoices(SIState& si) {
  runtime::RunTimeShareBlock& rt = si.rt;
  runtime::ReportStart(rt, 2, Assignment(si, 12));
  if (rt.InputKeyCode > 1) return;
  const int slot = si.slot.RepeatingHeaders;
  runtime::FileSlotEntry& s = Slot(si, slot);
  s.SlotKeyNumber = 1;
  rt.Files.IsamOpCode = 0;
  runtime::IsamOperation(rt);
  // An empty file is found before the first heading, so the report is closed without a page and
  // the user gets a message instead.
  if (rt.StatusWord != 0 && rt.StatusWord != runtime::kKeyChanged) {
    rt.StatusWord = 0;
    runtime::ReportTrailer(rt, 0);
    Tell(si, "There are no repeating invoices to list");
    return;
  }
  constexpr std::string_view kTitle = "Repeating Invoices List";
  runtime::ShowScript(rt, "[CM0317KL]Please Wait...Printing " + std::string(kTitle) + "<>");
  runtime::ReportScreenView(rt);
  std::string heading_state;
  runtime::ReportPageInit(rt, si.CompanyName, heading_state);
  runtime::SetReportWidth(rt, 132);
  int page = 1;
  std::int16_t line_count = 1;
  // Starts a page and resets the line count, which the loop then raises by one for each template
  // printed.
  auto heading = [&] {
    runtime::PrintHeadingLines(rt, 132, kTitle, page++, heading_state, -1);
    std::string line;
    runtime::ReportPrintLine(rt, At(line, 107, "Last Invoice"));
    line = "Cust ID";
    At(line, 17, "Customer Name");
    At(line, 42, "Inv ID");
    At(line, 52, "Invoice Amt");
    At(line, 71, "Frequency");
    At(line, 83, "Periods");
    At(line, 92, "Start Date");
    At(line, 107, "No.");
    At(line, 116, "Date");
    runtime::ReportPrintLine(rt, line);
    runtime::ReportPrintLine(rt, "-------      -------------------------   ------   ---------------   ------------- "
                                 "-------  ----------   ------   --------");
    runtime::ReportPrintLine(rt, "");
    line_count = 9;
  };
  heading();
  std::int32_t count = 0;
  bool stopped = false;
  while (!stopped && (rt.StatusWord == 0 || rt.StatusWord == runtime::kKeyChanged)) {
    const std::string at_key = s.SlotKey;
    const std::int32_t at_position = s.SlotRecordPos;
    runtime::RecordRead(rt);
    Check(si, slot);
    const InvoiceHeader t = DecodeInvoiceHeader(s.SlotRecord);
    // Lists active templates whether or not they are due, including those with no periods left.
    if (s.SlotRecord[0] != '\xff' && t.Status == 'A') {
      if (PageFullCheck(si, line_count, 7)) heading();
      auto date_text = [](std::int16_t day) {
        return day == kNoDate ? std::string(8, ' ') : runtime::DateToText(day);
      };
      std::string line = " " + Pad(t.CustomerId, 6);
      At(line, 14, Pad(t.SoldToName, 25));
      At(line, 42, Pad(t.Number, 6));
      At(line, 51, Amount(t.Total));
      At(line, 69, Pad(FrequencyWord(t.Frequency), 13));
      At(line, 84, runtime::FormatUsing("###", {static_cast<std::int32_t>(t.Periods)}));
      At(line, 93, date_text(t.BeginningDate));
      // Write puts the number of the latest invoice into this field of the template, so it belongs
      // under the "Last Invoice" heading.
      At(line, 105, Pad(t.Field343, 6));
      At(line, 114, date_text(t.LastInvoiceDate));
      runtime::ReportPrintLine(rt, runtime::TrimRight(line));
      ++line_count;
      ++count;
      runtime::ReportBreakCheck(rt);
      // A status set by the break check ends the list. The total below then covers the lines
      // printed so far.
      if (rt.StatusWord != 0) stopped = true;
    }
    if (stopped) break;
    NextEntry(si, slot, at_key, at_position);
  }
  // The status that ended the loop is cleared, so the closing lines and the caller do not meet it
  // as an error.
  rt.StatusWord = 0;
  runtime::ReportPrintLine(rt, "");
  runtime::ReportPrintLine(rt, "Total Repeating Invoices =  " + std::to_string(count));
  runtime::ReportPrintLine(rt, "");
  std::string line;
  runtime::ReportPrintLine(rt, At(line, 42, "* * * End of " + std::string(kTitle) + " * * *"));
  runtime::PageEject(rt);
  runtime::ReportTrailer(rt, 0);
}

}  // namespace invoicing
