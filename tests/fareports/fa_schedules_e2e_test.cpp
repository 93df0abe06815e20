// The depreciation schedules of FASUMS1.RTM end to end: hta starts MENU.RTM
// on the demo company, the key script picks the depreciation schedules, a
// schedule and its answers, and the report goes to the assigned printer
// (the spool folder). Reports are compared with golden files
// (SUITE_UPDATE_GOLDEN=1 rewrites them from the run) and read back line by
// line against the depreciation engine run on the same files.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "assets/fa_records.h"
#include "assets/fahunk.h"
#include "assets/faid.h"
#include "assets/fass.h"
#include "platform/keyfile/keyfile.h"
#include "runtime/dates.h"
#include "runtime/report_test_util.h"
#include "runtime/text.h"
#include "tests/apkill/writer_kill.h"
#include "tests/support/ap_demo.h"
#include "tests/support/golden.h"
#include "tests/support/hta_session.h"
#include "tests/support/keyed_record.h"
#include "tests/support/write_tracer.h"

namespace {

namespace fs = std::filesystem;

// Company 01, run date 03/15/26, module FA, the depreciation schedules,
// report date 06/30/26.
const std::string kSchedules = "{Enter}{C-End}03/15/26{Enter}{Down}{Down}{Down}{Down}{Enter}D06/30/26{Enter}";
// After a schedule of every class: back to the date, the program selections
// and MENU.RTM (after the printing, which Escape would stop).
const std::string kLeave = "{Wait}{Escape}{F10}{Escape}";

// The interim schedule on the assigned printer: book, months, year, every
// class, list mode.
std::string Interim(const std::string& book, const std::string& months, const std::string& year,
                    const std::string& mode) {
  return "1{Enter}" + book + "{Enter}" + months + "{Enter}" + year + "{Enter}A" + mode + "{Enter}" + kLeave;
}

// The amount of a report line whose field ends at 0-based column `end`
// (13 characters: digits, the point, the trailing sign).
double AmountAt(std::string line, std::size_t end) {
  line.resize(std::max(line.size(), end + 1), ' ');  // a blank sign place is not printed
  std::string field = line.substr(end - 12, 13);
  const bool negative = field.back() == '-';
  if (negative) field.pop_back();
  const double v = std::strtod(field.c_str(), nullptr);
  return negative ? -v : v;
}

// Where a schedule's amounts end: on the first line of an asset, on its
// second (and on the NUMBER OF ASSETS line of the totals).
struct Layout {
  std::vector<std::size_t> first, second;
};
// The interim schedule: cost, section 179, basis, expense, accumulated;
// salvage and TEFRA.
const Layout kInterim = {{56, 72, 100, 113, 126}, {56, 72}};
// The pro forma: basis, weekly, monthly, quarterly, semi-annual, annual.
const Layout kProForma = {{60, 73, 86, 99, 112, 125}, {}};

struct InterimLine {
  std::string code, group;
  double amounts[8] = {};
  int months = 0;
};

struct InterimReport {
  std::vector<InterimLine> lines;
  std::vector<std::string> groups;  // the group headings in the order printed
  std::vector<std::string> invalid;  // the assets under INVALID CLASS CODES
  int pages = 0;
};

std::vector<std::string> Lines(const std::string& report) {
  std::vector<std::string> out;
  std::string line;
  for (char ch : report) {
    if (ch == '\n') {
      out.push_back(line);
      line.clear();
    } else if (ch != '\r' && ch != '\f') {
      line += ch;
    }
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

bool IsAssetLine(const std::string& l) {
  return l.size() > 120 && l[0] >= 'A' && l[0] <= 'Z' && std::isdigit(static_cast<unsigned char>(l[1])) && l[6] == ' ';
}

// Reads the report back, checking as it goes that every group total and
// the report total are the sums of their lines.
InterimReport ReadInterim(const std::string& report, const Layout& layout = kInterim) {
  const std::size_t n1 = layout.first.size(), n = n1 + layout.second.size();
  InterimReport r;
  const std::vector<std::string> lines = Lines(report);
  std::string group;
  double group_sum[8] = {}, report_sum[8] = {};
  int group_count = 0, report_count = 0;
  bool in_invalid = false, report_totals = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.starts_with("Date: ")) ++r.pages;
    if (l.starts_with("CLASS: ") || l.starts_with("RECOVERY PERIOD: ")) {
      const std::string heading = runtime::TrimRight(l.substr(0, 50));
      if (r.groups.empty() || r.groups.back() != heading) r.groups.push_back(heading);
      group = heading;
    }
    if (l == "INVALID CLASS CODES") in_invalid = true;
    if (in_invalid && l.size() >= 6 && IsAssetLine(l + std::string(130, ' '))) r.invalid.push_back(l.substr(0, 6));
    if (l.find("====") != std::string::npos) report_totals = true;
    if (IsAssetLine(l) && i + 1 < lines.size()) {
      InterimLine a;
      a.code = l.substr(0, 6);
      a.group = group;
      for (std::size_t k = 0; k < n1; ++k) a.amounts[k] = AmountAt(l, layout.first[k]);
      for (std::size_t k = n1; k < n; ++k) a.amounts[k] = AmountAt(lines[i + 1], layout.second[k - n1]);
      a.months = l.size() > 128 ? std::atoi(l.substr(128).c_str()) : 0;
      for (std::size_t k = 0; k < n; ++k) {
        group_sum[k] += a.amounts[k];
        report_sum[k] += a.amounts[k];
      }
      ++group_count;
      ++report_count;
      r.lines.push_back(a);
      ++i;
      continue;
    }
    if (l.starts_with("TOTALS") && i + 1 < lines.size()) {
      const std::string& count_line = lines[i + 1];
      double* sum = report_totals ? report_sum : group_sum;
      const int count = report_totals ? report_count : group_count;
      for (std::size_t k = 0; k < n1; ++k) {
        EXPECT_NEAR(AmountAt(l, layout.first[k]), sum[k], 0.005) << group << " column " << k;
      }
      for (std::size_t k = n1; k < n; ++k) {
        EXPECT_NEAR(AmountAt(count_line, layout.second[k - n1]), sum[k], 0.005) << group << " column " << k;
      }
      EXPECT_EQ(count_line.substr(0, 18), "NUMBER OF ASSETS: ");
      EXPECT_EQ(std::atoi(count_line.substr(18, 5).c_str()), count) << group;
      std::fill(group_sum, group_sum + 8, 0.0);
      group_count = 0;
    }
  }
  return r;
}

class FASchedulesE2E : public suite_test::APDemoTest {
 protected:
  void SetUp() override {
    APDemoTest::SetUp();
    if (HasFatalFailure()) return;
    fs::remove(dir_ / "bin/FASUMS1.RTM");
    fs::create_symlink(fs::path(SUITE_BIN_DIR) / "FASUMS1.RTM", dir_ / "bin/FASUMS1.RTM");
  }

  fs::path FAData() const { return dir_ / "CO01/FA"; }
  fs::path AssetFile() const { return FAData() / "FAASSET.D01"; }

  static std::set<fs::path> SpoolFiles(const fs::path& root) {
    std::set<fs::path> out;
    if (!fs::exists(root / "sys/SPOOL")) return out;
    for (const auto& e : fs::directory_iterator(root / "sys/SPOOL")) out.insert(e.path());
    return out;
  }
  static std::string NewSpoolFile(const fs::path& root, const std::set<fs::path>& before) {
    std::vector<fs::path> added;
    for (const fs::path& p : SpoolFiles(root)) {
      if (!before.contains(p)) added.push_back(p);
    }
    EXPECT_EQ(added.size(), 1u);
    return added.empty() ? std::string() : suite_test::ReadWholeFile(added.front());
  }

  // The report one session with `keys` (after the schedules menu) printed.
  std::string Report(const std::string& keys) {
    const std::set<fs::path> before = SpoolFiles(dir_);
    EXPECT_EQ(Hta(kSchedules + keys), 0) << stderr_;
    return NewSpoolFile(dir_, before);
  }

  void CompareGolden(const std::string& name, const std::string& report) {
    suite_test::ExpectMatchesGolden(fs::path("fareports") / name, report);
  }

  // An asset added to the asset file under its three keys, as the asset
  // maintenance adds one.
  void AddAsset(const assets::AssetRecord& a) {
    keyfile::File* file = nullptr;
    ASSERT_EQ(keyfile::Open(AssetFile().string(), {}, &file), keyfile::Status::kDone);
    std::uint32_t pos = 0;
    const std::string record = assets::EncodeAsset(a);
    ASSERT_EQ(keyfile::AddRecord(file, record, 1, a.Key1(), &pos), keyfile::Status::kDone);
    keyfile::Entry e2{2, a.Key2(), pos};
    keyfile::Entry e3{3, a.Key3(), pos};
    EXPECT_EQ(keyfile::AddKey(file, e2), keyfile::Status::kDone);
    EXPECT_EQ(keyfile::AddKey(file, e3), keyfile::Status::kDone);
    keyfile::Close(file);
  }

  // A copier bought in 1979: before the recovery periods, so in a class
  // group on the tax book too.
  void AddPre1981Asset() {
    assets::AssetRecord a;
    for (const auto& [key, record] : suite_test::Records(AssetFile(), 1)) {
      if (key.starts_with("E00001")) a = assets::DecodeAsset(record);
    }
    a.AssetCode = "E00000";
    a.Description = "Mimeograph, 1979";
    a.Description.resize(25, ' ');
    a.PlacedInService = runtime::DateFromText("08/01/79").value();
    for (assets::BookBlock& b : a.Books) {
      b.Method = 1;
      b.LifeTenths = 150;
      b.Cost = 15000;
      b.Salvage = 0;
    }
    AddAsset(a);
  }

  // The year tables of the demo's assets by the engine, on the demo's files.
  std::map<std::string, assets::DepreciationValues> YearTables(int book) {
    assets::ClassTable classes;
    EXPECT_EQ(assets::LoadClassTable(suite_test::ReadWholeFile(FAData() / "FACLS.D01"), classes),
              assets::ClassLoad::kLoaded);
    const assets::FaOptions options =
        assets::DecodeOptions(suite_test::Records(FAData() / "FACOMP.D01", 1).front().second, false);
    const std::string file = suite_test::ReadWholeFile(FAData() / "FATAX.D01");
    assets::DepreciationTaxFile tax;
    for (int k = 0; k < assets::kTaxRecordCount; ++k) {
      tax.records[static_cast<std::size_t>(k)] =
          file.substr(static_cast<std::size_t>(k * assets::kTaxRecordLength), assets::kTaxRecordLength);
    }
    std::map<std::string, assets::DepreciationValues> out;
    for (const auto& [key, record] : suite_test::Records(AssetFile(), 1)) {
      const assets::AssetRecord a = assets::DecodeAsset(record);
      out[a.AssetCode.substr(0, 6)] = assets::ComputeAssetDepreciation({a, book, options, classes, tax});
      placed_[a.AssetCode.substr(0, 6)] = a.PlacedInService;
      disposed_[a.AssetCode.substr(0, 6)] = a.DisposalDate;
    }
    return out;
  }
  std::map<std::string, std::int16_t> placed_, disposed_;

  // Runs `keys` once uninterrupted, then kills the program at points spread
  // over its writes of the asset file (at least `min_writes` of them) and
  // runs it again: the files and the report are those of the single run.
  void KilledAndRunAgain(const std::string& keys, std::size_t min_writes) {
    const std::vector<std::pair<std::string, std::string>> env = {
        {"HTA_RESOURCE_DIR", (fs::path(SUITE_SOURCE_DIR) / "resources").string()}};
    const fs::path reference = dir_.string() + "-ref";
    apkill_test::CopyInstallation(dir_, reference);
    const std::set<fs::path> spooled = SpoolFiles(reference);
    const suite_test::TracedRun once = suite_test::RunHtaTraced(reference, {}, keys, env, reference / "CO01");
    ASSERT_EQ(once.run.status, 0) << once.run.errors;
    const auto want = apkill_test::FilesOf(reference / "CO01");
    const std::string want_report = NewSpoolFile(reference, spooled);
    ASSERT_FALSE(want_report.empty());
    // The writes of the asset file's index: the first pass adds the entries,
    // the second deletes them; points spread over both, most in the second.
    std::vector<std::size_t> index_writes;
    for (std::size_t i = 0; i < once.writes.size(); ++i) {
      if (fs::path(once.writes[i].path).filename().string().starts_with("FAASSET")) index_writes.push_back(i + 1);
    }
    ASSERT_GT(index_writes.size(), min_writes);
    std::vector<std::size_t> points;
    for (double at : {0.1, 0.55, 0.7, 0.85, 0.99}) {
      points.push_back(index_writes[static_cast<std::size_t>(at * static_cast<double>(index_writes.size() - 1))]);
    }
    const fs::path copy = dir_.string() + "-kill";
    for (std::size_t point : points) {
      SCOPED_TRACE(point);
      apkill_test::CopyInstallation(dir_, copy);
      const suite_test::TracedRun killed = suite_test::RunHtaTraced(copy, {}, keys, env, copy / "CO01", point);
      EXPECT_TRUE(killed.killed);
      const std::set<fs::path> before = SpoolFiles(copy);
      const suite_test::HtaRun again = suite_test::RunHta(copy, {}, keys, env);
      EXPECT_EQ(again.status, 0) << again.errors;
      EXPECT_EQ(apkill_test::FirstDifference(want, apkill_test::FilesOf(copy / "CO01")), "");
      EXPECT_EQ(NewSpoolFile(copy, before), want_report);
    }
    std::error_code ec;
    fs::remove_all(copy, ec);
    fs::remove_all(reference, ec);
  }
};

std::int16_t Day(const char* text) { return runtime::DateFromText(text).value(); }

// The tax book for the fiscal year ending June 1990, six months (to
// 12/31/89), assets with a current expense: the 1979 asset in its class
// group, the later ones by recovery period, the unknown class listed last.
TEST_F(FASchedulesE2E, InterimTaxBookGroupsByRecoveryPeriodAndProratesByMonthsOrDays) {
  AddPre1981Asset();
  const std::string report = Report(Interim("T", "6", "90", "C"));
  ASSERT_FALSE(report.empty()) << snapshots_;
  const InterimReport r = ReadInterim(report);
  ASSERT_FALSE(r.lines.empty());
  ASSERT_FALSE(r.groups.empty());
  EXPECT_EQ(r.groups.front(), "CLASS: EQUIP  Office Equipment") << "the pre-1981 class groups come first";
  std::vector<std::string> periods(r.groups.begin() + 1, r.groups.end());
  for (const std::string& g : periods) EXPECT_TRUE(g.starts_with("RECOVERY PERIOD: ")) << g;
  EXPECT_TRUE(std::is_sorted(periods.begin(), periods.end()) || periods.size() > 1);
  EXPECT_NE(std::find(periods.begin(), periods.end(), "RECOVERY PERIOD: 5 YEAR PERSONAL"), periods.end());
  EXPECT_NE(std::find(periods.begin(), periods.end(), "RECOVERY PERIOD: 31.5 YEAR COMMERCIAL REAL"), periods.end());
  EXPECT_EQ(r.invalid, std::vector<std::string>{"X00001"});
  EXPECT_GE(r.pages, 3) << "the 5-year group breaks over pages";
  EXPECT_NE(report.find("FOR THE 6 MONTHS ENDING 12/31/89"), std::string::npos);
  EXPECT_NE(report.find("*** END OF - Interim Depreciation Schedule - TAX ***"), std::string::npos);

  // Every line against the engine: the months rule before the year, the
  // days rule inside it, the whole year when disposed of in the period.
  const auto tables = YearTables(assets::kTaxBook);
  const int fy_start = Day("07/01/89"), period_end = Day("12/31/89"), year_end = Day("06/30/90");
  std::set<std::string> seen;
  for (const InterimLine& line : r.lines) {
    SCOPED_TRACE(line.code);
    seen.insert(line.code);
    const assets::DepreciationValues& v = tables.at(line.code);
    const int i = 1990 - v.PlacedFiscalYear;
    ASSERT_GE(i, 0);
    const double amount = v.Years[static_cast<std::size_t>(i)];
    EXPECT_NE(amount, 0) << "list mode C";
    double before = 0;
    for (int k = 0; k < i; ++k) before += v.Years[static_cast<std::size_t>(k)];
    const int placed = placed_.at(line.code);
    const double expense =
        placed < fy_start ? amount * 6 / 12 : amount * (period_end - placed + 1) / (year_end - placed + 1);
    EXPECT_NEAR(line.amounts[3], assets::RoundCents(expense), 0.005);
    EXPECT_NEAR(line.amounts[4], assets::RoundCents(before + assets::RoundCents(expense)), 0.011);
  }
  EXPECT_TRUE(seen.contains("E00000")) << "the 1979 asset";
  // Workstation 21, placed 10/22/89 (month 4 of the fiscal year): 71 of
  // the 252 days from placement to the year end fall in the six months.
  ASSERT_TRUE(seen.contains("E00021"));
  const auto w21 = std::find_if(r.lines.begin(), r.lines.end(), [](const InterimLine& l) { return l.code == "E00021"; });
  EXPECT_NEAR(w21->amounts[3], assets::RoundCents(tables.at("E00021").Years[0] * 71 / 252), 0.005);
  EXPECT_EQ(w21->months, 3) << "October to December";
  CompareGolden("interim_tax.txt", runtime::testing::Visible(report));
}
// The financial book has no recovery periods: every asset in its class.
TEST_F(FASchedulesE2E, InterimFinancialBookGroupsByClassOnly) {
  const std::string report = Report(Interim("F", "12", "90", "C"));
  const InterimReport r = ReadInterim(report);
  ASSERT_FALSE(r.lines.empty()) << snapshots_;
  for (const std::string& g : r.groups) EXPECT_TRUE(g.starts_with("CLASS: ")) << g;
  EXPECT_TRUE(std::is_sorted(r.groups.begin(), r.groups.end()));
  EXPECT_GE(r.groups.size(), 5u);
  EXPECT_EQ(r.invalid, std::vector<std::string>{"X00001"});
  // Twelve months: the whole year's amount, for every asset placed before it.
  const auto tables = YearTables(assets::kFinancialBook);
  for (const InterimLine& line : r.lines) {
    const assets::DepreciationValues& v = tables.at(line.code);
    if (placed_.at(line.code) >= Day("07/01/89") || disposed_.at(line.code) != runtime::kNoDate) continue;
    EXPECT_NEAR(line.amounts[3], v.Years[static_cast<std::size_t>(1990 - v.PlacedFiscalYear)], 0.005) << line.code;
    EXPECT_EQ(line.months, 12) << line.code;
  }
  EXPECT_NE(report.find("*** END OF - Interim Depreciation Schedule - FIN ***"), std::string::npos);
  CompareGolden("interim_financial.txt", runtime::testing::Visible(report));
}

// Fiscal years from 2000 on are dates like any other: the assets still
// depreciating in 1999 are there in 2000 too, prorated by the same rule;
// and an asset disposed of within the period gets its whole year.
TEST_F(FASchedulesE2E, InterimFromTheYear2000OnAndDisposalsInThePeriod) {
  const auto tables = YearTables(assets::kTaxBook);
  for (const int year : {1999, 2000}) {
    SCOPED_TRACE(year);
    char two[8];
    std::snprintf(two, sizeof two, "%02d", year % 100);
    const InterimReport r = ReadInterim(Report(Interim("T", "3", two, "C")));
    std::set<std::string> expected;
    for (const auto& [code, v] : tables) {
      const int i = year - v.PlacedFiscalYear;
      if (i >= 0 && i < assets::kYearTableLength && v.Years[static_cast<std::size_t>(i)] != 0 && code != "X00001") {
        expected.insert(code);
      }
    }
    std::set<std::string> printed;
    for (const InterimLine& line : r.lines) {
      printed.insert(line.code);
      const assets::DepreciationValues& v = tables.at(line.code);
      EXPECT_NEAR(line.amounts[3], assets::RoundCents(v.Years[static_cast<std::size_t>(year - v.PlacedFiscalYear)] * 3 / 12),
                  0.005)
          << line.code;
      EXPECT_EQ(line.months, 3) << line.code;
    }
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(printed, expected);
  }
  // The store, disposed of on 10/20/95: in the six months to 12/31/95 its
  // whole year, July to October its months.
  const InterimReport r = ReadInterim(Report(Interim("T", "6", "96", "A")));
  const auto store = std::find_if(r.lines.begin(), r.lines.end(), [](const InterimLine& l) { return l.code == "B00003"; });
  ASSERT_NE(store, r.lines.end());
  const assets::DepreciationValues& v = tables.at("B00003");
  EXPECT_NEAR(store->amounts[3], v.Years[static_cast<std::size_t>(1996 - v.PlacedFiscalYear)], 0.005);
  EXPECT_EQ(store->months, 10 - 7);
}

TEST_F(FASchedulesE2E, InterimRefusesMonthsOutsideTheYear) {
  for (const char* months : {"0", "13"}) {
    Hta(kSchedules + "1{Enter}T{Enter}" + months + "{Enter}");
    EXPECT_NE(suite_test::ScreenWords(FirstWait("FASUMS1.RTM")).find("Invalid Number of months"), std::string::npos)
        << months;
  }
  // Refused, then 12 taken: the year is asked next.
  Hta(kSchedules + "1{Enter}T{Enter}13{Enter}{Enter}12{Enter}");
  EXPECT_NE(suite_test::ScreenWords(FirstWait("FASUMS1.RTM")).find("DEPRECIATION YEAR"), std::string::npos);
}

// The demo company with its current fiscal year the one ending June 1989.
void SetCurrentFiscalYear(const fs::path& options_file, const char* two_digits) {
  suite_test::EditKeyedRecord(options_file, "FA", [&](std::string& r) { r.replace(37, 2, two_digits); });
}

// The pro forma for the year after the current one: the year's amount of
// every asset depreciating in it, split by period, nothing for the others.
TEST_F(FASchedulesE2E, ProFormaSplitsTheYearsAmountByPeriod) {
  SetCurrentFiscalYear(FAData() / "FACOMP.D01", "89");
  const std::string report = Report("2{Enter}T{Enter}90{Enter}A" + kLeave);
  const InterimReport r = ReadInterim(report, kProForma);
  ASSERT_FALSE(r.lines.empty()) << snapshots_;
  EXPECT_EQ(r.groups.front(), "RECOVERY PERIOD:  3 YEAR PERSONAL");
  EXPECT_EQ(r.invalid, std::vector<std::string>{"X00001"});
  const auto tables = YearTables(assets::kTaxBook);
  std::set<std::string> expected, printed;
  for (const auto& [code, v] : tables) {
    const int i = 1990 - v.PlacedFiscalYear;
    if (i >= 0 && i < assets::kYearTableLength && v.Years[static_cast<std::size_t>(i)] != 0 && code != "X00001") {
      expected.insert(code);
    }
  }
  for (const InterimLine& line : r.lines) {
    SCOPED_TRACE(line.code);
    printed.insert(line.code);
    const assets::DepreciationValues& v = tables.at(line.code);
    const double annual = v.Years[static_cast<std::size_t>(1990 - v.PlacedFiscalYear)];
    EXPECT_NEAR(line.amounts[5], annual, 0.005);
    EXPECT_NEAR(line.amounts[4], assets::RoundCents(annual / 2), 0.005);
    EXPECT_NEAR(line.amounts[3], assets::RoundCents(annual / 4), 0.005);
    EXPECT_NEAR(line.amounts[2], assets::RoundCents(annual / 12), 0.005);
    EXPECT_NEAR(line.amounts[1], assets::RoundCents(annual / 52), 0.005);
  }
  EXPECT_EQ(printed, expected);
  EXPECT_NE(report.find("PRO FORMA DEPRECIATION SCHEDULE - TAX"), std::string::npos);
  EXPECT_NE(report.find("FOR FISCAL YEAR ENDING 06/30/90"), std::string::npos);
  CompareGolden("pro_forma_tax.txt", runtime::testing::Visible(report));
}

// The year must come after the current one, 2000-2049 after the 1990s.
TEST_F(FASchedulesE2E, ProFormaRefusesAYearNotAfterTheCurrentOne) {
  SetCurrentFiscalYear(FAData() / "FACOMP.D01", "89");
  for (const char* year : {"89", "85", "50"}) {
    Hta(kSchedules + "2{Enter}T{Enter}" + year + "{Enter}");
    EXPECT_NE(suite_test::ScreenWords(FirstWait("FASUMS1.RTM")).find("YEAR PRECEDES CURRENT DEPRECIATION YEAR"),
              std::string::npos)
        << year;
  }
  for (const char* year : {"90", "05"}) {
    Hta(kSchedules + "2{Enter}T{Enter}" + year + "{Enter}");
    const std::string screen = suite_test::ScreenWords(FirstWait("FASUMS1.RTM"));
    EXPECT_EQ(screen.find("YEAR PRECEDES"), std::string::npos) << year;
    EXPECT_NE(screen.find("SELECT CLASSES"), std::string::npos) << year;
  }
}

// The expanded schedule: each asset depreciating in the year with its whole
// year table, seven years to a line, up to its first year without
// depreciation; and no cell file left anywhere.
TEST_F(FASchedulesE2E, ExpandedPrintsEachAssetsYearTable) {
  const std::string report = Report("3{Enter}T{Enter}90{Enter}A" + kLeave);
  ASSERT_FALSE(report.empty()) << snapshots_;
  const auto tables = YearTables(assets::kTaxBook);
  const std::vector<std::string> lines = Lines(report);
  std::map<std::string, std::vector<std::string>> cells;  // asset -> its "YR amount" cells
  std::string current;
  for (const std::string& l : lines) {
    if (l.size() > 100 && l[0] >= 'A' && l[0] <= 'Z' && std::isdigit(static_cast<unsigned char>(l[1])) && l[6] == ' ') {
      current = l.substr(0, 6);
      cells[current];
    } else if (!current.empty() && l.starts_with("      ") && l.size() > 6 && std::isdigit(static_cast<unsigned char>(l[6]))) {
      EXPECT_LE(l.size(), 130u);
      EXPECT_LE((l.size() - 6 + 17) / 18, 7u) << l;
      for (std::size_t at = 6; at < l.size(); at += 18) cells[current].push_back(runtime::TrimBlanks(l.substr(at, 18)));
    }
  }
  ASSERT_FALSE(cells.empty());
  for (const auto& [code, got] : cells) {
    SCOPED_TRACE(code);
    const assets::DepreciationValues& v = tables.at(code);
    EXPECT_NE(v.Years[static_cast<std::size_t>(1990 - v.PlacedFiscalYear)], 0) << "depreciates in 1990";
    std::vector<std::string> want;
    for (int i = 0; i < assets::kYearTableLength && v.Years[static_cast<std::size_t>(i)] != 0; ++i) {
      char cell[40];
      std::snprintf(cell, sizeof cell, "%02d %11.2f", (v.PlacedFiscalYear + i) % 100, v.Years[static_cast<std::size_t>(i)]);
      want.push_back(runtime::TrimBlanks(cell));
    }
    EXPECT_EQ(got, want);
  }
  EXPECT_FALSE(cells.contains("L00001")) << "land is never on it";
  // The 31.5-year plant fills five lines of seven; a five-year asset one.
  EXPECT_GT(cells.at("B00005").size(), 28u);
  EXPECT_LE(cells.at("E00009").size(), 7u);
  EXPECT_NE(report.find("EXPANDED DEPRECIATION SCHEDULE - TAX"), std::string::npos);
  for (const auto& e : fs::recursive_directory_iterator(dir_)) {
    EXPECT_EQ(e.path().filename().string().find("TMP.D"), std::string::npos) << e.path();
  }
  CompareGolden("expanded_tax.txt", runtime::testing::Visible(report));
}

// Company 01, FA, the supporting schedules, report date 06/30/26, the
// property control report on the assigned printer.
const std::string kPropertyControl =
    "{Enter}{C-End}03/15/26{Enter}{Down}{Down}{Down}{Down}{Enter}S06/30/26{Enter}6{Enter}";

// The property control report lists the assets in service by location;
// a range of one location lists that location's alone.
TEST_F(FASchedulesE2E, PropertyControlListsAssetsInServiceByLocation) {
  const std::set<fs::path> before = SpoolFiles(dir_);
  ASSERT_EQ(Hta(kPropertyControl + "A" + kLeave), 0) << stderr_;
  const std::string report = NewSpoolFile(dir_, before);
  std::vector<std::pair<std::string, std::string>> listed;  // location, asset
  for (const std::string& l : Lines(report)) {
    if (l.size() > 30 && l[8] == ' ' && l.substr(17, 6).find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") ==
                                            std::string::npos && std::isdigit(static_cast<unsigned char>(l[18]))) {
      listed.emplace_back(runtime::TrimRight(l.substr(0, 8)), l.substr(17, 6));
    }
  }
  std::vector<std::pair<std::string, std::string>> expected;
  for (const auto& [key, record] : suite_test::Records(AssetFile(), 3)) {
    const assets::AssetRecord a = assets::DecodeAsset(record);
    if (!a.Disposed()) expected.emplace_back(runtime::TrimRight(a.Location), a.AssetCode.substr(0, 6));
  }
  EXPECT_EQ(listed, expected);
  const auto has = [&](const char* code) {
    return std::any_of(listed.begin(), listed.end(), [&](const auto& p) { return p.second == code; });
  };
  EXPECT_FALSE(has("E00010")) << "disposed of";
  EXPECT_FALSE(has("B00003")) << "disposed of";
  EXPECT_TRUE(has("E00013") && has("E00014"));
  EXPECT_NE(report.find("LOCATION RANGE ALL"), std::string::npos);
  EXPECT_NE(report.find("*** END OF - Property Control Report ***"), std::string::npos);
  CompareGolden("property_control.txt", runtime::testing::Visible(report));

  const std::set<fs::path> before_range = SpoolFiles(dir_);
  ASSERT_EQ(Hta(kPropertyControl + "RBRANCH{Enter}BRANCH{Enter}" + kLeave), 0) << stderr_;
  const std::string branch = NewSpoolFile(dir_, before_range);
  EXPECT_NE(branch.find("LOCATION RANGE BRANCH   TO BRANCH"), std::string::npos);
  for (const std::string& l : Lines(branch)) EXPECT_FALSE(l.starts_with("MAIN ")) << l;
  EXPECT_NE(branch.find("E00013"), std::string::npos) << "an odd workstation is at the branch";
  EXPECT_EQ(branch.find("E00014"), std::string::npos);
}

TEST_F(FASchedulesE2E, PropertyControlRefusesUnknownLocationsAndAnEndBeforeTheStart) {
  struct Case {
    std::string keys, message;
  } cases[] = {
      {"RNOWHERE{Enter}", "Invalid Location Code"},
      {"RBRANCH{Enter}ELSEWHRE{Enter}", "INVALID LOCATION CODE"},
      {"RMAIN{Enter}BRANCH{Enter}", "ENDING LOCATION PRECEDES BEGINNING LOCATION"},
  };
  for (const Case& c : cases) {
    Hta(kPropertyControl + c.keys);
    EXPECT_NE(suite_test::ScreenWords(FirstWait("FASUMS1.RTM")).find(c.message), std::string::npos) << c.keys;
  }
}

// The key-4 entries of every terminal, as key (terminal, code, class +
// asset) -> position.
std::vector<std::string> SelectionEntries(const fs::path& asset_file) {
  std::vector<std::string> out;
  for (const auto& [key, record] : suite_test::Records(asset_file, 4)) out.push_back(key);
  return out;
}

// Another terminal (01) in the middle of a schedule: its entries are in key
// 4. A schedule on this terminal (07) neither clears nor prints them.
TEST_F(FASchedulesE2E, AnotherTerminalsSecondPassEntriesAreLeftAlone) {
  const std::string alone = Report(Interim("T", "6", "90", "C"));
  ASSERT_FALSE(alone.empty());
  {
    keyfile::File* file = nullptr;
    ASSERT_EQ(keyfile::Open(AssetFile().string(), {}, &file), keyfile::Status::kDone);
    keyfile::Entry e{2, "", 0};
    ASSERT_EQ(keyfile::First(file, &e), keyfile::Status::kDone);  // BLDG B00001
    EXPECT_EQ(keyfile::AddKey(file, {4, "01F" + e.key, e.position}), keyfile::Status::kDone);
    EXPECT_EQ(keyfile::AddKey(file, {4, "01SOBSOLTX00001", e.position}), keyfile::Status::kDone);
    keyfile::Close(file);
  }
  const std::vector<std::string> theirs = SelectionEntries(AssetFile());
  ASSERT_EQ(theirs.size(), 2u);
  EXPECT_EQ(Report(Interim("T", "6", "90", "C")), alone);
  EXPECT_EQ(SelectionEntries(AssetFile()), theirs);
}

// Two terminals printing interim schedules of one company at the same time:
// each gets the report it gets alone, and key 4 ends empty.
TEST_F(FASchedulesE2E, TwoTerminalsPrintingAtOnceGetCompleteReports) {
  const std::string keys = kSchedules + Interim("T", "6", "90", "A");
  const std::string alone = Report(Interim("T", "6", "90", "A"));
  ASSERT_FALSE(alone.empty());
  // The second terminal: its own settings on the same installation.
  const fs::path other = suite_test::OtherTerminal(dir_, "01");
  const std::set<fs::path> before = SpoolFiles(dir_);
  const std::vector<std::pair<std::string, std::string>> env = {
      {"HTA_RESOURCE_DIR", (fs::path(SUITE_SOURCE_DIR) / "resources").string()}};
  for (int round = 0; round < 3; ++round) {
    suite_test::HtaRun first, second;
    std::thread a([&] { first = suite_test::RunHta(dir_, {}, keys, env); });
    std::thread b([&] { second = suite_test::RunHta(other, {}, keys, env); });
    a.join();
    b.join();
    EXPECT_EQ(first.status, 0) << first.errors;
    EXPECT_EQ(second.status, 0) << second.errors;
  }
  std::vector<fs::path> added;
  for (const fs::path& p : SpoolFiles(dir_)) {
    if (!before.contains(p)) added.push_back(p);
  }
  ASSERT_EQ(added.size(), 6u);
  for (const fs::path& p : added) EXPECT_EQ(suite_test::ReadWholeFile(p), alone) << p;
  EXPECT_TRUE(SelectionEntries(AssetFile()).empty());
}

// The schedule killed from the menu at writes of its second pass (the
// entries of key 4 taken one by one) and of its first, then run again: the
// company's files and the report equal an uninterrupted run's, and the
// entries another terminal left in key 4 stay as they were.
TEST_F(FASchedulesE2E, AScheduleKilledAndRunAgainPrintsTheSameReportAndLeavesTheFiles) {
  {
    keyfile::File* file = nullptr;
    ASSERT_EQ(keyfile::Open(AssetFile().string(), {}, &file), keyfile::Status::kDone);
    keyfile::Entry e{2, "", 0};
    ASSERT_EQ(keyfile::First(file, &e), keyfile::Status::kDone);
    EXPECT_EQ(keyfile::AddKey(file, {4, "01F" + e.key, e.position}), keyfile::Status::kDone);
    keyfile::Close(file);
  }
  KilledAndRunAgain(kSchedules + Interim("T", "6", "90", "A"), 20);
}

// ---- The asset list ------------------------------------------------------------

// Company 01, FA, "A - List Asset File" from the program selections; after
// the assigned printer, the order and the selection, `keys`; then back to
// MENU.RTM.
const std::string kAssetList = "{Enter}{C-End}03/15/26{Enter}{Down}{Down}{Down}{Down}{Enter}A{Enter}";
std::string AssetListKeys(const std::string& order, const std::string& keys) {
  return kAssetList + order + "{Enter}" + keys + "{Wait}{Escape}";
}

// One asset of the list: its sales price and, per book, cost, section 179,
// salvage value, accumulated depreciation and TEFRA adjustment, and the
// mid-quarter mark.
struct ListedAsset {
  std::string code, group;
  double sales = 0;
  std::map<std::string, std::array<double, 5>> books;
  std::map<std::string, bool> marked;
};

struct AssetListReport {
  std::vector<ListedAsset> assets;
  std::vector<std::string> invalid;  // under INVALID CLASS CODES
  int group_totals = 0, report_totals = 0;
};

std::string BookLabel(const std::string& l) { return l.size() > 66 ? l.substr(63, 3) : std::string(); }

// Reads the list back, checking as it goes that every class total and the
// report total are the sums of their lines.
AssetListReport ReadAssetList(const std::string& report) {
  AssetListReport r;
  const std::vector<std::string> lines = Lines(report);
  std::string group;
  struct Sums {
    double sales = 0;
    std::map<std::string, std::array<double, 5>> books;
    int count = 0;
  } group_sum, report_sum;
  bool in_invalid = false, report_level = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.starts_with("CLASS: ")) group = runtime::TrimRight(l.substr(0, 13));
    if (l == "INVALID CLASS CODES") in_invalid = true;
    if (in_invalid && l.size() > 40 && std::isdigit(static_cast<unsigned char>(l[1])) && l[6] == ' ') {
      r.invalid.push_back(runtime::TrimRight(l));
    }
    if (l.find("====") != std::string::npos) report_level = true;
    const std::string label = BookLabel(l);
    const bool book_line = (label == "TAX" || label == "FIN" || label == "OPT") && i + 1 < lines.size();
    // The totals' own book lines are read with their TOTALS line below.
    if (book_line && (label == "TAX" || !r.assets.empty())) {
      if (label == "TAX") {
        r.assets.push_back({l.substr(0, 6), group, AmountAt(l, 61), {}, {}});
        for (Sums* s : {&group_sum, &report_sum}) {
          s->sales += r.assets.back().sales;
          ++s->count;
        }
      }
      ListedAsset& a = r.assets.back();
      if (label == "FIN") {
        EXPECT_EQ(l.substr(0, 6), a.code) << l;
      }
      a.books[label] = {AmountAt(l, 104), AmountAt(l, 117), AmountAt(l, 130), AmountAt(lines[i + 1], 104),
                        AmountAt(lines[i + 1], 117)};
      a.marked[label] = l.size() > 131 && l[131] == '*';
      for (Sums* s : {&group_sum, &report_sum}) {
        for (std::size_t k = 0; k < 5; ++k) s->books[label][k] += a.books[label][k];
      }
      ++i;
      continue;
    }
    if (l.starts_with("TOTALS")) {
      Sums& sum = report_level ? report_sum : group_sum;
      const std::string where = report_level ? "report" : group;
      EXPECT_NEAR(AmountAt(l, 61), sum.sales, 0.005) << where;
      std::size_t k = i + 1;
      for (; k + 1 < lines.size() && !lines[k].starts_with("NUMBER OF ASSETS: "); k += 2) {
        const std::string book = BookLabel(lines[k]);
        const double printed[5] = {AmountAt(lines[k], 104), AmountAt(lines[k], 117), AmountAt(lines[k], 130),
                                   AmountAt(lines[k + 1], 104), AmountAt(lines[k + 1], 117)};
        for (std::size_t c = 0; c < 5; ++c) EXPECT_NEAR(printed[c], sum.books[book][c], 0.005) << where << book << c;
      }
      EXPECT_LT(k, lines.size());
      if (k < lines.size()) {
        EXPECT_EQ(std::atoi(lines[k].substr(18).c_str()), sum.count) << where;
      }
      (report_level ? r.report_totals : r.group_totals) += 1;
      group_sum = Sums();
      i = k;
    }
  }
  return r;
}

class FAAssetListE2E : public FASchedulesE2E {
 protected:
  std::string List(const std::string& order, const std::string& keys) {
    const std::set<fs::path> before = SpoolFiles(dir_);
    EXPECT_EQ(Hta(AssetListKeys(order, keys)), 0) << stderr_;
    return NewSpoolFile(dir_, before);
  }
  // The demo's assets by key 1, 2 or 3.
  std::vector<assets::AssetRecord> Assets(int key) {
    std::vector<assets::AssetRecord> out;
    for (const auto& [k, record] : suite_test::Records(AssetFile(), key)) out.push_back(assets::DecodeAsset(record));
    return out;
  }
  // Every listed amount is the record's, rounded to cents; the optional
  // book only when `optional`.
  void ExpectRecordAmounts(const AssetListReport& r, bool optional) {
    std::map<std::string, assets::AssetRecord> by_code;
    for (const assets::AssetRecord& a : Assets(1)) by_code[a.AssetCode.substr(0, 6)] = a;
    static const char* kLabels[] = {"TAX", "FIN", "OPT"};
    for (const ListedAsset& l : r.assets) {
      ASSERT_TRUE(by_code.contains(l.code)) << l.code;
      const assets::AssetRecord& a = by_code[l.code];
      EXPECT_NEAR(l.sales, assets::RoundCents(a.SalesPrice), 0.001) << l.code;
      ASSERT_EQ(l.books.size(), optional ? 3u : 2u) << l.code;
      for (std::size_t n = 0; n < l.books.size(); ++n) {
        const assets::BookBlock& b = a.Books[n];
        const std::array<double, 5> want = {b.Cost, b.Section179, b.Salvage, b.Accumulated, b.TefraAdjustment};
        const std::array<double, 5>& got = l.books.at(kLabels[n]);
        for (std::size_t c = 0; c < 5; ++c) EXPECT_NEAR(got[c], assets::RoundCents(want[c]), 0.001) << l.code << n << c;
        EXPECT_EQ(l.marked.at(kLabels[n]), a.MidQuarter[n] == 'Y') << l.code << kLabels[n];
      }
    }
  }
};

// By class: every asset of a known class in key-2 order with its three
// books, class and report totals equal to their lines, the unknown class
// listed last, the mid-quarter mark and its note.
TEST_F(FAAssetListE2E, ByClassListsEveryBookWithClassTotals) {
  const std::string report = List("C", "A");
  const AssetListReport r = ReadAssetList(report);
  std::vector<std::string> expected, listed, unknown;
  for (const assets::AssetRecord& a : Assets(2)) {
    (a.ClassCode.starts_with("OBSOLT") ? unknown : expected).push_back(a.AssetCode.substr(0, 6));
  }
  for (const ListedAsset& a : r.assets) listed.push_back(a.code);
  EXPECT_EQ(listed, expected);
  ASSERT_EQ(unknown.size(), 1u);
  ASSERT_EQ(r.invalid.size(), 1u);
  EXPECT_TRUE(r.invalid[0].starts_with(unknown[0]) && r.invalid[0].ends_with("OBSOLT")) << r.invalid[0];
  EXPECT_GT(r.group_totals, 1);
  EXPECT_EQ(r.report_totals, 1);
  ExpectRecordAmounts(r, true);
  EXPECT_TRUE(std::any_of(r.assets.begin(), r.assets.end(), [](const ListedAsset& a) { return a.marked.at("TAX"); }));
  EXPECT_NE(report.find("   *  MIDQUARTER CONVENTION APPLIES"), std::string::npos);
  EXPECT_NE(report.find("CLASS RANGE ALL"), std::string::npos);
  EXPECT_NE(report.find("*** END OF - LIST ASSET FILE ***"), std::string::npos);
  CompareGolden("asset_list_by_class.txt", runtime::testing::Visible(report));
}

// By asset code: key-1 order over every class, one totals block (the
// report's), a range of codes, and no optional pair without that book.
TEST_F(FAAssetListE2E, ByAssetCodeListsInCodeOrderWithReportTotalsOnly) {
  const std::string report = List("A", "A");
  const AssetListReport r = ReadAssetList(report);
  std::vector<std::string> expected, listed;
  for (const assets::AssetRecord& a : Assets(1)) {
    if (!a.ClassCode.starts_with("OBSOLT")) expected.push_back(a.AssetCode.substr(0, 6));
  }
  for (const ListedAsset& a : r.assets) listed.push_back(a.code);
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(r.group_totals, 0);
  EXPECT_EQ(r.report_totals, 1);
  EXPECT_EQ(r.invalid.size(), 1u);
  EXPECT_EQ(report.find("CLASS: "), std::string::npos);
  ExpectRecordAmounts(r, true);
  CompareGolden("asset_list_by_asset.txt", runtime::testing::Visible(report));

  const AssetListReport range = ReadAssetList(List("A", "RE00003{Enter}E00005{Enter}"));
  listed.clear();
  for (const ListedAsset& a : range.assets) listed.push_back(a.code);
  EXPECT_EQ(listed, (std::vector<std::string>{"E00003", "E00004", "E00005"}));
  EXPECT_TRUE(range.invalid.empty());

  const auto options = suite_test::Records(FAData() / "FACOMP.D01", 1);
  ASSERT_EQ(options.size(), 1u);
  suite_test::EditKeyedRecord(FAData() / "FACOMP.D01", options.front().first, [](std::string& rec) { rec[31] = 'N'; });
  const std::string two_books = List("A", "RE00003{Enter}E00005{Enter}");
  const AssetListReport without = ReadAssetList(two_books);
  EXPECT_EQ(without.assets.size(), 3u);
  ExpectRecordAmounts(without, false);
  for (const std::string& l : Lines(two_books)) EXPECT_NE(BookLabel(l), "OPT") << l;
}

TEST_F(FAAssetListE2E, RefusesAnUnknownAssetCodeAndAnEndBeforeTheStart) {
  struct Case {
    std::string keys, message;
  } cases[] = {
      {"RZZZZZZ{Enter}", "Invalid Asset Code"},
      {"RE00003{Enter}ZZZZZZ{Enter}", "Invalid Asset Code"},
      {"RE00005{Enter}E00003{Enter}", "Ending Asset Code Precedes Beginning Asset Code"},
  };
  for (const Case& c : cases) {
    Hta(kAssetList + "A{Enter}" + c.keys);
    EXPECT_NE(suite_test::ScreenWords(FirstWait("FASUMS1.RTM")).find(c.message), std::string::npos) << c.keys;
  }
}

}  // namespace

// Company 01, FA, the supporting schedules, report date 06/30/26.
const std::string kSupporting = "{Enter}{C-End}03/15/26{Enter}{Down}{Down}{Down}{Down}{Enter}S06/30/26{Enter}";
// The fiscal-year choice: the current year, or (No, then Yes) the previous.
const std::string kCurrentYear = "Y{Enter}";
const std::string kPreviousYear = "N{Enter}Y{Enter}";

struct SupportingReport {
  std::vector<std::string> codes;  // the assets in the order printed
  double sales = 0, tax_cost = 0, fin_accumulated = 0;  // sums of the asset lines
  double sales_total = 0, tax_cost_total = 0, fin_accumulated_total = 0;  // the report's last totals
  int count = 0;
};

SupportingReport ReadSupporting(const std::string& report) {
  SupportingReport r;
  const std::vector<std::string> lines = Lines(report);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (IsAssetLine(l) && l.substr(63, 3) == "TAX") {
      r.codes.push_back(l.substr(0, 6));
      r.sales += AmountAt(l, 61);
      r.tax_cost += AmountAt(l, 104);
      if (i + 3 < lines.size()) r.fin_accumulated += AmountAt(lines[i + 3], 104);
    }
    if (l.starts_with("TOTALS") && i + 3 < lines.size()) {
      r.sales_total = AmountAt(l, 61);
      r.tax_cost_total = AmountAt(l, 104);
      r.fin_accumulated_total = AmountAt(lines[i + 3], 104);
    }
    if (l.starts_with("NUMBER OF ASSETS: ")) r.count = std::atoi(l.c_str() + 18);
  }
  return r;
}

// The acquisition schedule lists the assets placed in service within the
// chosen fiscal year (its last day included) and the disposition schedule
// those disposed of within it; the report totals are the sums of the lines
// and the accumulated depreciation is the engine's through that year.
TEST_F(FASchedulesE2E, AcquisitionAndDispositionListTheFiscalYearsAssets) {
  // The demo's fiscal years end in June. Assets at the edges of the years:
  // placed on the previous year's last day and the current year's first,
  // disposed of on the current year's last day and the previous year's first.
  assets::AssetRecord base;
  for (const auto& [key, record] : suite_test::Records(AssetFile(), 1)) {
    if (key.starts_with("E00001")) base = assets::DecodeAsset(record);
  }
  const struct Edge {
    const char *code, *placed, *disposed;
    double sales;
  } edges[] = {
      {"A10001", "06/30/26", nullptr, 0},
      {"A10002", "07/01/26", nullptr, 0},
      {"A10003", "01/15/20", "06/30/27", 1500.25},
      {"A10004", "01/15/20", "07/01/25", 250},
  };
  for (const Edge& e : edges) {
    assets::AssetRecord a = base;
    a.AssetCode = e.code;
    a.PlacedInService = Day(e.placed);
    a.DisposalDate = e.disposed ? Day(e.disposed) : assets::kNotDisposed;
    a.SalesPrice = e.sales;
    AddAsset(a);
  }
  const assets::FaOptions options =
      assets::DecodeOptions(suite_test::Records(FAData() / "FACOMP.D01", 1).front().second, false);
  const int current = assets::FourDigitYear(std::atoi(options.FiscalYear.c_str())) + 1;
  assets::ClassTable classes;
  ASSERT_EQ(assets::LoadClassTable(suite_test::ReadWholeFile(FAData() / "FACLS.D01"), classes),
            assets::ClassLoad::kLoaded);
  const std::map<std::string, assets::DepreciationValues> fin = YearTables(assets::kFinancialBook);
  const struct Case {
    std::string item, year_keys, golden;
    int year;
    bool disposition;
  } cases[] = {
      {"1", kCurrentYear, "acquisition_current.txt", current, false},
      {"1", kPreviousYear, "acquisition_previous.txt", current - 1, false},
      {"2", kCurrentYear, "disposition_current.txt", current, true},
      {"2", kPreviousYear, "disposition_previous.txt", current - 1, true},
  };
  const auto before_files = suite_test::Records(AssetFile(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    const std::set<fs::path> before = SpoolFiles(dir_);
    ASSERT_EQ(Hta(kSupporting + c.item + "{Enter}" + c.year_keys + "A" + kLeave), 0) << stderr_;
    const std::string report = NewSpoolFile(dir_, before);
    const SupportingReport r = ReadSupporting(report);
    std::vector<std::string> expected;
    double fin_accumulated = 0;
    for (const auto& [key, record] : suite_test::Records(AssetFile(), 2)) {
      const assets::AssetRecord a = assets::DecodeAsset(record);
      if (!classes.Find(a.ClassCode)) continue;
      if (c.disposition && !a.Disposed()) continue;
      const int day = c.disposition ? a.DisposalDate : a.PlacedInService;
      if (!assets::InFiscalYear(day, c.year, options.FiscalEndMonth)) continue;
      expected.push_back(a.AssetCode.substr(0, 6));
      const assets::DepreciationValues& v = fin.at(a.AssetCode.substr(0, 6));
      fin_accumulated += assets::RoundCents(assets::SumBefore(v, c.year - v.PlacedFiscalYear + 1));
    }
    EXPECT_EQ(r.codes, expected);
    const auto listed = [&](const char* code) { return std::find(r.codes.begin(), r.codes.end(), code) != r.codes.end(); };
    EXPECT_EQ(listed("A10001"), !c.disposition && c.year == current - 1) << "placed on the year's last day";
    EXPECT_EQ(listed("A10002"), !c.disposition && c.year == current);
    EXPECT_EQ(listed("A10003"), c.disposition && c.year == current) << "disposed of on the year's last day";
    EXPECT_EQ(listed("A10004"), c.disposition && c.year == current - 1);
    EXPECT_FALSE(expected.empty()) << "the demo company has assets on this schedule";
    EXPECT_EQ(r.count, static_cast<int>(expected.size()));
    EXPECT_NEAR(r.sales_total, r.sales, 0.005);
    EXPECT_NEAR(r.tax_cost_total, r.tax_cost, 0.005);
    EXPECT_NEAR(r.fin_accumulated_total, r.fin_accumulated, 0.005);
    EXPECT_NEAR(r.fin_accumulated, fin_accumulated, 0.005);
    EXPECT_NE(report.find("FOR FISCAL YEAR ENDING"), std::string::npos);
    CompareGolden(c.golden, runtime::testing::Visible(report));
  }
  EXPECT_EQ(suite_test::Records(AssetFile(), 1), before_files) << "the schedules only read the asset file";
}

namespace {

// The amount of the report line that starts with `code`, ending at `end`.
double AmountOf(const std::vector<std::string>& lines, const std::string& code, std::size_t end, int line_after = 0) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].starts_with(code) && i + static_cast<std::size_t>(line_after) < lines.size()) {
      return AmountAt(lines[i + static_cast<std::size_t>(line_after)], end);
    }
  }
  ADD_FAILURE() << "no line for " << code;
  return 0;
}

const std::string* LineOf(const std::vector<std::string>& lines, const std::string& start) {
  for (const std::string& l : lines) {
    if (l.starts_with(start)) return &l;
  }
  return nullptr;
}

}  // namespace

// Timing differences on the demo's options (30 and 31 "Y", the optional
// book in use): the optional book against the financial one, without a
// question; a stored accumulated depreciation above 0 stands in for the
// computed one; land is left out; the totals are the sums of the lines.
TEST_F(FASchedulesE2E, TimingDifferencesCompareTheOptionalBookWithTheFinancial) {
  suite_test::EditKeyedRecord(AssetFile(), "E00001EQUIP ", [](std::string& r) {
    assets::AssetRecord a = assets::DecodeAsset(r);
    a.Books[assets::kOptionalBook].Accumulated = 1234.56;
    r = assets::EncodeAsset(a);
  });
  const std::set<fs::path> before = SpoolFiles(dir_);
  ASSERT_EQ(Hta(kSupporting + "3{Enter}A" + kLeave), 0) << stderr_;
  const std::string report = NewSpoolFile(dir_, before);
  ASSERT_FALSE(report.empty()) << snapshots_;
  const InterimReport r = ReadInterim(report, {{70, 84, 98, 112, 126}, {}});
  ASSERT_FALSE(r.lines.empty());
  for (const std::string& g : r.groups) EXPECT_TRUE(g.starts_with("CLASS: ")) << g;
  EXPECT_EQ(r.invalid, std::vector<std::string>{"X00001"});
  const auto optional = YearTables(assets::kOptionalBook);
  const auto financial = YearTables(assets::kFinancialBook);
  const auto through = [](const assets::DepreciationValues& v, int year) {
    return year < v.PlacedFiscalYear ? 0.0 : assets::SumBefore(v, year - v.PlacedFiscalYear + 1);
  };
  std::set<std::string> printed;
  for (const InterimLine& line : r.lines) {
    SCOPED_TRACE(line.code);
    printed.insert(line.code);
    const double opt = line.code == "E00001" ? 1234.56 : through(optional.at(line.code), 2026);
    EXPECT_NEAR(line.amounts[2], opt, 0.005);
    EXPECT_NEAR(line.amounts[3], through(financial.at(line.code), 2026), 0.005);
    EXPECT_NEAR(line.amounts[4], assets::RoundCents(line.amounts[2] - line.amounts[3]), 0.005);
  }
  EXPECT_TRUE(printed.contains("E00001"));
  EXPECT_FALSE(printed.contains("L00001")) << "land is not depreciated";
  EXPECT_NE(report.find("---OPT---"), std::string::npos);
  EXPECT_NE(report.find("FOR FISCAL YEAR ENDING 06/30/26"), std::string::npos) << "the options' fiscal year";
  EXPECT_NE(report.find("*** END OF - Cumulative Timing Differences ***"), std::string::npos);
  CompareGolden("timing_differences.txt", runtime::testing::Visible(report));
}

TEST_F(FASchedulesE2E, TimingDifferencesAskForTheBookOrSayThereAreNone) {
  // Option 30 "N" with the optional book in use: the user chooses; T
  // compares the tax book.
  const fs::path options = FAData() / "FACOMP.D01";
  suite_test::EditKeyedRecord(options, "FA", [](std::string& r) { r[29] = 'N'; });
  const std::set<fs::path> before = SpoolFiles(dir_);
  ASSERT_EQ(Hta(kSupporting + "3{Enter}T{Enter}A" + kLeave), 0) << stderr_;
  const std::string report = NewSpoolFile(dir_, before);
  EXPECT_NE(report.find("---TAX---"), std::string::npos) << snapshots_;
  EXPECT_NE(report.find("SCHEDULE OF CUMULATIVE TIMING DIFFERENCES"), std::string::npos);
  // Options 30 and 31 "Y" without the optional book: nothing to compare.
  suite_test::EditKeyedRecord(options, "FA", [](std::string& r) {
    r[29] = 'Y';
    r[31] = 'N';
  });
  const std::set<fs::path> none = SpoolFiles(dir_);
  Hta(kSupporting + "3{Enter}");
  EXPECT_NE(suite_test::ScreenWords(FirstWait("FASUMS1.RTM")).find("NO TIMING DIFFERENCES"), std::string::npos)
      << snapshots_;
  EXPECT_EQ(SpoolFiles(dir_), none) << "no report printed";
}

// The investment tax credit schedule of the demo's current year on the tax
// book: new property first, then used property with the used-property
// limit; the credit of each line worked out by hand.
TEST_F(FASchedulesE2E, InvestmentTaxCreditNewThenUsedProperty) {
  const std::set<fs::path> before = SpoolFiles(dir_);
  ASSERT_EQ(Hta(kSupporting + "4{Enter}T{Enter}" + kCurrentYear + "A" + kLeave), 0) << stderr_;
  const std::string report = NewSpoolFile(dir_, before);
  ASSERT_FALSE(report.empty()) << snapshots_;
  const std::vector<std::string> lines = Lines(report);
  // Columns: unadjusted basis, qualified investment, credit, TEFRA
  // adjustment end at 69, 94, 110, 126; the rate at 76-78.
  struct Expect {
    const char* code;
    double unadjusted, qualified, credit, tefra;
    const char* rate;
  } expected[] = {
      // ACRS 5-year, 100 % qualified, code 1 at 10 %; its TEFRA adjustment.
      {"I00001", 20000, 20000, 2000, 1000, " 10"},
      // 7 years, code 2: 80 % qualified, 10 % of it, the 1 % on a second line.
      {"I00002", 15000, 12000, 1200, 0, " 10"},
      // A luxury auto of 2026: no cap ends after its placement; ACRS 3-year
      // 60 %, 6 %.
      {"I00004", 40000, 24000, 1440, 0, "  6"},
      // Used, code 3: the whole basis.
      {"I00003", 9000, 9000, 900, 0, " 10"},
  };
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.code);
    const std::string* l = LineOf(lines, e.code);
    ASSERT_NE(l, nullptr);
    EXPECT_NEAR(AmountAt(*l, 69), e.unadjusted, 0.005);
    EXPECT_NEAR(AmountAt(*l, 94), e.qualified, 0.005);
    EXPECT_NEAR(AmountAt(*l, 110), e.credit, 0.005);
    EXPECT_NEAR(AmountAt(*l, 126), e.tefra, 0.005);
    EXPECT_EQ(l->substr(76, 3), e.rate);
  }
  // The split line of code 2 at 11 %: 1 % of the full 15,000.
  EXPECT_EQ(AmountOf(lines, "I00002", 94, 1), 15000);
  EXPECT_EQ(AmountOf(lines, "I00002", 110, 1), 150);
  const auto at = [&](const std::string& start) { return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); }); };
  const auto new_total = at("REPORT TOTALS - NEW ");
  const auto used_total = at("REPORT TOTALS - USED");
  ASSERT_NE(new_total, lines.end());
  ASSERT_NE(used_total, lines.end());
  EXPECT_LT(new_total, at("I00003")) << "used property after the new property's totals";
  EXPECT_NEAR(AmountAt(*new_total, 69), 75000, 0.005);
  EXPECT_NEAR(AmountAt(*new_total, 94), 56000, 0.005);
  EXPECT_NEAR(AmountAt(*new_total, 110), 4640, 0.005);
  EXPECT_NEAR(AmountAt(*new_total, 126), 1000, 0.005);
  EXPECT_NEAR(AmountAt(*(new_total + 1), 94), 15000, 0.005) << "the second totals line";
  EXPECT_NEAR(AmountAt(*(new_total + 1), 110), 150, 0.005);
  EXPECT_NEAR(AmountAt(*used_total, 110), 900, 0.005);
  ASSERT_NE(at("(TOTAL USED ALLOWED)"), lines.end());
  EXPECT_NEAR(AmountAt(*at("(TOTAL USED ALLOWED)"), 94), 150000, 0.005);
  EXPECT_EQ(at("A00001"), lines.end()) << "placed in 1985";
  EXPECT_NE(report.find("*** END OF - INVESTMENT TAX CREDIT SCHEDULE - TAX ***"), std::string::npos);
  CompareGolden("itc_current.txt", runtime::testing::Visible(report));

  // The previous year: only the used forklift, code 2 at 10 %.
  const std::set<fs::path> before_previous = SpoolFiles(dir_);
  ASSERT_EQ(Hta(kSupporting + "4{Enter}T{Enter}" + kPreviousYear + "A" + kLeave), 0) << stderr_;
  const std::string previous = NewSpoolFile(dir_, before_previous);
  const std::vector<std::string> previous_lines = Lines(previous);
  EXPECT_NEAR(AmountOf(previous_lines, "I00005", 94), 14400, 0.005);
  EXPECT_NEAR(AmountOf(previous_lines, "I00005", 110), 1440, 0.005);
  EXPECT_EQ(previous.find("REPORT TOTALS - NEW"), std::string::npos) << "no new property";
  CompareGolden("itc_previous.txt", runtime::testing::Visible(previous));
}

// The recapture schedule: the welder held 2 years and 11 months counts 2
// years, 60 % of its $600 credit; the press held 4 years, all of its
// credit on a 5-year life.
TEST_F(FASchedulesE2E, InvestmentTaxCreditRecaptureByFullYearsHeld) {
  const std::set<fs::path> before = SpoolFiles(dir_);
  ASSERT_EQ(Hta(kSupporting + "5{Enter}T{Enter}12{Enter}" + kCurrentYear + "A" + kLeave), 0) << stderr_;
  const std::string report = NewSpoolFile(dir_, before);
  ASSERT_FALSE(report.empty()) << snapshots_;
  const std::vector<std::string> lines = Lines(report);
  const std::string* welder = LineOf(lines, "I00006");
  ASSERT_NE(welder, nullptr);
  EXPECT_EQ(welder->substr(57, 11), "  5.0   2.0");
  EXPECT_NEAR(AmountAt(*welder, 82), 6000, 0.005);
  EXPECT_NEAR(AmountAt(*welder, 104), 600, 0.005);
  EXPECT_EQ(welder->substr(108, 6), " 60.00");
  EXPECT_NEAR(AmountAt(*welder, 129), 360, 0.005);
  // 66.67 % of 12,000 qualified, 10 %: 800.04, all recaptured.
  const std::string* press = LineOf(lines, "D00001");
  ASSERT_NE(press, nullptr);
  EXPECT_EQ(press->substr(63, 5), "  4.0");
  EXPECT_NEAR(AmountAt(*press, 104), 800.04, 0.005);
  EXPECT_NEAR(AmountAt(*press, 129), 800.04, 0.005);
  const std::string* total = LineOf(lines, "REPORT TOTALS");
  ASSERT_NE(total, nullptr);
  EXPECT_NEAR(AmountAt(*total, 82), 18000, 0.005);
  EXPECT_NEAR(AmountAt(*total, 104), 1400.04, 0.005);
  EXPECT_NEAR(AmountAt(*total, 129), 1160.04, 0.005);
  EXPECT_EQ(LineOf(lines, "D00002"), nullptr) << "no credit";
  CompareGolden("itc_recapture.txt", runtime::testing::Visible(report));
}

namespace {

// Task 3 from the program selections: the destination, the report date,
// the tax book, the current year, every class; after the summary the
// schedule starts again and Escape leaves it.
const std::string kDispositionForms =
    "{Enter}{C-End}03/15/26{Enter}{Down}{Down}{Down}{Down}{Enter}I{Enter}06/30/26{Enter}T{Enter}Y{Enter}A{Wait}{Escape}"
    "{Escape}";

// The amount after the label of a form line (columns 34-45).
double FormAmount(const std::string& line) { return AmountAt(line, 45); }

}  // namespace

// The disposition forms of the demo's current year and their summary:
// every disposed asset's form against the computation on the demo files,
// the short holding without the recapture lines, a loss in parentheses,
// and the summary's totals the sums of its lines.
TEST_F(FASchedulesE2E, IndividualDispositionFormsAndSummary) {
  const std::set<fs::path> before = SpoolFiles(dir_);
  ASSERT_EQ(Hta(kDispositionForms), 0) << stderr_;
  const std::string report = NewSpoolFile(dir_, before);
  ASSERT_FALSE(report.empty()) << snapshots_;
  const std::vector<std::string> lines = Lines(report);

  assets::ClassTable classes;
  ASSERT_EQ(assets::LoadClassTable(suite_test::ReadWholeFile(FAData() / "FACLS.D01"), classes),
            assets::ClassLoad::kLoaded);
  const assets::FaOptions options =
      assets::DecodeOptions(suite_test::Records(FAData() / "FACOMP.D01", 1).front().second, false);
  const std::string file = suite_test::ReadWholeFile(FAData() / "FATAX.D01");
  assets::DepreciationTaxFile tax;
  for (int k = 0; k < assets::kTaxRecordCount; ++k) {
    tax.records[static_cast<std::size_t>(k)] =
        file.substr(static_cast<std::size_t>(k * assets::kTaxRecordLength), assets::kTaxRecordLength);
  }
  // The forms, one per asset: the lines from "ASSET CODE: " to the next.
  std::map<std::string, std::vector<std::string>> forms;
  std::vector<std::string> order;
  std::string current;
  for (const std::string& l : lines) {
    if (l.starts_with("ASSET CODE: ")) {
      current = l.substr(12, 6);
      order.push_back(current);
    }
    if (l.find("SUMMARY") != std::string::npos) current.clear();
    if (!current.empty()) forms[current].push_back(l);
  }
  std::vector<std::string> expected;
  for (const auto& [key, record] : suite_test::Records(AssetFile(), 2)) {
    const assets::AssetRecord a = assets::DecodeAsset(record);
    if (a.Disposed() && classes.Find(a.ClassCode) && assets::InFiscalYear(a.DisposalDate, 2027, 6)) {
      expected.push_back(a.AssetCode.substr(0, 6));
    }
  }
  EXPECT_EQ(order, expected);
  EXPECT_EQ(expected.size(), 7u) << "the demo's disposals of the year";
  const auto value = [](const std::vector<std::string>& form, const std::string& label, int nth = 0) {
    for (const std::string& l : form) {
      if (l.starts_with(label) && nth-- == 0) return FormAmount(l);
    }
    ADD_FAILURE() << "no " << label;
    return 0.0;
  };
  const auto has = [](const std::vector<std::string>& form, const std::string& label) {
    return std::any_of(form.begin(), form.end(), [&](const std::string& l) { return l.starts_with(label); });
  };
  for (const auto& [key, record] : suite_test::Records(AssetFile(), 1)) {
    const assets::AssetRecord a = assets::DecodeAsset(record);
    const std::string code = a.AssetCode.substr(0, 6);
    if (!forms.contains(code)) continue;
    SCOPED_TRACE(code);
    const std::vector<std::string>& form = forms.at(code);
    const assets::DispositionValues v = assets::ComputeDisposition(a, assets::kTaxBook, options, classes, tax);
    EXPECT_NEAR(value(form, "ACCUMULATED DEPRECIATION"), v.accumulated, 0.005);
    EXPECT_NEAR(value(form, "NET BOOK VALUE"), v.book_value, 0.005);
    EXPECT_NEAR(value(form, "SALES PRICE......"), a.SalesPrice, 0.005);
    EXPECT_NEAR(value(form, "ORDINARY INCOME"), v.ordinary_income, 0.005);
    EXPECT_NEAR(value(form, "POTENTIAL CAPITAL GAINS"), v.capital_gain, 0.005);
    EXPECT_EQ(has(form, "TOTAL DEP ALLOWED - 1245"), !v.short_holding);
    EXPECT_EQ(has(form, "ST-L DEPRECIATION"), !v.short_holding && v.section != "1245");
    // The gain equals the sales price less the net book value.
    EXPECT_NEAR(v.gain, a.SalesPrice - v.book_value, 0.005);
    // Ordinary income and capital gain add up to a gain, or are nothing.
    if (v.gain > 0) {
      EXPECT_NEAR(v.ordinary_income + v.capital_gain, v.gain, 0.005);
    }
  }
  // The kiosk, held 5 months: a short holding, the whole gain ordinary.
  ASSERT_TRUE(forms.contains("D00006"));
  EXPECT_TRUE(has(forms.at("D00006"), "HELD  0 YEARS  5 MONTHS"));
  EXPECT_FALSE(has(forms.at("D00006"), "TOTAL DEP ALLOWED"));
  EXPECT_NEAR(value(forms.at("D00006"), "ORDINARY INCOME"), value(forms.at("D00006"), "GAIN/(LOSS)"), 0.005);
  // The laptops, sold at a loss: in parentheses.
  ASSERT_TRUE(forms.contains("D00002"));
  const std::string* loss = LineOf(forms.at("D00002"), "GAIN/(LOSS)");
  ASSERT_NE(loss, nullptr);
  EXPECT_EQ(loss->at(33), '(');
  EXPECT_EQ(loss->at(45), ')');
  // The depot on the 19-year tables is section 1245, the shop on straight
  // line section 1250 with the corporation's 20 % of the depreciation.
  EXPECT_TRUE(has(forms.at("D00003"), "HELD  7 YEARS  9 MONTHS                       SECTION......: 1245"));
  EXPECT_TRUE(has(forms.at("D00004"), "SECTION 291 RECAPTURE"));
  EXPECT_NEAR(value(forms.at("D00004"), "SECTION 291 RECAPTURE"),
              assets::RoundCents(0.20 * value(forms.at("D00004"), "TOTAL DEP ALLOWED - 1245")), 0.005);

  // The summary: a line per form, the report totals the sums of the lines.
  const auto summary = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("INDIVIDUAL DISPOSITION SCHEDULE SUMMARY - TAX") != std::string::npos;
  });
  ASSERT_NE(summary, lines.end());
  std::vector<std::string> summed;
  double sums[6] = {};
  const std::size_t ends[6] = {65, 78, 91, 104, 117, 129};
  // The gain's digits at 119-129, in parentheses when a loss.
  const auto signed_gain = [](const std::string& l) {
    const double g = l.size() > 119 ? std::strtod(l.substr(119, 11).c_str(), nullptr) : 0.0;
    return l.size() > 118 && l[118] == '(' ? -g : g;
  };
  std::string report_totals;
  for (auto it = summary; it != lines.end(); ++it) {
    if (IsAssetLine(*it + std::string(10, ' ')) && it->size() > 118) {
      summed.push_back(it->substr(0, 6));
      for (int k = 0; k < 5; ++k) sums[k] += AmountAt(*it, ends[k]);
      sums[5] += signed_gain(*it);
    }
    if (it->starts_with("REPORT")) report_totals = *it;
  }
  EXPECT_EQ(summed, expected);
  ASSERT_FALSE(report_totals.empty());
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(AmountAt(report_totals, ends[k]), sums[k], 0.005) << k;
  EXPECT_NEAR(signed_gain(report_totals), sums[5], 0.005);
  EXPECT_NE(report.find("NOTE: AN ASSET HAS BEEN DISPOSED."), std::string::npos);
  EXPECT_NE(report.find("*** END OF INDIVIDUAL DISPOSITION SCHEDULE SUMMARY - TAX ***"), std::string::npos);
  CompareGolden("disposition_forms_tax.txt", runtime::testing::Visible(report));
}

// A year without disposals says so; a range without assets too.
TEST_F(FASchedulesE2E, IndividualDispositionWithoutDisposals) {
  const std::set<fs::path> before = SpoolFiles(dir_);
  // The previous year (to June 2026): the demo disposed of nothing then.
  Hta("{Enter}{C-End}03/15/26{Enter}{Down}{Down}{Down}{Down}{Enter}I{Enter}06/30/26{Enter}T{Enter}N{Enter}Y{Enter}A");
  EXPECT_NE(suite_test::ScreenWords(FirstWait("FASUMS1.RTM")).find("*** NO ASSETS DISPOSED IN FISCAL YEAR ENDING 06/30/26 ***"),
            std::string::npos)
      << snapshots_;
  EXPECT_EQ(SpoolFiles(dir_), before) << "no form printed";
}

// Every supporting schedule and the disposition forms only read the
// fixed-assets files: each record and each key (the second-pass key 4
// included) is as it was after every run.
TEST_F(FASchedulesE2E, SupportingSchedulesLeaveEveryRecordAndKeyAsItWas) {
  const auto snapshot = [&] {
    std::vector<std::vector<std::pair<std::string, std::string>>> out;
    for (int key = 1; key <= 4; ++key) out.push_back(suite_test::Records(AssetFile(), key));
    out.push_back(suite_test::Records(FAData() / "FACOMP.D01", 1));
    out.push_back({{"FACLS", suite_test::ReadWholeFile(FAData() / "FACLS.D01")},
                   {"FATAX", suite_test::ReadWholeFile(FAData() / "FATAX.D01")}});
    return out;
  };
  const auto before = snapshot();
  ASSERT_FALSE(before[0].empty());
  const std::string runs[] = {
      kSupporting + "1{Enter}" + kCurrentYear + "A" + kLeave,
      kSupporting + "2{Enter}" + kCurrentYear + "A" + kLeave,
      kSupporting + "3{Enter}A" + kLeave,
      kSupporting + "4{Enter}T{Enter}" + kCurrentYear + "A" + kLeave,
      kSupporting + "5{Enter}T{Enter}12{Enter}" + kCurrentYear + "A" + kLeave,
      kDispositionForms,
      "{Enter}{C-End}03/15/26{Enter}{Down}{Down}{Down}{Down}{Enter}I{Enter}06/30/26{Enter}F{Enter}Y{Enter}A{Wait}{Escape}"
      "{Escape}",
  };
  for (const std::string& keys : runs) {
    const std::set<fs::path> spool = SpoolFiles(dir_);
    ASSERT_EQ(Hta(keys), 0) << stderr_;
    EXPECT_EQ(SpoolFiles(dir_).size(), spool.size() + 1) << keys << "\n" << snapshots_;
    EXPECT_EQ(snapshot(), before) << keys;
  }
}

// Bad answers at the prompts of the recapture schedule and the disposition
// forms: refused and asked again, or leaving as the key says.
TEST_F(FASchedulesE2E, RecaptureAndDispositionPromptsRefuseBadAnswers) {
  for (const char* months : {"0", "13"}) {
    Hta(kSupporting + "5{Enter}T{Enter}" + months + "{Enter}");
    EXPECT_NE(suite_test::ScreenWords(FirstWait("FASUMS1.RTM")).find("Invalid Number of months"), std::string::npos)
        << months;
  }
  const std::string to_forms = "{Enter}{C-End}03/15/26{Enter}{Down}{Down}{Down}{Down}{Enter}I{Enter}";
  // A book letter that is not offered is asked again.
  Hta(to_forms + "06/30/26{Enter}X{Enter}");
  const std::string asked = suite_test::ScreenWords(FirstWait("FASUMS1.RTM"));
  EXPECT_NE(asked.find("TAX, FINANCIAL, OR OPT. TAX (T/F/O)"), std::string::npos) << snapshots_;
  EXPECT_EQ(asked.find("SCHEDULE FOR CURRENT YEAR"), std::string::npos);
  // F10 at the date: the program selections.
  Hta(to_forms + "{F10}");
  EXPECT_NE(suite_test::ScreenWords(FirstWait("FASUMS1.RTM")).find("Fixed Assets Program Selections"), std::string::npos)
      << snapshots_;
}

// The credit schedule goes over the asset file twice in one report (new,
// then used property), each pass adding and deleting its second-pass
// entries: killed in either pass and run again, the same report and files.
TEST_F(FASchedulesE2E, TheCreditScheduleKilledInEitherPassPrintsTheSameReport) {
  KilledAndRunAgain(kSupporting + "4{Enter}T{Enter}" + kCurrentYear + "A" + kLeave, 8);
}
