// SIFMTBOX: the short dialogue before invoices are printed: whether a
// customer who wants no printed invoices gets one anyway, the output, the
// invoice messages, the format ("I" standard, "S" service, "C" custom), and
// the offer of an alignment guide to line up pre-printed forms.
//
// The wording and rows depend on the task of the hand-over block: invoice
// entry (group 2, task 3) asks for the output itself and offers the guide
// through AlignmentGuidePrompt before invoices are entered; group 3, task 1
// shows the format chosen and offers the guide inside the box.

#ifndef HTA_INVOICING_SIFMTBOX_H_
#define HTA_INVOICING_SIFMTBOX_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "invoicing/si_state.h"

namespace invoicing {

inline constexpr std::int16_t kBoxGoOn = 4;
inline constexpr std::int16_t kBoxBack = 1;

// The whole dialogue: 4 when printing may go on, 1 when the user backed out.
// Invoice entry prints only on 4 with print_anyway set.
std::int16_t FormatBox(SIState& si, std::int16_t& print_anyway, std::string_view customer_id,
                       std::int16_t& message_answer, char& format_letter, std::int16_t row_flag);

// The alignment guide offered until the user says No: 4, or 1 when the
// question was left with a special key.
std::int16_t AlignmentGuidePrompt(SIState& si, char& format_letter, std::int16_t row_flag);

std::int16_t CustomerPrintCheck(SIState& si, std::int16_t& print_anyway, std::string_view customer_id);
std::int16_t InvoiceMessageQuestion(SIState& si, std::int16_t& message_answer, std::int16_t row_flag);
std::int16_t FormatMenu(SIState& si, char& format_letter);

}  // namespace invoicing

#endif  // HTA_INVOICING_SIFMTBOX_H_
