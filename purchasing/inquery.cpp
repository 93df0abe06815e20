// INQUERY: the views of the inventory item query, as lines.

#include <string>

#include "platform/console/cp437.h"
#include "purchasing/poinvqry.h"
#include "runtime/dates.h"
#include "runtime/print_using.h"
#include "runtime/text.h"

namespace purchasing {

namespace {

// The trailing "-" in the mask reserves a column for the sign, blank when the number is not
// negative, so decimal points stay aligned. Quantity is 12 columns wide: 12.5 gives six blanks,
// "12.50" and a blank. Amount takes 13 columns and UnitCost 11; the views place their columns by
// these widths.
std::string Quantity(double q) { return runtime::FormatUsing("########.##-", {q}); }
std::string Amount(double a) { return runtime::FormatUsing("#########.##-", {a}); }
std::string UnitCost(double a) { return runtime::FormatUsing("#####.####-", {a}); }
// A missing date becomes eight blanks rather than an empty string, so what follows it on the line
// keeps its column.
std::string Day(std::int16_t day) { return day == shared::kNoDate ? std::string(8, ' ') : runtime::DateToText(day); }

}  // namespace

// Each name is padded to 14 characters, and an unknown method gives 14 blanks, so the result has
// the same width in every case.
std::string CostingMethodName(char method) {
  switch (method) {
    case shared::costing::kFIFO: return "FIFO          ";
    case shared::costing::kLIFO: return "LIFO          ";
    case shared::costing::kAverage: return "CURRENT AVG.  ";
    case shared::costing::kStandard: return "STANDARD COST ";
    case shared::costing::kSpecificUnit: return "SPECIFIC UNIT ";
    default: return std::string(14, ' ');
  }
}

// Builds the view as texts with a row and a column; ViewLines turns them into lines. For item type
// 'S' the quantities, costs and reorder figures show as zero whatever the record holds, while the
// selling prices and conversion factor are still taken from it. Labels on the left are 18
// characters, so values start at column 19 and have 27 columns before the right half begins at 46.
ItemView MasterView(const shared::ItemMaster& m) {
  const bool service = m.ItemType == 'S';
  const double on_hand = service ? 0 : m.QuantityOnHand();
  const double pending = service ? 0 : m.UnitsPending;
  const double available = service ? 0 : m.UnitsAvailable();
  const double on_order = service ? 0 : m.UnitsOnOrder;
  ItemView v = {
      {2, 1, "ITEM DESCRIPTION.." + m.Description},
      {3, 1, "PRODUCT CODE......" + std::string(1, m.ProductCode)},
      {4, 1, "LOCATION.........." + m.Location},
      {5, 1, "RECEIVING UNIT...." + m.ReceivingUnit},
      {6, 1, "SELLING UNIT......" + m.SellingUnit},
      {7, 1, "CONVERSION FACTOR." + runtime::FormatUsing("#####.####", {static_cast<double>(m.ConversionFactor)})},
      {8, 1, "VENDOR ID........." + m.VendorId},
      {9, 1, "VENDOR ITEM #....." + m.VendorItemNumber},
      {10, 1, "NEGATIVE QUANTITY." + std::string(1, m.NegativeAllowed)},
      {11, 1, "COSTING METHOD...." + CostingMethodName(m.CostingMethod)},
      {12, 1, "CURRENT COST......" + UnitCost(service ? 0 : m.CurrentCost)},
      {13, 1, "LAST COST/UNIT...." + UnitCost(service ? 0 : m.LastCost)},
      {14, 1, "REORDER LEVEL....." + Quantity(service ? 0 : m.ReorderLevel)},
      {15, 1, "REORDER QUANTITY.." + Quantity(service ? 0 : m.ReorderQuantity)},
      {16, 1, "ON RO REPORT DATE." + Day(m.ReorderReportDate)},
      {2, 46, "INVENTORY STATUS"},
      {3, 46, "QUANTITY-ON-HAND.    " + Quantity(on_hand)},
      {4, 46, "(-) UNITS PENDING...." + Quantity(pending)},
      {5, 46, "# UNITS AVAILABLE    " + Quantity(available)},
      {6, 46, "# UNITS ON ORDER :   " + Quantity(on_order)},
      {8, 46, "SELLING PRICES"},
      {9, 46, "PRICE A.........." + Amount(m.Prices[0])},
      {10, 46, "PRICE B.........." + Amount(m.Prices[1])},
      {11, 46, "PRICE C.........." + Amount(m.Prices[2])},
  };
  return v;
}

ItemView ActivityView(const shared::ItemMaster& m) {
  const bool service = m.ItemType == 'S';
  // Both helpers replace the value by zero for type 'S' but still format it, so the text is never
  // empty. The loop below relies on that.
  auto q = [&](double value) { return Quantity(service ? 0 : value); };
  auto a = [&](double value) { return Amount(service ? 0 : value); };
  const shared::ItemQuantities& p = m.Period;
  const shared::ItemQuantities& y = m.Year;
  ItemView v = {
      {1, 1, "PTD ACTIVITY"},
      {1, 40, "YTLP ACTIVITY"},
  };
  struct Row {
    const char* label;
    std::string ptd;
    std::string ytlp;
  } rows[] = {
      {"    SALES.............:", a(m.PeriodSales), a(m.YearSales)},
      {"    COST OF SALES.....:", a(m.PeriodCostOfSales), a(m.YearCostOfSales)},
      {"    BEGINNING QTY.....:", q(m.BeginningQuantity), ""},
      {"    # SOLD............:", q(p.Sold), q(y.Sold)},
      {"    # RECEIVED........:", q(p.Received), q(y.Received)},
      {"    # RETURNED........:", q(p.Returned), q(y.Returned)},
      {"    # ADJUSTED........:", q(p.Adjusted), q(y.Adjusted)},
      {"    # COMPONENTS......:", q(p.Components), q(y.Components)},
  };
  // The table takes rows 3 to 10 in the order listed. The fixed rows after it start at 12, so more
  // than one added entry would collide with them.
  int row = 3;
  for (const Row& r : rows) {
    v.push_back({row, 1, r.label + r.ptd});
    if (!r.ytlp.empty()) v.push_back({row, 40, r.label + r.ytlp});
    ++row;
  }
  v.push_back({12, 1, "CURRENT QTY-ON-HAND...:" + q(m.QuantityOnHand())});
  v.push_back({13, 1, "(-) # UNITS PENDING...:" + q(m.UnitsPending)});
  // The 23 blanks match the label width, and the 12 dashes lie exactly under the columns of the
  // quantities above.
  v.push_back({14, 1, std::string(23, ' ') + std::string(12, '-')});
  v.push_back({15, 1, "# UNITS AVAILABLE.....:" + q(m.UnitsAvailable())});
  v.push_back({16, 1, "ITEM VALUATION........:" + a(m.Valuation)});
  v.push_back({17, 1, "UNITS ON ORDER........:" + q(m.UnitsOnOrder)});
  return v;
}

ItemView CostingView(const shared::CostingRecord& c, char method) {
  // ViewLines counts bytes as columns. Code page 437 stores a rule character in one byte, where
  // UTF-8 needs three and the line would be cut at column 80.
  static constexpr auto kRule = console::cp437("───────────────────────────────────────────────────────────");
  ItemView v = {{1, 1, " Purchased           Unit Cost        Amount Remaining"},
                {2, 1, std::string(kRule.view())}};
  for (int i = 0; i < shared::kCostLayers; ++i) {
    const shared::CostLayer& layer = c.Layers[static_cast<std::size_t>(i)];
    std::string line = runtime::FormatUsing("##.", {static_cast<std::int32_t>(i + 1)});
    // An empty layer still gets its numbered row, so layer i always stands on row 3 + i and later
    // layers do not move up.
    if (!layer.Empty()) {
      // Under average costing a fixed text replaces the layer's own cost. It has 11 characters
      // like UnitCost, and the 12-column string field below keeps the quantity aligned either way.
      const std::string cost = method == shared::costing::kAverage ? std::string("(Avg. Cost)") : UnitCost(layer.UnitCost);
      line += " " + Day(layer.Date) + "    " + runtime::FormatUsing("\\          \\", {cost}) + "    " +
              Quantity(layer.Quantity);
    }
    v.push_back({3 + i, 1, line});
  }
  return v;
}

// Units are listed in the order given, the first on row 3, with no upper limit: 30 units end on
// row 32. The cost starts at column 40, left of its heading at 43, because its leading positions
// are usually blank.
ItemView SerialView(const std::vector<shared::SpecificUnit>& units) {
  ItemView v = {{1, 1, "SERIAL NUMBER"}, {1, 43, "UNIT COST"}, {1, 60, "STATUS"}};
  int n = 0;
  for (const shared::SpecificUnit& u : units) {
    ++n;
    const int row = 2 + n;
    v.push_back({row, 1, runtime::FormatUsing("##.", {static_cast<std::int32_t>(n)}) + " " + u.SerialNumber});
    v.push_back({row, 40, UnitCost(u.UnitCost)});
    v.push_back({row, 62, std::string(1, u.Status)});
  }
  return v;
}

// Places the texts in order, so a later text overwrites an earlier one where they overlap. Rows
// without text come out as empty lines, and the result ends at the highest row used. A text whose
// row is below 1 or whose column is outside 1 to 80 is skipped.
std::vector<std::string> ViewLines(const ItemView& view) {
  std::vector<std::string> lines;
  for (const ViewText& t : view) {
    if (t.row < 1 || t.column < 1 || t.column > 80) continue;
    if (lines.size() < static_cast<std::size_t>(t.row)) lines.resize(static_cast<std::size_t>(t.row));
    std::string& line = lines[static_cast<std::size_t>(t.row - 1)];
    const std::size_t at = static_cast<std::size_t>(t.column - 1);
    if (line.size() < at) line.resize(at, ' ');
    // Replaces only as many characters as the line already has from there on; the rest extends it.
    // With "ABCDE" in place, "xyz" at column 4 replaces "DE" and gives "ABCxyz".
    line.replace(at, std::min(t.text.size(), line.size() - at), t.text);
    line.resize(std::min<std::size_t>(line.size(), 80));
  }
  // Trailing blanks are dropped. For a line of blanks alone the search returns npos, and erasing
  // from 0 leaves it empty.
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') == std::string::npos ? 0 : line.find_last_not_of(' ') + 1);
  return lines;
}

std::vector<std::string> PrintoutStart(const shared::ItemMaster& item) {
  // The item number is trimmed because it ends the line. The rule's 80 dashes equal the width at
  // which ViewLines cuts.
  return {"ITEM TYPE: " + std::string(1, item.ItemType) + "   DEPARTMENT: " + item.Department +
              "   ITEM NUMBER: " + runtime::TrimRight(item.ItemNumber),
          std::string(80, '-')};
}

}  // namespace purchasing
