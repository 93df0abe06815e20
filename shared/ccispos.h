// CCISPOS: is the point-of-sale add-on module installed for the company?
//
// The utilities program keeps, in the system directory, the supplemental
// company file SUPPCOMP.DAT: plain 34-character records from the first byte,
// no header. Positions 1-2 the add-on module's code ("PS" for point of
// sale), 3-4 the company code, 5-34 the module's data directory for that
// company. The purchase-order and invoicing programs only read it, once at
// start-up, and keep the answer.
//
// A caller may assume: every file of the file table is closed before and
// after the test (slots 1 and 2 are left named as the test used them); a
// missing or unreadable file is "not installed", with no message; the first
// record of the module and company counts; a record the file ends inside is
// not read.

#ifndef HTA_SHARED_CCISPOS_H_
#define HTA_SHARED_CCISPOS_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace runtime {
struct RunTimeShareBlock;
}

namespace shared {

inline constexpr std::string_view kSupplementalCompanyFile = "SUPPCOMP.DAT";
inline constexpr std::size_t kSupplementalCompanyRecordLength = 34;
inline constexpr std::string_view kPointOfSaleModule = "PS";

// -1 installed, 0 not. *directory := the matching record's directory
// without the blanks around it (left as it was when there is none).
std::int16_t PointOfSaleInstalled(runtime::RunTimeShareBlock& rt, std::string_view company_code,
                                  std::string* directory);

}  // namespace shared

#endif  // HTA_SHARED_CCISPOS_H_
