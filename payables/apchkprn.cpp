#include "payables/apchkprn.h"

#include <cmath>

#include "runtime/file_table.h"
#include "runtime/numbers.h"
#include "runtime/share_block.h"
#include "runtime/value_codec.h"
#include "shared/aplib.h"

namespace payables {

namespace {

namespace dtl = shared::dtl;
using shared::SetField;

constexpr std::int16_t kCheckKey = 2;

// Adds a further key entry for the record at `position` of the current slot.
void AddEntry(runtime::RunTimeShareBlock& rt, std::int16_t key_number, const std::string& key,
              std::int32_t position) {
  runtime::FileSlotEntry& slot = rt.Files.slots[static_cast<std::size_t>(rt.Files.FileSlot)];
  slot.SlotKeyNumber = key_number;
  slot.SlotKey = key;
  slot.SlotRecordPos = position;
  runtime::KeyEntryAdd(rt);
  shared::ErrorReport(rt);
}

}  // namespace

std::string CheckNumberText(double number) {
  const double whole = std::floor(std::fabs(number) + 0.5);
  std::string digits = std::to_string(static_cast<long long>(whole));
  if (digits.size() < 8) digits.insert(0, 8 - digits.size(), '0');
  return digits.substr(digits.size() - 8);
}

bool CheckNumberUsed(runtime::RunTimeShareBlock& rt, int cash_code, double number) {
  const std::string prefix = std::to_string(cash_code % 10) + CheckNumberText(number);
  runtime::FileSlotEntry& slot = Select(rt, shared::kDetailSlot);
  slot.SlotKeyNumber = 4;
  slot.SlotKey = prefix;
  Operate(rt, 1);
  if (rt.StatusWord == runtime::kEndOfIndex) {
    rt.StatusWord = 0;
    return false;
  }
  if (rt.StatusWord == runtime::kNotExact) rt.StatusWord = 0;
  shared::ErrorReport(rt);
  return slot.SlotKey.compare(0, prefix.size(), prefix) == 0;
}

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
  if (rt.StatusWord >= runtime::kStartOfIndex && rt.StatusWord <= runtime::kEndOfIndex) rt.StatusWord = 0;
  shared::ErrorReport(rt);
  return count;
}

std::string PaymentDetailRecord(const shared::FieldTable& table, const PaymentLine& line,
                                std::string_view generation) {
  constexpr int kFile = shared::kDetailSlot;
  std::string r;
  shared::InitRecord(table, kFile, r);
  SetField(table, kFile, dtl::kVendor, Padded(line.vendor, 6), r);
  SetField(table, kFile, dtl::kInvoice, Padded(line.invoice, 23), r);
  SetField(table, kFile, dtl::kLink, runtime::MKL(line.link), r);
  SetField(table, kFile, dtl::kKind, "4", r);
  SetField(table, kFile, dtl::kStatus, line.deleted ? "D" : "A", r);
  SetField(table, kFile, dtl::kReference, CheckNumberText(line.check_number), r);
  SetField(table, kFile, dtl::kDate, runtime::MKI(line.check_date), r);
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
  AddEntry(rt, kCheckKey, CheckNumberText(line.check_number) + Padded(line.vendor, 6), position);
  return position;
}

}  // namespace payables
