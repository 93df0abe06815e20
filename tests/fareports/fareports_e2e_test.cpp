// FASUMS1.RTM end to end: hta starts MENU.RTM on the demo company, the key
// script picks a fixed-assets report task, FASUMS1.RTM opens the file set,
// asks for the report date, shows the schedule menus and the class and
// asset selection, and leaves through the fixed-assets program selections.
// The unfinished-installation runs start FASUMS1.RTM in a kept session
// with the company record changed, as the installation program leaves it.
// Screens are compared with golden snapshots (SUITE_UPDATE_GOLDEN=1
// rewrites them from the run instead).

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "assets/fa_records.h"
#include "assets/fahunk.h"
#include "platform/dos/settings_text.h"
#include "platform/keyfile/catalogue.h"
#include "platform/keyfile/keyfile.h"
#include "runtime/dates.h"
#include "runtime/file_table.h"
#include "runtime/installation.h"
#include "runtime/share_block.h"
#include "runtime/value_codec.h"
#include "tests/support/ap_demo.h"
#include "tests/support/golden.h"
#include "tests/support/hta_session.h"
#include "tests/support/keyed_record.h"
#include "tools/demo/demo_assets.h"

namespace {

namespace fs = std::filesystem;
using suite_test::CountOf;

// Company 01, run date 03/15/26, module FA; then the task by its letter.
const std::string kToFA = "{Enter}{C-End}03/15/26{Enter}{Down}{Down}{Down}{Down}{Enter}";
// The depreciation schedules with the report date 06/30/26 taken.
const std::string kDate = kToFA + "D06/30/26{Enter}";
// The supporting schedules with the report date 06/30/26 taken.
const std::string kSupportingDate = kToFA + "S06/30/26{Enter}";
// The acquisition schedule of the current year, a range of classes of
// EQUIP alone, a range of its assets.
const std::string kEquipAssets = kSupportingDate + "1{Enter}Y{Enter}REQUIP{Enter}{Enter}R";

std::string ReadFile(const fs::path& p) { return suite_test::ReadWholeFile(p); }

// The fixture ties the test cases to two ways of running the program. Hta() replays a key script
// from the main menu, while RunInSession() starts FASUMS1.RTM directly in a kept session. Both
// leave the screens in snapshots_ and the error text in stderr_, so First() reads whichever run
// came last and each new run replaces the screens of the one before.
class FAReportsE2E : public suite_test::APDemoTest {
 protected:
  std::vector<std::string> AlsoReal() const override { return {"FASUMS1.RTM"}; }

  std::string First() const { return FirstWait("FASUMS1.RTM"); }
  fs::path FAData() const { return dir_ / "CO01/FA"; }
  void CompareGolden(const std::string& name, const std::string& screen) {
    suite_test::ExpectMatchesGolden(fs::path("fareports") / name, screen);
  }

  // Walks the company file by key 1 and returns the first record whose key starts with "01". An
  // empty string means there is none, so a test that indexes into the record has to check its size
  // first.
  std::string CompanyRecord() {
    for (const auto& [key, record] : suite_test::Records(dir_ / "sys/COMP.D@@", 1)) {
      if (key.substr(0, 2) == "01") return record;
    }
    return {};
  }
  // The module statuses start at offset 109 of the company record, one character per module. Index
  // 6 is fixed assets, so the byte changed is 115; index 0 is the general ledger.
  void SetFAStatus(char status) {
    suite_test::EditKeyedRecord(dir_ / "sys/COMP.D@@", "01", [&](std::string& r) { r[109 + 6] = status; });
  }

  // A session kept from a run that reached the report date of task 1:
  // its block holds company 01, module FA, group 03 task 01.
  fs::path SessionAtTheReports() {
    // The script stops after the task letter and gives no date, so the program is left waiting at
    // the report date. The check below is an EXPECT because a function that returns a value cannot
    // use ASSERT; callers must therefore test the returned path for empty themselves.
    Hta(kToFA + "D", {"--keep-session"});
    const fs::path session = KeptSession();
    EXPECT_FALSE(session.empty()) << stderr_;
    return session;
  }

  // FASUMS1.RTM started in `session` as a chain would start it, with `keys`.
  int RunInSession(const fs::path& session, const std::string& keys) {
    // This start does not go through Hta(), so the semaphore directory inside the demo tree is
    // passed explicitly in the environment.
    const suite_test::HtaRun run = suite_test::RunProgramInSession(
        dir_, session, "FASUMS1.RTM", keys, {{"HTA_SEM_DIR", (dir_ / "sys/SEM").string()}});
    snapshots_ = run.snapshots;
    stderr_ = run.errors;
    return run.status;
  }
};

// ---- The demo company's fixed-assets files ---------------------------------------

TEST_F(FAReportsE2E, DemoAssetsReadBackFieldByField) {
  std::vector<assets::AssetRecord> expected = demo::DemoAssets();
  // Records() is read by key 1 and the two lists are compared index by index, so the expected
  // assets have to be put in the same key order first.
  std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.Key1() < b.Key1(); });
  const auto stored = suite_test::Records(FAData() / "FAASSET.D01", 1);
  // The loop below uses the same index for both lists, so a difference in size has to end the test
  // here.
  ASSERT_EQ(stored.size(), expected.size());
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const assets::AssetRecord& want = expected[i];
    const assets::AssetRecord got = assets::DecodeAsset(stored[i].second);
    SCOPED_TRACE(want.AssetCode);
    EXPECT_EQ(stored[i].first, want.Key1());
    EXPECT_EQ(stored[i].second.size(), assets::kAssetRecordLength);
    // Codes are compared over the length of the expected text only, because a stored field can
    // carry trailing padding: a five-letter class such as EQUIP sits in a six-character field.
    EXPECT_EQ(got.AssetCode.substr(0, want.AssetCode.size()), want.AssetCode);
    EXPECT_EQ(got.ClassCode.substr(0, want.ClassCode.size()), want.ClassCode);
    EXPECT_EQ(got.PlacedInService, want.PlacedInService);
    EXPECT_EQ(got.DisposalDate, want.DisposalDate);
    EXPECT_EQ(got.SalesPrice, want.SalesPrice);
    EXPECT_EQ(got.NewUsed, want.NewUsed);
    EXPECT_EQ(got.MidQuarter, want.MidQuarter);
    for (int b = 0; b < 3; ++b) {
      const assets::BookBlock& w = want.Books[static_cast<std::size_t>(b)];
      const assets::BookBlock& g = got.Books[static_cast<std::size_t>(b)];
      EXPECT_EQ(g.Method, w.Method) << "book " << b;
      EXPECT_EQ(g.LifeTenths, w.LifeTenths) << "book " << b;
      EXPECT_EQ(g.Cost, w.Cost) << "book " << b;
      EXPECT_EQ(g.Salvage, w.Salvage) << "book " << b;
      EXPECT_EQ(g.Section179, w.Section179) << "book " << b;
      EXPECT_EQ(g.ItcRate, w.ItcRate) << "book " << b;
      EXPECT_EQ(g.RecoveryPeriod, w.RecoveryPeriod) << "book " << b;
      EXPECT_EQ(g.SwitchYear, w.SwitchYear) << "book " << b;
    }
    // Encoding the decoded record again covers the bytes that the field checks above do not name:
    // a field lost or moved in decoding would change the result.
    EXPECT_EQ(assets::EncodeAsset(got), stored[i].second) << "every byte reads back";
  }
  // A few fields by their literal values.
  const auto find = [&](const char* code) {
    for (const auto& [key, record] : stored) {
      if (key.substr(0, 6) == code) return assets::DecodeAsset(record);
    }
    // A code that is not on file is reported as a failure, and a blank record is returned so that
    // the remaining checks still run.
    ADD_FAILURE() << code;
    return assets::AssetRecord{};
  };
  EXPECT_DOUBLE_EQ(find("R00001").Books[assets::kTaxBook].Life(), 27.5);
  EXPECT_EQ(runtime::DateToText(find("E00010").DisposalDate), "03/31/90");
  EXPECT_EQ(find("E00010").SalesPrice, 1200);
  EXPECT_EQ(find("E00001").DisposalDate, -32768);
  EXPECT_EQ(find("A00002").Books[assets::kTaxBook].Section179, 5000);
  EXPECT_EQ(find("E00011").Books[assets::kFinancialBook].HasMethod(), false);

  // Keys 2 and 3 hold every asset.
  const auto by_class = suite_test::Records(FAData() / "FAASSET.D01", 2);
  ASSERT_EQ(by_class.size(), expected.size());
  // Key 2 is the class padded to six characters followed by the asset code, so the four letters of
  // BLDG are followed by two spaces before B00001.
  EXPECT_EQ(by_class.front().first, "BLDG  B00001");
  EXPECT_EQ(suite_test::Records(FAData() / "FAASSET.D01", 3).size(), expected.size());
  EXPECT_TRUE(suite_test::Records(FAData() / "FAASSET.D01", 4).empty());
}

// Guards the variety of the demo data that the depreciation test further down relies on. Flags are
// gathered with |= over all assets and checked only after the loop, so one matching asset is
// enough for each case, and removing the last asset of a kind from the demo makes this test fail.
TEST_F(FAReportsE2E, DemoAssetsCoverWhatTheDepreciationEngineTakes) {
  assets::ClassTable classes;
  ASSERT_EQ(assets::LoadClassTable(ReadFile(FAData() / "FACLS.D01"), classes), assets::ClassLoad::kLoaded);
  std::set<char> types;
  // The property type is a single character at offset 31 of a class entry.
  for (const std::string& e : classes.Entries) types.insert(e[31]);
  for (char t : assets::kPropertyTypes) EXPECT_TRUE(types.count(t)) << "property type " << t;

  std::set<int> methods;
  bool mid_quarter = false, disposed = false, unknown_class = false, used = false, short_year = false;
  bool acrs_auto = false, auto_86_88 = false, auto_89 = false, real_before = false, real_after = false;
  std::map<std::string, int> per_class;
  // Dates are consecutive day numbers in 16 bits, so plain comparison orders them. From 23 June
  // 1984 to 31 July 1986 is 13360 - 12592 = 768 days: two years of 365 and 38 days more.
  const std::int16_t jun23_84 = 12592, jul31_86 = 13360, dec30_86 = 13512, jan1_89 = 14245;
  for (const assets::AssetRecord& a : demo::DemoAssets()) {
    for (const assets::BookBlock& b : a.Books) methods.insert(b.Method);
    mid_quarter |= a.MidQuarter[0] == 'Y';
    disposed |= a.Disposed();
    used |= a.NewUsed == 'U';
    ++per_class[a.ClassCode];
    const std::optional<assets::AssetClass> c = classes.Find(a.ClassCode);
    unknown_class |= !c;
    // The checks that follow read the class type, so an asset whose class is not in the table
    // counts for unknown_class and goes no further.
    if (!c) continue;
    const int tax = a.Books[assets::kTaxBook].Method;
    const std::int16_t placed = a.PlacedInService;
    // The text form is MM/DD/YY, so characters 6-7 are the year and 0-1 the month. Months have two
    // digits, which lets a text comparison with "06" pick January to June: 03/31/87 would count
    // and 07/01/87 would not.
    short_year |= (c->Type == 'P' || c->Type == 'F') && runtime::DateToText(placed).substr(6, 2) == "87" &&
                  runtime::DateToText(placed).substr(0, 2) <= "06";
    // The first two date ranges overlap from August to December 1986, so the tax method decides
    // there: 3 or 4 belongs to the ACRS era, while 1, 5 or 7 belongs to the era that follows. From
    // 1 January 1989 the date alone decides.
    if (c->Type == 'A') {
      acrs_auto |= (tax == 3 || tax == 4) && placed <= dec30_86;
      auto_86_88 |= (tax == 1 || tax == 5 || tax == 7) && placed > jul31_86 && placed < jan1_89;
      auto_89 |= placed >= jan1_89;
    }
    // The conditional expression yields one of the two flags itself, and the assignment sets that
    // one. An asset placed on 23 June 1984 exactly counts as after.
    if (c->Type == 'R' && tax == 3) (placed < jun23_84 ? real_before : real_after) = true;
  }
  // The set was filled from all three books of each asset, so a method used in just one book is
  // enough to cover it.
  for (int m = 0; m <= assets::kLastRatedMethod; ++m) EXPECT_TRUE(methods.count(m)) << "method " << m;
  EXPECT_TRUE(mid_quarter && disposed && unknown_class && used && short_year);
  EXPECT_TRUE(acrs_auto && auto_86_88 && auto_89) << "every luxury-auto era";
  EXPECT_TRUE(real_before && real_after) << "real property on both sides of 23 June 1984";
  EXPECT_GE(per_class["EQUIP"], 45) << "enough of one class for page breaks";

  const auto options_records = suite_test::Records(FAData() / "FACOMP.D01", 1);
  ASSERT_EQ(options_records.size(), 1u);
  const assets::FaOptions options = assets::DecodeOptions(options_records.front().second, false);
  EXPECT_EQ(options.FiscalEndMonth, 6);
  EXPECT_EQ(options.OptionalBookInUse, 'Y');
  EXPECT_EQ(options.ShortTaxYear, "87");
}

TEST_F(FAReportsE2E, DemoTaxFileTablesTileTheirRecordsAndAddUp) {
  const std::string file = ReadFile(FAData() / "FATAX.D01");
  ASSERT_EQ(file.size(), static_cast<std::size_t>(assets::kTaxRecordLength * assets::kTaxRecordCount));
  // Records are numbered from 1 and are 192 bytes long, so record 2 starts at offset (2 - 1) * 192
  // = 192. The result is a view into `file`, which has to outlive it.
  const auto record = [&](int n) { return std::string_view(file).substr(static_cast<std::size_t>((n - 1) * 192), 192); };

  // Records 2-24: the tables follow one another without a gap or an
  // overlap, each record's from where the one before it ends.
  const std::vector<demo::TaxTableRun> runs = demo::TaxTableRuns();
  std::set<int> records;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    records.insert(runs[i].record);
    // Positions within a record count from 1, so a table's last byte is first + length - 1. A
    // table starting at 37 with 156 bytes ends exactly at 192.
    EXPECT_LE(runs[i].first + runs[i].length - 1, 192) << runs[i].table;
    // Only neighbours in the same record are compared, because a table in a new record does not
    // continue the byte count of the one before it.
    if (i > 0 && runs[i - 1].record == runs[i].record) {
      EXPECT_EQ(runs[i].first, runs[i - 1].first + runs[i - 1].length) << runs[i].table << " after " << runs[i - 1].table;
    }
  }
  for (int r = 2; r <= 24; ++r) EXPECT_TRUE(records.count(r)) << "record " << r;
  EXPECT_EQ(runs.front().record, 2);

  // Every month's column of a table adds up to the whole basis.
  for (int m = 1; m <= 12; ++m) {
    int r2 = 0, r7 = 0;
    for (int y = 0; y <= 15; ++y) r2 += assets::TaxByte(record(2), m + 12 * y);
    for (int y = 0; y <= 12; ++y) r7 += assets::TaxByte(record(7), 36 + m + 12 * y);
    for (int y = 13; y <= 18; ++y) r7 += assets::TaxByte(record(8), m + 12 * (y - 13));
    EXPECT_EQ(r2, 100) << "15-year ACRS, month " << m;
    EXPECT_EQ(r7, 1000) << "18-year ACRS from 23 June 1984, month " << m;
  }
  EXPECT_EQ(assets::TaxByte(record(2), 1), 12) << "15-year ACRS placed in month 1: 12% in the first year";
  // The published 19-year table, placed in month 1: each year rounded by
  // itself to tenths of a percent.
  const int nineteen[] = {88, 84, 76, 69, 63, 57, 52, 47};
  // Month 1 of successive years lies 12 bytes apart, at bytes 1, 13, 25 and so on. Values are
  // tenths, so 88 is 8.8 percent.
  for (int y = 0; y < 8; ++y) EXPECT_EQ(assets::TaxByte(record(22), 1 + 12 * y), nineteen[y]) << "19-year, year " << y;

  // Record 1: the published ACRS personal-property percentages and the rates.
  const int personal[] = {25, 38, 37, 15, 22, 21, 21, 21};
  // Two tables lie back to back at bytes 160-167: 25, 38, 37 for 3-year property and 15, 22, 21,
  // 21, 21 for 5-year property. Each adds up to 100.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(assets::TaxByte(record(1), 160 + i), personal[i]);
  EXPECT_EQ(assets::DecliningBalanceRate(record(1), 5), 200);
  EXPECT_EQ(assets::DecliningBalanceRate(record(1), 7), 150);
  // The limits are in entries of 14 bytes, with a 4-byte integer two bytes into each. Entry 1 is
  // read at offset 16 and gives 3,200.00; entry 6 is read at offset 86 and gives 2,660.00.
  EXPECT_EQ(runtime::CVL(record(4).substr(14 * 1 + 2, 4)), 320000) << "the ACRS-era first-year limit, in cents";
  EXPECT_EQ(runtime::CVL(record(4).substr(14 * 6 + 2, 4)), 266000) << "the 1989 first-year limit";
}

// Every asset of the demo company, every book, through the depreciation
// engine on the company's own files: amounts in cents, none negative, none
// beyond the basis, and an asset kept to its end depreciated to its basis.
TEST_F(FAReportsE2E, EveryDemoAssetDepreciatesOnTheDemoFiles) {
  assets::ClassTable classes;
  ASSERT_EQ(assets::LoadClassTable(ReadFile(FAData() / "FACLS.D01"), classes), assets::ClassLoad::kLoaded);
  const auto options_records = suite_test::Records(FAData() / "FACOMP.D01", 1);
  ASSERT_EQ(options_records.size(), 1u);
  const assets::FaOptions options = assets::DecodeOptions(options_records.front().second, false);
  const std::string file = ReadFile(FAData() / "FATAX.D01");
  assets::DepreciationTaxFile tax;
  for (int k = 0; k < assets::kTaxRecordCount; ++k) {
    // The array counts from 0 while tax records are numbered from 1, so record n of the file is
    // records[n - 1].
    tax.records[static_cast<std::size_t>(k)] = file.substr(static_cast<std::size_t>(k * assets::kTaxRecordLength),
                                                           assets::kTaxRecordLength);
  }
  int depreciated = 0;
  for (const auto& [key, record] : suite_test::Records(FAData() / "FAASSET.D01", 1)) {
    const assets::AssetRecord a = assets::DecodeAsset(record);
    const std::optional<assets::AssetClass> c = classes.Find(a.ClassCode);
    for (int book = 0; book < 3; ++book) {
      const assets::BookBlock& b = a.Books[static_cast<std::size_t>(book)];
      const assets::DepreciationValues v = assets::ComputeAssetDepreciation({a, book, options, classes, tax});
      const std::string what = a.AssetCode + " book " + std::to_string(book);
      double sum = 0;
      for (double e : v.Years) {
        EXPECT_GE(e, 0) << what;
        // An amount that is not already whole cents would differ from its own rounding. The small
        // tolerance only allows for binary fractions.
        EXPECT_NEAR(e, assets::RoundCents(e), 1e-6) << what;
        sum += e;
      }
      EXPECT_NEAR(sum, v.Accumulated, 0.001) << what;
      // Methods 3 and 4 and the automobile classes work from percentage tables that ignore salvage
      // value, so salvage is not taken off their limit. For the others it is, and accumulated
      // depreciation has to stop at cost less salvage. The class is tested for null first because
      // the demo includes an asset whose class is not in the table.
      const bool tables = b.Method == 3 || b.Method == 4 || (c && c->Type == 'A');
      const double basis = b.Cost - b.Section179 - b.TefraAdjustment - (tables ? 0 : b.Salvage);
      // Half a cent of slack absorbs floating-point error in the sum without letting a whole cent
      // through.
      EXPECT_LE(v.Accumulated, basis + 0.005) << what;
      if (v.Accumulated > 0) ++depreciated;
      // Assets of class type L must accumulate nothing in any of the three books, whatever method
      // the book names.
      if (c && c->Type == 'L') {
        EXPECT_EQ(v.Accumulated, 0) << what;
      }
    }
  }
  // Zero depreciation would satisfy the upper and lower bounds above, so this makes sure the
  // engine really produced amounts. The count is of asset and book pairs, not of assets.
  EXPECT_GT(depreciated, 100);
  // A few of the demo's assets by hand. The copier: straight line, 5 years,
  // 4,500 after salvage, the half-year convention of the options.
  const auto book_of = [&](const char* code, int book) {
    for (const auto& [key, record] : suite_test::Records(FAData() / "FAASSET.D01", 1)) {
      const assets::AssetRecord a = assets::DecodeAsset(record);
      if (a.AssetCode == code) return assets::ComputeAssetDepreciation({a, book, options, classes, tax});
    }
    ADD_FAILURE() << code;
    return assets::DepreciationValues{};
  };
  const assets::DepreciationValues copier = book_of("E00001", assets::kFinancialBook);
  // 4,500 over 5 years is 900 a year. The half-year convention gives 450 in the first year and
  // moves the other 450 into a sixth, so the six amounts still add up to 4,500.
  const double copier_years[] = {450, 900, 900, 900, 900, 450};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(copier.Years[static_cast<std::size_t>(i)], copier_years[i], 0.005) << i;
  EXPECT_EQ(copier.PlacedFiscalYear, 1983) << "placed in July 1982, the year ending June 1983";
  // The phone system: ACRS 5-year personal property on the tax book.
  const assets::DepreciationValues phones = book_of("E00003", assets::kTaxBook);
  // These are the 15, 22, 21, 21 and 21 percent of the 5-year table in tax record 1, applied to a
  // basis of 100,000.
  const double phone_years[] = {15000, 22000, 21000, 21000, 21000};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(phones.Years[static_cast<std::size_t>(i)], phone_years[i], 0.005) << i;
  // The compact car below the limits: its own 5-year table.
  EXPECT_NEAR(book_of("A00004", assets::kTaxBook).Years[0], 480, 0.005);
}

// ---- The program ----------------------------------------------------------------

TEST_F(FAReportsE2E, EmptyAssetFileStopsWithItsMessage) {
  // The data file and its key file are removed together and then created again without records.
  // The program must find a file it can open, so that it reaches the empty-file message and not a
  // failure to open.
  for (const char* f : {"FAASSET.D01", "FAASSET.K01"}) fs::remove(FAData() / f);
  ASSERT_EQ(keyfile::CreateFromCatalogue((FAData() / "FAASSET.D01").string()), keyfile::Status::kDone);
  Hta(kToFA + "D");
  EXPECT_NE(First().find("Asset File is empty, reports cannot be run"), std::string::npos) << snapshots_;
  EXPECT_EQ(First().find("REPORT DATE"), std::string::npos);

  // Enter: the program selections (the demo's options ask for them after a
  // task); Escape leaves them for MENU.RTM.
  Hta(kToFA + "D{Enter}");
  const std::string menu = First();
  EXPECT_NE(menu.find("Fixed Assets Program Selections"), std::string::npos) << snapshots_;
  EXPECT_NE(menu.find("Y - Process End of Year"), std::string::npos);
  EXPECT_EQ(menu.find("Run QRYX"), std::string::npos) << "no report writer installed: 11 items";
  CompareGolden("program_selections.snap", menu);
  ASSERT_EQ(Hta(kToFA + "D{Enter}{Escape}"), 0) << stderr_;
  // The menu program ends once when it hands over to FASUMS1.RTM and once more after control has
  // come back to it.
  EXPECT_EQ(CountOf(snapshots_, "=== MENU.RTM: end ==="), 2u);
}

TEST_F(FAReportsE2E, ClassRangeChecksAndPickLists) {
  // Each case pairs a key script with text that the screen must show at the end. The wrong ranges
  // rely on text order: EQUIP sorts before FARM, and E00002 before E00010. Pressing Enter on an
  // empty class or asset field opens the pick list, and Escape from the chosen schedule returns to
  // the schedule menu.
  struct Case {
    std::string keys;
    std::string shows;
  } cases[] = {
      {kSupportingDate + "1{Enter}Y{Enter}RFARM{Enter}EQUIP{Enter}", "Ending Class code precedes beginning Class code"},
      {kSupportingDate + "1{Enter}Y{Enter}RNOSUCH{Enter}", "Class code not found"},
      {kSupportingDate + "1{Enter}Y{Enter}R{Enter}", "VEHICL - Luxury Automobiles"},
      {kEquipAssets + "E00010{Enter}E00002{Enter}", "Ending asset precedes Beginning asset"},
      {kEquipAssets + "ZZZZZZ{Enter}", "Invalid Asset Code"},
      {kEquipAssets + "{Enter}", "E00001 - Copier, straight line"},
      {kDate + "1{Escape}", "3 - Expanded Depreciation Schedule"},
  };
  for (const Case& c : cases) {
    Hta(c.keys);
    EXPECT_NE(First().find(c.shows), std::string::npos) << c.keys << "\n" << snapshots_;
  }
  // The loop's later runs have replaced the screens, so the pick lists are produced again for the
  // golden comparison.
  Hta(kSupportingDate + "1{Enter}Y{Enter}R{Enter}");
  CompareGolden("class_pick_list.snap", First());
  Hta(kEquipAssets + "{Enter}");
  CompareGolden("asset_pick_list.snap", First());
}

TEST_F(FAReportsE2E, AScheduleAfterTheSelectionKeepsTheReportDate) {
  // A range of EQUIP's assets picked from the list and typed; the
  // acquisition schedule prints it and asks for the year of another range;
  // Escape shows the schedule menu again, the date kept (no date asked).
  Hta(kEquipAssets + "{Enter}{Enter}E00005{Enter}{Wait}");
  EXPECT_NE(suite_test::ScreenWords(First()).find("SCHEDULE FOR CURRENT YEAR"), std::string::npos) << snapshots_;
  Hta(kEquipAssets + "{Enter}{Enter}E00005{Enter}{Wait}{Escape}");
  // The last screen waiting for a key: after the Escape.
  const std::string mark = "=== FASUMS1.RTM: waiting for a key, none left ===";
  // The search runs from the end because this script can stop at the schedule before the Escape.
  // First() would return that earlier screen and not the menu that follows it.
  const std::size_t last = snapshots_.rfind(mark);
  ASSERT_NE(last, std::string::npos) << snapshots_;
  const std::string menu = suite_test::FirstWaitIn(snapshots_.substr(last), "FASUMS1.RTM");
  EXPECT_NE(menu.find("Select Schedule"), std::string::npos) << snapshots_;
  CompareGolden("schedule_menu_after_a_schedule.snap", menu);

  // The recapture schedule starts with its book.
  Hta(kSupportingDate + "5{Enter}");
  EXPECT_NE(suite_test::ScreenWords(First()).find("TAX, FINANCIAL, OR OPT. TAX (T/F/O)"), std::string::npos)
      << snapshots_;
}

TEST_F(FAReportsE2E, SameProgramChoiceReturnsAnotherChains) {
  // F10 at the date: the program selections; "S" is this program's task 2,
  // run without a new start.
  Hta(kToFA + "D{F10}S{Enter}");
  const std::string supporting = First();
  EXPECT_NE(supporting.find("6 - Property Control Report"), std::string::npos) << snapshots_;
  EXPECT_NE(supporting.find("Supporting Schedules"), std::string::npos);
  // If the end line does not occur at all, find returns npos, the largest value, and the
  // comparison holds. It fails only when the program ended before its first wait, or never waited.
  EXPECT_GT(snapshots_.find("=== FASUMS1.RTM: end ==="), snapshots_.find("FASUMS1.RTM: waiting")) << "no new start";
  CompareGolden("supporting_menu.snap", supporting);

  // "Q" is the processing program's task 1.
  Hta(kToFA + "D{F10}Q");
  EXPECT_NE(FirstWait("FADUTY.RTM").find("(group 02, task 01)"), std::string::npos) << snapshots_;
  // Only the text from the program's title to the end of that line is searched, so "Depreciation
  // Inquiry" has to stand in the title row itself and not elsewhere on the screen.
  const std::size_t title = snapshots_.find("║FADUTY ");
  ASSERT_NE(title, std::string::npos) << snapshots_;
  EXPECT_NE(snapshots_.substr(title, snapshots_.find('\n', title) - title).find("Depreciation Inquiry"), std::string::npos);
}

TEST_F(FAReportsE2E, WithTheReportWriterTheMenuOffersQryxThroughTheSecondProgram) {
  // The presence of QRYX.EXE in the bin directory is what adds its item to the menu; without it
  // the selections do not offer QRYX. Both choices tried below chain to FASUMS2.RTM, and the group
  // and task on its screen tell them apart.
  fs::create_symlink(fs::path(SUITE_BIN_DIR) / "STANDIN", dir_ / "bin/QRYX.EXE");
  Hta(kToFA + "D{F10}");
  EXPECT_NE(First().find("1 - Run QRYX Stored Procedures"), std::string::npos) << snapshots_;
  Hta(kToFA + "D{F10}1");
  EXPECT_NE(FirstWait("FASUMS2.RTM").find("(group 04, task 06)"), std::string::npos) << snapshots_;
  Hta(kToFA + "D{F10}Y");
  EXPECT_NE(FirstWait("FASUMS2.RTM").find("(group 04, task 05)"), std::string::npos) << snapshots_;
}

TEST_F(FAReportsE2E, ShiftF10GoesHomeKeepingTheModule) {
  ASSERT_EQ(Hta(kToFA + "D{S-F10}", {"--keep-session"}), 0) << stderr_;
  EXPECT_EQ(CountOf(snapshots_, "=== MENU.RTM: end ==="), 2u) << snapshots_;
  // The hand-over block is a fixed 128 bytes. The module prefix is at offset 11, the group at 13
  // and the task at 15, two characters each, so "00" at 15 means that no task is handed back to
  // the menu.
  const std::string block = ReadFile(KeptSession() / "HANDOVER.BLK");
  ASSERT_EQ(block.size(), 128u);
  EXPECT_EQ(block.substr(0, 1), "0");
  EXPECT_EQ(block.substr(11, 2), "FA") << "the module is installed: its prefix stays";
  EXPECT_EQ(block.substr(15, 2), "00");
}

TEST_F(FAReportsE2E, TaskNumbersOutsideTheProgramAreAnImplementationError) {
  const fs::path session = SessionAtTheReports();
  ASSERT_FALSE(session.empty());
  const std::string block = ReadFile(session / "HANDOVER.BLK");
  ASSERT_EQ(block.substr(13, 4), "0301") << "the block the main menu wrote";
  struct Case {
    const char* task;
    const char* shows;
  } cases[] = {
      {"00", "Program Implementation Error!"},
      {"05", "Program Implementation Error!"},
      {"99", "Program Implementation Error!"},
      {"03", "Send the report to"},
      {"04", "Send the report to"},
  };
  // Each case starts from the block as the menu wrote it and changes only the two task digits, for
  // example "0301" to "0305". The whole file is written again before each run, so nothing left by
  // the previous run carries over. Tasks 03 and 04 are valid but go straight to the choice of
  // report destination, which is why no case may show the report date.
  for (const Case& c : cases) {
    std::string changed = block;
    changed.replace(15, 2, c.task);
    suite_test::WriteWholeFile(session / "HANDOVER.BLK", changed);
    RunInSession(session, "");
    EXPECT_NE(First().find(c.shows), std::string::npos) << c.task << "\n" << snapshots_;
    EXPECT_EQ(snapshots_.find("REPORT DATE"), std::string::npos) << c.task;
  }
}

TEST_F(FAReportsE2E, FileSetFailuresAreSaidAndNoTaskRuns) {
  const fs::path session = SessionAtTheReports();
  ASSERT_FALSE(session.empty());
  const fs::path classes = FAData() / "FACLS.D01";
  const std::string class_text = ReadFile(classes);
  const auto set_gl = [&](char status) {
    suite_test::EditKeyedRecord(dir_ / "sys/COMP.D@@", "01", [&](std::string& r) { r[109] = status; });
  };
  // The cases share one company directory and one session, so each `make` has an `undo` that
  // restores what it changed. Without it, the next case would meet the earlier failure as well as
  // its own.
  struct Case {
    const char* what;
    std::function<void()> make, undo;
    const char* shows;
  } cases[] = {
      {"fixed assets not usable", [&] { SetFAStatus('X'); }, [&] { SetFAStatus('Y'); },
       "The Fixed Assets module is marked not usable for this company."},
      {"general ledger not usable", [&] { set_gl('X'); }, [&] { set_gl('Y'); },
       "The General Ledger module is marked not usable for this company."},
      {"no class file", [&] { fs::remove(classes); }, [&] { suite_test::WriteWholeFile(classes, class_text); },
       "Fixed Assets Class File Not Found in C:\\CO01\\FA\\"},
      {"a short class file", [&] { suite_test::WriteWholeFile(classes, class_text.substr(0, class_text.size() / 2)); },
       [&] { suite_test::WriteWholeFile(classes, class_text); }, "class file damaged"},
      {"no tax file", [&] { fs::rename(FAData() / "FATAX.D01", dir_ / "FATAX.D01"); },
       [&] { fs::rename(dir_ / "FATAX.D01", FAData() / "FATAX.D01"); }, "Fixed Assets Tax File For Company 01 not found."},
  };
  for (const Case& c : cases) {
    c.make();
    RunInSession(session, "");
    EXPECT_NE(First().find(c.shows), std::string::npos) << c.what << "\n" << snapshots_;
    EXPECT_EQ(snapshots_.find("REPORT DATE"), std::string::npos) << c.what;
    // The checks above do not stop the test when they fail, so the undo still runs and the
    // following cases start from intact files.
    c.undo();
  }
}

// ---- An unfinished installation ----------------------------------------------------

TEST_F(FAReportsE2E, UnfinishedInstallationNeverReachesAReportAndIsTakenBack) {
  const fs::path session = SessionAtTheReports();
  ASSERT_FALSE(session.empty());
  // Status C marks the installation as unfinished. It is set before the record is copied, so the
  // later comparison shows only what the program itself changed.
  SetFAStatus('C');
  const std::string before = CompanyRecord();
  ASSERT_EQ(before.size(), 750u);
  // With this file gone, the clean-up has to manage with a set-up file that is already absent, and
  // the refusal has to come ahead of any complaint about a missing tax file.
  fs::remove(FAData() / "FATAX.D01");  // a set-up file the installation had not made yet

  // The refusal (closed by the script's Escape); then the clean-up and the
  // program selections.
  RunInSession(session, "");
  const std::string refused = First();
  EXPECT_NE(refused.find("The Fixed Assets installation for company 01 is not finished."), std::string::npos)
      << snapshots_;
  EXPECT_EQ(snapshots_.find("REPORT DATE"), std::string::npos) << "no schedule";
  EXPECT_EQ(snapshots_.find("Asset File is empty"), std::string::npos) << "the asset slot is never read";
  EXPECT_EQ(snapshots_.find("set-up files left"), std::string::npos);
  EXPECT_NE(snapshots_.find("Fixed Assets Program Selections"), std::string::npos);

  // Character 7 of the statuses and characters 181-210 of the paths; every
  // other byte as it was.
  std::string want = before;
  // Fixed assets is the seventh module in both lists. Its status is at 109 + 6 = 115, and its
  // path, 30 characters in a list starting at 129, begins at 129 + 6 * 30 = 309. Comparing whole
  // records also catches a change to any other module.
  want[109 + 6] = 'N';
  want.replace(129 + 180, 30, std::string(30, ' '));
  EXPECT_EQ(CompanyRecord(), want);
  for (const char* gone : {"FACOMP.D01", "FACOMP.K01", "FACLS.D01"}) EXPECT_FALSE(fs::exists(FAData() / gone)) << gone;
  EXPECT_TRUE(fs::exists(FAData() / "FAASSET.D01")) << "only the set-up files go";
}

TEST_F(FAReportsE2E, CompanyRecordHeldElsewhereAsksRetry) {
  const fs::path session = SessionAtTheReports();
  ASSERT_FALSE(session.empty());
  SetFAStatus('C');
  const std::string before = CompanyRecord();

  // Another program holds the company record.
  const fs::path ready = dir_ / "locked";
  // The lock has to belong to another process to count as held elsewhere, so a child takes it. The
  // child leaves through _exit, which skips the exit handlers inherited from the test process, and
  // each set-up step has its own exit code.
  const pid_t holder = fork();
  if (holder == 0) {
    std::string text;
    std::string why;
    if (!dos::ReadWholeFile((dir_ / "hta.cfg").string(), &text, &why)) _exit(2);
    const runtime::InstallationResult inst = runtime::ParseInstallation(text, dir_.string());
    if (!inst.ok) _exit(3);
    static runtime::RunTimeShareBlock rt;
    rt.installation = inst.installation;
    rt.Files.slots[1] = {"COMP.D@@", "company", runtime::open_mode::kShared};
    if (runtime::OpenNamedFile(rt).status != 0) _exit(4);
    // The lock request below needs the record's position, so the record is first looked up by its
    // key "01" in slot 1.
    rt.Files.FileSlot = 1;
    rt.Files.slots[1].SlotKey = "01";
    rt.Files.IsamOpCode = 1;
    runtime::IsamOperation(rt);
    if (rt.StatusWord != 0) _exit(5);
    if (runtime::RecordLockRequest(rt, rt.Files.slots[1].SlotHandle, rt.Files.slots[1].SlotRecordPos, 1) != 0) _exit(6);
    // This file is the signal to the parent and is written only once the lock is held. The child
    // then sleeps for good, since ending would give the lock up.
    suite_test::WriteWholeFile(ready, "1");
    for (;;) pause();
  }
  // Polls for at most 500 * 10 ms, about five seconds, so a child that failed to get the lock
  // cannot hang the test.
  for (int i = 0; i < 500 && !fs::exists(ready); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(ready)) << "the holder did not get the lock";

  // The Enter closes the refusal message; the clean-up then meets the locked record and stops at
  // the retry question.
  RunInSession(session, "{Enter}");
  EXPECT_NE(First().find("Company File record for Company 01 is in use by another program."), std::string::npos)
      << snapshots_;
  EXPECT_NE(First().find("RETRY - Y/N:"), std::string::npos);
  CompareGolden("retry.snap", First());

  // No: the installation stays unfinished, nothing is deleted, home.
  ASSERT_EQ(RunInSession(session, "{Enter}N{Enter}"), 0) << stderr_;
  // This run starts in FASUMS1.RTM and not in the menu, so the menu program ends only once, after
  // the return home.
  EXPECT_EQ(CountOf(snapshots_, "=== MENU.RTM: end ==="), 1u) << snapshots_;
  // The child never ends by itself. Killing it and waiting for it releases the lock and leaves no
  // process behind before the company file is read again.
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(CompanyRecord(), before);
  EXPECT_TRUE(fs::exists(FAData() / "FACOMP.D01"));
  EXPECT_TRUE(fs::exists(FAData() / "FACLS.D01"));
}

}  // namespace
