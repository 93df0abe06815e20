#include "tools/demo/demo_purchasing.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/safe_files.h"
#include "purchasing/po_records.h"
#include "runtime/dates.h"
#include "runtime/file_services.h"
#include "runtime/record_bytes.h"
#include "runtime/text.h"
#include "runtime/file_table.h"
#include "runtime/share_block.h"
#include "runtime/value_codec.h"
#include "shared/ccispos.h"
#include "shared/in_records.h"
#include "shared/suite_conventions.h"

namespace demo {

namespace {

constexpr const char* kGeneration = "01";

void Put(std::string& r, std::size_t position, std::string_view text, std::size_t width) {
  std::string v(text.substr(0, width));
  v.resize(width, ' ');
  r.replace(position - 1, width, v);
}

std::string Path(const DemoCompany& c, int module) {
  return std::string("C:\\CO") + c.code + "\\" + std::string(shared::ModuleCodeOf(module)) + "\\";
}

bool WriteFile(runtime::RunTimeShareBlock& rt, const std::string& name, const std::vector<std::string>& records,
               std::size_t key_length, std::string* error) {
  std::string what;
  if (WriteDemoFile(rt, name, {}, records, key_length, &what)) return true;
  *error = what + ": status " + std::to_string(rt.StatusWord) + " " + runtime::LastFileProblem(rt);
  return false;
}

bool Interfaced(const DemoCompany& c) { return std::string(c.code) == "01"; }

bool WriteRecords(runtime::RunTimeShareBlock& rt, const std::string& name, const std::vector<DemoRecord>& records,
                  std::string* error) {
  std::string what;
  if (WriteDemoRecords(rt, name, records, &what)) return true;
  *error = what + ": status " + std::to_string(rt.StatusWord) + " " + runtime::LastFileProblem(rt);
  return false;
}

std::int16_t Day(const char* mmddyy) { return runtime::DateFromText(mmddyy).value_or(shared::kNoDate); }

// ---- Items ---------------------------------------------------------------------------

// The items of company 01, in the order they were added: the first item of
// a type and department carries its key-3 entry. Quantities on order are
// those of the open orders below (the invariants test checks them).
struct ItemRow {
  char type;
  const char* department;
  const char* number;
  const char* description;
  const char* vendor;
  const char* vendor_item;
  char method;
  char component;
  const char* receiving_unit;
  const char* selling_unit;
  float factor;
  double cost;
  float beginning, received, sold;
  float reorder_level, reorder_quantity, on_order;
  double price;
  char extended;
};

constexpr ItemRow kItems[] = {
    {'P', "HDW", "HAMMER-16OZ", "Claw hammer 16 oz", "ACME01", "AC-HM16", 'S', 'S', "EACH", "EACH", 1, 8.50, 20, 0, 6,
     5, 12, 8, 14.95, 'N'},
    {'P', "HDW", "TAPE-25FT", "Tape measure 25 ft", "ACME01", "AC-TM25", 'A', 'S', "EACH", "EACH", 1, 6.25, 12, 0, 2, 4,
     10, 10, 11.50, 'N'},
    {'P', "ELE", "BULB-60W", "LED bulb 60 W", "BRIGHT", "BE-L60", 'A', 'S', "EACH", "EACH", 1, 2.40, 10, 0, 6, 10, 25, 6,
     4.99, 'N'},
    {'P', "ELE", "WIRE-12GA", "Wire 12 ga, per foot", "BRIGHT", "BE-W12", 'L', 'C', "FOOT", "FOOT", 1, 0.42, 1150, 250,
     0, 100, 500, 0, 0.89, 'N'},
    {'P', "ELE", "SWITCH-3WAY", "Switch, 3-way", "BRIGHT", "BE-S3W", 'F', 'S', "EACH", "EACH", 1, 4.50, 4, 5, 3, 8, 12,
     0, 8.49, 'N'},
    {'P', "ELE", "METER-DMM", "Digital multimeter", "BRIGHT", "BE-DMM2", 'U', 'S', "EACH", "EACH", 1, 87.50, 4, 0, 1, 1,
     2, 2, 139.00, 'Y'},
    {'P', "PAP", "COPY-PAPER", "Copy paper, letter", "DELTAP", "DP-CP85", 'A', 'S', "CASE", "REAM", 12, 3.75, 40, 0, 16,
     20, 120, 60, 6.49, 'N'},
    {'S', "HDW", "INSTALL-LABOR", "Installation labor", "", "", 'S', 'N', "HOUR", "HOUR", 1, 35.00, 0, 0, 0, 0, 0, 0,
     55.00, 'N'},
    // For sales invoicing: nails that may be sold below zero on hand, and a
    // service item that is sold (not a component).
    {'P', "HDW", "NAILS-1LB", "Nails, 1 lb box", "ACME01", "AC-NL1", 'A', 'S', "BOX", "BOX", 1, 2.10, 5, 0, 0, 0, 0, 0,
     3.95, 'N'},
    {'S', "HDW", "SERVICE-CALL", "Service call", "", "", 'S', 'S', "EACH", "EACH", 1, 20.00, 0, 0, 0, 0, 0, 0, 45.00,
     'N'},
};

// The item whose quantity shipped may exceed what is available.
constexpr std::string_view kNegativeAllowedItem = "NAILS-1LB";
// The meter's unit already on an invoice not yet updated (its units
// pending count it).
constexpr std::string_view kMeterOnInvoice = "DM-24103";

// The LIFO item's twelve layers, newest first; the last holds two layers
// combined when a thirteenth came in.
struct LayerRow {
  const char* date;
  float quantity;
  double cost;
  char flag;
};
constexpr LayerRow kWireLayers[] = {
    {"03/10/26", 250, 0.42, 'N'}, {"02/24/26", 120, 0.41, 'N'}, {"02/10/26", 80, 0.41, 'N'},
    {"01/27/26", 100, 0.40, 'N'}, {"01/13/26", 60, 0.40, 'N'},  {"12/30/25", 90, 0.39, 'N'},
    {"12/16/25", 75, 0.39, 'N'},  {"12/02/25", 110, 0.38, 'N'}, {"11/18/25", 50, 0.38, 'N'},
    {"11/04/25", 95, 0.37, 'N'},  {"10/21/25", 70, 0.37, 'N'},  {"10/07/25", 300, 0.355, 'Y'},
};
// The FIFO item's three layers, oldest first.
constexpr LayerRow kSwitchLayers[] = {
    {"01/14/26", 1, 4.50, 'N'}, {"02/12/26", 2, 4.65, 'N'}, {"03/10/26", 3, 4.80, 'N'}};

// The specific-unit item's units in stock and the one it sold.
constexpr const char* kMeterUnits[] = {"DM-24101", "DM-24102", "DM-24103"};
constexpr const char* kMeterSold = "DM-24100";

const char* kMeterText =
    "Auto-ranging digital multimeter with    "
    "test leads, carrying case and 9 V       "
    "battery. Measures AC/DC volts, amps,    "
    "resistance and continuity.              ";

shared::CostingRecord Layers(const ItemRow& item, std::span<const LayerRow> rows) {
  shared::CostingRecord c;
  c.Department = item.department;
  c.ItemNumber = item.number;
  c.Method = item.method;
  for (std::size_t k = 0; k < rows.size(); ++k) c.Layers[k] = {Day(rows[k].date), rows[k].quantity, rows[k].cost, rows[k].flag};
  return c;
}

const ItemRow& Item(std::string_view number) {
  for (const ItemRow& row : kItems) {
    if (number == row.number) return row;
  }
  return kItems[0];
}

std::vector<shared::CostingRecord> DemoLayers() {
  return {Layers(Item("WIRE-12GA"), kWireLayers), Layers(Item("SWITCH-3WAY"), kSwitchLayers)};
}

std::vector<shared::ItemMaster> DemoItems() {
  std::vector<shared::ItemMaster> items;
  const std::vector<shared::CostingRecord> layers = DemoLayers();
  for (const ItemRow& row : kItems) {
    shared::ItemMaster m;
    m.ItemType = row.type;
    m.Department = row.department;
    m.ItemNumber = row.number;
    m.Description = row.description;
    m.ExtendedDescription = row.extended;
    m.ReceivingUnit = row.receiving_unit;
    m.SellingUnit = row.selling_unit;
    m.ConversionFactor = row.factor;
    m.VendorId = row.vendor;
    m.VendorItemNumber = row.vendor_item;
    m.CostingMethod = row.method;
    m.ComponentItem = row.component;
    m.CurrentCost = m.LastCost = row.cost;
    m.Prices = {row.price, 0, 0};
    m.ReorderLevel = row.reorder_level;
    m.ReorderQuantity = row.reorder_quantity;
    m.BeginningQuantity = row.beginning;
    m.Period.Received = row.received;
    m.Period.Sold = row.sold;
    m.PeriodSales = row.sold * row.price;
    m.PeriodCostOfSales = row.sold * row.cost;
    m.TaxStatus = row.type == 'S' ? 'E' : 'T';
    // Product code 1: every line type's distribution has one, so an
    // invoice line proposes a code that posts.
    m.ProductCode = '1';
    m.UnitsOnOrder = row.on_order;
    m.Location = row.type == 'S' ? "" : std::string("A-") + row.department;
    // The valuation: the layers' or units' costs, else on hand at the cost.
    m.Valuation = m.QuantityOnHand() * row.cost;
    for (const shared::CostingRecord& c : layers) {
      if (c.ItemNumber != row.number) continue;
      m.Valuation = 0;
      for (const shared::CostLayer& l : c.Layers) m.Valuation += l.Quantity * l.UnitCost;
      // The last receipt: the newest layer, first for LIFO, last used for FIFO.
      m.LastCost = row.method == shared::costing::kLIFO ? c.Layers[0].UnitCost
                                                        : c.Layers[static_cast<std::size_t>(c.UsedLayers() - 1)].UnitCost;
    }
    if (row.method == shared::costing::kSpecificUnit) m.Valuation = std::size(kMeterUnits) * row.cost;
    if (row.number == kNegativeAllowedItem) m.NegativeAllowed = 'Y';
    if (row.method == shared::costing::kSpecificUnit) m.UnitsPending = 1;
    items.push_back(std::move(m));
  }
  return items;
}

std::vector<DemoRecord> ItemRecords(const std::vector<shared::ItemMaster>& items) {
  std::vector<DemoRecord> out;
  std::vector<std::string> departments;
  for (const shared::ItemMaster& m : items) {
    // Key 3 for the first item of its type and department only.
    const bool first = std::find(departments.begin(), departments.end(), m.Key3()) == departments.end();
    if (first) departments.push_back(m.Key3());
    out.push_back({shared::EncodeItemMaster(m), {m.Key1(), m.Key2(), first ? m.Key3() : ""}});
  }
  return out;
}

std::vector<DemoRecord> CostingRecords() {
  std::vector<DemoRecord> out;
  for (const shared::CostingRecord& c : DemoLayers()) out.push_back({shared::EncodeCostingRecord(c), {c.Key1()}});
  return out;
}

std::vector<DemoRecord> UnitRecords() {
  const ItemRow& meter = Item("METER-DMM");
  const std::string key = shared::ItemKey(meter.type, meter.department, meter.number);
  std::vector<DemoRecord> out;
  for (const char* serial : kMeterUnits) {
    const char status = serial == kMeterOnInvoice ? 'C' : 'A';
    out.push_back({shared::EncodeSpecificUnit({key, serial, meter.cost, status}), {key, shared::SerialNumberKey(serial)}});
  }
  return out;
}

// The units sold are the inventory programs' records (doc/keyfile.md):
// item key, serial number, unit cost, day sold and invoice number.
std::vector<DemoRecord> SoldUnitRecords() {
  const ItemRow& meter = Item("METER-DMM");
  const std::string key = shared::ItemKey(meter.type, meter.department, meter.number);
  runtime::RecordWriter r(64);
  r.Text(1, key, 19);
  r.Text(20, kMeterSold, 25);
  r.Double(45, meter.cost);
  r.Int(53, Day("03/04/26"));
  r.Text(55, "  5001", 6);
  return {{r.Done(), {key, shared::SerialNumberKey(kMeterSold)}}};
}

// The receipts the inventory update posted: order 1006's switches, then
// order 1004's wire and switches. Key 3 for the generation's first only.
std::vector<DemoRecord> TransactionRecords() {
  const struct {
    const char* item;
    const char* date;
    float quantity;
    double cost;
  } receipts[] = {{"SWITCH-3WAY", "02/12/26", 2, 4.65}, {"WIRE-12GA", "03/10/26", 250, 0.42},
                  {"SWITCH-3WAY", "03/10/26", 3, 4.80}};
  std::vector<DemoRecord> out;
  for (const auto& r : receipts) {
    const ItemRow& item = Item(r.item);
    shared::InventoryTransaction t;
    t.ItemType = item.type;
    t.Department = item.department;
    t.ItemNumber = item.number;
    t.GenerationCode = kGeneration;
    t.Date = Day(r.date);
    t.Code = std::string(shared::kReceiptTransaction);
    t.Quantity = r.quantity;
    t.UnitCost = r.cost;
    out.push_back({shared::EncodeTransaction(t), {t.Key1(), t.Key2(), out.empty() ? t.Key3() : ""}});
  }
  return out;
}

std::vector<DemoRecord> ExtendedDescriptionRecords() {
  const ItemRow& meter = Item("METER-DMM");
  const std::string key = shared::ItemKey(meter.type, meter.department, meter.number);
  return {{shared::EncodeExtendedDescription({key, kMeterText}), {key}}};
}

// Point-of-sale data for every item with a component flag other than "N",
// as the add-item dialog makes it; the bulbs sell cheaper by ten.
std::vector<DemoRecord> SupplementRecords(const std::vector<shared::ItemMaster>& items) {
  std::vector<DemoRecord> out;
  for (const shared::ItemMaster& m : items) {
    if (m.ComponentItem == 'N') continue;
    shared::SupplementalItem s = shared::NewSupplementalItem(m);
    s.Breaks[0].Price = m.Prices[0];
    if (runtime::TrimRight(m.ItemNumber) == "BULB-60W") s.Breaks[1] = {10, 4.49};
    out.push_back({shared::EncodeSupplementalItem(s), {s.ItemKey, s.Key2(), s.Key3()}});
  }
  return out;
}

// ---- Orders ---------------------------------------------------------------------------

struct DemoOrder {
  purchasing::POHeader header;
  std::vector<purchasing::POLine> lines;
};
using DemoOrders = std::vector<DemoOrder>;

struct LineRow {
  char state;
  const char* item;  // an item of kItems (stocked), or the typed type + item number of a non-stock line
  const char* description;
  double quantity, cost, received, posted;
  const char* comment;
};

purchasing::POHeader Header(const DemoCompany& c, const char* number, const char* date, char status, char print,
                            const char* vendor) {
  purchasing::POHeader h;
  const std::string options = PurchaseOrderOptions(c);
  h.Number = purchasing::PONumber(number);
  h.OrderDate = Day(date);
  h.Status = status;
  h.PrintMark = print;
  h.VendorId = vendor;
  h.ShipToName = c.name;
  for (std::size_t k = 0; k < 3; ++k) h.ShipToAddress[k] = c.address[k];
  h.ConfirmTo = options.substr(44, 30);
  h.Purchaser = options.substr(74, 30);
  h.FOB = options.substr(104, 15);
  h.ShipVia = options.substr(119, 15);
  h.Terms = options.substr(134, 15);
  h.PurchaserPhone = options.substr(149, 20);
  for (std::size_t k = 0; k < purchasing::kMiscCosts; ++k) h.CostDescriptions[k] = options.substr(169 + 10 * k, 10);
  return h;
}

// Adds the lines to the order, the items' data taken into its stocked lines.
void AddLines(DemoOrder& order, std::initializer_list<LineRow> rows) {
  purchasing::POHeader& h = order.header;
  for (const LineRow& row : rows) {
    purchasing::POLine l;
    l.State = row.state;
    l.Number = h.Number;
    l.PrintMark = 'O';
    l.Item = row.item;
    l.Description = row.description;
    l.VendorId = h.VendorId;
    l.Comment = row.comment;
    for (const ItemRow& item : kItems) {
      if (shared::ItemKey(item.type, item.department, item.number) != runtime::PaddedText(row.item, 19)) continue;
      l.Stocked = 'Y';
      l.Description = item.description;
      l.VendorItemNumber = item.vendor_item;
      l.ReceivingUnit = item.receiving_unit;
      l.SellingUnit = item.selling_unit;
      l.Ratio = item.factor;
    }
    l.FirstUnitCost = l.UnitCost = row.cost;
    l.FirstQuantity = l.QuantityOrdered = row.quantity;
    l.QuantityReceived = row.received;
    l.QuantityPosted = row.posted;
    // A received line waiting for the update, and its copies, keep the
    // cost it was received at; the update clears it on the line.
    if (row.received > 0 && (row.state != purchasing::line_state::kOpen || l.Stocked != 'Y')) l.ReceiptUnitCost = row.cost;
    order.lines.push_back(l);
  }
}

// The order's amounts as entry, receipts and A/P posting left them: the
// lines' totals ordered, what came in, what is still back-ordered once
// receipts started, and the goods received not yet posted to A/P.
void Amounts(DemoOrder& order, double ordered, double received, double back_ordered, double unsettled) {
  order.header.AmountOrdered = ordered;
  order.header.AmountReceived = received;
  order.header.AmountBackOrdered = back_ordered;
  order.header.AmountUnsettled = unsettled;
}

// A line and its copy in another state (the history copy of the update,
// the copy a cancellation keeps).
DemoOrder& Copy(DemoOrder& order, std::size_t line, char state) {
  purchasing::POLine copy = order.lines.at(line);
  copy.State = state;
  order.lines.push_back(copy);
  return order;
}

DemoOrders CompanyOneOrders(const DemoCompany& c) {
  namespace st = purchasing::po_status;
  namespace ls = purchasing::line_state;
  DemoOrders orders;
  // 1001: new, never printed.
  DemoOrder o{Header(c, "1001", "03/12/26", st::kNew, ' ', "ACME01"), {}};
  AddLines(o, {{ls::kOpen, "PHDWHAMMER-16OZ", "", 6, 8.50, 0, 0, ""},
               {ls::kOpen, "PHDWTAPE-25FT", "", 10, 6.25, 0, 0, ""},
               {ls::kOpen, "POFFDESK-ORGANIZER", "Desk organizer", 2, 14.95, 0, 0, "non-stock"}});
  Amounts(o, 143.40, 0, 0, 0);
  o.lines[2].VendorItemNumber = "AC-DO200";
  orders.push_back(o);
  // 1002: printed, with the multimeters (specific units).
  o = {Header(c, "1002", "03/05/26", st::kNew, 'P', "BRIGHT"), {}};
  o.header.ReceiveBy = o.header.FirstReceiveBy = Day("03/20/26");
  AddLines(o, {{ls::kOpen, "PELEMETER-DMM", "", 2, 89.00, 0, 0, "serial numbers"},
               {ls::kOpen, "PELEBULB-60W", "", 6, 2.40, 0, 0, ""}});
  Amounts(o, 192.40, 0, 0, 0);
  orders.push_back(o);
  // 1003: partly received; the paper waits for the inventory update.
  o = {Header(c, "1003", "03/02/26", st::kOpen, 'P', "DELTAP"), {}};
  AddLines(o, {{ls::kReceived, "PPAPCOPY-PAPER", "", 5, 45.00, 3, 0, "cases of 12"},
               {ls::kOpen, "POFFENVELOPE-10", "Envelopes #10, box", 4, 12.50, 0, 0, ""}});
  Amounts(o, 275.00, 135.00, 140.00, 135.00);
  orders.push_back(o);
  // 1004: received and posted to inventory, with its freight applied by
  // the receipt: ready for A/P invoicing.
  o = {Header(c, "1004", "02/26/26", st::kOpen, 'P', "BRIGHT"), {}};
  AddLines(o, {{ls::kOpen, "PELEWIRE-12GA", "", 250, 0.42, 250, 250, ""},
               {ls::kOpen, "PELESWITCH-3WAY", "", 3, 4.80, 3, 3, ""}});
  Amounts(o, 119.40, 119.40, 0, 119.40);
  Copy(Copy(o, 0, ls::kPosted), 1, ls::kPosted);
  o.lines[2].ReceiptUnitCost = o.lines[0].UnitCost;
  o.lines[3].ReceiptUnitCost = o.lines[1].UnitCost;
  o.header.CostAmounts[0] = o.header.CostsApplied[0] = 18.50;
  orders.push_back(o);
  // 1005: cancelled after two hammers came in: "Z" copies of both lines,
  // the received line still waiting for the update.
  o = {Header(c, "1005", "02/20/26", st::kCancelled, 'P', "ACME01"), {}};
  AddLines(o, {{ls::kReceived, "PHDWHAMMER-16OZ", "", 4, 8.50, 2, 0, ""},
               {ls::kCancelled, "PHDWTAPE-25FT", "", 5, 6.25, 0, 0, ""}});
  Copy(o, 0, ls::kCancelled);
  Amounts(o, 65.25, 17.00, 48.25, 17.00);
  orders.push_back(o);
  // 1006: received, posted to inventory and to A/P (its freight too), closed.
  o = {Header(c, "1006", "02/02/26", st::kClosed, 'P', "BRIGHT"), {}};
  AddLines(o, {{ls::kOpen, "PELESWITCH-3WAY", "", 2, 4.65, 2, 2, ""}});
  Amounts(o, 9.30, 9.30, 0, 0);
  Copy(o, 0, ls::kPosted);
  o.header.CostAmounts[0] = o.header.CostsPosted[0] = 6.00;
  orders.push_back(o);
  // 1007: a number that was never used.
  o = {Header(c, "1007", "03/12/26", st::kUnused, ' ', ""), {}};
  o.header.OrderDate = purchasing::kNoDate;
  orders.push_back(o);
  return orders;
}

// Company 02 has no inventory interfaced and types its order numbers.
DemoOrders CompanyTwoOrders(const DemoCompany& c) {
  namespace st = purchasing::po_status;
  namespace ls = purchasing::line_state;
  DemoOrders orders;
  DemoOrder o{Header(c, "101", "03/09/26", st::kNew, ' ', "ACME01"), {}};
  AddLines(o, {{ls::kOpen, "PPRINTER-PAPER", "Printer paper, case", 10, 4.25, 0, 0, ""},
               {ls::kOpen, "PTONER-CARTRIDGE", "Toner cartridge", 1, 68.00, 0, 0, ""}});
  Amounts(o, 110.50, 0, 0, 0);
  orders.push_back(o);
  o = {Header(c, "102", "03/11/26", st::kNew, 'P', "DELTAP"), {}};
  AddLines(o, {{ls::kOpen, "PFOLDERS-LETTER", "File folders, box", 20, 3.10, 0, 0, ""}});
  Amounts(o, 62.00, 0, 0, 0);
  orders.push_back(o);
  return orders;
}

std::vector<DemoRecord> HeaderRecords(const DemoOrders& orders) {
  std::vector<DemoRecord> out;
  for (const DemoOrder& o : orders) {
    const purchasing::POHeader& h = o.header;
    // A number never used has no vendor and, like an order not yet saved,
    // is found by its number only.
    if (runtime::TrimBlanks(h.VendorId).empty())
      out.push_back({purchasing::EncodePOHeader(h), {h.Number}});
    else
      out.push_back({purchasing::EncodePOHeader(h), {h.Number, runtime::PaddedText(h.VendorId, 6), std::string(1, h.Status)}});
  }
  return out;
}

std::vector<DemoRecord> LineRecords(const DemoOrders& orders) {
  std::vector<DemoRecord> out;
  for (const DemoOrder& o : orders) {
    for (const purchasing::POLine& l : o.lines) out.push_back({purchasing::EncodePOLine(l), {l.Key1(), l.Key2(), l.Key3()}});
  }
  return out;
}

// The vendors' amounts on order (vendor field 28, positions 269-276), as
// entry, receipts, cancelling, closing and A/P posting left them after the
// orders above.
struct VendorOnOrderRow {
  const char* company;
  const char* vendor;
  double amount;
};
constexpr VendorOnOrderRow kVendorsOnOrder[] = {
    {"01", "ACME01", 160.40}, {"01", "BRIGHT", 311.80}, {"01", "DELTAP", 275.00},
    {"02", "ACME01", 110.50}, {"02", "DELTAP", 62.00},
};
constexpr std::size_t kVendorOnOrderAt = 269;

bool VendorsOnOrder(runtime::RunTimeShareBlock& rt, const DemoCompany& c, std::string* error) {
  runtime::CloseFiles(rt);
  for (auto& slot : rt.Files.slots) slot = runtime::FileSlotEntry{};
  const std::string name = Path(c, shared::module::kAP) + "AP" + kGeneration + "VEND.D" + c.code;
  runtime::FileSlotEntry& slot = rt.Files.slots[1];
  slot.SlotFileName = name;
  slot.SlotOpenMode = runtime::open_mode::kExclusive;
  if (runtime::OpenNamedFile(rt).status != 0) {
    *error = "opening " + name + ": " + runtime::LastFileProblem(rt);
    return false;
  }
  rt.Files.FileSlot = 1;
  for (const VendorOnOrderRow& row : kVendorsOnOrder) {
    if (std::string_view(row.company) != c.code) continue;
    slot.SlotKeyNumber = 1;
    slot.SlotKey = row.vendor;
    rt.Files.IsamOpCode = 1;
    runtime::IsamOperation(rt);
    if (rt.StatusWord == 0) runtime::RecordRead(rt);
    if (rt.StatusWord == 0) {
      slot.SlotRecord.replace(kVendorOnOrderAt - 1, 8, runtime::MKD(row.amount));
      runtime::RecordRewrite(rt);
    }
    if (rt.StatusWord != 0) {
      *error = "vendor " + std::string(row.vendor) + " of " + name + ": status " + std::to_string(rt.StatusWord);
      return false;
    }
  }
  runtime::CloseFiles(rt);
  return true;
}

}  // namespace

std::string PurchaseOrderOptions(const DemoCompany& c) {
  std::string r(252, ' ');
  Put(r, 1, "PO", 2);
  Put(r, 19, "N", 1);  // after a task: the PO menu
  Put(r, 20, "Y", 1);
  Put(r, 21, "N", 1);
  Put(r, 25, "N", 1);
  if (Interfaced(c)) {
    Put(r, 26, "YYNYYYY", 7);  // 26 items added, 27 vendors added, 28 -, 29 inventory, 30 costs, 31 unlisted, 32 automatic
    r.replace(32, 4, runtime::MKL(1008));  // 1001-1007 are the demo's orders
    r.replace(36, 4, runtime::MKL(1999));
    r.replace(40, 4, runtime::MKL(1000));
    Put(r, 45, "Purchasing Department", 30);
    Put(r, 75, "Dana Whitfield", 30);
    Put(r, 105, "Destination", 15);
    Put(r, 120, "Best Way", 15);
    Put(r, 135, "Net 30", 15);
    Put(r, 150, "(217) 555-0142", 20);
    Put(r, 170, "FREIGHT   INSURANCE HANDLING  DUTY      ", 40);
  } else {
    Put(r, 26, "NNNNNNN", 7);
    r.replace(32, 4, runtime::MKL(0));
    r.replace(36, 4, runtime::MKL(0));
    r.replace(40, 4, runtime::MKL(0));
  }
  Put(r, 211, "NNNNNN", 6);
  return r;
}

bool BuildPurchasingDemo(runtime::RunTimeShareBlock& rt, const DemoCompany& c, std::string* error) {
  const std::string co = c.code;
  const std::string po = Path(c, shared::module::kPO);
  const DemoOrders orders = Interfaced(c) ? CompanyOneOrders(c) : CompanyTwoOrders(c);
  if (!WriteFile(rt, po + "POCOMP.D" + co, {PurchaseOrderOptions(c)}, 2, error)) return false;
  if (!WriteRecords(rt, po + "POHEADER.D" + co, HeaderRecords(orders), error) ||
      !WriteRecords(rt, po + "POLINE.D" + co, LineRecords(orders), error) ||
      !WriteRecords(rt, po + "POSERIAL.D" + co, {}, error) || !VendorsOnOrder(rt, c, error))
    return false;
  if (!Interfaced(c)) return true;

  const std::string in = Path(c, shared::module::kIN) + "IN";
  shared::InventoryOptions options;
  options.GenerationCode = kGeneration;
  options.DefaultCostingMethod = shared::costing::kAverage;  // a new product item is costed at average cost
  if (!WriteFile(rt, in + "COMP.D" + co, {shared::EncodeInventoryOptions(options)}, 2, error)) return false;
  const std::string set = in + kGeneration;
  const std::vector<shared::ItemMaster> items = DemoItems();
  if (!WriteRecords(rt, set + "MST.D" + co, ItemRecords(items), error) ||
      !WriteRecords(rt, set + "COST.D" + co, CostingRecords(), error) ||
      !WriteRecords(rt, set + "SERL.D" + co, UnitRecords(), error) ||
      !WriteRecords(rt, set + "TRK.D" + co, SoldUnitRecords(), error) ||
      !WriteRecords(rt, set + "TRAN.D" + co, TransactionRecords(), error) ||
      !WriteRecords(rt, set + "EXD.D" + co, ExtendedDescriptionRecords(), error) ||
      !WriteRecords(rt, set + "ASM.D" + co, {}, error) ||  // no assemblies in the demo
      !WriteRecords(rt, set + "SUP.D" + co, SupplementRecords(items), error))
    return false;
  const std::string ar = Path(c, shared::module::kAR);
  std::string ar_options(287, ' ');
  Put(ar_options, 1, "AR", 2);
  Put(ar_options, 23, kGeneration, 2);
  if (!WriteFile(rt, ar + "ARCOMP.D" + co, {ar_options}, 2, error)) return false;
  return WriteFile(rt, ar + "AR" + kGeneration + "DIST.D" + co, {}, 0, error);
}

bool BuildSupplementalCompanyFile(runtime::RunTimeShareBlock& rt, std::string* error) {
  const std::string path = rt.installation.path_map.settings.system_dir + "/" + std::string(shared::kSupplementalCompanyFile);
  std::string record(shared::kSupplementalCompanyRecordLength, ' ');
  Put(record, 1, "PS01", 4);
  Put(record, 5, "C:\\CO01\\PS\\", 30);
  const dos::SafeResult opened = dos::OpenForWriting(path, O_WRONLY | O_CREAT | O_TRUNC);
  if (!opened.ok()) {
    *error = opened.message;
    return false;
  }
  const bool written = ::write(opened.fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
  const bool closed = ::close(opened.fd) == 0;
  if (!written || !closed) *error = "writing " + path;
  return written && closed;
}

}  // namespace demo
