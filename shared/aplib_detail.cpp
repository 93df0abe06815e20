/*
 * Walks invoice detail lines in slot 7 in key order and adds up their amounts. ScanInvoiceDetail
 * takes the lines whose key begins with one invoice's link; ScanDetailByDate takes the lines
 * sharing one key from a given record position and hands back where the next group starts. Both
 * select the slot, position it, then alternate RecordRead with a step to the next key, with
 * StatusWord steering the loop, so they move slot 7 and replace its record. SumAmountFields works
 * on an invoice record alone and touches no file.
 */
#include "shared/aplib_detail.h"

#include "shared/ap_field_numbers.h"
#include "runtime/error_trap.h"
#include "runtime/file_table.h"
#include "runtime/numbers.h"
#include "runtime/share_block.h"
#include "runtime/value_codec.h"
#include "shared/aplib.h"

namespace shared {
namespace {

namespace dtl = shared::dtl;

using runtime::kKeyChanged;
using runtime::kStartOfIndex;
using runtime::kEndOfIndex;
using runtime::kNotExact;

// Fields of an invoice detail line (slot 7).

constexpr int kFirstDistributionAmount = 17;


double Amount(const FieldTable& table, int field, std::string_view record) {
  return runtime::CVD(GetField(table, kDetailSlot, field, record));
}

// The engine calls take only rt, so the slot has to be selected before them. The reference stays
// live: each operation changes the key, position and record seen through it.
runtime::FileSlotEntry& Select(runtime::RunTimeShareBlock& rt, int slot) {
  rt.Files.FileSlot = static_cast<std::int16_t>(slot);
  return rt.Files.slots[slot];
}

// Operation 1 searches at or after SlotKey, 2 steps to the next entry and 4 starts from
// SlotRecordPos; the caller fills in those slot fields first.
void Operate(runtime::RunTimeShareBlock& rt, std::int16_t op) {
  rt.Files.IsamOpCode = op;
  runtime::IsamOperation(rt);
}

}  // namespace

double SumAmountFields(const FieldTable& table, std::string_view invoice_record) {
  double sum = 0;
  // Eight packed amounts, fields 17 to 24.
  for (int f = kFirstDistributionAmount; f < kFirstDistributionAmount + 8; ++f) {
    sum += runtime::CVD(GetField(table, kInvoiceSlot, f, invoice_record));
  }
  return sum;
}

double ScanInvoiceDetail(runtime::RunTimeShareBlock& rt, const FieldTable& table, std::int32_t link,
                         std::string_view generation, InvoiceDetailTotals& totals, std::span<double> distribution,
                         int table_row) {
  totals = InvoiceDetailTotals{};
  // A row is eight pairs of account and amount, so its last subscript is table_row + 15: row 1 has
  // accounts at 1, 3 ... 15 and amounts at 2, 4 ... 16. A `table_row` of 0 means no distribution
  // is wanted.
  if (table_row != 0) runtime::CheckSubscript(table_row + 15, 0, static_cast<long>(distribution.size()) - 1);
  runtime::FileSlotEntry& slot = Select(rt, kDetailSlot);
  const std::string prefix = runtime::MKL(link);
  slot.SlotKeyNumber = 1;
  slot.SlotKey = prefix;
  Operate(rt, 1);
  // The search key is only the link, shorter than key 1: a line of this
  // invoice is found as a greater key (105) that begins with it. Nothing at
  // or after, or an exact find of a 4-byte key, means no lines.
  if (rt.StatusWord == kEndOfIndex || rt.StatusWord == 0) return 0;
  if (rt.StatusWord == kNotExact) {
    // A 105 may just as well stop on another invoice's line, which the prefix comparison turns
    // away.
    if (slot.SlotKeyNumber != 1 || slot.SlotKey == prefix || slot.SlotKey.compare(0, prefix.size(), prefix) != 0) {
      return 0;
    }
  } else {
    ErrorReport(rt);
  }

  double total = 0;
  // A check is counted when its number differs from the line before, so 101, 101, 102 count as
  // two. Starting from blanks keeps a first line without a number from counting.
  std::string previous_check(8, ' ');
  rt.StatusWord = 0;
  while (rt.StatusWord < kStartOfIndex && slot.SlotKey.compare(0, prefix.size(), prefix) == 0) {
    runtime::RecordRead(rt);
    ErrorReport(rt);
    // Refers to the slot's own record, so the fields are taken out before Operate moves on.
    const std::string& line = slot.SlotRecord;
    const std::string kind = GetField(table, kDetailSlot, dtl::kKind, line);
    const std::string check = GetField(table, kDetailSlot, dtl::kReference, line);
    const bool earlier = GetField(table, kDetailSlot, dtl::kGeneration, line) != generation;
    const double amount = Amount(table, dtl::kAmount, line);
    const double discount = Amount(table, dtl::kDiscount, line);
    // Only lines of status "A" and kind 4 or 5 count. A kind 4 line of 100 with discount 2 adds 98
    // to the total, 100 to `payments` and -2 to `payment_discounts`; a kind 5 line of 50 with
    // discount 1 adds 50 to the total and +1 to `credit_discounts`.
    if (GetField(table, kDetailSlot, dtl::kStatus, line) == "A" && (kind == "4" || kind == "5")) {
      total += amount;
      if (kind == "4") {
        total -= discount;
        totals.payments += amount;
        totals.payment_discounts -= discount;
        if (check != previous_check) ++totals.payment_checks;
        if (earlier) {
          totals.earlier_payments += amount;
          totals.earlier_payment_discounts -= discount;
        }
      } else {
        if (table_row != 0) {
          const double account = runtime::NumberValue(GetField(table, kDetailSlot, dtl::kAPAccount, line));
          for (int i = 0; i < 8; ++i) {
            // The account must already be in the row; an amount whose account is not there is not
            // distributed.
            if (distribution[table_row + 2 * i] == account) {
              distribution[table_row + 2 * i + 1] += amount;
              break;
            }
          }
        }
        totals.credits += amount;
        totals.credit_discounts += discount;
        if (check != previous_check) ++totals.credit_checks;
        if (earlier) totals.earlier_credits += amount;
      }
    }
    previous_check = check;
    Operate(rt, 2);
    if (rt.StatusWord > kEndOfIndex) ErrorReport(rt);
    if (rt.StatusWord == kEndOfIndex) {
      Operate(rt, 0);
      break;
    }
  }
  // Reaching the end of the index is a normal finish, so its status is not passed on. The early
  // returns above leave StatusWord as the search set it.
  rt.StatusWord = 0;
  return total;
}

std::string ScanDetailByDate(runtime::RunTimeShareBlock& rt, const FieldTable& table, std::int32_t& position,
                             std::int16_t key_number, CheckDetail& detail) {
  detail = CheckDetail{};
  detail.invoice.assign(23, ' ');
  detail.check.assign(8, ' ');
  detail.code = " ";
  detail.generation = "  ";
  runtime::FileSlotEntry& slot = Select(rt, kDetailSlot);
  slot.SlotKeyNumber = key_number;
  slot.SlotRecordPos = position;
  Operate(rt, 4);
  // Copied now because the slot will stand on a later key when the vendor is compared after the
  // loop.
  const std::string vendor = slot.SlotKey.substr(0, 6);
  std::string kind;
  // Text fields, date and `voided` are replaced on each turn and end up as the last line's, while
  // net, discount, count and account amounts accumulate. If the start itself fails, the loop is
  // skipped and the returned kind is empty.
  while (rt.StatusWord < kKeyChanged) {
    runtime::RecordRead(rt);
    ErrorReport(rt);
    const std::string& line = slot.SlotRecord;
    detail.voided = GetField(table, kDetailSlot, dtl::kStatus, line) == "D";
    kind = GetField(table, kDetailSlot, dtl::kKind, line);
    detail.invoice = GetField(table, kDetailSlot, dtl::kInvoice, line);
    detail.check = GetField(table, kDetailSlot, dtl::kReference, line);
    detail.date = runtime::CVI(GetField(table, kDetailSlot, dtl::kDate, line));
    detail.code = GetField(table, kDetailSlot, dtl::kCashCode, line);
    detail.generation = GetField(table, kDetailSlot, dtl::kGeneration, line);
    const double amount = Amount(table, dtl::kAmount, line);
    const double discount = Amount(table, dtl::kDiscount, line);
    // An amount of 100 with discount 2 adds 98 to `net`; the account amounts below take the full
    // 100.
    detail.net += amount - discount;
    detail.discount += discount;
    ++detail.count;
    const double account = runtime::NumberValue(GetField(table, kDetailSlot, dtl::kAPAccount, line));
    for (int i = 0; i < 8; ++i) {
      // Entries 0 to 7 are account numbers and 8 to 15 their amounts. The first 0 marks a free
      // entry, which a new account takes, so accounts appear in the order met.
      if (detail.accounts[i] == account || detail.accounts[i] == 0) {
        detail.accounts[i] = account;
        detail.accounts[8 + i] += amount;
        break;
      }
    }
    Operate(rt, 2);
    if (rt.StatusWord > kEndOfIndex) ErrorReport(rt);
  }
  const bool same_vendor = slot.SlotKey.compare(0, vendor.size(), vendor) == 0;
  // Where the next key's lines begin, ready to be passed in again, or 0 when the index has ended
  // or the next line is another vendor's.
  position = (rt.StatusWord < kStartOfIndex && slot.SlotKeyNumber == key_number && same_vendor)
                 ? slot.SlotRecordPos
                 : 0;
  return kind;
}

}  // namespace shared
