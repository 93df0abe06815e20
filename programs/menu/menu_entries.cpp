/*
 * Holds the menu's modules and tasks as two constant tables and gives read access to them, either
 * whole as spans or one row at a time by key. The main menu walks the spans to build its lists and
 * keeps the addresses of the rows it shows, then fills the hand-over block and picks the program
 * to start from the chosen row. A typed group and task reach the same rows through a lookup
 * instead. The two tables are tied together only by the module prefix. Nothing here is changed at
 * run time, so no call has to come before another.
 */
#include "programs/menu/menu_entries.h"

#include <array>

#include "shared/suite_conventions.h"

namespace menu {

namespace {

// The order of the rows is the order of the module menu. A row with a non-zero index is shown only
// when the company record has status Y at that index, and the same index later finds the module's
// data path. UT has index 0, so it is shown for every company, and its tasks start with an empty
// data path in the hand-over block. The prefix must match the first column of the task table
// exactly, or the module's menu would hold nothing but the item for typing a group and task.
constexpr auto kModules = std::to_array<ModuleInfo>({
    {"AP", shared::module::kAP, "Accounts Payable"},
    {"AR", shared::module::kAR, "Accounts Receivable"},
    {"SI", shared::module::kSI, "Sales Invoicing"},
    {"PR", shared::module::kPR, "Payroll"},
    {"FA", shared::module::kFA, "Fixed Assets"},
    {"JC", shared::module::kJC, "Job Cost"},
    {"PO", shared::module::kPO, "Purchase Order"},
    {"UT", 0, "System Utilities"},
});

// Within a module the order of the rows is the order on screen, but group and task are keys, not
// positions: FA group 4 starts at task 5 and UT at task 5. The block carries them as two digits
// each, so group 2, task 10 goes over as 0210, and both must stay within 0 to 99. The first five
// characters of a title are the hot key part and are cut off for the hand-over: " M - Maintain
// Vendors " arrives as "Maintain Vendors", centred in 36. The array takes its size from the rows,
// so a new one needs no count changed.
constexpr auto kEntries = std::to_array<MenuEntry>({
    {"AP", 1, 1, " M - Maintain Vendors ", "APKEEP.RTM", false},
    {"AP", 1, 2, " A - Maintain Auto Invoices ", "APKEEP.RTM", false},
    {"AP", 1, 3, " O - Maintain Accounts Payable Options ", "APKEEP.RTM", false},
    {"AP", 2, 1, " Q - Query Vendors ", "APDUTY1.RTM", false},
    {"AP", 2, 2, " E - Enter Invoices ", "APDUTY1.RTM", false},
    {"AP", 2, 3, " R - Enter Credits ", "APDUTY1.RTM", false},
    {"AP", 2, 4, " D - Delete Invoices ", "APDUTY1.RTM", false},
    {"AP", 2, 5, " S - Select Invoices For Payment ", "APDUTY2.RTM", false},
    {"AP", 2, 6, " H - Print Pre-Check Register ", "APDUTY2.RTM", false},
    {"AP", 2, 7, " P - Print A/P Checks ", "APDUTY2.RTM", false},
    {"AP", 2, 8, " K - Print Check Register ", "APDUTY2.RTM", false},
    {"AP", 2, 9, " U - Update A/P Checks ", "APDUTY2.RTM", false},
    {"AP", 2, 10, " V - Void Checks ", "APDUTY2.RTM", false},
    {"AP", 2, 11, " J - Create G/L Journal Entries ", "APDUTY2.RTM", false},
    {"AP", 2, 12, " C - Close Current Period ", "APDUTY2.RTM", false},
    {"AP", 3, 1, " I - Open Invoices Report ", "APSUMS.RTM", false},
    {"AP", 3, 2, " X - Cash Requirements Report ", "APSUMS.RTM", false},
    {"AP", 3, 3, " T - Transaction Register ", "APSUMS.RTM", false},
    {"AP", 3, 4, " G - Ageing Report ", "APSUMS.RTM", false},
    {"AP", 3, 5, " Y - Monthly Check Register ", "APSUMS.RTM", false},
    {"AP", 3, 6, " 1 - Print 1099s ", "APSUMS.RTM", false},
    {"AP", 3, 7, " 2 - 1099 Magnetic Media ", "APSUMS.RTM", false},
    {"AP", 3, 8, " L - List Vendors ", "APSUMS.RTM", false},
    {"AP", 3, 9, " Z - List Auto Invoices ", "APSUMS.RTM", false},
    {"AP", 3, 10, " 3 - Run QRYX Procedures ", "APSUMS.RTM", true},

    {"AR", 1, 1, " M - Maintain Customers", "ARKEEP1.RTM", false},
    {"AR", 1, 2, " Z - Maintain Ship-to Addresses", "ARKEEP1.RTM", false},
    {"AR", 1, 3, " Y - Maintain Sales Tax Records", "ARKEEP1.RTM", false},
    {"AR", 1, 4, " D - Maintain G/L Accounts Dist File", "ARKEEP1.RTM", false},
    {"AR", 1, 5, " U - Maintain Automatic Transactions", "ARKEEP1.RTM", false},
    {"AR", 1, 6, " O - Maintain A/R Options", "ARKEEP2.RTM", false},
    {"AR", 2, 1, " Q - Query Customer Accounts", "ARDUTY.RTM", false},
    {"AR", 2, 2, " T - Enter Transactions", "ARDUTY.RTM", false},
    {"AR", 2, 3, " P - Apply Payments", "ARDUTY.RTM", false},
    {"AR", 2, 4, " R - Reconcile Open Credits", "ARDUTY.RTM", false},
    {"AR", 2, 5, " S - Apply Service Charges", "ARDUTY.RTM", false},
    {"AR", 2, 6, " J - Create G/L Journal Entries", "ARDUTY.RTM", false},
    {"AR", 2, 7, " C - Close Current Period", "ARDUTY.RTM", false},
    {"AR", 3, 1, " B - Customer Statements", "ARSUMS.RTM", false},
    {"AR", 3, 2, " G - Transaction Register Report", "ARSUMS.RTM", false},
    {"AR", 3, 3, " A - Aged Receivables Report", "ARSUMS.RTM", false},
    {"AR", 3, 4, " V - Past Due Report", "ARSUMS.RTM", false},
    {"AR", 3, 5, " X - Sales Tax Summary", "ARSUMS.RTM", false},
    {"AR", 3, 6, " L - List Customers", "ARSUMS.RTM", false},
    {"AR", 3, 7, " W - List Sales Tax Records", "ARSUMS.RTM", false},
    {"AR", 3, 8, " 1 - Run QRYX Stored Procedures", "ARSUMS.RTM", true},

    {"SI", 1, 1, " Z - Maintain Ship-To Addresses", "SIKEEP.RTM", false},
    {"SI", 1, 2, " O - Maintain Invoicing Options", "SIKEEP.RTM", false},
    {"SI", 2, 1, " Q - Query Customer Accounts", "SIDUTY2.RTM", false},
    {"SI", 2, 2, " I - Query Inventory Items", "SIDUTY2.RTM", false},
    {"SI", 2, 3, " E - Enter Invoices", "SIDUTY1.RTM", false},
    {"SI", 2, 4, " V - Post Invoices", "SIDUTY2.RTM", false},
    {"SI", 3, 1, " P - Print Invoices", "SISUMS.RTM", false},
    {"SI", 3, 2, " R - Invoice Register", "SISUMS.RTM", false},
    {"SI", 3, 3, " B - Backorder Report", "SISUMS.RTM", false},
    {"SI", 3, 4, " A - Inventory Activity Report", "SISUMS.RTM", false},
    {"SI", 3, 5, " 1 - Run QRYX Stored Procedures", "SISUMS.RTM", true},

    {"PR", 1, 1, " M - Maintain Employees ", "PRKEEP.RTM", false},
    {"PR", 1, 2, " T - Maintain Tax File ", "PRKEEP.RTM", false},
    {"PR", 1, 3, " O - Maintain Payroll Options ", "PRKEEP.RTM", false},
    {"PR", 2, 1, " W - Paymaster Worksheet/Time Card ", "PRDUTY1.RTM", false},
    {"PR", 2, 2, " E - Enter Exceptions ", "PRDUTY1.RTM", false},
    {"PR", 2, 3, " P - Calculate Pay ", "PRDUTY1.RTM", false},
    {"PR", 2, 4, " K - Print Checks ", "PRDUTY1.RTM", false},
    {"PR", 2, 5, " H - Hours/Earnings Report ", "PRDUTY2.RTM", false},
    {"PR", 2, 6, " R - Print Payroll Register ", "PRDUTY2.RTM", false},
    {"PR", 2, 7, " D - Deduction Register ", "PRDUTY2.RTM", false},
    {"PR", 2, 8, " U - Post Current Period ", "PRDUTY2.RTM", false},
    {"PR", 2, 9, " C - Close Current Quarter/Year ", "PRDUTY2.RTM", false},
    {"PR", 2, 10, " B - Update From Job Cost ", "PRDUTY2.RTM", false},
    {"PR", 2, 11, " Z - Transfer Tax Codes ", "PRDUTY2.RTM", false},
    {"PR", 3, 1, " Y - Payroll Summary ", "PRSUMS1.RTM", false},
    {"PR", 3, 2, " 2 - Print W-2s ", "PRSUMS1.RTM", false},
    {"PR", 3, 3, " G - Magnetic Media ", "PRSUMS1.RTM", false},
    {"PR", 3, 4, " 9 - 941 Report ", "PRSUMS1.RTM", false},
    {"PR", 3, 5, " F - California DE-3 Report ", "PRSUMS2.RTM", false},
    {"PR", 3, 6, " J - New Jersey Reports ", "PRSUMS2.RTM", false},
    {"PR", 3, 7, " L - List Employees ", "PRSUMS2.RTM", false},
    {"PR", 3, 8, " X - List Tax File ", "PRSUMS2.RTM", false},
    {"PR", 3, 9, " 1 - Run QRYX Stored Procedures ", "PRSUMS2.RTM", true},

    {"FA", 1, 1, " M - Maintain Asset File ", "FAKEEP.RTM", false},
    {"FA", 1, 2, " O - Maintain Fixed Asset Options ", "FAKEEP.RTM", false},
    {"FA", 2, 1, " Q - Depreciation Inquiry ", "FADUTY.RTM", false},
    {"FA", 2, 2, " L - Lead Schedule Inquiry ", "FADUTY.RTM", false},
    {"FA", 2, 3, " U - Purge Asset File ", "FADUTY.RTM", false},
    {"FA", 2, 4, " T - Transfer to General Ledger ", "FADUTY.RTM", false},
    {"FA", 3, 1, " D - Depreciation Schedules ", "FASUMS1.RTM", false},
    {"FA", 3, 2, " S - Supporting Schedules ", "FASUMS1.RTM", false},
    {"FA", 3, 3, " I - Individual Disposition Schedule ", "FASUMS1.RTM", false},
    {"FA", 3, 4, " A - List Asset File ", "FASUMS1.RTM", false},
    {"FA", 4, 5, " Y - Process End of Year ", "FASUMS2.RTM", false},
    {"FA", 4, 6, " 1 - Run QRYX Stored Procedures ", "FASUMS2.RTM", true},

    {"JC", 1, 1, " J - Maintain Job Master File ", "JCKEEP.RTM", false},
    {"JC", 1, 2, " P - Maintain Phase Code File ", "JCKEEP.RTM", false},
    {"JC", 1, 3, " T - Maintain Cost Code File ", "JCKEEP.RTM", false},
    {"JC", 1, 4, " Q - Maintain Equipment File ", "JCKEEP.RTM", false},
    {"JC", 1, 5, " L - Maintain Employee File ", "JCKEEP.RTM", false},
    {"JC", 1, 6, " S - Maintain Customer File ", "JCKEEP.RTM", false},
    {"JC", 1, 7, " A - Maintain Allocation File ", "JCKEEP.RTM", false},
    {"JC", 1, 8, " O - Maintain Job Cost Options ", "JCKEEP.RTM", false},
    {"JC", 2, 1, " E - Enter Cost Estimates ", "JCDUTY1.RTM", false},
    {"JC", 2, 2, " C - Enter Change Orders ", "JCDUTY1.RTM", false},
    {"JC", 2, 3, " H - Enter Employee Time Cards ", "JCDUTY1.RTM", false},
    {"JC", 2, 4, " M - Enter Miscellaneous Cost ", "JCDUTY1.RTM", false},
    {"JC", 2, 5, " Y - Update to Payroll ", "JCDUTY2.RTM", false},
    {"JC", 2, 6, " X - Update from Accounts Payable ", "JCDUTY2.RTM", false},
    {"JC", 2, 7, " R - Update from Accounts Receivable ", "JCDUTY2.RTM", false},
    {"JC", 2, 8, " U - Purge Jobs ", "JCDUTY2.RTM", false},
    {"JC", 3, 1, " I - Job Cost Inquiry Report ", "JCSUMS1.RTM", false},
    {"JC", 3, 2, " G - Job Cost Estimate Report ", "JCSUMS1.RTM", false},
    {"JC", 3, 3, " V - Change Orders Report ", "JCSUMS1.RTM", false},
    {"JC", 3, 4, " W - Time Card Edit List ", "JCSUMS1.RTM", false},
    {"JC", 3, 5, " F - Job Cost Summary Report ", "JCSUMS1.RTM", false},
    {"JC", 3, 6, " Z - Job Cost Totals Reports ", "JCSUMS1.RTM", false},
    {"JC", 3, 7, " D - Job Cost Detail Report ", "JCSUMS2.RTM", false},
    {"JC", 3, 8, " N - Employees By Job Report ", "JCSUMS2.RTM", false},
    {"JC", 3, 9, " K - Equipment By Job Report ", "JCSUMS2.RTM", false},
    {"JC", 3, 10, " B - Pre-billing Worksheet ", "JCSUMS2.RTM", false},
    {"JC", 4, 1, " 1 - List Job Master File ", "JCROLL.RTM", false},
    {"JC", 4, 2, " 2 - List Phase Code File ", "JCROLL.RTM", false},
    {"JC", 4, 3, " 3 - List Cost Code File ", "JCROLL.RTM", false},
    {"JC", 4, 4, " 4 - List Equipment File ", "JCROLL.RTM", false},
    {"JC", 4, 5, " 5 - List Employee File ", "JCROLL.RTM", false},
    {"JC", 4, 6, " 6 - List Customer File ", "JCROLL.RTM", false},
    {"JC", 4, 7, " 7 - List Allocation File ", "JCROLL.RTM", false},
    {"JC", 4, 8, " 8 - Run QRYX Stored Procedures ", "JCROLL.RTM", true},

    {"PO", 1, 1, " C - Purge Closed/Cancelled Orders ", "POKEEP.RTM", false},
    {"PO", 1, 2, " O - Maintain Purchase Order Options ", "POKEEP.RTM", false},
    {"PO", 2, 1, " A - Enter/Change Purchase Orders ", "PODUTY1.RTM", false},
    {"PO", 2, 2, " R - Enter Receipts ", "PODUTY1.RTM", false},
    {"PO", 2, 3, " U - Update Inventory ", "PODUTY1.RTM", false},
    {"PO", 2, 4, " E - Enter A/P Invoices ", "PODUTY2.RTM", false},
    {"PO", 2, 5, " Q - Query Inventory Items ", "PODUTY2.RTM", false},
    {"PO", 2, 6, " V - Query A/P Vendors ", "PODUTY2.RTM", false},
    {"PO", 3, 1, " P - Print Purchase Orders ", "POSUMS.RTM", false},
    {"PO", 3, 2, " L - Receiving Check List ", "POSUMS.RTM", false},
    {"PO", 3, 3, " S - Purchase Order Status Report ", "POSUMS.RTM", false},
    {"PO", 3, 4, " N - Open Purchase Orders Report ", "POSUMS.RTM", false},
    {"PO", 3, 5, " D - On-Order Report ", "POSUMS.RTM", false},
    {"PO", 3, 6, " T - Inventory Items To Order Report ", "POSUMS.RTM", false},
    {"PO", 3, 7, " 1 - Run QRYX Stored Procedures ", "POSUMS.RTM", true},

    {"UT", 1, 5, " D - Disk Maintenance ", "UTTASK2.RTM", false},
    {"UT", 1, 6, " L - Change Data Location ", "UTTASK2.RTM", false},
    {"UT", 1, 7, " R - Recover Data Files ", "UTTASK2.RTM", false},
    {"UT", 1, 8, " C - Convert Earlier Edition Data ", "UTTASK2.RTM", false},
    {"UT", 1, 9, " A - Remove Add-on Module ", "UTTASK2.RTM", false},
});

}  // namespace

// The span refers to the table itself, which lasts as long as the program, so callers may keep
// pointers to its rows. The module menu does so: it collects the addresses of the rows the company
// may use and takes the user's choice as a position in that collection, not in this table.
std::span<const ModuleInfo> Modules() { return kModules; }
// Rows come unfiltered, those that need the report writer included; the task menu leaves these out
// itself when QRYX.EXE is absent. The hot keys come from the first letter of each title, so these
// must differ within a module, across all its groups: one repeated letter and the whole menu goes
// without hot keys. The asterisk is taken too, by the item for typing a group and task.
std::span<const MenuEntry> Entries() { return kEntries; }

// Searches from the top and returns the address of the table's own row, not a copy, so the result
// stays valid for the whole run and must not be freed.
const ModuleInfo* FindModule(std::string_view prefix) {
  for (const ModuleInfo& m : kModules) {
    // The comparison is exact, in length and in case: "AP" finds its row, while "ap" or "AP " with
    // a blank behind it does not. A prefix taken from a padded field has to be trimmed first.
    if (m.prefix == prefix) return &m;
  }
  // An unknown or empty prefix ends here. No row stands in as a default, so the caller has to test
  // the pointer before using it.
  return nullptr;
}

// Turns a group and task typed by the user into the same row that a choice from the menu would
// give, so both ways start a program with the same title and numbers. The key is all three values
// together, and no two rows share one; if two did, the later row could never be found here.
const MenuEntry* FindEntry(std::string_view module, int group, int task) {
  for (const MenuEntry& e : kEntries) {
    // Task numbers start again in each group and groups in each module, so none of the three tests
    // can be dropped. For JC, 3, 7 the search passes JC 1/7 and JC 2/7 and stops at the detail
    // report in JCSUMS2.RTM. The report writer flag plays no part in the match.
    if (e.module == module && e.group == group && e.task == task) return &e;
  }
  // Gaps in the numbering end here as well as numbers that are too high: UT group 1, task 1 has no
  // row although tasks 5 to 9 do. The menu then tells the user that the module has no such task
  // and shows its list again.
  return nullptr;
}

}  // namespace menu
