// The field numbers of the accounts payable records, as the field table
// (aplib_fields.h) numbers them: one name per field that the programs read or
// write, so that every module cuts a record the same way.
//
// Slot numbers are those of the AP file set (vendors 3, invoices 6, detail
// 7); the temporary check file (slot 9) holds records of the detail layout.

#ifndef HTA_SHARED_AP_FIELD_NUMBERS_H_
#define HTA_SHARED_AP_FIELD_NUMBERS_H_

namespace shared {

// File slots of the accounts payable file set.
inline constexpr int kVendorSlot = 3;
inline constexpr int kAddressSlot = 4;  // the vendors' alternate (remittance) addresses
inline constexpr int kInvoiceSlot = 6;
inline constexpr int kDetailSlot = 7;
inline constexpr int kJobCostTransferSlot = 8;
inline constexpr int kGLTransferSlot = 10;

// AP options record (slot 2, key "AP").
namespace opt {
inline constexpr int kReturnFlag = 4;        // "N": the AP menu after each task
inline constexpr int kVoidAllowed = 5;       // "N": checks may not be voided
inline constexpr int kKeepHistory = 7;
inline constexpr int kGeneration = 8;        // data generation code, 2 digits
inline constexpr int kPeriod = 9;            // current AP period, 2 digits
inline constexpr int kUsesGL = 10;
inline constexpr int kUsesJobCost = 11;
inline constexpr int kPreprintedStubs = 12;
inline constexpr int kCompanyOnCheck = 13;
inline constexpr int kDiscountAccount = 14;  // G/L account of discounts taken
inline constexpr int kFirstAPAccount = 17;   // A/P accounts 1-9: fields 17-25
inline constexpr int kFirstCashAccount = 26; // cash accounts 1-9: fields 26-34
inline constexpr int kJournalOption = 35;
inline constexpr int kCommentsOnStub = 37;
}  // namespace opt

// Vendor record (slot 3).
namespace vend {
inline constexpr int kId = 1;
inline constexpr int kName = 2;
inline constexpr int kAddress1 = 3;          // address lines 3-5
inline constexpr int kCalendarPurchases = 8;
inline constexpr int kCalendarPayments = 9;
inline constexpr int kBalance = 10;          // current balance owed
inline constexpr int kLastCheckNumber = 11;  // 8 digits
inline constexpr int kLastCheckDate = 12;
inline constexpr int kLastCheckAmount = 13;
inline constexpr int kPaymentDate = 14;
inline constexpr int kSelectionDiscounts = 15;
inline constexpr int kMarked = 16;           // gross marked to pay
inline constexpr int kCreditApplied = 17;    // open credit applied in the selection
inline constexpr int kOpenCredit = 18;       // negative
inline constexpr int kDistributionAccount = 24;
inline constexpr int kFiscalPurchases = 25;
inline constexpr int kFiscalPayments = 26;
inline constexpr int kCarryOver = 27;        // "N": kept through every period close
}  // namespace vend

// Vendor alternate address record (slot 4, key the vendor ID).
namespace addr {
inline constexpr int kId = 1;
inline constexpr int kLine1 = 2;  // address lines 2-4, then the short field 5
}  // namespace addr

// Invoice record (slot 6).
namespace inv {
inline constexpr int kVendor = 1;
inline constexpr int kNumber = 2;
inline constexpr int kDate = 3;
inline constexpr int kType = 4;              // "1", "2", "3" credit memo
inline constexpr int kGross = 5;
inline constexpr int kDueDate = 6;
inline constexpr int kDiscount = 7;          // discount offered
inline constexpr int kDiscountDate = 8;
inline constexpr int kFirstAccount = 9;      // distribution accounts 9-16
inline constexpr int kFirstAmount = 17;      // distribution amounts 17-24
inline constexpr int kAPCode = 25;
inline constexpr int kCashCode = 26;
inline constexpr int kSelectionDate = 27;
inline constexpr int kAmountToPay = 28;
inline constexpr int kDiscountTaken = 29;
inline constexpr int kComment = 30;
inline constexpr int kDate34 = 34;
inline constexpr int kGeneration = 35;
inline constexpr int kOwnPosition = 36;
inline constexpr int kOverpaymentFlag = 38;  // "Y" on both overpayment documents
inline constexpr int kOrigin = 39;           // "O": made by an overpayment adjustment
}  // namespace inv

// Invoice detail record (slot 7), also the check file's records (slot 9).
namespace dtl {
inline constexpr int kVendor = 1;
inline constexpr int kInvoice = 2;
inline constexpr int kLink = 3;              // record position of the invoice
inline constexpr int kKind = 4;              // "4" payment, "5" credit applied
inline constexpr int kStatus = 5;            // "A" active, "D" voided, "U" updated (check file)
inline constexpr int kReference = 6;         // the check number of a payment
inline constexpr int kDate = 7;              // check date
inline constexpr int kAmount = 8;            // a payment's amount is negative
inline constexpr int kAPAccount = 9;
inline constexpr int kCashCode = 10;
inline constexpr int kDiscount = 11;
inline constexpr int kDate12 = 12;
inline constexpr int kGeneration = 13;
inline constexpr int kInvoiceType = 14;
inline constexpr int kReconciled = 15;       // "Y": may no longer be voided
}  // namespace dtl

}  // namespace shared

#endif  // HTA_SHARED_AP_FIELD_NUMBERS_H_
