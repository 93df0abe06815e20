// APENDPRD's building of the next generation: the new files, the record-by-
// record carry-over, the whole-file copies, and the options record last.

#include <cmath>
#include <string>

#include "payables/ap_records.h"
#include "payables/apendprd.h"
#include "runtime/error_trap.h"
#include "runtime/file_moves.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/numbers.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "runtime/value_codec.h"
#include "shared/aplib.h"
#include "shared/aplib_control.h"
#include "shared/aplib_detail.h"
#include "shared/aplib_fields.h"
#include "shared/aplib_prompts.h"
#include "shared/aplib_writers.h"

namespace payables {

namespace {

namespace dtl = shared::dtl;
namespace inv = shared::inv;
namespace opt = shared::opt;
namespace vend = shared::vend;
using runtime::kStartOfIndex;

// File slots while the next generation is built: the old files stay in 3-8.
constexpr int kNewJobCost = 1;
constexpr int kOptions = shared::kOptionsSlot;
constexpr int kOldVendor = shared::kVendorSlot;
constexpr int kOldAddress = 4;
constexpr int kOldInvoice = shared::kInvoiceSlot;
constexpr int kOldDetail = shared::kDetailSlot;
constexpr int kOldJobCost = shared::kJobCostTransferSlot;
constexpr int kNewVendor = 9;
constexpr int kNewAddress = 10;
constexpr int kNewAuto = 11;
constexpr int kNewInvoice = 12;
constexpr int kNewDetail = 13;
constexpr int kCompany = 14;

// The new files, in the order they are made: their slot during the close,
// the slot of the old file whose name they take, and their title. Their
// layouts and keys are the suite's catalogue entries for the names.
struct NewFileRow {
  int slot;
  int old_slot;
  std::string_view title;
};
constexpr NewFileRow kNewFiles[] = {
    {kNewJobCost, kOldJobCost, "Accounts Payable Job Cost Interface File "},
    {kNewVendor, kOldVendor, "Accounts Payable Vendor File Create Date "},
    {kNewAddress, kOldAddress, "Accounts Payable Alt Address File Create Date "},
    {kNewAuto, 5, "Accounts Payable Auto Invoice File Create Date "},
    {kNewInvoice, kOldInvoice, "Accounts Payable Invoice File "},
    {kNewDetail, kOldDetail, "Accounts Payable Invoice Detail File "},
};

// The files copied whole, in order: checks, G/L transfers, auto invoices.
constexpr int kWholeFiles[] = {9, 10, 5};

constexpr std::int32_t kVendorLength = 277;
constexpr std::size_t kJobCostStatus = 57;  // "A": the transfer is open
constexpr std::size_t kJobCostKind = 58;

void Check(runtime::RunTimeShareBlock& rt) {
  if (rt.StatusWord != 0) shared::ErrorReport(rt);
}

void AddKeyed(runtime::RunTimeShareBlock& rt, int slot, const std::string& key, const std::string& record) {
  runtime::FileSlotEntry& s = Select(rt, slot);
  s.SlotKeyNumber = 1;
  s.SlotKey = key;
  s.SlotRecord = record;
  runtime::RecordAdd(rt);
  Check(rt);
}

// Positions `slot` at the first key-1 entry at or after `prefix`; true while
// an entry beginning with `prefix` is current.
bool First(runtime::RunTimeShareBlock& rt, int slot, const std::string& prefix) {
  runtime::FileSlotEntry& s = Select(rt, slot);
  s.SlotKeyNumber = 1;
  s.SlotKey = prefix;
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  if (rt.StatusWord > runtime::kNotExact) shared::ErrorReport(rt);
  // 105: positioned on the first key above the prefix, which may begin with it.
  const bool positioned = rt.StatusWord < kStartOfIndex || rt.StatusWord == runtime::kNotExact;
  if (positioned) rt.StatusWord = 0;
  return positioned && s.SlotKey.compare(0, prefix.size(), prefix) == 0;
}

bool Next(runtime::RunTimeShareBlock& rt, int slot, const std::string& prefix) {
  runtime::FileSlotEntry& s = Select(rt, slot);
  rt.Files.IsamOpCode = 2;
  runtime::IsamOperation(rt);
  if (rt.StatusWord > runtime::kNotExact) shared::ErrorReport(rt);
  return rt.StatusWord < kStartOfIndex && s.SlotKey.compare(0, prefix.size(), prefix) == 0;
}

std::string ReadCurrent(runtime::RunTimeShareBlock& rt, int slot) {
  Select(rt, slot);
  runtime::RecordRead(rt);
  Check(rt);
  return rt.Files.slots[static_cast<std::size_t>(slot)].SlotRecord;
}

struct Builder {
  APState& ap;
  CloseRun& run;
  const shared::FieldTable& t;

  runtime::RunTimeShareBlock& rt() { return ap.rt; }
  bool UsesJobCost() const { return ap.APUsesJobCost == "Y"; }

  // The job-cost transfers of one invoice still open: "A" and any kind but 9.
  int OpenJobCost(const std::string& id_and_number) {
    int count = 0;
    for (bool at = First(rt(), kOldJobCost, id_and_number); at; at = Next(rt(), kOldJobCost, id_and_number)) {
      const std::string r = ReadCurrent(rt(), kOldJobCost);
      if (r.size() > kJobCostKind && r[kJobCostStatus] == 'A' && r[kJobCostKind] != '9') ++count;
    }
    return count;
  }

  InvoiceFacts FactsOf(const std::string& invoice, std::int32_t position) {
    InvoiceFacts f;
    f.gross = shared::SumAmountFields(t, invoice);
    shared::InvoiceDetailTotals totals;
    const double applied = shared::ScanInvoiceDetail(rt(), t, position, ap.GenerationCode, totals, {}, 0);
    f.balance = f.gross + applied;
    f.payment_discounts = totals.payment_discounts;
    f.keep_history = run.keep_history;
    if (UsesJobCost()) {
      f.open_job_cost = OpenJobCost(shared::GetField(t, 6, inv::kVendor, invoice) +
                                    shared::GetField(t, 6, inv::kNumber, invoice));
    }
    return f;
  }

  // An invoice worth keeping for a vendor that the close may drop: open job
  // cost, a balance, or an invoice of the current generation.
  bool HasInvoiceWorthKeeping(const std::string& id) {
    for (bool at = First(rt(), kOldInvoice, id); at; at = Next(rt(), kOldInvoice, id)) {
      const std::string invoice = ReadCurrent(rt(), kOldInvoice);
      const std::int32_t position = rt().Files.slots[kOldInvoice].SlotRecordPos;
      const std::string key = rt().Files.slots[kOldInvoice].SlotKey;
      InvoiceFacts f = FactsOf(invoice, position);
      RestoreInvoicePosition(key, position);
      if (f.open_job_cost != 0 || std::fabs(f.balance) >= kCent ||
          shared::GetField(t, 6, inv::kGeneration, invoice) == ap.GenerationCode) {
        return true;
      }
    }
    return false;
  }

  // The scans of other slots leave slot 6 where it was; only its current
  // slot number changes.
  void RestoreInvoicePosition(const std::string& key, std::int32_t position) {
    runtime::FileSlotEntry& s = rt().Files.slots[kOldInvoice];
    s.SlotKey = key;
    s.SlotRecordPos = position;
    s.SlotKeyNumber = 1;
  }

  std::int32_t WriteInvoice(std::string invoice) {
    const std::string id = shared::GetField(t, 6, inv::kVendor, invoice);
    const std::string type = shared::GetField(t, 6, inv::kType, invoice);
    AddKeyed(rt(), kNewInvoice, id + type + shared::GetField(t, 6, inv::kNumber, invoice), invoice);
    const std::int32_t position = rt().Files.slots[kNewInvoice].SlotRecordPos;
    runtime::KeyEntryInsert(rt(), 2, InvoiceDueKey(t, invoice), position);
    Check(rt());
    runtime::KeyEntryInsert(rt(), 3, InvoiceDateKey(t, invoice), position);
    Check(rt());
    shared::SetField(t, 6, inv::kOwnPosition, runtime::MKL(position), invoice);
    runtime::FileSlotEntry& s = Select(rt(), kNewInvoice);
    s.SlotRecord = invoice;
    s.SlotRecordPos = position;
    runtime::RecordRewrite(rt());
    Check(rt());
    return position;
  }

  void CopyDetail(std::int32_t old_position, std::int32_t new_position) {
    const std::string prefix = runtime::MKL(old_position);
    for (bool at = First(rt(), kOldDetail, prefix); at; at = Next(rt(), kOldDetail, prefix)) {
      std::string line = ReadCurrent(rt(), kOldDetail);
      if (shared::GetField(t, 7, dtl::kStatus, line) != "A" && !run.keep_history) continue;
      CopyDetailLine(line, runtime::MKL(new_position));
    }
  }

  // Writes a line of the old detail file, linked to `link` (4 bytes), into
  // the new detail file with its keys, and puts the old file's scan back
  // where it was.
  void CopyDetailLine(std::string line, const std::string& link) {
    const std::string key = rt().Files.slots[kOldDetail].SlotKey;
    const std::int32_t position = rt().Files.slots[kOldDetail].SlotRecordPos;
    shared::SetField(t, 7, dtl::kLink, link, line);
    shared::WriteDetailRecord(rt(), t, kNewDetail, line, shared::GetField(t, 7, dtl::kVendor, line),
                              runtime::CVI(shared::GetField(t, 7, dtl::kDate, line)),
                              shared::GetField(t, 7, dtl::kReference, line));
    runtime::FileSlotEntry& old = rt().Files.slots[kOldDetail];
    old.SlotKey = key;
    old.SlotRecordPos = position;
    old.SlotKeyNumber = 1;
  }

  // Job-cost transfers with key 1 beginning with `prefix` that pass `keep`.
  template <typename Keep>
  void CopyJobCost(const std::string& prefix, Keep keep) {
    for (bool at = First(rt(), kOldJobCost, prefix); at; at = Next(rt(), kOldJobCost, prefix)) {
      const std::string r = ReadCurrent(rt(), kOldJobCost);
      if (r.size() <= kJobCostKind || !keep(r)) continue;
      const std::string key = rt().Files.slots[kOldJobCost].SlotKey;
      const std::int32_t position = rt().Files.slots[kOldJobCost].SlotRecordPos;
      AddKeyed(rt(), kNewJobCost, key, r);
      runtime::FileSlotEntry& old = rt().Files.slots[kOldJobCost];
      old.SlotKey = key;
      old.SlotRecordPos = position;
      old.SlotKeyNumber = 1;
    }
  }

  void Vendor(const std::string& id) {
    const std::string vendor = ReadCurrent(rt(), kOldVendor);
    shared::ShowText(rt(), 12, 30,
                     "[HZ]" + id + " - " + shared::GetField(t, 3, vend::kName, vendor) + "[M1330HZ]");
    bool process = true;
    const std::string carry = shared::GetField(t, 3, vend::kCarryOver, vendor);
    if (carry == "Y" && run.keep_history) process = HasInvoiceWorthKeeping(id);
    int count = 0;
    for (bool at = process && First(rt(), kOldInvoice, id); at; at = Next(rt(), kOldInvoice, id)) {
      const std::string invoice = ReadCurrent(rt(), kOldInvoice);
      const std::int32_t position = rt().Files.slots[kOldInvoice].SlotRecordPos;
      const std::string key = rt().Files.slots[kOldInvoice].SlotKey;
      shared::ShowText(rt(), 13, 30, "[ZH]" + shared::GetField(t, 6, inv::kNumber, invoice));
      const InvoiceFacts facts = FactsOf(invoice, position);
      if (InvoiceCarriedOver(facts)) {
        const std::int32_t new_position = WriteInvoice(invoice);
        CopyDetail(position, new_position);
        if (UsesJobCost()) {
          CopyJobCost(id + shared::GetField(t, 6, inv::kNumber, invoice),
                      [](const std::string& r) { return r[kJobCostKind] != '9'; });
        }
      }
      RestoreInvoicePosition(key, position);
      ++count;
    }
    CopyJobCost(id, [](const std::string& r) { return r[kJobCostStatus] == 'A' && r[kJobCostKind] == '9'; });
    if (!VendorCarriedOver(count, carry)) return;
    std::string kept = vendor;
    const std::string zero = runtime::MKD(0.0);
    if (run.calendar_year_end) {
      shared::SetField(t, 3, vend::kCalendarPurchases, zero, kept);
      shared::SetField(t, 3, vend::kCalendarPayments, zero, kept);
    }
    if (run.fiscal_year_end) {
      shared::SetField(t, 3, vend::kFiscalPurchases, zero, kept);
      shared::SetField(t, 3, vend::kFiscalPayments, zero, kept);
    }
    AddKeyed(rt(), kNewVendor, id, kept);
    if (ReadByKey(rt(), kOldAddress, 1, id)) {
      AddKeyed(rt(), kNewAddress, id, rt().Files.slots[kOldAddress].SlotRecord);
    }
  }

  // Payment lines that belong to no vendor, kept with the history.
  void UnattachedPaymentLines() {
    for (bool at = First(rt(), kOldDetail, ""); at; at = Next(rt(), kOldDetail, "")) {
      std::string line = ReadCurrent(rt(), kOldDetail);
      if (!runtime::TrimRight(shared::GetField(t, 7, dtl::kVendor, line)).empty() ||
          shared::GetField(t, 7, dtl::kStatus, line) == "A" || shared::GetField(t, 7, dtl::kKind, line) != "4") {
        continue;
      }
      CopyDetailLine(line, std::string(4, '\0'));
    }
  }
};

bool CreateNewFiles(APState& ap, CloseRun& run) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  runtime::CloseFiles(rt);
  for (const NewFileRow& row : kNewFiles) {
    const std::string& name = run.new_names[static_cast<std::size_t>(row.old_slot)];
    const std::string title = std::string(row.title) + ap.RunDate;
    rt.Files.NewFile.name = name;
    rt.Files.NewFile.definition = keyfile::FileDefinition{};  // the catalogue's, by the name
    runtime::CreateFileShared(rt);
    if (rt.StatusWord != 0) {
      ShowAPMessage(ap, runtime::NumberText(static_cast<std::int32_t>(rt.StatusWord)) +
                            runtime::NumberText(static_cast<std::int32_t>(runtime::StatusCodeConvert(rt.StatusWord))) +
                            " Error Creating " + title + " " + name);
      return false;
    }
    runtime::FileSlotEntry& s = rt.Files.slots[static_cast<std::size_t>(row.slot)];
    s.SlotFileName = name;
    s.SlotOpenMode = runtime::open_mode::kKeyed;
    s.SlotTitle = title;
  }
  for (int slot = kOldVendor; slot <= 8; ++slot) {
    rt.Files.slots[static_cast<std::size_t>(slot)].SlotFileName = run.old_names[static_cast<std::size_t>(slot)];
  }
  runtime::FileSlotEntry& company = rt.Files.slots[kCompany];
  company.SlotFileName = "COMP.D@@";
  company.SlotTitle = "Company File For " + ap.CompanyCode;
  company.SlotOpenMode = runtime::open_mode::kShared;
  rt.Files.slots[kCompany + 1].SlotFileName.clear();
  if (!OpenFileTable(ap)) return false;
  // The control record's place is taken before any vendor is added.
  std::int32_t position = 0;
  runtime::RecordAppend(rt, rt.Files.slots[kNewVendor].SlotHandle, std::string(kVendorLength, ' '), &position);
  Check(rt);
  return true;
}

// Copies a file pair whole, the key file first, each through a temporary
// name, so that a failure leaves no half copy behind.
bool CopyWholeFile(APState& ap, const std::string& old_name, const std::string& new_name) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  runtime::CloseFiles(rt);
  const std::string from = runtime::TrimRight(old_name);
  const std::string to = runtime::TrimRight(new_name);
  if (runtime::FileCopy(rt, KeyFileNameOf(from), KeyFileNameOf(to)) == 0 && runtime::FileCopy(rt, from, to) == 0) return true;
  shared::DeleteFileIfPresent(rt, KeyFileNameOf(to));
  shared::DeleteFileIfPresent(rt, to);
  ShowAPMessage(ap, "Error copying " + from + ".");
  return false;
}

// The options record of the new generation, written where the company
// record will find it: in the options file of the target directory, which
// for a close into another directory is first a copy of the current one.
bool WriteOptions(APState& ap, CloseRun& run) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  std::string record = run.options_record;
  shared::SetField(ap.fields, 2, opt::kGeneration, run.next_generation, record);
  shared::SetField(ap.fields, 2, opt::kPeriod, run.next_period, record);
  const bool moved = run.target != ap.APDataPath;
  if (moved) {
    const std::string old_options = ap.APDataPath + "APCOMP.D" + ap.CompanyCode;
    if (!CopyWholeFile(ap, old_options, run.target + "APCOMP.D" + ap.CompanyCode)) return false;
    runtime::FileSlotEntry& s = rt.Files.slots[kOptions];
    s.SlotFileName = run.target + "APCOMP.D" + ap.CompanyCode;
  }
  if (!OpenFileTable(ap)) return false;
  if (!ReadByKey(rt, kOptions, 1, "AP")) shared::ErrorReport(rt);
  rt.Files.slots[kOptions].SlotRecord = record;
  Rewrite(rt, kOptions);
  if (moved) {
    // The switch to the new directory: one rewrite of the company record.
    if (!ReadByKey(rt, kCompany, 1, ap.CompanyCode)) shared::ErrorReport(rt);
    shared::CompanyRecord company(rt.Files.slots[kCompany].SlotRecord);
    if (!company.SetModulePath(kAPModule, run.target)) {
      runtime::RaiseError(runtime::error::kIllegalFunctionCall, "the data path " + run.target + " is too long");
    }
    rt.Files.slots[kCompany].SlotRecord = company.bytes();
    Rewrite(rt, kCompany);
    ap.APDataPath = run.target;
    ap.rt.report.disk_dir = run.target;
    ap.ModulePaths[kAPModule - 1] = run.target;
  }
  ap.GenerationCode = run.next_generation;
  ap.CurrentPeriod = run.next_period;
  return true;
}

}  // namespace

bool InvoiceCarriedOver(const InvoiceFacts& f) {
  const double kSingleCent = static_cast<double>(0.01f);
  return f.open_job_cost != 0 || std::fabs(f.balance) >= kCent ||
         (std::fabs(f.gross) < kSingleCent && std::fabs(f.payment_discounts) >= kCent) || f.keep_history;
}

bool VendorCarriedOver(int invoices_read, std::string_view carry_field) {
  return invoices_read != 0 || carry_field == "N";
}

bool BuildNextGeneration(APState& ap, CloseRun& run) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  if (!CreateNewFiles(ap, run)) return false;
  shared::ShowText(rt, 12, 18, "[KL]Working On:[M1318]   Invoice:");
  Builder b{ap, run, ap.fields};
  for (bool at = First(rt, kOldVendor, ""); at; at = Next(rt, kOldVendor, "")) {
    const std::string key = rt.Files.slots[kOldVendor].SlotKey;
    const std::int32_t position = rt.Files.slots[kOldVendor].SlotRecordPos;
    b.Vendor(key.substr(0, 6));
    runtime::FileSlotEntry& s = rt.Files.slots[kOldVendor];
    s.SlotKey = key;
    s.SlotRecordPos = position;
    s.SlotKeyNumber = 1;
  }
  if (run.keep_history) b.UnattachedPaymentLines();
  const std::string control = shared::ReadControlRecord(rt, 1);
  Check(rt);
  runtime::RecordWriteAt(rt, rt.Files.slots[kNewVendor].SlotHandle, shared::ControlRecordPosition(kVendorLength),
                         control);
  Check(rt);
  for (int slot : kWholeFiles) {
    const auto i = static_cast<std::size_t>(slot);
    if (!CopyWholeFile(ap, run.old_names[i], run.new_names[i])) return false;
    if (!OpenFileTable(ap)) return false;
  }
  runtime::CloseFiles(rt);
  return WriteOptions(ap, run);
}

}  // namespace payables
