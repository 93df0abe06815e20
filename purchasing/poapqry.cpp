// POAPQRY: the entry of the vendor query.

#include "purchasing/poapqry.h"

#include "purchasing/apquery.h"
#include "purchasing/poaplib.h"
#include "runtime/chaining.h"
#include "runtime/file_services.h"
#include "runtime/numbers.h"
#include "runtime/share_block.h"
#include "shared/ap_field_numbers.h"
#include "shared/aplib_fields.h"
#include "shared/suite_conventions.h"

namespace purchasing {

void QueryPayablesVendors(POState& po) {
  runtime::RunTimeShareBlock& rt = po.rt;
  runtime::SetHelpFiles(rt, "APHELP", "APERROR");
  po.MenuReturnFlagPO = po.MenuReturnFlag.substr(0, 1);
  VendorQuery q(po);
  shared::DefineFieldsFile2(rt, q.fields);
  shared::DefineFieldsFile7(rt, q.fields);
  shared::DefineFieldsFile3(rt, q.fields);
  shared::DefineFieldsFile6(rt, q.fields);
  OpenPayablesFiles(po, q.ap);
  if (rt.StatusWord != 0) return;

  // The options the query reads: the generation offer (keep history), the
  // current generation, the cash accounts of the printed payment lines and
  // the vendor list's layout.
  if (shared::ReadRecordByKey(rt, 2, "AP", q.options) != 0) {
    // Another program removed the record after the opening read it.
    ShowPOMessage(po, "Cannot read Accounts Payable Options file for " + po.CompanyCode);
    rt.InputKeyCode = rt.KeyCodeTable[37];
    rt.StatusWord = -1;
    ProgramSwitchPO(po);
    return;
  }
  q.generations_offered = shared::GetField(q.fields, 2, shared::opt::kKeepHistory, q.options) == "Y";
  q.current_generation =
      static_cast<int>(runtime::NumberValue(shared::GetField(q.fields, 2, shared::opt::kGeneration, q.options)));
  for (int k = 1; k <= 9; ++k) {
    q.cash_accounts[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(
        runtime::NumberValue(shared::GetField(q.fields, 2, shared::opt::kFirstCashAccount + k - 1, q.options)));
  }
  QueryVendors(q);
  runtime::SetHelpFiles(rt, "POHELP", "POERROR");
}

}  // namespace purchasing
