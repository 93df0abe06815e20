#include "payables/apchkupd.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <optional>
#include <span>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "payables/ap_records.h"
#include "payables/ap_restart.h"
#include "payables/apcommon.h"
#include "payables/appayinv.h"
#include "platform/console/keys.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/key_bar.h"
#include "runtime/message_box.h"
#include "runtime/numbers.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/value_codec.h"
#include "shared/aplib.h"
#include "shared/aplib_control.h"
#include "shared/aplib_prompts.h"
#include "shared/aplib_writers.h"

namespace payables {

namespace {

using shared::FieldTable;
using shared::GetField;
using shared::kDetailSlot;
using shared::kGLTransferSlot;
using shared::kInvoiceSlot;
using shared::kVendorSlot;
using shared::SetField;
namespace dtl = shared::dtl;
namespace inv = shared::inv;
namespace vend = shared::vend;

constexpr std::int16_t kCheckKey = 2;
constexpr int kJournalFile = 211;        // the language file number the journal is held under
constexpr std::size_t kJournalSize = 1024;  // one write inside one page: never torn by a killed process

// ---- The journal -------------------------------------------------------------

// What the update has done so far and what it is doing (doc/check-update.md).
struct Journal {
  char phase = 'P';          // P posting, C clearing, R re-creating the check file
  int groups_done = 0;       // vendor groups finished, in key-2 order
  double available = 0;      // the control record's open credit after those groups
  // The check record being posted and where its outputs go: each is
  // appended at the end of its file, so the slot an output takes is known
  // before it is written (the payment line at detail_at, the G/L transfers
  // one after the other from transfer_at).
  std::int32_t record = 0;
  std::int32_t detail_at = 0;
  std::int32_t transfer_at = 0;
  // A vendor being finished: the values its record receives.
  int finish_group = -1;
  std::int32_t vendor_position = 0;  // 0: the vendor is not on file
  double balance = 0;
  std::string last_check = "        ";
  std::int16_t last_check_date = 0;
  double last_check_amount = 0;
  double open_credit = 0;
  double finish_available = 0;
  // The check-file positions of the records an earlier update had already
  // marked "U" when this one started, as ranges [first, last] of records
  // next to each other in position order: this update passes them over,
  // also when it is resumed and cannot tell them from the ones it marked.
  std::vector<std::pair<std::int32_t, std::int32_t>> earlier;

  bool Earlier(std::int32_t position) const {
    return std::any_of(earlier.begin(), earlier.end(),
                       [&](const auto& range) { return range.first <= position && position <= range.second; });
  }
};

std::string JournalText(const Journal& j) {
  std::ostringstream out;
  out << "CHECK UPDATE\n"
      << "phase " << j.phase << "\n"
      << "groups " << j.groups_done << "\n"
      << "available " << Hex(j.available) << "\n"
      << "record " << j.record << " " << j.detail_at << " " << j.transfer_at << "\n"
      << "finish " << j.finish_group << " " << j.vendor_position << " " << Hex(j.balance) << " "
      << BytesHex(j.last_check) << " " << j.last_check_date << " " << Hex(j.last_check_amount) << " "
      << Hex(j.open_credit) << " " << Hex(j.finish_available) << "\n"
      << "earlier " << j.earlier.size();
  for (const auto& [first, last] : j.earlier) out << " " << first << " " << last;
  out << "\nend\n";
  std::string text = out.str();
  text.resize(kJournalSize, ' ');
  return text;
}

bool ParseJournal(const std::string& text, Journal& j) {
  std::istringstream in(text);
  std::string word, title, available, balance, last_check, amount, open_credit, finish_available;
  if (!std::getline(in, title) || title != "CHECK UPDATE") return false;
  in >> word >> j.phase;
  if (word != "phase") return false;
  in >> word >> j.groups_done;
  if (word != "groups") return false;
  in >> word >> available;
  if (word != "available") return false;
  in >> word >> j.record >> j.detail_at >> j.transfer_at;
  if (word != "record") return false;
  in >> word >> j.finish_group >> j.vendor_position >> balance >> last_check >> j.last_check_date >> amount >>
      open_credit >> finish_available;
  if (word != "finish") return false;
  std::size_t ranges = 0;
  in >> word >> ranges;
  if (word != "earlier" || ranges > kJournalSize) return false;
  j.earlier.assign(ranges, {});
  for (auto& [first, last] : j.earlier) in >> first >> last;
  in >> word;
  if (!in || word != "end") return false;
  j.available = FromHex(available);
  j.balance = FromHex(balance);
  j.last_check = BytesFromHex(last_check);
  j.last_check_amount = FromHex(amount);
  j.open_credit = FromHex(open_credit);
  j.finish_available = FromHex(finish_available);
  return j.phase == 'P' || j.phase == 'C' || j.phase == 'R';
}

// The update's journal, open as a language file while the update runs.
class UpdateJournal {
 public:
  UpdateJournal(runtime::RunTimeShareBlock& rt, const std::string& name)
      : file_(rt, name, kJournalFile, kJournalSize, kCheckSlot) {}

  bool Exists() { return file_.Exists(); }

  // The journal an interrupted update left; nothing when its creation was
  // interrupted. A journal that cannot be read is a file error: going on
  // without it could post checks twice.
  std::optional<Journal> Load() {
    const std::optional<std::string> text = file_.Load();
    if (!text) return std::nullopt;
    Journal j;
    if (!ParseJournal(*text, j)) file_.Fail(57);
    return j;
  }

  // The text is cut to one page: a journal that does not fit (earlier
  // records in more separate ranges than the page holds) would be read
  // back wrong.
  void Save(const Journal& j) {
    const std::string text = JournalText(j);
    if (text.find("\nend\n") == std::string::npos) file_.Fail(61);
    file_.Save(text);
  }

  void Close() { file_.Close(); }
  void Drop() { file_.Drop(); }

 private:
  JournalFile file_;
};

// ---- Posting -------------------------------------------------------------------

struct CheckRecord {
  std::int32_t position = 0;
  std::string record;
};

// The check file in key-2 order (check number + vendor).
std::vector<CheckRecord> ReadCheckFile(runtime::RunTimeShareBlock& rt) {
  std::vector<CheckRecord> records;
  runtime::FileSlotEntry& slot = Select(rt, kCheckSlot);
  slot.SlotKeyNumber = kCheckKey;
  slot.SlotKey.clear();
  Operate(rt, 0);
  while (rt.StatusWord == 0 || rt.StatusWord == runtime::kKeyChanged) {
    rt.StatusWord = 0;
    runtime::RecordRead(rt);
    shared::ErrorReport(rt);
    records.push_back({slot.SlotRecordPos, slot.SlotRecord});
    Operate(rt, 2);
  }
  EndScan(rt);
  return records;
}

bool Posted(const FieldTable& table, const std::string& record) {
  return GetField(table, kDetailSlot, dtl::kStatus, record) == "U";
}

// The ranges of Journal::earlier for the check file as an update finds it.
std::vector<std::pair<std::int32_t, std::int32_t>> EarlierRecords(const FieldTable& table,
                                                                  std::vector<CheckRecord> records) {
  std::sort(records.begin(), records.end(),
            [](const CheckRecord& a, const CheckRecord& b) { return a.position < b.position; });
  std::vector<std::pair<std::int32_t, std::int32_t>> ranges;
  bool open = false;
  for (const CheckRecord& c : records) {
    if (!Posted(table, c.record)) {
      open = false;
    } else if (open) {
      ranges.back().second = c.position;
    } else {
      ranges.emplace_back(c.position, c.position);
      open = true;
    }
  }
  return ranges;
}

struct DetailArgs {
  std::string vendor;
  std::int16_t date = 0;
  std::string check;
};

DetailArgs ArgsOf(const FieldTable& table, const std::string& record) {
  return {GetField(table, kDetailSlot, dtl::kVendor, record), DateField(table, kDetailSlot, dtl::kDate, record),
          GetField(table, kDetailSlot, dtl::kReference, record)};
}

struct Appenders {
  Appender detail;
  Appender transfers;
};

// Steps 5.4-5.8 for one record not yet posted: the payment line, its G/L
// transfers, the record marked "U". The journal names the slots its outputs
// take before the first of them is written; an output found in its slot was
// written by an earlier, stopped attempt and only gets its entries.
void PostRecord(runtime::RunTimeShareBlock& rt, const FieldTable& table, const CheckUpdateSetup& setup,
                UpdateJournal& file, Journal& j, Appenders& out, const CheckRecord& check) {
  std::string record = check.record;
  SetField(table, kDetailSlot, dtl::kGeneration, Padded(setup.generation, 2), record);
  const DetailArgs a = ArgsOf(table, record);
  const std::array<std::string, 4> detail_keys = shared::DetailRecordKeys(table, record, a.vendor, a.date, a.check);
  const std::string reference =
      CheckReference(runtime::NumberValue(GetField(table, kDetailSlot, dtl::kReference, record)));
  const std::vector<Transfer> transfers = UpdateTransfers(table, setup.accounts, record);

  if (j.record != check.position) {
    j.record = check.position;
    j.detail_at = out.detail.Next();
    j.transfer_at = out.transfers.Next();
    file.Save(j);
  }

  PutOutput(rt, out.detail, kDetailSlot, record, detail_keys, j.detail_at);
  std::int32_t at = j.transfer_at;
  for (const Transfer& t : transfers) {
    const std::string transfer = shared::GLTransferRecord(t.account, reference, a.date, t.description, t.amount);
    const std::string key = transfer.substr(0, 6);
    PutOutput(rt, out.transfers, kGLTransferSlot, transfer, std::span<const std::string>(&key, 1), at);
    at += static_cast<std::int32_t>(transfer.size());
  }

  SetField(table, kDetailSlot, dtl::kStatus, "U", record);
  runtime::FileSlotEntry& slot = Select(rt, kCheckSlot);
  slot.SlotRecordPos = check.position;
  slot.SlotRecord = record;
  Rewrite(rt, kCheckSlot);
}

// Writes the finished vendor's values (from the journal, so that doing it
// twice changes nothing) and the control record's open credit.
void ApplyFinish(runtime::RunTimeShareBlock& rt, const FieldTable& table, const Journal& j) {
  if (j.vendor_position != 0) {
    std::string record = RecordAt(rt, kVendorSlot, j.vendor_position);
    SetField(table, kVendorSlot, vend::kBalance, runtime::MKD(j.balance), record);
    SetField(table, kVendorSlot, vend::kLastCheckNumber, j.last_check, record);
    SetField(table, kVendorSlot, vend::kLastCheckDate, runtime::MKI(j.last_check_date), record);
    SetField(table, kVendorSlot, vend::kLastCheckAmount, runtime::MKD(j.last_check_amount), record);
    SetField(table, kVendorSlot, vend::kPaymentDate, runtime::MKI(0), record);
    SetField(table, kVendorSlot, vend::kSelectionDiscounts, runtime::MKD(0), record);
    SetField(table, kVendorSlot, vend::kMarked, runtime::MKD(0), record);
    SetField(table, kVendorSlot, vend::kCreditApplied, runtime::MKD(0), record);
    SetField(table, kVendorSlot, vend::kOpenCredit, runtime::MKD(j.open_credit), record);
    runtime::FileSlotEntry& slot = Select(rt, kVendorSlot);
    slot.SlotRecordPos = j.vendor_position;
    slot.SlotRecord = record;
    Rewrite(rt, kVendorSlot);
  }
  SelectionControl control = ReadSelectionControl(rt);
  control.available_credit = j.finish_available;
  WriteSelectionControl(rt, control);
}

void CompleteFinish(runtime::RunTimeShareBlock& rt, const FieldTable& table, UpdateJournal& file, Journal& j) {
  ApplyFinish(rt, table, j);
  j.groups_done = j.finish_group + 1;
  j.available = j.finish_available;
  j.finish_group = -1;
  file.Save(j);
}

// Posts one vendor's run of check records and finishes the vendor. `group`
// is the run's place among the runs of the check file.
void PostGroup(runtime::RunTimeShareBlock& rt, const FieldTable& table, const CheckUpdateSetup& setup,
               UpdateJournal& file, Journal& j, Appenders& out, int group, std::span<const CheckRecord> records) {
  const std::string id = GetField(table, kDetailSlot, dtl::kVendor, records.front().record);
  const bool blank = id.find_first_not_of(' ') == std::string::npos;
  double p = 0, n = 0, d = 0;
  for (const CheckRecord& check : records) {
    d += AmountField(table, kDetailSlot, dtl::kDiscount, check.record);
    const double amount = AmountField(table, kDetailSlot, dtl::kAmount, check.record);
    (amount >= 0 ? p : n) += amount;
    if (!Posted(table, check.record)) PostRecord(rt, table, setup, file, j, out, check);
  }
  if (blank) {
    j.groups_done = group + 1;
    file.Save(j);
    return;
  }
  j.finish_group = group;
  j.finish_available = j.available - p;
  j.vendor_position = 0;
  if (ReadByKey(rt, kVendorSlot, 1, Padded(id, 6))) {
    std::string vendor = rt.Files.slots[kVendorSlot].SlotRecord;
    j.vendor_position = rt.Files.slots[kVendorSlot].SlotRecordPos;
    shared::UpdateVendorAmounts(table, vendor, p + n, d, 0, 0, false);
    j.balance = AmountField(table, kVendorSlot, vend::kBalance, vendor);
    j.last_check = GetField(table, kDetailSlot, dtl::kReference, records.front().record);
    j.last_check_date = DateField(table, kDetailSlot, dtl::kDate, records.front().record);
    j.last_check_amount = -(p + n);
    // The open credit the selection applied to this check is used up: what
    // stays open is what the selection showed as remaining.
    j.open_credit = shared::FnRound2(AmountField(table, kVendorSlot, vend::kOpenCredit, vendor) +
                                     AmountField(table, kVendorSlot, vend::kCreditApplied, vendor));
  }
  file.Save(j);
  CompleteFinish(rt, table, file, j);
}

// Step 8: every selected document leaves the selection.
void ClearSelection(runtime::RunTimeShareBlock& rt, const FieldTable& table) {
  runtime::FileSlotEntry& slot = Select(rt, kInvoiceSlot);
  for (;;) {
    Select(rt, kInvoiceSlot);
    slot.SlotKeyNumber = kSelectionKey;
    slot.SlotKey.clear();
    Operate(rt, 0);
    if (rt.StatusWord == runtime::kEndOfIndex) break;
    shared::ErrorReport(rt);
    const std::string key = slot.SlotKey;
    const std::int32_t position = slot.SlotRecordPos;
    runtime::RecordRead(rt);
    shared::ErrorReport(rt);
    SetField(table, kInvoiceSlot, inv::kSelectionDate, runtime::MKI(0), slot.SlotRecord);
    SetField(table, kInvoiceSlot, inv::kAmountToPay, runtime::MKD(0), slot.SlotRecord);
    SetField(table, kInvoiceSlot, inv::kDiscountTaken, "N", slot.SlotRecord);
    Rewrite(rt, kInvoiceSlot);
    Select(rt, kInvoiceSlot);
    runtime::KeyEntryRemove(rt, kSelectionKey, key, position);
    shared::ErrorReport(rt);
  }
  rt.StatusWord = 0;
}

}  // namespace

// ---- Accounts and references ------------------------------------------------------

std::int32_t PostingAccounts::Cash(std::string_view code) const {
  const int k = code.empty() ? 0 : code[0] - '0';
  return k >= 1 && k <= 9 ? cash[static_cast<std::size_t>(k)] : 0;
}

PostingAccounts ReadPostingAccounts(runtime::RunTimeShareBlock& rt, const FieldTable& table) {
  PostingAccounts accounts;
  accounts.discounts = static_cast<std::int32_t>(shared::ModuleRecordNumber(rt, table, shared::kOptionsSlot));
  std::array<double, 11> cash{};
  std::array<std::string, 11> items;
  shared::ModuleAccountText2(rt, table, cash, items);
  for (int k = 1; k <= 9; ++k) {
    accounts.cash[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(cash[static_cast<std::size_t>(k)]);
  }
  return accounts;
}

std::string CheckReference(double check_number) {
  const std::string text = runtime::NumberText(check_number);
  return text.size() > 6 ? text.substr(1) : "Ck" + text;
}

std::vector<Transfer> UpdateTransfers(const FieldTable& table, const PostingAccounts& accounts,
                                      std::string_view record) {
  const std::string id = GetField(table, kDetailSlot, dtl::kVendor, record);
  const double amount = AmountField(table, kDetailSlot, dtl::kAmount, record);
  const double discount = AmountField(table, kDetailSlot, dtl::kDiscount, record);
  const auto ap_account =
      static_cast<std::int32_t>(runtime::NumberValue(GetField(table, kDetailSlot, dtl::kAPAccount, record)));
  std::vector<Transfer> transfers;
  // A document its discount settled whole (nothing paid) still moves the
  // A/P account by the discount, so that the run's entries balance.
  if (std::fabs(amount) >= kCent || std::fabs(discount) >= kCent) {
    transfers.push_back({ap_account, id + " - Payments", discount - amount});
  }
  if (std::fabs(amount) >= kCent) {
    transfers.push_back({accounts.Cash(GetField(table, kDetailSlot, dtl::kCashCode, record)), id + " Cash", amount});
  }
  if (std::fabs(discount) >= kCent) transfers.push_back({accounts.discounts, id + " - Discounts Taken", -discount});
  return transfers;
}

// ---- The update ------------------------------------------------------------------------

std::string JournalName(std::string_view check_file_name) {
  std::string name(check_file_name.substr(0, check_file_name.find_last_not_of(' ') + 1));
  if (name.size() > 3) name[name.size() - 3] = 'J';
  return name;
}

bool CheckFileHasRecords(runtime::RunTimeShareBlock& rt) {
  runtime::FileSlotEntry& slot = Select(rt, kCheckSlot);
  slot.SlotKeyNumber = kCheckKey;
  slot.SlotKey.clear();
  Operate(rt, 0);
  if (rt.StatusWord == runtime::kEndOfIndex) {
    rt.StatusWord = 0;
    return false;
  }
  shared::ErrorReport(rt);
  return true;
}

void DropJournal(runtime::RunTimeShareBlock& rt, const CheckUpdateSetup& setup) {
  UpdateJournal(rt, JournalName(setup.check_file_name)).Drop();
}

bool FinishEmptyCheckFile(runtime::RunTimeShareBlock& rt, const CheckUpdateSetup& setup) {
  if (!UpdateJournal(rt, JournalName(setup.check_file_name)).Exists()) return true;
  return RecreateCheckFile(rt, setup);
}

void PostCheckFile(runtime::RunTimeShareBlock& rt, const FieldTable& table, const CheckUpdateSetup& setup) {
  UpdateJournal file(rt, JournalName(setup.check_file_name));
  const std::vector<CheckRecord> records = ReadCheckFile(rt);
  Journal j;
  bool resumed = false;
  if (file.Exists()) {
    if (const std::optional<Journal> left = file.Load()) {
      j = *left;
      resumed = true;
    }
  }
  const bool all_posted = std::all_of(records.begin(), records.end(),
                                      [&](const CheckRecord& c) { return Posted(table, c.record); });
  if (resumed && j.phase == 'R' && !all_posted) {
    // A journal of an update that had finished, beside checks printed since:
    // these are a new run.
    j = Journal();
    resumed = false;
  }
  if (!resumed) {
    j.available = ReadSelectionControl(rt).available_credit;
    j.earlier = EarlierRecords(table, records);
    file.Save(j);  // before the first output
  }
  if (j.phase == 'P') {
    if (j.finish_group >= 0) CompleteFinish(rt, table, file, j);

    // Records an earlier update marked "U" (its check file could not be made
    // anew) are passed over; those this update marked before it was stopped
    // count in their vendor's totals.
    std::vector<CheckRecord> todo;
    for (const CheckRecord& c : records) {
      if (!j.Earlier(c.position)) todo.push_back(c);
    }
    Appenders out{Appender(rt, kDetailSlot), Appender(rt, kGLTransferSlot)};
    int group = 0;
    for (std::size_t first = 0; first < todo.size(); ++group) {
      const std::string id = GetField(table, kDetailSlot, dtl::kVendor, todo[first].record);
      std::size_t end = first + 1;
      while (end < todo.size() && GetField(table, kDetailSlot, dtl::kVendor, todo[end].record) == id) ++end;
      if (group >= j.groups_done) {
        PostGroup(rt, table, setup, file, j, out, group, std::span<const CheckRecord>(todo).subspan(first, end - first));
      }
      first = end;
    }
    j.phase = 'C';
    file.Save(j);
  }
  if (j.phase == 'C') {
    SelectionControl control = ReadSelectionControl(rt);
    control.leading = 0;
    control.available_credit = j.available;
    control.applied_credit = 0;
    control.cash_required = 0;
    control.discounts = 0;
    WriteSelectionControl(rt, control);
    ClearSelection(rt, table);
    j.phase = 'R';
    file.Save(j);
  }
  file.Close();
}

bool RecreateCheckFile(runtime::RunTimeShareBlock& rt, const CheckUpdateSetup& setup) {
  runtime::CloseFiles(rt);
  rt.Files.NewFile = {};
  rt.Files.NewFile.name = setup.check_file_name;  // the suite's catalogue holds its definition
  runtime::CreateFileShared(rt);
  if (rt.StatusWord != 0) return false;
  DropJournal(rt, setup);
  return true;
}

bool RunCheckUpdate(runtime::RunTimeShareBlock& rt, const FieldTable& table, const CheckUpdateSetup& setup) {
  PostCheckFile(rt, table, setup);
  return RecreateCheckFile(rt, setup);
}

// ---- Task 9 ----------------------------------------------------------------------------

void APCHKUPD(APState& ap) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  runtime::ShowScript(rt, "[M0101KL]<>");
  shared::ReadControlRecord(rt, 1);
  shared::ErrorReport(rt);
  CheckUpdateSetup setup;
  setup.generation = ap.GenerationCode;
  setup.check_file_name = ap.APDataPath + "AP" + ap.GenerationCode + "CHKS.D" + ap.CompanyCode;
  setup.check_file_title = "Accounts Payable Temp Check File " + ap.RunDate;
  setup.accounts = ReadPostingAccounts(rt, ap.fields);

  if (!CheckFileHasRecords(rt)) {
    if (!FinishEmptyCheckFile(rt, setup)) {
      ShowAPMessage(ap, "Error Creating " + setup.check_file_title + setup.check_file_name);
    }
    ShowAPMessage(ap, "", "018");
    rt.InputKeyCode = console::key::kF10;
    ProgramSwitchAP(ap);
    return;
  }

  ShowKeyBar(rt, kMenuKeyBar);
  std::string answer;
  for (;;) {
    answer = shared::PromptChoice(rt, "Update checks now (Y/N)?", 10, 1, "N", "YN", "{  0*0}", "");
    const int key = rt.InputKeyCode;
    if (BackKey(key)) continue;
    break;
  }
  const std::int16_t key = rt.InputKeyCode;
  ShowKeyBar(rt, runtime::kStandardKeyBar);
  if (key == console::key::kF10 || key == console::key::kShiftF10 || answer != "Y") {
    rt.InputKeyCode = key;
    ProgramSwitchAP(ap);
    return;
  }

  runtime::ShowScript(rt, "[M1001KL]Updating Checks, Please Wait...<>");
  if (!RunCheckUpdate(rt, ap.fields, setup)) {
    ShowAPMessage(ap, "Error Creating " + setup.check_file_title + setup.check_file_name);
  }
  rt.LastKey = 0;
  rt.InputKeyCode = 0;
  ProgramSwitchAP(ap);
}

}  // namespace payables
