/*
 * Keeps check numbers unique and on record: it turns a number into key text, looks for it in the
 * invoice detail and the check file, writes, voids or renumbers check-file records, and holds the
 * last number in the control record. The file walks share one pattern on the share block: select a
 * slot, set its key number and key, call Operate to search or step on, and read the outcome from
 * StatusWord. That state is shared, so a walk must be finished before the same slot is used for
 * something else. CheckNumberText gives the one spelling on which records, keys and searches
 * agree.
 */
#include "payables/apchkprn.h"

#include <cmath>

#include "runtime/file_table.h"
#include "runtime/numbers.h"
#include "runtime/share_block.h"
#include "runtime/value_codec.h"
#include "shared/aplib.h"
#include "shared/aplib_control.h"
#include "payables/apchkprn_form.h"

namespace payables {

namespace {

namespace dtl = shared::dtl;
using shared::SetField;

constexpr std::int16_t kCheckKey = 2;

}  // namespace

// Rounds to the nearest whole number, drops the sign and keeps the last 8 digits: 123 gives
// 00000123 and 100000001 gives 00000001. The fixed width lets a prefix search match one number
// exactly.
std::string CheckNumberText(double number) {
  const double whole = std::floor(std::fabs(number) + 0.5);
  std::string digits = std::to_string(static_cast<long long>(whole));
  if (digits.size() < 8) digits.insert(0, 8 - digits.size(), '0');
  return digits.substr(digits.size() - 8);
}

namespace {

// A payment line of the invoice detail under the cash code and number.
bool PostedUnderNumber(runtime::RunTimeShareBlock& rt, const std::string& prefix) {
  runtime::FileSlotEntry& slot = Select(rt, shared::kDetailSlot);
  slot.SlotKeyNumber = 4;
  slot.SlotKey = prefix;
  Operate(rt, 1);
  // No key lies at or after the prefix, so nothing is posted under the number.
  if (rt.StatusWord == runtime::kEndOfIndex) {
    rt.StatusWord = 0;
    return false;
  }
  // The search may stop at the next higher key and report it as not exact. That is no failure, so
  // it is cleared before ErrorReport, and the comparison below decides whether the key belongs to
  // the number.
  if (rt.StatusWord == runtime::kNotExact) rt.StatusWord = 0;
  shared::ErrorReport(rt);
  return slot.SlotKey.compare(0, prefix.size(), prefix) == 0;
}

// A record of the check file under the number for the cash code, whatever
// its status: a voided or not yet updated check has used its number too.
bool RecordedInCheckFile(runtime::RunTimeShareBlock& rt, char cash_code, const std::string& number) {
  if (rt.Files.slots[kCheckSlot].SlotHandle == 0) return false;
  shared::FieldTable table;
  shared::DefineFieldsFile7(rt, table);
  runtime::FileSlotEntry& slot = Select(rt, kCheckSlot);
  slot.SlotKeyNumber = kCheckKey;
  slot.SlotKey = number;
  Operate(rt, 1);
  bool used = false;
  // Key 2 goes on with the vendor ID, so one number can stand under several vendors and cash
  // accounts. The walk reads on until a record carries this cash code or the key no longer begins
  // with the number.
  while ((rt.StatusWord == 0 || rt.StatusWord == runtime::kNotExact || rt.StatusWord == runtime::kKeyChanged) &&
         slot.SlotKey.compare(0, number.size(), number) == 0) {
    rt.StatusWord = 0;
    runtime::RecordRead(rt);
    shared::ErrorReport(rt);
    const std::string code = shared::GetField(table, shared::kDetailSlot, dtl::kCashCode, slot.SlotRecord);
    if (!code.empty() && code.front() == cash_code) {
      used = true;
      break;
    }
    Operate(rt, 2);
  }
  EndScan(rt);
  return used;
}

}  // namespace

// Cash code 1 and number 123 search key 4 for 100000123. Only if that finds nothing is the check
// file searched, by the digits alone, with the cash code compared in the record.
bool CheckNumberUsed(runtime::RunTimeShareBlock& rt, int cash_code, double number) {
  const char code = static_cast<char>('0' + cash_code % 10);
  const std::string digits = CheckNumberText(number);
  return PostedUnderNumber(rt, std::string(1, code) + digits) || RecordedInCheckFile(rt, code, digits);
}

// Walks key 1 from its start. The records are read with the detail layout whatever the slot, so
// slot_number must name a file of that layout. A changed key is a normal step here, not the end.
int CountActiveDetail(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table, int slot_number) {
  runtime::FileSlotEntry& slot = Select(rt, slot_number);
  slot.SlotKeyNumber = 1;
  slot.SlotKey.clear();
  Operate(rt, 0);
  int count = 0;
  while (rt.StatusWord == 0 || rt.StatusWord == runtime::kKeyChanged) {
    rt.StatusWord = 0;
    runtime::RecordRead(rt);
    shared::ErrorReport(rt);
    if (shared::GetField(table, shared::kDetailSlot, dtl::kStatus, slot.SlotRecord) == "A") ++count;
    Operate(rt, 2);
  }
  EndScan(rt);
  return count;
}

std::string PaymentDetailRecord(const shared::FieldTable& table, const PaymentLine& line,
                                std::string_view generation) {
  constexpr int kFile = shared::kDetailSlot;
  std::string r;
  shared::InitRecord(table, kFile, r);
  // Vendor and invoice are padded to the widths used in key 1, so that the record agrees with the
  // key WritePaymentDetail builds.
  SetField(table, kFile, dtl::kVendor, Padded(line.vendor, 6), r);
  SetField(table, kFile, dtl::kInvoice, Padded(line.invoice, 23), r);
  SetField(table, kFile, dtl::kLink, runtime::MKL(line.link), r);
  SetField(table, kFile, dtl::kKind, "4", r);
  SetField(table, kFile, dtl::kStatus, line.deleted ? "D" : "A", r);
  SetField(table, kFile, dtl::kReference, CheckNumberText(line.check_number), r);
  SetField(table, kFile, dtl::kDate, runtime::MKI(line.check_date), r);
  // A payment of 100.00 is stored as -100.00, so adding detail amounts to an invoice's gross
  // leaves what is still open.
  SetField(table, kFile, dtl::kAmount, runtime::MKD(-shared::FnRound2(line.amount)), r);
  SetField(table, kFile, dtl::kAPAccount, shared::ZeroPadNumber(line.ap_account, 6), r);
  SetField(table, kFile, dtl::kCashCode, std::to_string(line.cash_code % 10), r);
  SetField(table, kFile, dtl::kDiscount, runtime::MKD(shared::FnRound2(line.discount)), r);
  SetField(table, kFile, dtl::kDate12, runtime::MKI(line.check_date), r);
  SetField(table, kFile, dtl::kGeneration, Padded(generation, 2), r);
  SetField(table, kFile, dtl::kInvoiceType, std::string(1, line.type), r);
  return r;
}

std::int32_t WritePaymentDetail(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table,
                                const PaymentLine& line, std::string_view generation) {
  runtime::FileSlotEntry& slot = Select(rt, kCheckSlot);
  slot.SlotKeyNumber = 1;
  slot.SlotKey = Padded(line.vendor, 6) + Padded(line.invoice, 23);
  slot.SlotRecord = PaymentDetailRecord(table, line, generation);
  runtime::RecordAdd(rt);
  shared::ErrorReport(rt);
  const std::int32_t position = slot.SlotRecordPos;
  // The second key entry must point at the record just added, hence the saved position. Without
  // this entry neither RecordedInCheckFile nor MoveCheckRecords would find the payment.
  runtime::KeyEntryInsert(rt, kCheckKey, CheckNumberText(line.check_number) + Padded(line.vendor, 6), position);
  shared::ErrorReport(rt);
  return position;
}

void ReprintVendor(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table, std::string_view vendor) {
  // The padding keeps vendor AB from also matching ABC.
  const std::string prefix = Padded(vendor, 6);
  runtime::FileSlotEntry& slot = Select(rt, kCheckSlot);
  slot.SlotKeyNumber = 1;
  slot.SlotKey = prefix;
  Operate(rt, 1);
  while ((rt.StatusWord == 0 || rt.StatusWord == runtime::kNotExact || rt.StatusWord == runtime::kKeyChanged) &&
         slot.SlotKey.compare(0, prefix.size(), prefix) == 0) {
    rt.StatusWord = 0;
    runtime::RecordRead(rt);
    shared::ErrorReport(rt);
    std::string& r = slot.SlotRecord;
    if (shared::GetField(table, shared::kDetailSlot, dtl::kStatus, r) == "A") {
      // The check number stays in the record and under key 2, so it still counts as used. No key
      // value changes, which lets the walk go on from the same place.
      SetField(table, shared::kDetailSlot, dtl::kStatus, "D", r);
      SetField(table, shared::kDetailSlot, dtl::kAmount, runtime::MKD(0), r);
      SetField(table, shared::kDetailSlot, dtl::kDiscount, runtime::MKD(0), r);
      Rewrite(rt, kCheckSlot);
    }
    Select(rt, kCheckSlot);
    Operate(rt, 2);
  }
  EndScan(rt);
}

void MoveCheckRecords(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table, std::string_view vendor,
                      double old_number, double new_number) {
  const std::string old_key = CheckNumberText(old_number) + Padded(vendor, 6);
  const std::string new_key = CheckNumberText(new_number) + Padded(vendor, 6);
  // The key entries change under the walk, so each pass starts the search
  // afresh and takes the first active record still under the old key.
  for (;;) {
    runtime::FileSlotEntry& slot = Select(rt, kCheckSlot);
    slot.SlotKeyNumber = kCheckKey;
    slot.SlotKey = old_key;
    Operate(rt, 1);
    bool moved = false;
    // The full key is wanted here, so unlike in the prefix walks a search that is not exact ends
    // the pass.
    while ((rt.StatusWord == 0 || rt.StatusWord == runtime::kKeyChanged) && slot.SlotKey == old_key) {
      rt.StatusWord = 0;
      runtime::RecordRead(rt);
      shared::ErrorReport(rt);
      // Voided records stay behind under the old number and keep it used.
      if (shared::GetField(table, shared::kDetailSlot, dtl::kStatus, slot.SlotRecord) == "A") {
        const std::int32_t position = slot.SlotRecordPos;
        SetField(table, shared::kDetailSlot, dtl::kReference, CheckNumberText(new_number), slot.SlotRecord);
        Rewrite(rt, kCheckSlot);
        // The new entry goes in before the old one is taken out, so the record can be reached by
        // number throughout.
        runtime::KeyEntryInsert(rt, kCheckKey, new_key, position);
        shared::ErrorReport(rt);
        runtime::KeyEntryRemove(rt, kCheckKey, old_key, position);
        shared::ErrorReport(rt);
        moved = true;
        break;
      }
      Operate(rt, 2);
    }
    EndScan(rt);
    // A pass that moves nothing ends the loop. This relies on each move taking an entry off the
    // old key, so the two numbers must differ in their 8 digits.
    if (!moved) return;
  }
}

double ReadLastCheckNumber(runtime::RunTimeShareBlock& rt) {
  const std::string record = shared::ReadControlRecord(rt, 1);
  shared::ErrorReport(rt);
  // The number takes bytes 34 to 41. A shorter record counts as 0, from which
  // DefaultStartingNumber makes 1.
  return record.size() >= 42 ? runtime::CVD(record.substr(34, 8)) : 0.0;
}

void WriteLastCheckNumber(runtime::RunTimeShareBlock& rt, double number) {
  std::string record = shared::ReadControlRecord(rt, 1);
  shared::ErrorReport(rt);
  // Zero bytes fill a short record so that the replacement fits; the 34 bytes before the number go
  // back as they were read.
  if (record.size() < 42) record.resize(42, '\0');
  record.replace(34, 8, runtime::MKD(number));
  shared::UpdateControlRecord(rt, record.substr(0, 42));
}

double DefaultStartingNumber(double last_check_number) {
  // 1234 gives 1235, and a fraction is cut off first, so 12.5 gives 13. A negative number starts
  // again at 1.
  return last_check_number + 1 > kLastCheckNumber || last_check_number < 0 ? 1 : std::floor(last_check_number) + 1;
}

}  // namespace payables
