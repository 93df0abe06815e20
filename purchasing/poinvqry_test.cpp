/*
 * These tests fill item, costing and program-state records in memory and compare what the view
 * builders and the slot planner return with exact texts, slots and file names. The view tests look
 * a value up by its label through one helper, or by its index where the order of lines matters. No
 * file is opened and nothing is drawn, so the cases need no set-up order among themselves.
 */
#include "purchasing/poinvqry.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/share_block.h"

namespace purchasing {
namespace {

// Returns what follows the label in the first text that begins with it; rfind at position 0 is a
// prefix test. A missing label yields a "(no ...)" text, so the failed comparison names it.
std::string TextOf(const ItemView& view, std::string_view label) {
  for (const ViewText& t : view) {
    if (t.text.rfind(label, 0) == 0) return t.text.substr(label.size());
  }
  return "(no " + std::string(label) + ")";
}

shared::ItemMaster Product() {
  shared::ItemMaster m;
  m.Description = "Widget";
  m.BeginningQuantity = 8;
  m.Period.Received = 5;
  m.Period.Sold = 2;
  m.Period.Returned = 1;
  m.Period.Adjusted = 0;
  m.Period.Components = 2;  // 8 + 5 + 1 - 2 - 2 = 10 on hand
  m.UnitsPending = 3;
  m.UnitsOnOrder = 4;
  m.Valuation = 125.5;
  m.PeriodSales = 99.25;
  return m;
}

TEST(InventoryQueryViews, OnHandLessPendingIsAvailable) {
  const shared::ItemMaster m = Product();
  const ItemView activity = ActivityView(m);
  // Padding is part of the check: quantities fill 12 characters and the valuation 13, each ending
  // in a blank. Available is 10 - 3 = 7.
  EXPECT_EQ(TextOf(activity, "CURRENT QTY-ON-HAND...:"), "      10.00 ");
  EXPECT_EQ(TextOf(activity, "(-) # UNITS PENDING...:"), "       3.00 ");
  EXPECT_EQ(TextOf(activity, "# UNITS AVAILABLE.....:"), "       7.00 ");
  EXPECT_EQ(TextOf(activity, "ITEM VALUATION........:"), "      125.50 ");
  EXPECT_EQ(TextOf(activity, "UNITS ON ORDER........:"), "       4.00 ");
  const ItemView master = MasterView(m);
  EXPECT_EQ(TextOf(master, "# UNITS AVAILABLE    "), "       7.00 ");
  EXPECT_EQ(TextOf(master, "QUANTITY-ON-HAND.    "), "      10.00 ");
}

TEST(InventoryQueryViews, AServiceShowsEveryQuantityAndAmountAsZero) {
  shared::ItemMaster m = Product();
  m.ItemType = 'S';
  for (const ViewText& t : ActivityView(m)) {
    const std::size_t colon = t.text.find(':');
    if (colon == std::string::npos) continue;
    // A text ending at its colon gives an empty value, which passes the check below.
    const std::string value = t.text.substr(colon + 1);
    EXPECT_EQ(value.find_first_not_of(" 0.-"), std::string::npos) << t.text;
  }
  EXPECT_EQ(TextOf(MasterView(m), "QUANTITY-ON-HAND.    "), "       0.00 ");
  EXPECT_EQ(TextOf(MasterView(m), "# UNITS ON ORDER :   "), "       0.00 ");
}

TEST(InventoryQueryViews, CostingMethodNamesAndTheAverageCostLayers) {
  const struct {
    char method;
    const char* name;
  } names[] = {{'F', "FIFO          "}, {'L', "LIFO          "}, {'A', "CURRENT AVG.  "},
               {'S', "STANDARD COST "}, {'U', "SPECIFIC UNIT "}, {'?', "              "}};
  // Every name is padded to 14 characters, and an unknown method gives 14 blanks.
  for (const auto& n : names) EXPECT_EQ(CostingMethodName(n.method), n.name) << n.method;

  shared::CostingRecord c;
  c.Layers[0] = {runtime::DateFromText("03/10/26").value(), 25, 1.25, 'N'};
  c.Layers[1] = {runtime::DateFromText("02/01/26").value(), 5, 1.5, 'N'};
  const ItemView lifo = CostingView(c, 'L');
  // Two headings come first, so layer n stands at index n + 1: layer 12 is lifo[13]. The size is
  // asserted because the indexing below relies on it.
  ASSERT_EQ(lifo.size(), 14u) << "the headings and twelve numbered lines";
  EXPECT_EQ(lifo[2].text, " 1. 03/10/26        1.2500            25.00 ");
  EXPECT_EQ(lifo[3].text, " 2. 02/01/26        1.5000             5.00 ");
  EXPECT_EQ(lifo[13].text, "12.") << "an empty layer keeps its number only";
  const ItemView average = CostingView(c, 'A');
  EXPECT_NE(average[2].text.find("(Avg. Cost)"), std::string::npos) << average[2].text;
  EXPECT_EQ(average[2].text.find("1.2500"), std::string::npos);
}

TEST(InventoryQueryFileSet, SlotsByTheCompanysModulesAndPointOfSale) {
  runtime::RunTimeShareBlock rt;
  POState po(rt);
  po.CompanyCode = "01";
  po.INGeneration = "03";
  po.APGeneration = "01";
  po.ARGeneration = "02";
  po.ModulePaths[shared::module::kIN - 1] = "C:\\IN\\";
  po.ModulePaths[shared::module::kAP - 1] = "C:\\AP\\";
  po.ModulePaths[shared::module::kAR - 1] = "C:\\AR\\";
  po.ModulePaths[shared::module::kPO - 1] = "C:\\PO\\";
  po.ModuleStatus[shared::module::kAP - 1] = 'Y';
  po.ModuleStatus[shared::module::kAR - 1] = 'N';
  po.PointOfSale = false;
  InventoryQueryFiles f;
  std::vector<PlannedSlot> plan = InventoryQuerySlotPlan(po, &f);
  ASSERT_EQ(plan.size(), 11u);
  // The plan counts from 0 and slots from 1, so plan[1] is slot 2. This name carries the company
  // (D01) but no generation, unlike IN03MST.D01.
  EXPECT_EQ(plan[1].name, "C:\\IN\\INCOMP.D01");
  EXPECT_EQ(plan[1].mode, 14);
  EXPECT_EQ(plan[2].name, "C:\\IN\\IN03MST.D01");
  EXPECT_EQ(plan[2].title, "Inventory Items File For Company 01 Generation 03");
  EXPECT_EQ(plan[5].name, "C:\\IN\\IN03ASM.D01");
  EXPECT_EQ(plan[9].name, "C:\\AP\\AP01VEND.D01");
  EXPECT_EQ(plan[10].name, "C:\\PO\\POCOMP.D01");
  EXPECT_EQ(plan[10].mode, 14);
  EXPECT_EQ(f.supplemental, 0) << "without point of sale the supplement is not opened";
  EXPECT_EQ(f.vendors, 10);
  EXPECT_EQ(f.po_options, 11);

  po.ModuleStatus[shared::module::kAR - 1] = 'Y';
  po.PointOfSale = true;
  // The same slot struct is filled again. The two added files follow the vendors in slot 10,
  // taking slots 11 and 12, so plan[10] is no longer POCOMP.
  plan = InventoryQuerySlotPlan(po, &f);
  ASSERT_EQ(plan.size(), 13u);
  EXPECT_EQ(plan[10].name, "C:\\AR\\AR02DIST.D01");
  EXPECT_EQ(plan[11].name, "C:\\IN\\IN03SUP.D01");
  EXPECT_EQ(f.supplemental, 12);
  EXPECT_EQ(f.distribution, 11);
}

}  // namespace
}  // namespace purchasing
