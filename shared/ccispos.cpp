/*
 * Looks through the supplemental company file in slot 1, record by record from number 1, until one
 * starts with the module and company code, a read fails or a record comes up short.
 */
#include "shared/ccispos.h"

#include "runtime/file_table.h"
#include "runtime/share_block.h"
#include "runtime/text.h"

namespace shared {

std::int16_t PointOfSaleInstalled(runtime::RunTimeShareBlock& rt, std::string_view company_code,
                                  std::string* directory) {
  runtime::CloseFiles(rt);
  rt.Files.slots[1] = {std::string(kSupplementalCompanyFile), "Supplemental Company file.", runtime::open_mode::kPositional};
  rt.Files.slots[2] = runtime::FileSlotEntry{};
  if (runtime::OpenNamedFile(rt).status != 0) return 0;
  // For company "01" this is "PS01", compared with positions 1 to 4.
  const std::string wanted = std::string(kPointOfSaleModule) + std::string(company_code);
  std::int16_t result = 0;
  std::string record;
  for (std::int32_t number = 1;; ++number) {
    runtime::RecordReadAt(rt, rt.Files.slots[1].SlotHandle, number,
                          static_cast<std::int32_t>(kSupplementalCompanyRecordLength), record);
    if (rt.StatusWord != 0 || record.size() < kSupplementalCompanyRecordLength) break;
    if (record.compare(0, wanted.size(), wanted) == 0) {
      *directory = runtime::TrimBlanks(std::string_view(record).substr(4, 30));
      result = -1;
      break;
    }
  }
  runtime::CloseFiles(rt);
  // The search commonly ends on a failed read, whose status must not reach the caller.
  rt.StatusWord = 0;
  return result;
}

}  // namespace shared
