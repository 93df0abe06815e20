// The accounts payable record writers: invoice detail lines with all their
// keys, G/L transfer records, job-cost transfer records, and the running
// amounts of a vendor.
//
// The writers add through the file table (slots 7 detail, 8 job-cost
// transfers, 10 G/L transfers) and send any failure to ErrorReport
// (aplib.h), which does not return: a caller may assume that a writer that
// returns has written everything it names.

#ifndef HTA_SHARED_APLIB_WRITERS_H_
#define HTA_SHARED_APLIB_WRITERS_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "shared/aplib_fields.h"

namespace runtime {
struct RunTimeShareBlock;
}

namespace shared {

// Adds the detail line `record` (slot 7 layout) through slot `file` with its
// keys: key 1 = the line's link + YYMMDD of `date`; key 2 = vendor + kind +
// check + code; key 3 = vendor + YYMMDD of `date` + kind + check; for a
// payment (kind "4") also key 4 = code + check + status + YYMMDD of the
// line's own date + vendor. vendor is cut or blank-padded to 6 characters and
// check to 8, the lengths the keys hold.
void WriteDetailRecord(runtime::RunTimeShareBlock& rt, const FieldTable& table, int file, const std::string& record,
                       std::string_view vendor, std::int16_t date, std::string_view check);

// The keys WriteDetailRecord gives `record`: element k - 1 is key k; the
// fourth is empty for a line that is not a payment.
std::array<std::string, 4> DetailRecordKeys(const FieldTable& table, const std::string& record,
                                            std::string_view vendor, std::int16_t date, std::string_view check);

// The 50-character G/L transfer record: the account right-aligned in 6
// places, "A", reference (8), date, description (25), amount.
std::string GLTransferRecord(std::int32_t account, std::string_view reference, std::int16_t date,
                             std::string_view description, double amount);

// Adds GLTransferRecord(...) to slot 10, keyed by its first 6 characters.
void AddGLTransfer(runtime::RunTimeShareBlock& rt, std::int32_t account, std::string_view reference,
                   std::int16_t date, std::string_view description, double amount);

// Adds the 67-character job-cost transfer record to slot 8: vendor (6),
// invoice (23), link (the invoice's record position), job (6), phase (2),
// cost code (6), date, amount, "A", kind (1), reference (8); key 1 = vendor
// + invoice + kind + reference.
void AddJobCostTransfer(runtime::RunTimeShareBlock& rt, std::string_view vendor, std::string_view invoice,
                        std::string_view kind, std::string_view reference, std::int32_t link, std::string_view job,
                        std::string_view phase, std::string_view cost_code, std::int16_t date, double amount);

// The job-cost transfer record AddJobCostTransfer adds, and its key 1.
struct JobCostTransfer {
  std::string record;
  std::string key;
};
JobCostTransfer JobCostTransferRecord(std::string_view vendor, std::string_view invoice, std::string_view kind,
                                      std::string_view reference, std::int32_t link, std::string_view job,
                                      std::string_view phase, std::string_view cost_code, std::int16_t date,
                                      double amount);

// Updates the running amounts of a vendor record in place, every new value
// rounded to cents: when `full`, field 8 and 25 += a, field 9 and 26 += b - d,
// field 18 -= c; always field 10 += a - b. The caller rewrites the record.
void UpdateVendorAmounts(const FieldTable& table, std::string& vendor_record, double a, double b, double c, double d,
                         bool full);

}  // namespace shared

#endif  // HTA_SHARED_APLIB_WRITERS_H_
