/*
 * Works a list of statements for the current composite record and leaves each outcome in the
 * statement's result field. Amounts are whole numbers with an implied count of decimal places, so
 * 1.25 is held as 125. evaluate_computed_fields copies the operands and picks the operation;
 * store_computed_result then brings the raw value to the result's places. Results go straight into
 * field nodes that later statements may read, so the list order matters.
 */
#include "reportwriter/run/compute.h"

#include <algorithm>

#include "reportwriter/design/computestmt.h"
#include "reportwriter/foundation/textutil.h"
#include "reportwriter/run/fieldlocate.h"

namespace {

bool IsNegative(const amount& a) { return amount_is_negative(a); }

// The magnitude moved away from zero by `more`, the sign kept.
void AddToMagnitude(amount& v, std::uint64_t more) {
  v = make_amount(IsNegative(v), amount_magnitude(v) + more);
}

// A constant added to or subtracted from a value of a missing record part
// gives no value.
bool ConstantBesideAnAbsentPart(rw_program& p, report_model& m, const class1_node& n) {
  if (n.code != kComputeAdd && n.code != kComputeSubtract) return false;
  // With both of these set, the missing-part rule is off and the arithmetic runs on whatever
  // values the fields hold.
  if (m.complex_view_flag != 0 && m.sorted_file_valid != 0) return false;
  const bool literal = (n.operand1 != nullptr && n.operand1->value_kind == kValueNumberLiteral) ||
                       (n.operand2 != nullptr && n.operand2->value_kind == kValueNumberLiteral);
  return literal && (operand_absent(p, m, n.operand1) || operand_absent(p, m, n.operand2));
}

void MoveText(rw_program& p, report_model& m, const class1_node& n) {
  field_node& r = *n.result;
  if (!r.text_value) return;
  std::string& buffer = *r.text_value;
  // Blanking first keeps the tail of an earlier, longer text from showing behind a shorter one.
  std::fill(buffer.begin(), buffer.end(), ' ');
  const field_node& a = *n.operand1;
  std::string text;
  int length = 0;
  if (a.value_kind == kValueTextLiteral) {
    if (a.text_value) text = *a.text_value;
    length = std::min<int>(a.length, static_cast<int>(text.size()));
  } else {
    length = field_value_text(p, m, a, text);
  }
  // A negative length counts as 0 and leaves the field blank; a text longer than the buffer is
  // cut, as the buffer keeps its size.
  std::copy_n(text.begin(), std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)), buffer.size()),
              buffer.begin());
}

bool IsText(const field_node& f) { return f.value_kind == kValueText || f.value_kind == kValueTextLiteral; }

}  // namespace

// Only one side is scaled: with a = 125 (1.25) and b = 25 (2.5), a shift of -1 makes b 250, and
// the sum is 375.
void align_decimal_places(amount& a, amount& b, int shift) {
  for (; shift > 0; --shift) amount_mul10(a);
  for (; shift < 0; ++shift) amount_mul10(b);
}

bool operand_absent(rw_program& p, report_model& m, const field_node* field) {
  if (field == nullptr || field->record_number == 0) return false;
  if (!field_is_file_field(field->owning_file, field->value_kind, field->date_storage_code, field->data_type))
    return false;
  const file_node& file = *find_run_file(p, file_chain_head(m), field->owning_file);
  for (const r_node& r : file.records)
    if (r.record_number == field->record_number) return r.present == 0;
  // A record number the file does not list counts as present.
  return false;
}

void store_computed_result(int code, amount v, const class1_node& n, amount remainder) {
  const int computed = code == kComputeDivide ? n.decimal_shift : n.result_decimals;
  const int wanted = n.result->decimal_places;
  const bool rounding = n.rounding != 0;
  const std::uint64_t divisor =
      code == kComputeDivide && n.operand2 != nullptr ? amount_magnitude(n.operand2->value) : 0;
  if (wanted > computed) {
    for (int i = computed; i < wanted; ++i) amount_mul10(v);
    if (code == kComputeDivide && divisor != 0) {
      // The quotient's further digits, from the remainder.
      std::uint64_t rest = amount_magnitude(remainder);
      // One digit more than wanted is worked out when rounding. For 7 / 2 into one place, v is 30
      // and the remainder 1 becomes 100; 100 / 2 = 50, the last digit 0 is dropped, and 5 is added
      // to give 35.
      for (int i = computed; i < wanted + (rounding ? 1 : 0); ++i) rest *= 10;
      rest /= divisor;
      if (rounding) {
        const std::uint64_t last = rest % 10;
        rest = rest / 10 + (last >= 5 ? 1 : 0);
      }
      // Adding as a number lets a rounding carry through: 1999 / 1000 into two places is 100 + 100
      // = 200. The sign comes from v.
      AddToMagnitude(v, rest);
    }
  } else if (wanted == computed) {
    // The first digit beyond the quotient decides: 2 / 3 leaves remainder 2, and 20 / 3 = 6 rounds
    // 0 up to 1.
    if (code == kComputeDivide && rounding && divisor != 0 && amount_magnitude(remainder) * 10 / divisor >= 5)
      AddToMagnitude(v, 1);
  } else {
    int last = 0;
    // After the loop, last holds the highest dropped digit, so rounding happens once: 12349 cut by
    // two places drops 9, then 4, and stays 123.
    for (int i = wanted; i < computed; ++i) last = amount_div10(v);
    if (rounding && last >= 5) AddToMagnitude(v, 1);
  }
  n.result->value = v;
}

void evaluate_computed_fields(rw_program& p, report_model& m, const class1_list& list) {
  for (const auto& node : list) {
    const class1_node& n = *node;
    if (n.result == nullptr || n.operand1 == nullptr) continue;
    if (ConstantBesideAnAbsentPart(p, m, n)) {
      n.result->value = make_amount(false, 0);
      continue;
    }
    // Copies, so that aligning the places does not alter fields which later statements may read
    // again.
    amount a = n.operand1->value;
    amount b = n.operand2 != nullptr ? n.operand2->value : make_amount(false, 0);
    amount v{};
    switch (n.code) {
      case kComputeAdd:
        align_decimal_places(a, b, n.decimal_shift);
        amount_add(a, b, v);
        store_computed_result(n.code, v, n, {});
        break;
      case kComputeSubtract:
        align_decimal_places(a, b, n.decimal_shift);
        amount_sub(a, b, v);  // operand 2 minus operand 1
        store_computed_result(n.code, v, n, {});
        break;
      case kComputeMultiply:
        // No alignment is needed, as the places of a product add up: 105 x 25 = 2625 is 1.05 x 2.5
        // in three places.
        amount_mul(a, b, v);
        store_computed_result(n.code, v, n, {});
        break;
      case kComputeDivide: {
        amount rest{};
        // Operand 2 is passed first here and is also what store_computed_result takes as the
        // divisor.
        amount_divmod(b, a, v, rest);
        store_computed_result(n.code, v, n, rest);
        break;
      }
      case kComputeMove:
        if (IsText(*n.operand1)) {
          MoveText(p, m, n);
        } else {
          store_computed_result(n.code, a, n, {});
        }
        break;
      default:
        break;  // calculate, conditions and value lists are not worked here
    }
  }
}
