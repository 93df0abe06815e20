/*
 * Builds fixed-width records and their index keys and adds them through the file table. The record
 * and key builders only return strings, so layouts can be checked without a file; the Write and
 * Add functions pass those strings to AddRecord, which fills the slot and runs the add. A detail
 * line gets its first key with the record and its further keys one by one afterwards. Each file
 * operation is followed by ErrorReport, so a failure stops the sequence at that step. Vendor
 * amounts are changed in the caller's string alone, with no file access.
 */
#include "shared/aplib_writers.h"

#include "shared/ap_field_numbers.h"
#include "runtime/file_table.h"
#include "runtime/numbers.h"
#include "runtime/share_block.h"
#include "runtime/value_codec.h"
#include "shared/aplib.h"
#include "shared/aplib_detail.h"

namespace shared {
namespace {

namespace dtl = shared::dtl;


// text cut or blank-padded to exactly `width` characters.
std::string Fit(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

// FileSlot picks the slot that RecordAdd works on and that ErrorReport names in its message, so it
// must be set before both. The record goes in under key 1; other keys need their own KeyEntryAdd.
// The slot keeps the record and key after the call.
void AddRecord(runtime::RunTimeShareBlock& rt, int file, std::string key, std::string record) {
  rt.Files.FileSlot = static_cast<std::int16_t>(file);
  runtime::FileSlotEntry& slot = rt.Files.slots[file];
  slot.SlotRecord = std::move(record);
  slot.SlotKeyNumber = 1;
  slot.SlotKey = std::move(key);
  runtime::RecordAdd(rt);
  ErrorReport(rt);
}

void AddField(const FieldTable& table, std::string& record, int field, double delta) {
  // The sum is rounded, not the delta: 100.00 plus 7.004 is stored as 107.00. This keeps fractions
  // of a cent from building up over many updates.
  const double value = runtime::CVD(GetField(table, kVendorSlot, field, record));
  SetField(table, kVendorSlot, field, runtime::MKD(FnRound2(value + delta)), record);
}

}  // namespace

std::array<std::string, 4> DetailRecordKeys(const FieldTable& table, const std::string& record,
                                            std::string_view vendor, std::int16_t date, std::string_view check) {
  // DateKey turns the two-byte date into YYMMDD, for example 27467 into "250315", so that entries
  // sort by day within a century.
  const std::string day = DateKey(runtime::MKI(date));
  const std::string v = Fit(vendor, 6);
  const std::string c = Fit(check, 8);
  const std::string kind = GetField(table, kDetailSlot, dtl::kKind, record);
  const std::string code = GetField(table, kDetailSlot, dtl::kCashCode, record);
  std::array<std::string, 4> keys;
  keys[0] = GetField(table, kDetailSlot, dtl::kLink, record) + day;
  keys[1] = v + kind + c + code;
  keys[2] = v + day + kind + c;
  // Key 4 takes the date stored in the line, while keys 1 and 3 take the date argument; the two
  // may differ. For other kinds keys[3] stays empty, which tells WriteDetailRecord to leave it
  // out.
  if (kind == "4") {
    const std::string own_day = DateKey(GetField(table, kDetailSlot, dtl::kDate, record));
    keys[3] = code + c + GetField(table, kDetailSlot, dtl::kStatus, record) + own_day + v;
  }
  return keys;
}

void WriteDetailRecord(runtime::RunTimeShareBlock& rt, const FieldTable& table, int file, const std::string& record,
                       std::string_view vendor, std::int16_t date, std::string_view check) {
  const std::array<std::string, 4> keys = DetailRecordKeys(table, record, vendor, date, check);
  AddRecord(rt, file, keys[0], record);

  runtime::FileSlotEntry& slot = rt.Files.slots[file];
  // Runs after AddRecord because these entries belong to the record just added, and the slot must
  // still stand on it. A credit gets keys 2 and 3 here, a payment 2, 3 and 4.
  for (std::int16_t number = 2; number <= 4; ++number) {
    const std::string& key = keys[static_cast<std::size_t>(number - 1)];
    if (key.empty()) continue;
    slot.SlotKeyNumber = number;
    slot.SlotKey = key;
    runtime::KeyEntryAdd(rt);
    ErrorReport(rt);
  }
}

std::string GLTransferRecord(std::int32_t account, std::string_view reference, std::int16_t date,
                             std::string_view description, double amount) {
  // NumberText puts a sign place in front, so 10100 comes back as " 10100"; dropping that place
  // and padding to six gives " 10100" again, but 101000 gives "101000" with no blank.
  std::string digits = runtime::NumberText(account).substr(1);
  if (digits.size() < 6) digits.insert(0, 6 - digits.size(), ' ');
  // Keeping just the last six characters holds every later field at its offset: reference at 7,
  // date at 15, description at 17, amount at 42, 50 characters in all.
  return digits.substr(digits.size() - 6) + "A" + Fit(reference, 8) + runtime::MKI(date) + Fit(description, 25) +
         runtime::MKD(amount);
}

void AddGLTransfer(runtime::RunTimeShareBlock& rt, std::int32_t account, std::string_view reference,
                   std::int16_t date, std::string_view description, double amount) {
  std::string record = GLTransferRecord(account, reference, date, description, amount);
  AddRecord(rt, kGLTransferSlot, record.substr(0, 6), record);
}

JobCostTransfer JobCostTransferRecord(std::string_view vendor, std::string_view invoice, std::string_view kind,
                                      std::string_view reference, std::int32_t link, std::string_view job,
                                      std::string_view phase, std::string_view cost_code, std::int16_t date,
                                      double amount) {
  const std::string v = Fit(vendor, 6);
  const std::string inv = Fit(invoice, 23);
  const std::string k = Fit(kind, 1);
  const std::string ref = Fit(reference, 8);
  // The widths add up to 67, with the link at 29, the date at 47 and the amount at 49. The binary
  // fields stay out of the key, which is 38 characters of plain text. The order of the two values
  // must match the members of JobCostTransfer.
  return {v + inv + runtime::MKL(link) + Fit(job, 6) + Fit(phase, 2) + Fit(cost_code, 6) + runtime::MKI(date) +
              runtime::MKD(amount) + "A" + k + ref,
          v + inv + k + ref};
}

void AddJobCostTransfer(runtime::RunTimeShareBlock& rt, std::string_view vendor, std::string_view invoice,
                        std::string_view kind, std::string_view reference, std::int32_t link, std::string_view job,
                        std::string_view phase, std::string_view cost_code, std::int16_t date, double amount) {
  JobCostTransfer t = JobCostTransferRecord(vendor, invoice, kind, reference, link, job, phase, cost_code, date, amount);
  AddRecord(rt, kJobCostTransferSlot, std::move(t.key), std::move(t.record));
}

void UpdateVendorAmounts(const FieldTable& table, std::string& vendor_record, double a, double b, double c, double d,
                         bool full) {
  // With every field at 100 and a = 10.004, b = 3, c = 2.5, d = 0.5, fields 8 and 25 become
  // 110.00, 9 and 26 become 102.50, 18 becomes 97.50 and 10 becomes 107.00.
  if (full) {
    AddField(table, vendor_record, 8, a);
    AddField(table, vendor_record, 25, a);
    AddField(table, vendor_record, 9, b - d);
    AddField(table, vendor_record, 26, b - d);
    AddField(table, vendor_record, 18, -c);
  }
  AddField(table, vendor_record, 10, a - b);
}

}  // namespace shared
