/*
 * Fills a demo company with fixed-asset data and writes it as four files: the options and the
 * assets as keyed files, the asset classes and the tax tables as plain ones. The records come from
 * code and constants alone, so every build starts from the same data. The tax tables are computed
 * from the list of month tables and the list of year tables; DemoTaxFile lays out their bytes and
 * TaxTableRuns describes where they lie, so a change of layout goes into the lists. Writing goes
 * through the shared runtime block, whose status word tells whether a step worked, and the first
 * failure ends the build with a message in *error.
 */
#include "tools/demo/demo_assets.h"

#include <cmath>
#include <cstdio>
#include <functional>

#include "runtime/dates.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/share_block.h"
#include "runtime/value_codec.h"
#include "shared/suite_conventions.h"

namespace demo {

namespace {

using assets::AssetClass;
using assets::AssetRecord;
using assets::BookBlock;

// A date that is not in the calendar becomes kNoDate rather than an error, so a mistyped date in
// the asset list shows up as an undated asset, not as a failed build.
std::int16_t Day(int year, int month, int day) {
  return runtime::CivilToDayNumber({year, month, day}).value_or(runtime::kNoDate);
}

// Lives count in tenths of a year: 275 is 27.5 years and 50 is 5. The TEFRA code and adjustment
// have no parameter here and keep their defaults until DemoAssets sets them on the finished asset.
// The credit rate is a whole percentage, the switch year two digits.
BookBlock Book(int method, int life_tenths, double cost, double salvage = 0, double s179 = 0, int itc = 0,
               int recovery = 0, int switch_year = 0) {
  BookBlock b;
  b.Method = static_cast<std::uint8_t>(method);
  b.LifeTenths = static_cast<std::int16_t>(life_tenths);
  b.Cost = cost;
  b.Salvage = salvage;
  b.Section179 = s179;
  b.ItcRate = static_cast<std::int16_t>(itc);
  b.RecoveryPeriod = static_cast<std::int16_t>(recovery);
  b.SwitchYear = static_cast<std::int16_t>(switch_year);
  b.Flag = 'N';
  return b;
}

// Fills in what the demo assets have in common: new property, department 1, one vendor, and a
// serial number made from the code, so A00001 gets SNA00001. An asset that differs is changed
// after it has been added to the list.
AssetRecord Asset(const char* code, const char* cls, const char* description, std::int16_t placed, BookBlock tax,
                  BookBlock financial, BookBlock optional, const char* location = "MAIN") {
  AssetRecord a;
  a.AssetCode = code;
  a.ClassCode = cls;
  a.Description = description;
  a.SerialNumber = std::string("SN") + code;
  a.PlacedInService = placed;
  a.NewUsed = 'N';
  a.Department = 1;
  a.Location = location;
  a.Vendor = "Demo Supply Co";
  // The order is fixed: DemoAssets later reaches single books through kTaxBook and kFinancialBook.
  a.Books = {tax, financial, optional};
  return a;
}

// The percentages of one recovery year y (0 = the year placed) for
// property placed in fiscal month m, by the rule the published tables were
// drawn up with: declining balance at `rate` (1 = straight line) over
// `life` years switching to straight line, the first year counted from the
// month placed (whole months, or from its middle), rounded so that each
// table adds up to exactly its whole. The accelerated tables in tenths of
// a percent (18 and 19 years from 23 June 1984) round each year's
// percentage by itself, as the published ones do (19-year property placed
// in month 1: 8.8, 8.4, 7.6, 6.9, 6.3, 5.7, 5.2, 4.7 ...), the last year
// taking what is left of the whole; the others round the running total.
int TablePercent(double rate, int life, bool mid_month, int m, int y, int whole) {
  // The part of the first year that counts. Month 1 gives 12/12 by whole months and 11.5/12 from
  // mid-month; month 12 gives 1/12 and 0.5/12.
  const double first = (12.0 - m + (mid_month ? 0.5 : 1.0)) / 12.0;
  std::vector<double> share;
  double left = 1.0;
  // Year `life` is included because a first year of less than 12 months pushes the remainder into
  // one more year. Over 15 years, month 1 by whole months yields 15 shares and month 7 yields 16;
  // the small bound stops the loop once nothing but rounding noise is left.
  for (int year = 0; year <= life && left > 1e-12; ++year) {
    // The recovery time still open when this year begins: the partial first year and the full
    // years after it are taken off the life.
    const double time_left = life - (year == 0 ? 0.0 : first + (year - 1));
    const double fraction = year == 0 ? first : 1.0;
    const double declining = left * rate / life * fraction;
    const double straight = time_left > 0 ? left * std::min(1.0, fraction / time_left) : left;
    // Taking the larger of the two amounts makes the switch to straight line by itself, in the
    // first year in which straight line over the remaining time gives more. The outer minimum
    // keeps the sum of the shares from passing 1.
    const double amount = std::min(left, std::max(declining, straight));
    share.push_back(amount);
    left -= amount;
  }
  const int years = static_cast<int>(share.size());
  // Only the accelerated tables in tenths of a percent take this branch. Straight-line tables in
  // tenths have rate 1 and use the running total below.
  if (rate > 1 && whole == 1000) {
    int given = 0;
    for (int year = 0; year < years; ++year) {
      int percent = year + 1 == years ? whole - given
                                      : static_cast<int>(std::lround(share[static_cast<std::size_t>(year)] * whole));
      // Years rounded up earlier may already have used part of this one's share; the cap keeps the
      // sum from exceeding the whole and the last year from going negative.
      percent = std::min(percent, whole - given);
      if (year == y) return percent;
      given += percent;
    }
    return 0;
  }
  // Each year gets the difference between two rounded running totals, so the rounding errors
  // cancel over the table. Straight line over 15 years from month 1 runs 6.67, 13.33, 20, rounded
  // 7, 13, 20, which gives 7, 6 and 7 percent. A year beyond the last share gives 0.
  double before = 0;
  for (int year = 0; year < y && year < years; ++year) before += share[static_cast<std::size_t>(year)];
  const double through = y < years ? before + share[static_cast<std::size_t>(y)] : before;
  return static_cast<int>(std::lround(through * whole) - std::lround(before * whole));
}

// Half-year straight line of personal property over `period` years: one
// value per year 0..period.
int HalfYearPercent(int period, int y, int whole) {
  // The share recovered by the end of a year, with half a year counted for year 0. Over 3 years
  // the totals are 17, 50, 83 and 100 percent, so the values are 17, 33, 33 and 17; the 0 for year
  // -1 lets year 0 use the same subtraction.
  const auto through = [&](int year) {
    if (year < 0) return 0.0;
    return std::min(1.0, (0.5 + year) / period);
  };
  return static_cast<int>(std::lround(through(y) * whole) - std::lround(through(y - 1) * whole));
}

// One table of percentages by recovery year and month placed, 12 bytes to a year. A table may run
// over several records; each part ends with the year before the next part's first year, the last
// part with `years`. The start is the number of bytes before the part, so month 1 of its first
// year lies at start + 1.
struct MonthTable {
  const char* name;
  double rate;
  int life;
  bool mid_month;
  int whole;  // 100 or 1000
  int years;  // years 0..years
  // The records it runs over: record, start, first year there.
  std::vector<std::array<int, 3>> parts;
};

// Tables share records, so the starts depend on each other. The first 18-year table puts years 0
// to 15 into record 6 (192 bytes) and years 16 to 18 into record 7 (36 bytes), which is why the
// next table starts at 36 there. Changing one table's years or parts moves its neighbours.
const std::vector<MonthTable>& MonthTables() {
  static const std::vector<MonthTable> tables = {
      {"R2 ACRS 15-year real", 1.75, 15, false, 100, 15, {{2, 0, 0}}},
      {"R3 ACRS low-income housing", 2.0, 15, false, 100, 15, {{3, 0, 0}}},
      {"A5 AST-L 15-year real", 1.0, 15, false, 100, 15, {{5, 0, 0}}},
      {"R6 ACRS 18-year before 23 June 1984", 1.75, 18, false, 100, 18, {{6, 0, 0}, {7, 0, 16}}},
      {"R7 ACRS 18-year from 23 June 1984", 1.75, 18, true, 1000, 18, {{7, 36, 0}, {8, 0, 13}}},
      {"A8 AST-L 18-year", 1.0, 18, false, 1000, 18, {{8, 72, 0}, {9, 0, 10}}},
      {"A9 AST-L 18-year from 23 June 1984", 1.0, 18, true, 1000, 18, {{9, 108, 0}, {10, 0, 7}}},
      {"A10 AST-L 35-year", 1.0, 35, false, 100, 35, {{10, 144, 0}, {11, 0, 4}, {12, 0, 20}}},
      {"A13 AST-L 35-year from 23 June 1984", 1.0, 35, true, 1000, 35, {{13, 12, 0}, {14, 0, 15}, {15, 0, 31}}},
      {"A15 AST-L 45-year", 1.0, 45, false, 1000, 45, {{15, 60, 0}, {16, 0, 11}, {17, 0, 27}, {18, 0, 43}}},
      {"A18 AST-L 45-year from 23 June 1984", 1.0, 45, true, 1000, 45,
       {{18, 36, 0}, {19, 0, 13}, {20, 0, 29}, {21, 0, 45}}},
      {"R22 ACRS 19-year", 1.75, 19, true, 1000, 19, {{22, 0, 0}, {23, 0, 16}}},
      {"A23 AST-L 19-year", 1.0, 19, true, 1000, 19, {{23, 48, 0}, {24, 0, 12}}},
  };
  return tables;
}

// A year table takes period + 1 bytes, since the half year at the start leaves another half year
// at the end.
struct YearTable {
  int period;
  int first;  // position in record 21
  int whole;
};
// The tables lie end to end: 3 years takes positions 13 to 16, so 5 years starts at 17. The
// 45-year table counts in tenths of a percent, where a full year is 22 or 23 instead of 2 or 3.
constexpr YearTable kPersonalAltTables[] = {{3, 13, 100},  {5, 17, 100},  {10, 23, 100},  {12, 34, 100},
                                            {15, 47, 100}, {25, 63, 100}, {35, 89, 100}, {45, 125, 1000}};

void PutByte(std::string& file, int record, int position, int value) {
  file[static_cast<std::size_t>((record - 1) * assets::kTaxRecordLength + position - 1)] =
      static_cast<char>(std::clamp(value, 0, 255));
}
// Replaces as many bytes as it puts, so nothing behind the field moves. The field must lie wholly
// inside the file, or the string would grow.
void PutBytes(std::string& file, int record, int position, const std::string& bytes) {
  file.replace(static_cast<std::size_t>((record - 1) * assets::kTaxRecordLength + position - 1), bytes.size(), bytes);
}

std::string Cents(double dollars) { return runtime::MKL(static_cast<std::int32_t>(std::lround(dollars * 100))); }

// Always returns false, so a caller can report and leave in one statement. It reads the status
// word and the last file problem as they stand, so it has to be called before another file
// operation.
bool Fail(runtime::RunTimeShareBlock& rt, std::string* error, const std::string& what) {
  *error = what + ": status " + std::to_string(rt.StatusWord) +
           (runtime::LastFileProblem(rt).empty() ? "" : " (" + runtime::LastFileProblem(rt) + ")");
  return false;
}

// Writes the bytes unchanged through file number 6, which must be free when this is called.
bool WritePlain(runtime::RunTimeShareBlock& rt, const std::string& name, const std::string& bytes, std::string* error) {
  runtime::OpenNumberedFile(rt, 6, name, 'O');
  if (rt.StatusWord != 0) return Fail(rt, error, "creating " + name);
  std::FILE* out = runtime::NumberedFile(rt, 6);
  const bool written = out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  static constexpr int kFile[] = {6};
  // The file is closed even after a short write, so that number 6 is free again for the next file.
  // Buffered bytes may reach the disk only now, which is why success is judged after the close.
  runtime::CloseFileList(rt, kFile);
  if (!written || rt.StatusWord != 0) return Fail(rt, error, "writing " + name);
  return true;
}

// Creates the keyed file, opens it again in slot 1 and adds the records one by one. Each record
// needs at least one key: the first is key 1, and the others follow in the order of their key
// numbers.
bool WriteKeyed(runtime::RunTimeShareBlock& rt, const std::string& name,
                const std::vector<std::pair<std::string, std::vector<std::string>>>& records, std::string* error) {
  rt.Files.NewFile = runtime::NewFileDefinition{name, keyfile::FileDefinition{}};
  runtime::CreateDataFile(rt);
  if (rt.StatusWord != 0) return Fail(rt, error, "creating " + name);
  runtime::CloseFiles(rt);
  // Resets all slots, so that nothing left from an earlier file takes part in the open below.
  // Files a caller had open through these slots are closed by then.
  for (auto& s : rt.Files.slots) s = runtime::FileSlotEntry{};
  rt.Files.slots[1].SlotFileName = name;
  rt.Files.slots[1].SlotOpenMode = runtime::open_mode::kExclusive;
  if (runtime::OpenNamedFile(rt).status != 0) return Fail(rt, error, "opening " + name);
  // The add and key calls below work on the slot selected here.
  rt.Files.FileSlot = 1;
  for (const auto& [record, keys] : records) {
    rt.Files.slots[1].SlotKeyNumber = 1;
    rt.Files.slots[1].SlotKey = keys[0];
    rt.Files.slots[1].SlotRecord = record;
    runtime::RecordAdd(rt);
    if (rt.StatusWord != 0) return Fail(rt, error, "adding to " + name);
    // RecordAdd is given key 1 only; the further keys are entered separately with the record
    // position the slot holds after the add. keys[1] goes in as key 2 and keys[2] as key 3, all
    // leading to the same record.
    for (std::size_t k = 1; k < keys.size(); ++k) {
      runtime::KeyEntryInsert(rt, static_cast<std::int16_t>(k + 1), keys[k], rt.Files.slots[1].SlotRecordPos);
      if (rt.StatusWord != 0) return Fail(rt, error, "adding a key to " + name);
    }
  }
  runtime::CloseFiles(rt);
  return true;
}

}  // namespace

// These settings belong together with the dates in DemoAssets, so changing one side can take an
// asset out of the case it is meant to show.
assets::FaOptions DemoAssetOptions() {
  assets::FaOptions o;
  o.MenuReturnFlag = 'N';
  o.GenerationCode = "01";
  o.RecaptureSwitch = 'Y';
  // A fiscal year runs from July to June, so the sales from 3 August 2026 to 1 June 2027 fall into
  // one year.
  o.FiscalEndMonth = 6;
  o.TimingSwitch1 = 'Y';
  o.TimingSwitch2 = 'Y';
  o.OptionalBookInUse = 'Y';
  o.Convention = '2';
  o.ShortYearFirstMonth = 1;  // the short tax year January to June 1987
  o.ShortTaxYear = "87";
  o.FiscalYear = "26";
  o.Field40 = "000000";
  o.OptionalByTaxRules = 'N';
  o.Flags = std::string(20, 'Y');
  return o;
}

// The codes are what the assets name as their class, so renaming one here leaves its assets
// without a class. The array has a fixed size, and a row left out would become an empty class.
std::array<AssetClass, assets::kClassCount> DemoAssetClasses() {
  // In no particular order: the program sorts them by code.
  return {{
      {"VEHICL", "Luxury Automobiles", 'A', 1, "150000", 2, "160000", 3, "650000", "0", "0", "0"},
      {"EQUIP", "Office Equipment", 'P', 1, "151000", 2, "161000", 3, "651000", "0", "000000", "0"},
      {"FARM", "Farm Machinery", 'F', 1, "152000", 2, "162000", 3, "652000", "0", "0", "0"},
      {"LAND", "Land", 'L', 1, "153000", 0, "0", 0, "0", "0", "0", "0"},
      {"RENTAL", "Residential Rental", 'T', 1, "154000", 2, "164000", 3, "654000", "0", "0", "0"},
      {"LOWINC", "Low-Income Housing", 'N', 1, "155000", 2, "165000", 3, "655000", "0", "0", "0"},
      {"BLDG", "Commercial Buildings", 'R', 1, "156000", 2, "166000", 3, "656000", "0", "0", "0"},
      {"COMPUT", "Computers", 'P', 1, "157000", 2, "167000", 3, "657000", "0", "0", "0"},
  }};
}

// Each asset stands for one case of method, life, date or disposal. Lines that use a.back()
// complete the asset added just before them, so a new asset must not be put between the two.
std::vector<AssetRecord> DemoAssets() {
  std::vector<AssetRecord> a;
  // An empty book, for assets that are not kept in all three.
  const BookBlock none;
  // Luxury autos of each era: ACRS limits (before 1987), the 1986-88
  // limits, and from 1989; a cheap one below the limits.
  a.push_back(Asset("A00001", "VEHICL", "Sedan, ACRS era", Day(1985, 9, 16), Book(3, 30, 24000, 0, 0, 6),
                    Book(1, 50, 24000, 3000), Book(3, 30, 24000)));
  a.push_back(Asset("A00002", "VEHICL", "Coupe, 1987 limits", Day(1987, 3, 2), Book(5, 50, 30000, 0, 5000),
                    Book(1, 50, 30000, 2000), Book(1, 50, 30000)));
  a.push_back(Asset("A00003", "VEHICL", "Wagon, 1989 limits", Day(1990, 11, 5), Book(5, 50, 28000),
                    Book(2, 50, 28000, 4000), Book(7, 50, 28000)));
  a.push_back(Asset("A00004", "VEHICL", "Compact car below limits", Day(1991, 2, 11), Book(5, 50, 2400),
                    Book(1, 50, 2400), Book(1, 50, 2400)));
  // Personal property: every general method and the declining balances.
  a.push_back(Asset("E00001", "EQUIP", "Copier, straight line", Day(1982, 7, 1), Book(1, 50, 5000, 500),
                    Book(1, 50, 5000, 500), Book(1, 50, 5000)));
  a.push_back(Asset("E00002", "EQUIP", "Desk set, sum of digits", Day(1983, 8, 15), Book(2, 70, 1500),
                    Book(2, 50, 1500), Book(2, 50, 1500)));
  a.push_back(Asset("E00003", "EQUIP", "Phone system, ACRS 5", Day(1984, 2, 1), Book(3, 50, 100000, 0, 0, 10),
                    Book(1, 100, 100000), Book(4, 50, 100000, 0, 0, 0, 12)));
  a.push_back(Asset("E00004", "EQUIP", "Typewriters, AST-L 5", Day(1985, 5, 20), Book(4, 50, 8000),
                    Book(1, 50, 8000), Book(4, 50, 8000, 0, 0, 0, 5)));
  a.push_back(Asset("E00005", "EQUIP", "Filing, 175% declining", Day(1986, 1, 10), Book(6, 70, 9000),
                    Book(6, 70, 9000, 900), Book(6, 70, 9000)));
  a.push_back(Asset("E00006", "EQUIP", "Shelving, 125% declining", Day(1986, 4, 4), Book(8, 100, 4000),
                    Book(8, 100, 4000), Book(1, 100, 4000)));
  a.push_back(Asset("E00007", "EQUIP", "Safe, 100% declining", Day(1986, 6, 30), Book(9, 100, 2500),
                    Book(9, 100, 2500), Book(1, 100, 2500)));
  a.push_back(Asset("E00008", "EQUIP", "Furniture, MACRS 7 switch", Day(1988, 10, 3), Book(5, 70, 20000, 0, 0, 0, 0, 93),
                    Book(1, 70, 20000), Book(7, 70, 20000)));
  a.push_back(Asset("E00009", "EQUIP", "Printer, mid-quarter", Day(1990, 5, 14), Book(5, 50, 6000),
                    Book(1, 50, 6000), Book(5, 50, 6000)));
  // The blank in the middle goes with the financial book, which is on straight line; the tax and
  // optional books on either side use method 5.
  a.back().MidQuarter = {'Y', ' ', 'Y'};
  a.push_back(Asset("E00010", "EQUIP", "Projector, disposed of", Day(1987, 9, 1), Book(5, 50, 3000),
                    Book(1, 50, 3000), Book(1, 50, 3000)));
  a.back().DisposalDate = Day(1990, 3, 31);
  a.back().SalesPrice = 1200;
  a.push_back(Asset("E00011", "EQUIP", "Scanner, no method", Day(1992, 1, 6), Book(5, 50, 900), none, none));
  // Method 0 with a life and a cost differs from an empty book: the amounts are there but no
  // method is chosen. The optional book stays empty.
  a.back().Books[assets::kFinancialBook] = Book(0, 50, 900);
  a.push_back(Asset("E00012", "EQUIP", "Binder, 150% declining", Day(1987, 1, 20), Book(7, 50, 1800),
                    Book(7, 50, 1800), Book(7, 50, 1800)));
  a.back().NewUsed = 'U';
  // Enough equipment for page breaks in every schedule.
  for (int i = 13; i <= 48; ++i) {
    // Room for the letter, five digits and the closing zero; the codes continue the series, E00013
    // to E00048.
    char code[8];
    std::snprintf(code, sizeof code, "E%05d", i);
    char what[26];
    std::snprintf(what, sizeof what, "Workstation %02d", i);
    // The remainders spread the dates over 1988 to 1992 and all months, and days stop at 27 so
    // that every date exists. Number 13 is placed on 14 February 1991, costs 1325 and stands at
    // BRANCH.
    a.push_back(Asset(code, "EQUIP", what, Day(1988 + i % 5, 1 + i % 12, 1 + i % 27), Book(5, 50, 1000.0 + 25 * i),
                      Book(1, 50, 1000.0 + 25 * i), Book(5, 50, 1000.0 + 25 * i), i % 2 ? "BRANCH" : "MAIN"));
  }
  // Farm property in the short tax year; computers.
  a.push_back(Asset("F00001", "FARM", "Tractor, short tax year", Day(1987, 3, 9), Book(7, 70, 45000),
                    Book(1, 100, 45000, 5000), Book(7, 70, 45000)));
  a.push_back(Asset("C00001", "COMPUT", "File server", Day(1993, 12, 1), Book(5, 50, 12000),
                    Book(1, 30, 12000), Book(5, 50, 12000)));
  // Land: no depreciation.
  a.push_back(Asset("L00001", "LAND", "Lot at Main Street", Day(1981, 4, 1), Book(1, 0, 50000), Book(1, 0, 50000),
                    Book(1, 0, 50000)));
  // Real property: ACRS before and after 23 June 1984, the 15- and 19-year
  // tables, low-income housing, AST-L periods, mid-month MACRS.
  a.push_back(Asset("B00001", "BLDG", "Warehouse, ACRS 15", Day(1983, 5, 2), Book(3, 150, 300000),
                    Book(1, 300, 300000, 30000), Book(4, 150, 300000, 0, 0, 0, 35)));
  a.push_back(Asset("B00002", "BLDG", "Office, ACRS 18 pre-6/84", Day(1984, 3, 12), Book(3, 180, 420000),
                    Book(1, 400, 420000), Book(4, 180, 420000, 0, 0, 0, 18)));
  a.push_back(Asset("B00003", "BLDG", "Store, ACRS 18 post-6/84", Day(1985, 2, 4), Book(3, 180, 250000),
                    Book(1, 400, 250000), Book(4, 180, 250000, 0, 0, 0, 45)));
  // Sold in 1995, long before the fiscal year of the disposals further down.
  a.back().DisposalDate = Day(1995, 10, 20);
  a.back().SalesPrice = 310000;
  a.push_back(Asset("B00004", "BLDG", "Annex, ACRS 19", Day(1986, 4, 21), Book(3, 190, 180000),
                    Book(1, 400, 180000), Book(4, 190, 180000, 0, 0, 0, 19)));
  a.push_back(Asset("B00005", "BLDG", "Plant, MACRS 31.5", Day(1988, 8, 8), Book(1, 315, 500000),
                    Book(1, 315, 500000), Book(1, 395, 500000)));
  a.push_back(Asset("R00001", "RENTAL", "Duplex, MACRS 27.5", Day(1992, 1, 15), Book(1, 275, 165000),
                    Book(1, 275, 165000), Book(1, 275, 165000)));
  a.push_back(Asset("R00002", "RENTAL", "Cottage, AST-L 45", Day(1984, 11, 1), Book(4, 180, 90000, 0, 0, 0, 45),
                    Book(1, 300, 90000), Book(4, 180, 90000, 0, 0, 0, 45)));
  a.push_back(Asset("N00001", "LOWINC", "Apartments, ACRS", Day(1985, 6, 3), Book(3, 150, 600000),
                    Book(1, 400, 600000), Book(4, 150, 600000, 0, 0, 0, 18)));
  // Disposals in the fiscal year ending June 2027, for the disposition
  // forms: personal property sold above its cost and at a loss, commercial
  // real property on the accelerated tables (section 1245) and on straight
  // line (section 1250), residential property, and a short holding.
  a.push_back(Asset("D00001", "EQUIP", "Press, sold above cost", Day(2022, 1, 10), Book(5, 50, 12000, 0, 0, 10),
                    Book(1, 50, 12000, 1000), Book(5, 50, 12000)));
  // The credit rate of 10 came in through Book; the TEFRA code has to be set afterwards.
  a.back().Books[assets::kTaxBook].TefraCode = 1;
  a.back().DisposalDate = Day(2026, 9, 15);
  a.back().SalesPrice = 13500;
  a.push_back(Asset("D00002", "COMPUT", "Laptops, sold at a loss", Day(2023, 3, 1), Book(5, 50, 8000),
                    Book(1, 30, 8000), Book(5, 50, 8000)));
  a.back().DisposalDate = Day(2026, 11, 30);
  a.back().SalesPrice = 1000;
  a.push_back(Asset("D00003", "BLDG", "Depot, ACRS 19 tables", Day(2019, 5, 1), Book(3, 190, 200000),
                    Book(1, 400, 200000), Book(3, 190, 200000)));
  a.back().DisposalDate = Day(2027, 2, 1);
  a.back().SalesPrice = 260000;
  a.push_back(Asset("D00004", "BLDG", "Shop, straight line", Day(2018, 8, 1), Book(1, 315, 150000),
                    Book(1, 400, 150000), Book(1, 315, 150000)));
  a.back().DisposalDate = Day(2027, 4, 15);
  a.back().SalesPrice = 190000;
  a.push_back(Asset("D00005", "RENTAL", "Fourplex, residential", Day(2020, 2, 1), Book(1, 275, 240000),
                    Book(1, 300, 240000), Book(1, 275, 240000)));
  a.back().DisposalDate = Day(2027, 6, 1);
  a.back().SalesPrice = 300000;
  a.push_back(Asset("D00006", "EQUIP", "Kiosk, short holding", Day(2026, 3, 2), Book(1, 50, 4000),
                    Book(1, 50, 4000), Book(1, 50, 4000)));
  // Held for five months across the end of June, so it is bought in one fiscal year and sold in
  // the next.
  a.back().DisposalDate = Day(2026, 8, 3);
  a.back().SalesPrice = 4200;
  // Investment tax credit on the tax book: new and used property, TEFRA
  // codes 1-3 (code 2 at 11 % splits the credit), a luxury auto, and an
  // asset with a credit disposed of after 2 years and 11 months.
  const auto itc = [&a](int rate, int tefra_code, double tefra) {
    // Works on the asset added last and replaces the rate Book gave it, so it must be called right
    // after the push_back it belongs to.
    BookBlock& b = a.back().Books[assets::kTaxBook];
    b.ItcRate = static_cast<std::int16_t>(rate);
    b.TefraCode = static_cast<std::uint8_t>(tefra_code);
    b.TefraAdjustment = tefra;
  };
  a.push_back(Asset("I00001", "EQUIP", "Lathe, ITC code 1", Day(2026, 8, 3), Book(3, 50, 20000), Book(1, 70, 20000),
                    Book(3, 50, 20000)));
  itc(10, 1, 1000);
  a.push_back(Asset("I00002", "EQUIP", "Drill press, code 2, 11%", Day(2026, 10, 12), Book(1, 70, 15000),
                    Book(1, 70, 15000), Book(1, 70, 15000)));
  itc(11, 2, 0);
  a.push_back(Asset("I00003", "FARM", "Baler, code 3, used", Day(2027, 1, 20), Book(3, 50, 9000), Book(1, 70, 9000),
                    Book(3, 50, 9000)));
  itc(10, 3, 0);
  a.back().NewUsed = 'U';
  a.push_back(Asset("I00004", "VEHICL", "Limousine with credit", Day(2026, 9, 1), Book(3, 30, 40000),
                    Book(1, 50, 40000), Book(3, 30, 40000)));
  itc(6, 1, 0);
  a.push_back(Asset("I00005", "EQUIP", "Forklift, used, code 2", Day(2026, 5, 5), Book(3, 50, 18000),
                    Book(1, 70, 18000), Book(3, 50, 18000)));
  itc(10, 2, 0);
  a.back().NewUsed = 'U';
  a.push_back(Asset("I00006", "EQUIP", "Welder, held 2 yrs 11 mos", Day(2023, 10, 20), Book(3, 50, 6000),
                    Book(1, 50, 6000), Book(3, 50, 6000)));
  itc(10, 1, 300);
  a.back().DisposalDate = Day(2026, 9, 15);
  a.back().SalesPrice = 2500;
  // An asset whose class is in no class table.
  a.push_back(Asset("X00001", "OBSOLT", "Old sign, class unknown", Day(1989, 7, 7), Book(1, 50, 700),
                    Book(1, 50, 700), Book(1, 50, 700)));
  return a;
}

// Lists the byte runs of the tables in records 2 to 24 by record, first position and length.
// Record 1, which holds rates and limits of several widths, is not among them.
std::vector<TaxTableRun> TaxTableRuns() {
  std::vector<TaxTableRun> runs;
  for (const MonthTable& t : MonthTables()) {
    for (std::size_t p = 0; p < t.parts.size(); ++p) {
      // The same rule for a part's last year as in DemoTaxFile; the two must stay alike. For the
      // 18-year table from 23 June 1984, the part in record 7 covers years 0 to 12 and gives
      // position 37 and 156 bytes.
      const int last = p + 1 < t.parts.size() ? t.parts[p + 1][2] - 1 : t.years;
      runs.push_back({t.parts[p][0], t.parts[p][1] + 1, 12 * (last - t.parts[p][2] + 1), t.name});
    }
  }
  // Ten entries of 14 bytes, positions 3 to 142.
  runs.push_back({4, 3, 140, "luxury-auto limits"});
  for (const YearTable& y : kPersonalAltTables) runs.push_back({21, y.first, y.period + 1, "AST-L personal"});
  // The lists are not in record order: the limits of record 4 are added after the tables of record
  // 24. Sorting puts the runs in the order in which they lie in the file.
  std::sort(runs.begin(), runs.end(),
            [](const TaxTableRun& a, const TaxTableRun& b) { return a.record != b.record ? a.record < b.record : a.first < b.first; });
  return runs;
}

std::string DemoTaxFile() {
  // The file gets its full length at once, filled with zero bytes, so the parts below can be
  // written in any order and unused positions stay zero.
  std::string file(static_cast<std::size_t>(assets::kTaxRecordLength * assets::kTaxRecordCount), '\0');
  // Record 1: the declining-balance rates of methods 5-9, the used-property
  // limits, the qualified-investment and recapture percentages, and the
  // ACRS personal-property percentages.
  const int rates[] = {200, 175, 150, 125, 100};
  for (int i = 0; i < 5; ++i) PutByte(file, 1, 1 + i, rates[i]);
  const struct {
    double amount;
    int year;
  } used[] = {{100000, 81}, {125000, 88}, {125000, 88}, {125000, 88}};
  // Entries of five bytes, four for the amount and one for the year, counted from 1: the first
  // takes positions 6 to 10 and the fourth ends at 25, just before the amount at 26.
  for (int k = 1; k <= 4; ++k) {
    PutBytes(file, 1, 5 * k + 1, Cents(used[k - 1].amount));
    PutByte(file, 1, 5 * k + 5, used[k - 1].year);
  }
  PutBytes(file, 1, 26, Cents(150000));
  const int qualified[] = {3333, 6667, 10000, 6000, 10000};
  // Percentages in hundredths, two bytes each: 3333 is 33.33 percent. The five end at position 79,
  // where the recapture rows follow.
  for (int i = 0; i < 5; ++i) PutBytes(file, 1, 70 + 2 * i, runtime::MKI(static_cast<std::int16_t>(qualified[i])));
  const int recapture[5][8] = {{100, 66, 33, 0, 0, 0, 0, 0},
                               {100, 80, 60, 40, 20, 0, 0, 0},
                               {100, 100, 100, 0, 0, 0, 0, 0},
                               {100, 100, 100, 100, 100, 0, 0, 0},
                               {100, 100, 100, 100, 100, 100, 100, 0}};
  for (int t = 0; t < 5; ++t) {
    for (int y = 0; y < 8; ++y) {
      // The rows hold whole percentages and are stored in hundredths, 66 as 6600. A row takes 16
      // bytes, so the last value of the fifth row lies at 158 and 159.
      PutBytes(file, 1, 80 + 16 * t + 2 * y, runtime::MKI(static_cast<std::int16_t>(recapture[t][y] * 100)));
    }
  }
  const std::vector<std::vector<int>> acrs_personal = {
      {25, 38, 37}, {15, 22, 21, 21, 21}, {8, 14, 12, 10, 10, 10, 9, 9, 9, 9}, {5, 10, 9, 8, 7, 7, 6, 6, 6, 6, 6, 6, 6, 6, 6}};
  // The four tables follow each other without gaps: 3, 5, 10 and 15 values take positions 160 to
  // 192.
  int position = 160;
  for (const auto& table : acrs_personal) {
    for (int v : table) PutByte(file, 1, position++, v);
  }
  // The month tables of records 2-24.
  for (const MonthTable& t : MonthTables()) {
    for (std::size_t p = 0; p < t.parts.size(); ++p) {
      const int last = p + 1 < t.parts.size() ? t.parts[p + 1][2] - 1 : t.years;
      for (int y = t.parts[p][2]; y <= last; ++y) {
        for (int m = 1; m <= 12; ++m) {
          // Years count from the part's first year, so a table continues at the top of its next
          // record: year 0, month 1 of the 18-year table from 23 June 1984 lies in record 7 at 37,
          // its year 13, month 1 in record 8 at 1.
          PutByte(file, t.parts[p][0], t.parts[p][1] + m + 12 * (y - t.parts[p][2]),
                  TablePercent(t.rate, t.life, t.mid_month, m, y, t.whole));
        }
      }
    }
  }
  // Record 4: the luxury-auto limits, entries of 14 bytes from position 3.
  const struct {
    double first, later, itc;
    std::int16_t ends;
  } autos[10] = {{4000, 6000, 1000, Day(1985, 4, 2)}, {3200, 4800, 675, Day(1986, 12, 31)},
                 {2560, 0, 0, 0}, {4100, 0, 0, 0}, {2450, 0, 0, 0}, {1475, 0, 0, 0},
                 {2660, 0, 0, 0}, {4200, 0, 0, 0}, {2550, 0, 0, 0}, {1475, 0, 0, 0}};
  // Three amounts of four bytes and a two-byte day number make up the 14 bytes. Only the first two
  // entries carry an end date; the others store 0 there.
  for (int k = 0; k < 10; ++k) {
    PutBytes(file, 4, 14 * k + 3, Cents(autos[k].first));
    PutBytes(file, 4, 14 * k + 7, Cents(autos[k].later));
    PutBytes(file, 4, 14 * k + 11, Cents(autos[k].itc));
    PutBytes(file, 4, 14 * k + 15, runtime::MKI(autos[k].ends));
  }
  // Record 21: the AST-L personal-property year tables.
  for (const YearTable& y : kPersonalAltTables) {
    // The period itself is included as a year, because it holds the closing half year: the 5-year
    // table writes six values.
    for (int year = 0; year <= y.period; ++year) PutByte(file, 21, y.first + year, HalfYearPercent(y.period, year, y.whole));
  }
  return file;
}

// A company without the module is a success with nothing written. Otherwise the files are written
// one after the other, and a failure leaves those already finished in place.
bool BuildAssetsDemo(runtime::RunTimeShareBlock& rt, const DemoCompany& company, std::string* error) {
  if (company.installed[shared::module::kFA - 1] != 'Y') return true;
  // Company code 01 gives C:\CO01\FA\.
  const std::string path = std::string("C:\\CO") + company.code + "\\FA\\";
  const std::string co = company.code;
  if (!WriteKeyed(rt, shared::DataFileName(path, "", "", "FACOMP.D", co),
                  {{assets::EncodeOptions(DemoAssetOptions()), {"FA"}}}, error)) {
    return false;
  }
  std::vector<std::pair<std::string, std::vector<std::string>>> assets_records;
  // The keys stand in the order of their numbers, as WriteKeyed expects them.
  for (const AssetRecord& a : DemoAssets()) assets_records.push_back({assets::EncodeAsset(a), {a.Key1(), a.Key2(), a.Key3()}});
  if (!WriteKeyed(rt, shared::DataFileName(path, "FA", "", "ASSET.D", co), assets_records, error)) return false;
  if (!WritePlain(rt, shared::DataFileName(path, "", "", "FACLS.D", co), assets::ClassFileText(DemoAssetClasses()), error)) {
    return false;
  }
  return WritePlain(rt, shared::DataFileName(path, "", "", "FATAX.D", co), DemoTaxFile(), error);
}

}  // namespace demo
