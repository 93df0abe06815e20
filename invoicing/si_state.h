// The program-wide values of the invoicing program: what the driver takes
// from the hand-over block, what the file-set routine fills from the
// company, options and printer records, the values the driver sets for the
// invoicing modules, and the values of the A/R and invoicing library.
//
// One SIState lives for the whole run of the program; every module of the
// program works on it.

#ifndef HTA_INVOICING_SI_STATE_H_
#define HTA_INVOICING_SI_STATE_H_

#include <array>
#include <cstdint>
#include <string>

#include "invoicing/si_records.h"
#include "platform/semaphore/semaphore.h"
#include "shared/initerr.h"
#include "shared/suite_conventions.h"

namespace runtime {
struct RunTimeShareBlock;
}

namespace invoicing {

// The kinds of invoices the file set is opened for.
namespace invoice_kind {
inline constexpr std::int16_t kProcessRepeating = 0;
inline constexpr std::int16_t kCurrent = 1;
inline constexpr std::int16_t kEnterRepeating = 2;
inline constexpr std::int16_t kListRepeating = 3;
}  // namespace invoice_kind

struct SIState {
  explicit SIState(runtime::RunTimeShareBlock& share) : rt(share) {}
  runtime::RunTimeShareBlock& rt;
  shared::ModuleKeys keys;

  // From the hand-over block.
  std::string RunDate;
  std::string CompanyCode;
  std::string ModulePrefix = "SI";
  std::int16_t ProgramGroup = 0;
  std::int16_t TaskNumber = 0;
  std::string MenuReturnFlag;
  std::string RunTimeFlag;
  std::string TerminalId;
  std::string MultiUserFlag;
  std::string DataPath;

  // From the company record.
  std::string CompanyName;
  std::array<std::string, 3> CompanyAddress;
  std::int16_t AccountLength = 0;
  std::string Company104, Company105;
  std::string ModuleStatus = std::string(shared::kModuleCount, 'N');  // module k at [k - 1]
  std::array<std::string, shared::kModuleCount> ModulePaths;
  std::string ModuleTitle = "Invoicing";

  // From the options records.
  AROptions Options;
  std::string MenuReturnValue;  // A/R options position 242
  std::string ReportFlags = std::string(20, 'N');
  std::string PrinterFlags = std::string(20, ' ');
  std::string INGeneration;
  char DefaultCosting = ' ';
  std::string APGeneration;

  // Set by the driver for the file-set routine and the invoicing modules.
  std::int16_t InvoiceKind = invoice_kind::kCurrent;
  std::int16_t ProcessOption = 0;
  std::string DocumentTitle = "INVOICE";
  std::int16_t DocumentDate = kNoDate;
  std::int16_t OptionsOpenMode = 6;
  std::int16_t InventoryOpenMode = 6;
  bool PointOfSaleFlag = false;
  std::string PointOfSaleDirectory;
  bool CheckOnlyPass = false;

  // The slots of the opened set (0 = not opened).
  struct Slots {
    int Options = 0, Printer = 0, Customers = 0, Tax = 0, Distribution = 0, Transactions = 0, ShipTo = 0,
        SupplementalCustomers = 0, Headers = 0, Details = 0, RepeatingHeaders = 0, RepeatingDetails = 0,
        InventoryOptions = 0, Items = 0, Serials = 0, Costing = 0, ExtendedDescriptions = 0, Tracking = 0,
        SupplementalMaster = 0, Vendors = 0, Company = 0;
  } slot;

  // The library's values.
  std::string CurrentCustomerId;
  std::string CurrentShipToId;
  std::string CurrentTransactionType;
  std::string CurrentProductCode = " ";
  std::string CurrentItemId;
  char CurrentItemClass = 'P';  // "P" stocked, "S" service, blank non-stocked
  std::int16_t RecordFoundFlag = 0;
  std::int16_t PickListRows = 12;
  // First and second G/L account of the "ST ", "CO " and "CI " records.
  std::array<std::array<std::string, 2>, 3> SalesTaxAccounts;
  semaphore::Handle KeptSemaphore = semaphore::kNoHandle;

  // Invoice printing: -1 once a print run printed an invoice's header.
  std::int16_t InvoicePrintedFlag = 0;

  const std::string& PathOf(int module) const { return ModulePaths[static_cast<std::size_t>(module - 1)]; }
  char StatusOf(int module) const { return ModuleStatus[static_cast<std::size_t>(module - 1)]; }
  // The A/R files' data path: invoicing keeps its files with A/R's.
  const std::string& ARPath() const { return PathOf(shared::module::kAR); }
};

// Takes the hand-over block's values into `si`.
void TakeHandOverValues(SIState& si);

}  // namespace invoicing

#endif  // HTA_INVOICING_SI_STATE_H_
