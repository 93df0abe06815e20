// Invoice numbers and the header of a new invoice: the take from the A/R
// options record, the header added and locked at once, the give-back, and
// the entry journal that lets an entry killed at any of these writes be
// finished when invoice entry starts again on the same terminal.
//
// The journal is one small text file per terminal, rewritten whole at
// offset 0 by one write (a killed process leaves the old or the new text):
//
//   INVOICE ENTRY <phase><number><stored><customer><place>
//
// phase "T" while a new invoice holds its number (from before the options
// record is rewritten until the header is accepted or abandoned), "G" while
// its number is being given back; number, stored next number (blank for a
// typed number) and customer are six characters each, then the header's
// place in its file as ten digits (written with phase G, so that a header
// whose key was removed before the stop is still found and deleted). The header add
// itself is one step of the keyed-file engine (the record and its key 1
// entry, or nothing), and a header is rewritten with its customer only when
// it is accepted, so a header found with a blank customer, status "A" and
// held by nobody is the stopped entry's own.
#include "invoicing/sientry.h"

#include "invoicing/si_dialogs.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "runtime/error_trap.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/message_box.h"
#include "runtime/numbers.h"
#include "runtime/record_bytes.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "shared/aplib_control.h"
#include "shared/suite_conventions.h"

namespace invoicing {

namespace {

constexpr int kJournalNumber = 17;
constexpr std::size_t kJournalSize = 64;
constexpr std::string_view kJournalMark = "INVOICE ENTRY ";
// The lock group of the options record during a give-back (and of the
// records the finishing of a stopped entry holds).
constexpr int kGiveBackGroup = 3;
constexpr int kTakeGroup = 1;
constexpr int kLockAttempts = 200;  // about a second

std::string Six(std::string_view text) { return runtime::PaddedText(text, 6); }

runtime::FileSlotEntry& Select(SIState& si, int slot) {
  si.rt.Files.FileSlot = static_cast<std::int16_t>(slot);
  return si.rt.Files.slots[static_cast<std::size_t>(slot)];
}

// The record of key 1 `key` in `slot`, the slot positioned on it.
bool Find(SIState& si, int slot, std::string_view key, std::string& record) {
  const std::int16_t status = shared::ReadRecordByKey(si.rt, slot, key, record);
  if (status == 0) return true;
  if (status >= runtime::kKeyChanged && status <= runtime::kNotExact) return false;
  FileFailure(si, slot);
}

void Rewrite(SIState& si, int slot, std::int32_t position, const std::string& record) {
  runtime::FileSlotEntry& entry = Select(si, slot);
  entry.SlotRecordPos = position;
  entry.SlotRecord = record;
  runtime::RecordRewrite(si.rt);
  if (si.rt.StatusWord != 0) FileFailure(si, slot);
}

// ---- The journal ----------------------------------------------------------------------------

struct JournalText {
  char phase = 'T';
  std::string number, stored, customer;
  std::int32_t position = 0;  // the header's place in its file (phase G)
};

class EntryJournal {
 public:
  explicit EntryJournal(SIState& si) : si_(si), name_(InvoiceEntryJournalName(si)) {}

  std::optional<JournalText> Load() {
    std::int16_t present = 0;
    runtime::FileExists(si_.rt, name_, present);
    si_.rt.StatusWord = 0;
    if (present != runtime::kFilePresent) return std::nullopt;
    std::FILE* f = Open();
    std::string text(kJournalSize, ' ');
    std::rewind(f);
    const std::size_t got = std::fread(text.data(), 1, text.size(), f);
    // A shorter file was being made when the entry stopped: its first
    // write comes before any other.
    if (got < kJournalSize || text.compare(0, kJournalMark.size(), kJournalMark) != 0) return std::nullopt;
    std::size_t at = kJournalMark.size();
    JournalText j;
    j.phase = text[at++];
    j.number = text.substr(at, 6);
    j.stored = text.substr(at + 6, 6);
    j.customer = text.substr(at + 12, 6);
    j.position = static_cast<std::int32_t>(runtime::NumberValue(text.substr(at + 18, 10)));
    return j;
  }

  void Save(const JournalText& j) {
    std::string place = std::to_string(j.position);
    place = std::string(10 - std::min<std::size_t>(10, place.size()), '0') + place;
    std::string text = std::string(kJournalMark) + j.phase + Six(j.number) + Six(j.stored) + Six(j.customer) + place;
    text.resize(kJournalSize, ' ');
    std::FILE* f = Open();
    std::rewind(f);
    if (std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fflush(f) != 0) {
      throw runtime::ErrorTrap(61, name_);
    }
  }

  void Drop() {
    const int files[] = {kJournalNumber};
    runtime::CloseFileList(si_.rt, files);
    shared::DeleteFileIfPresent(si_.rt, name_);
    si_.rt.StatusWord = 0;
  }

 private:
  std::FILE* Open() {
    std::FILE* f = runtime::NumberedFile(si_.rt, kJournalNumber);
    if (f != nullptr) return f;
    runtime::OpenNumberedFile(si_.rt, kJournalNumber, name_, 'R');
    if (si_.rt.StatusWord != 0) throw runtime::ErrorTrap(si_.rt.StatusWord, name_);
    return runtime::NumberedFile(si_.rt, kJournalNumber);
  }

  SIState& si_;
  std::string name_;
};

// The options record read and taken into lock group `group`; false when it
// is missing (`missing` := true) or another program holds it.
bool LockOptions(SIState& si, int group, AROptions& options, std::int32_t& position, bool& missing) {
  std::string record;
  missing = !Find(si, si.slot.Options, kAROptionsKey, record);
  if (missing) return false;
  // Another terminal holds the record only while it takes or gives back a
  // number: wait a moment for it rather than give up at once.
  bool locked = false;
  for (int attempt = 0; attempt < kLockAttempts && !locked; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Select(si, si.slot.Options);
    locked = runtime::RecordInUseCheck(si.rt, group);
  }
  if (!locked) return false;
  // Read again under the lock: what another terminal stored a moment ago.
  if (!Find(si, si.slot.Options, kAROptionsKey, record)) {
    missing = true;
    return false;
  }
  position = si.rt.Files.slots[static_cast<std::size_t>(si.slot.Options)].SlotRecordPos;
  options = DecodeAROptions(record);
  return true;
}

void StoreNextNumber(SIState& si, AROptions& options, std::int32_t position, std::string_view next) {
  options.NextNumber = Six(next);
  Rewrite(si, si.slot.Options, position, EncodeAROptions(options));
}

// Removes a current header's entries and record: key 1, key 2 of `customer`
// when one was given, then the record. An entry already gone (a stopped
// attempt removed it) is passed over.
void RemoveHeader(SIState& si, std::int32_t position, std::string_view number, std::string_view customer) {
  const int slot = si.slot.Headers;
  Select(si, slot);
  runtime::KeyEntryRemove(si.rt, 1, "C" + Six(number), position);
  if (!runtime::TrimBlanks(customer).empty()) {
    Select(si, slot);
    runtime::KeyEntryRemove(si.rt, 2, "C" + Six(customer), position);
  }
  runtime::FileSlotEntry& entry = Select(si, slot);
  runtime::RecordDeleteAt(si.rt, entry.SlotHandle, position);
  if (si.rt.StatusWord != 0) FileFailure(si, slot);
}

// Whether the record at the journal's place is the stopped give-back's
// header, its key removed already: a header of the journal's number with a
// blank customer that nobody holds, or a slot already marked deleted (whose
// free entry may not have been written; deleting it again writes it).
bool OrphanAt(SIState& si, const JournalText& j) {
  runtime::FileSlotEntry& entry = Select(si, si.slot.Headers);
  std::string record;
  runtime::RecordReadAt(si.rt, entry.SlotHandle, j.position, static_cast<std::int32_t>(kInvoiceHeaderLength), record);
  if (si.rt.StatusWord != 0 || record.size() < kInvoiceHeaderLength) return false;
  if (static_cast<unsigned char>(record[0]) == 255) return true;
  const InvoiceHeader h = DecodeInvoiceHeader(record);
  if (h.Flag != 'C' || Six(h.Number) != Six(j.number) || !runtime::TrimBlanks(h.CustomerId).empty()) return false;
  Select(si, si.slot.Headers).SlotRecordPos = j.position;
  return runtime::RecordInUseCheck(si.rt, kGiveBackGroup);
}

}  // namespace

// ---- Numbers ---------------------------------------------------------------------------------

std::string NextStoredNumber(std::string_view taken, std::string_view range_last, std::string_view restart) {
  if (Six(taken) == Six(range_last)) return Six(restart);
  const auto next = static_cast<long long>(runtime::NumberValue(taken)) + 1;
  const std::string digits = "00000" + std::to_string(next);
  return digits.substr(digits.size() - 6);
}

bool MayGiveBack(std::string_view stored_now, std::string_view stored_by_us) {
  return !runtime::TrimBlanks(stored_by_us).empty() && Six(stored_now) == Six(stored_by_us);
}

std::string InvoiceEntryJournalName(const SIState& si, bool repeating) {
  std::string terminal = runtime::TrimBlanks(si.TerminalId);
  if (terminal.empty()) terminal = "00";
  return shared::DataFileName(si.ARPath(), "", "", "SIENT" + terminal + (repeating ? "R" : "") + ".J", si.CompanyCode);
}

bool TakeNextInvoiceNumber(SIState& si, EntryValues& v) {
  AROptions options;
  std::int32_t position = 0;
  bool missing = false;
  if (!LockOptions(si, kTakeGroup, options, position, missing)) {
    if (missing) {
      Tell(si, "003");
    } else {
      Tell(si, "", "The A/R options record is in use by another program.  Please try again later.");
    }
    runtime::ReleaseLockGroup(si.rt, kTakeGroup);
    return false;
  }
  TakenNumber taken{Six(options.NextNumber),
                    NextStoredNumber(options.NextNumber, options.RangeLast, options.RangeRestart)};
  EntryJournal(si).Save({'T', taken.number, taken.stored, ""});
  StoreNextNumber(si, options, position, taken.stored);
  runtime::ReleaseLockGroup(si.rt, kTakeGroup);
  v.taken = taken;
  v.NeedNewNumber = false;
  return true;
}

void ForgetTakenNumber(SIState& si, EntryValues& v) {
  EntryJournal(si).Drop();
  v.NeedNewNumber = true;
}

InvoiceHeader NewInvoiceHeader(std::string_view number, std::string_view title, std::int16_t document_date,
                               std::int16_t run_date) {
  InvoiceHeader h = DecodeInvoiceHeader(std::string(kInvoiceHeaderLength, ' '));
  h.Flag = 'C';
  h.Number = Six(number);
  h.DocumentType = title.empty() ? 'I' : title[0];
  h.Printed = 'N';
  h.InvoiceDate = h.PODate = h.ShipDate = document_date;
  h.Status = 'A';
  h.Frequency = 'M';
  h.Periods = 1;
  h.BeginningDate = run_date;
  h.LastInvoiceDate = kNoDate;
  h.Taxable = h.Exempt = h.Payments = h.Net = h.Total = 0;
  return h;
}

HeaderAdd CreateInvoiceHeader(SIState& si, EntryValues& v) {
  const int slot = v.repeating ? si.slot.RepeatingHeaders : si.slot.Headers;
  if (!v.repeating && !v.automatic) EntryJournal(si).Save({'T', v.header.Number, "", ""});
  runtime::FileSlotEntry& entry = Select(si, slot);
  entry.SlotKeyNumber = 1;
  entry.SlotKey = v.repeating ? v.header.RepeatingKey1() : v.header.Key1();
  entry.SlotRecord = EncodeInvoiceHeader(v.header);
  runtime::RecordAdd(si.rt);
  if (si.rt.StatusWord == 125) {
    // Another terminal added the same number a moment ago.
    if (!v.repeating && !v.automatic) EntryJournal(si).Drop();
    return HeaderAdd::kOnFile;
  }
  if (si.rt.StatusWord != 0) FileFailure(si, slot);
  v.header_position = entry.SlotRecordPos;
  v.new_invoice = true;
  Select(si, slot);
  if (!runtime::RecordInUseCheck(si.rt, v.HeaderLockGroup)) return HeaderAdd::kInUse;
  return HeaderAdd::kAdded;
}

void DeleteInvoiceHeader(SIState& si, const EntryValues& v) {
  const int slot = v.repeating ? si.slot.RepeatingHeaders : si.slot.Headers;
  std::string record;
  if (!Find(si, slot, v.repeating ? v.header.RepeatingKey1() : v.header.Key1(), record)) return;
  const std::int32_t position = si.rt.Files.slots[static_cast<std::size_t>(slot)].SlotRecordPos;
  if (v.repeating) {
    Select(si, slot);
    runtime::KeyEntryRemove(si.rt, 1, v.header.RepeatingKey1(), position);
    runtime::FileSlotEntry& entry = Select(si, slot);
    runtime::RecordDeleteAt(si.rt, entry.SlotHandle, position);
    if (si.rt.StatusWord != 0) FileFailure(si, slot);
  } else {
    RemoveHeader(si, position, v.header.Number, v.header.CustomerId);
  }
  runtime::ReleaseLockGroup(si.rt, v.HeaderLockGroup);
}

void AbandonNewInvoice(SIState& si, EntryValues& v) {
  v.new_invoice = false;
  v.NeedNewNumber = true;
  if (v.repeating) {
    DeleteInvoiceHeader(si, v);
    return;
  }
  EntryJournal journal(si);
  AROptions options;
  std::int32_t position = 0;
  bool missing = false;
  const bool locked = LockOptions(si, kGiveBackGroup, options, position, missing);
  if (locked && MayGiveBack(options.NextNumber, v.taken.stored) && Six(v.taken.number) == Six(v.header.Number)) {
    journal.Save({'G', v.taken.number, v.taken.stored, v.header.CustomerId, v.header_position});
    DeleteInvoiceHeader(si, v);
    StoreNextNumber(si, options, position, v.taken.number);
  } else {
    // Another terminal has taken a number since: the number stays with
    // this header, as a void invoice.
    v.header.Status = 'V';
    v.header.DocumentType = 'I';
    Rewrite(si, si.slot.Headers, v.header_position, EncodeInvoiceHeader(v.header));
    runtime::ReleaseLockGroup(si.rt, v.HeaderLockGroup);
  }
  runtime::ReleaseLockGroup(si.rt, kGiveBackGroup);
  journal.Drop();
}

void AddCustomerKey(SIState& si, EntryValues& v) {
  EntryJournal(si).Save({'T', v.header.Number, v.automatic ? v.taken.stored : "", v.header.CustomerId});
  Select(si, si.slot.Headers);
  runtime::KeyEntryInsert(si.rt, 2, v.header.Key2(), v.header_position);
  if (si.rt.StatusWord != 0) FileFailure(si, si.slot.Headers);
}

void FinishNewHeader(SIState& si, EntryValues& v) {
  const int slot = v.repeating ? si.slot.RepeatingHeaders : si.slot.Headers;
  Rewrite(si, slot, v.header_position, EncodeInvoiceHeader(v.header));
  if (v.new_invoice && !v.repeating) EntryJournal(si).Drop();
  v.new_invoice = false;
}

bool FinishStoppedEntry(SIState& si) {
  if (si.slot.Headers == 0 || si.slot.Options == 0) return true;
  EntryJournal journal(si);
  const std::optional<JournalText> j = journal.Load();
  if (!j) return true;
  std::string record;
  const bool present = Find(si, si.slot.Headers, "C" + Six(j->number), record);
  std::int32_t position = 0;
  InvoiceHeader header;
  bool ours = false;
  if (present) {
    position = si.rt.Files.slots[static_cast<std::size_t>(si.slot.Headers)].SlotRecordPos;
    header = DecodeInvoiceHeader(record);
    const bool accepted = !runtime::TrimBlanks(header.CustomerId).empty();
    if (j->phase == 'T' && accepted) {
      // The header was accepted; only the journal's end was not written.
      journal.Drop();
      return true;
    }
    Select(si, si.slot.Headers);
    const bool free = runtime::RecordInUseCheck(si.rt, kGiveBackGroup);
    if (!free && j->phase == 'T') return false;  // worked on elsewhere: settled later
    ours = free && !accepted && header.Status == 'A';
  }
  bool settled = true;
  if (runtime::TrimBlanks(j->stored).empty()) {
    // A typed number: nothing was taken from the options record.
    if (ours) RemoveHeader(si, position, j->number, j->customer);
  } else {
    AROptions options;
    std::int32_t options_position = 0;
    bool missing = false;
    if (!LockOptions(si, kGiveBackGroup, options, options_position, missing)) {
      settled = missing;
    } else if (j->phase == 'T') {
      if (MayGiveBack(options.NextNumber, j->stored)) {
        journal.Save({'G', j->number, j->stored, j->customer, position});
        if (ours) RemoveHeader(si, position, j->number, j->customer);
        StoreNextNumber(si, options, options_position, j->number);
      } else if (Six(options.NextNumber) != Six(j->number)) {
        // Numbers were taken since: this one stays, as a void invoice.
        if (ours) {
          header.Status = 'V';
          header.DocumentType = 'I';
          Rewrite(si, si.slot.Headers, position, EncodeInvoiceHeader(header));
        } else if (!present) {
          InvoiceHeader empty = NewInvoiceHeader(j->number, "INVOICE", si.DocumentDate,
                                                 runtime::DateFromText(si.RunDate).value_or(kNoDate));
          empty.Status = 'V';
          runtime::FileSlotEntry& entry = Select(si, si.slot.Headers);
          entry.SlotKeyNumber = 1;
          entry.SlotKey = empty.Key1();
          entry.SlotRecord = EncodeInvoiceHeader(empty);
          runtime::RecordAdd(si.rt);
          if (si.rt.StatusWord != 0 && si.rt.StatusWord != 125) FileFailure(si, si.slot.Headers);
        }
      }
    } else {
      // A give-back was under way: the header goes, then the number. Its
      // key may be gone already: the record is then found by its place.
      if (!present && j->position != 0) ours = OrphanAt(si, *j);
      if (ours) RemoveHeader(si, present ? position : j->position, j->number, j->customer);
      if ((ours || !present) && MayGiveBack(options.NextNumber, j->stored)) {
        StoreNextNumber(si, options, options_position, j->number);
      }
    }
  }
  runtime::ReleaseLockGroup(si.rt, kGiveBackGroup);
  if (settled) journal.Drop();
  return settled;
}

}  // namespace invoicing
