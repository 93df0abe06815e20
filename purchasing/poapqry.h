// POAPQRY: the entry of the vendor query, task 6 of PODUTY2 ("V - Query
// A/P Vendors" of the PO menu): the field tables of the accounts payable
// files, their file set (OpenPayablesFiles) and the query (apquery.h).
//
// A caller may assume: the task ends in the PO menu, or returns with a
// non-zero StatusWord after its file set could not be opened (the failure
// has been shown and the PO menu has run).

#ifndef HTA_PURCHASING_POAPQRY_H_
#define HTA_PURCHASING_POAPQRY_H_

#include "purchasing/pocommon.h"

namespace purchasing {

void QueryPayablesVendors(POState& po);

}  // namespace purchasing

#endif  // HTA_PURCHASING_POAPQRY_H_
