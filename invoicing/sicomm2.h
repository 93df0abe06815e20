// SICOMM2: the invoice format records and the invoice message record of the
// A/R options file (ARCOMP.D), the routines that read and write them, and
// the number padding of invoice printing.
//
// Each printed format ("I" standard, "S" service, "C" custom) is described
// by two records beside the options record "AR": the first holds the print
// switches (one flag per element of the form), the box character and the
// first labels; the second the other labels, the column headings, the
// spacing and the columns and decimals of the line band. "M1" holds the four
// lines of the invoice message.
//
// A caller may assume: every record is kOptionsRecordLength characters; a
// decoded record keeps its bytes (`raw`) and encoding writes only the named
// fields over them, so positions invoicing does not use survive a round
// trip byte for byte.

#ifndef HTA_INVOICING_SICOMM2_H_
#define HTA_INVOICING_SICOMM2_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "invoicing/si_state.h"

namespace invoicing {

inline constexpr std::size_t kFormatRecordLength = kAROptionsLength;
inline constexpr std::string_view kMessageRecordKey = "M1";
inline constexpr int kFormatFlagCount = 54;
inline constexpr int kMessageLines = 4;
inline constexpr std::size_t kMessageLineLength = 45;

// The print switches of the first format record, in their order from
// position 3 (two bytes each). The even ones from kBox on switch a label or
// another element of the form; the one after each switches its value.
namespace fmt {
enum Flag : int {
  kUnused = 0, kCompany, kBox, kTitle, kInvoiceNumberLabel, kInvoiceNumber, kDateLabel, kInvoiceDate,
  kPageLabel, kPageNumber, kSoldToLabels, kSoldTo, kShipToLabels, kShipTo, kShipDateLabel, kShipDate,
  kShipViaLabel, kShipVia, kDueDateLabel, kDueDate, kTermsLabel, kTerms, kCustomerIdLabel, kCustomerId,
  kPONumberLabel, kPONumber, kPODateLabel, kPODate, kJobOrderLabel, kJobOrder, kSalesmanLabel, kSalesman,
  kHeading1, kItemId, kHeading2, kQuantityOrdered, kHeading3, kQuantityShipped, kHeading4, kUnit,
  kHeading5, kUnitPrice, kHeading6, kAmount, kHeading7, kTaxable, kNetLabel, kNet, kTaxLabel, kTax,
  kPaymentsLabel, kPayments, kTotalLabel, kTotal,
};
}  // namespace fmt

struct InvoiceFormatRecord1 {
  std::string raw;
  std::string Key;                                // 1-2: "I0", "I2", "I4"
  std::array<std::int16_t, kFormatFlagCount> Flags{};  // 3-110: -1 on, 0 off
  char BoxCharacter = ' ';                        // 138
  std::string InvoiceNumberLabel;                 // 139-155
  std::string DateLabel;                          // 156-172
  std::string PageLabel;                          // 173-189
  std::array<std::string, 2> SoldToLabel;         // 190-203, 7 each
  std::array<std::string, 2> ShipToLabel;         // 204-217
  std::string ShipViaLabel;                       // 218-230
  std::string ShipDateLabel;                      // 231-243
  bool On(fmt::Flag f) const { return Flags[static_cast<std::size_t>(f)] != 0; }
};
InvoiceFormatRecord1 DecodeFormatRecord1(std::string_view record);
std::string EncodeFormatRecord1(const InvoiceFormatRecord1& record);

inline constexpr int kColumnHeadings = 7;
inline constexpr std::array<std::size_t, kColumnHeadings> kColumnHeadingLengths = {18, 12, 13, 6, 13, 14, 3};

struct InvoiceFormatRecord2 {
  std::string raw;
  std::string Key;                 // 1-2: "I1", "I3", "I5"
  std::string DueDateLabel;        // 3-15
  std::string TermsLabel;          // 16-28
  std::string CustomerIdLabel;     // 29-44
  std::string PONumberLabel;       // 45-60
  std::string PODateLabel;         // 61-76
  std::string JobOrderLabel;       // 77-92
  std::string SalesmanLabel;       // 93-108
  std::array<std::string, kColumnHeadings> Headings;  // 109-187
  std::string NetLabel;            // 188-204
  std::string TaxLabel;            // 205-221
  std::string PaymentsLabel;       // 222-238
  std::string TotalLabel;          // 239-255
  std::int16_t LineSpacing = 0;    // 256-257: blank lines before a detail line (not the page's first)
  std::int16_t CommentSpacing = 0; // 258-259: the same before a comment line
  std::int16_t FloatingFooter = 0; // 260-261: 0 the totals at the foot of the page
  std::int16_t DescriptionColumn = 0;  // 262-263: format "C"; 0 none
  std::int16_t DiscountColumn = 0;     // 264-265: 0 no discount line
  std::int16_t SerialColumn = 0;       // 266-267: 0 or less none
  std::int16_t BackorderColumn = 0;    // 268-269: 0 or less none
  std::int16_t CommentColumn = 0;      // 270-271: format "C"; 0 comments not printed
  std::int16_t PriceDecimals = 0;      // 272-273
  std::int16_t OrderedDecimals = 0;    // 274-275: also the backordered quantity
  std::int16_t ShippedDecimals = 0;    // 276-277
};
InvoiceFormatRecord2 DecodeFormatRecord2(std::string_view record);
std::string EncodeFormatRecord2(const InvoiceFormatRecord2& record);

struct InvoiceMessageRecord {
  std::string raw;
  std::array<std::string, kMessageLines> Lines;  // 3-47, 48-92, 93-137, 138-182
  bool AnyLine() const;
};
InvoiceMessageRecord DecodeMessageRecord(std::string_view record);
std::string EncodeMessageRecord(const InvoiceMessageRecord& record);

// Reads (save false) or writes (save true) the record whose key is the first
// two characters of `record`, on key 1 of the options file (si.slot.Options).
// A key of two blanks or two characters of code 0 does nothing: 0. Saving
// rewrites a found record and adds a missing one; reading a missing one
// leaves the key followed by blanks. Otherwise -1. A file error leaves
// StatusWord as the file service left it.
std::int16_t FormatRecordIO(SIState& si, std::string& record, bool save);
// The message record: the key becomes "M1".
std::int16_t MessageRecordIO(SIState& si, std::string& record, bool save);

// The two records of a format number: 1 and 4 "I0"/"I1", 2 "I4"/"I5",
// 3 "I2"/"I3"; any other number (or skip) leaves both as they are.
void LoadInvoiceFormat(SIState& si, std::int16_t format_number, std::string& record1, std::string& record2,
                       bool skip);
// The format number of a format letter: "I" 1, "S" 2, any other 3.
std::int16_t FormatNumberOf(char letter);

// The digits of n padded on the left to `width` with blanks (blank fill) or
// "0", then cut to its last `width` characters: (7, 2, true) " 7",
// (7, 3, false) "007", (123, 2, true) "23".
std::string PadNumber(std::int32_t n, std::size_t width, bool blank_fill);

}  // namespace invoicing

#endif  // HTA_INVOICING_SICOMM2_H_
