// Computed fields at run time: after the field values of a composite record
// are extracted, the query's add, subtract, multiply, divide and move
// statements are worked through in the order they were written, each result
// stored in its field scaled to the field's decimal places.
//
// What a caller may rely on:
// - Rounding is half away from zero on the first dropped digit; without it
//   the value is cut toward zero. A quotient keeps its further digits from
//   the remainder, so 1.0 / 3.0 into two places is 0.33, 7 / 2 into one
//   place 3.5.
// - A zero divisor gives 0; nothing is reported.
// - Adding or subtracting a constant to a field of a record part that the
//   current composite record lacks gives 0.
// - A moved text fills the result's buffer, blanks after it.
// - Statements of other kinds (calculate, conditions, value lists) leave
//   their result as it was.

#ifndef REPORTWRITER_RUN_COMPUTE_H_
#define REPORTWRITER_RUN_COMPUTE_H_

#include "reportwriter/design/reportmodel.h"
#include "reportwriter/foundation/amount.h"
#include "reportwriter/foundation/mainloop.h"

// Every computed field of the list, for the current composite record.
void evaluate_computed_fields(rw_program& p, report_model& m, const class1_list& list);

// shift > 0 multiplies a by 10 shift times, shift < 0 multiplies b -shift times.
void align_decimal_places(amount& a, amount& b, int shift);

// The value of the node's computation (with the remainder of a division)
// scaled to its result field's places and stored there.
void store_computed_result(int code, amount value, const class1_node& node, amount remainder);

// True when the field belongs to a record part missing from the current
// composite record.
bool operand_absent(rw_program& p, report_model& m, const field_node* field);

#endif  // REPORTWRITER_RUN_COMPUTE_H_
