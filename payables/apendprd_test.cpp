/*
 * Drives the period close against real files in a test directory and checks what the new
 * generation holds. The pure rules (next codes, file names, keep-or-drop decisions) are tested
 * directly with literal values. The fixture then fills a small company with one vendor per
 * carry-over case, plans and builds the next generation, and reads the AP02 files back as raw
 * records. The failure tests block one step of the build and check that the options record, which
 * is written last, still names generation 01.
 */
#include "payables/apendprd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "payables/ap_task_test_util.h"
#include "runtime/dates.h"
#include "runtime/file_moves.h"
#include "runtime/value_codec.h"
#include "shared/ap_field_numbers.h"
#include "shared/aplib_control.h"
#include "shared/aplib_writers.h"

namespace payables {
namespace {

namespace fs = std::filesystem;
namespace vend = shared::vend;
namespace inv = shared::inv;
namespace dtl = shared::dtl;
using testing::Pad;

const std::int16_t kFeb20 = *runtime::DateFromText("02/20/26");

// Codes are two-digit text: a generation runs through 99 and wraps to 00, while a period wraps to
// 01 after the company's number of periods, so 12 goes to 01 in a 12-period year but to 13 in a
// 13-period one. In a file name the two digits after "AP" change, and the old directory is
// exchanged for the target.
TEST(NextGeneration, CountsOnAndWraps) {
  EXPECT_EQ(NextGenerationCode("01"), "02");
  EXPECT_EQ(NextGenerationCode("09"), "10");
  EXPECT_EQ(NextGenerationCode("99"), "00");
  EXPECT_EQ(NextPeriod("03", 12), "04");
  EXPECT_EQ(NextPeriod("12", 12), "01");
  EXPECT_EQ(NextPeriod("12", 13), "13");
  EXPECT_EQ(NextPeriod("13", 13), "01");
  EXPECT_EQ(NextGenerationName("C:\\CO01\\AP\\AP01VEND.D01", "C:\\CO01\\AP\\", "C:\\CO01\\AP\\", "02"),
            "C:\\CO01\\AP\\AP02VEND.D01");
  EXPECT_EQ(NextGenerationName("C:\\AP\\AP99TGLT.D01", "C:\\AP\\", "D:\\NEW\\", "00"), "D:\\NEW\\AP00TGLT.D01");
}

TEST(InvoiceCarriedOver, FollowsTheRules) {
  struct Case {
    // The values in each row are open job-cost count, balance, gross, payment discounts and
    // keep-history. In the next-to-last row the gross of 0.00999999985 is below 0.01 but above
    // 0.01f, which is about 0.00999999978 as a double. The gross therefore doesn't count as zero,
    // and the discount alone can't keep the invoice.
    InvoiceFacts facts;
    bool kept;
  } cases[] = {
      {{0, 0.0, 100.0, 0.0, false}, false},       // paid
      {{0, 0.004, 100.0, 0.0, false}, false},     // less than a cent open
      {{0, 0.01, 100.0, 0.0, false}, true},       // a cent open
      {{0, -0.01, -50.0, 0.0, false}, true},      // credit memo partly applied
      {{1, 0.0, 100.0, 0.0, false}, true},        // open job cost
      {{0, 0.0, 0.0, -0.01, false}, true},        // no gross, a discount taken
      {{0, 0.0, 0.00999999985, -0.01, false}, false},  // gross above the single-precision cent
      {{0, 0.0, 100.0, 0.0, true}, true},         // history kept
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InvoiceCarriedOver(c.facts), c.kept)
        << c.facts.balance << " " << c.facts.gross << " " << c.facts.payment_discounts;
  }
  // The count is of invoices read, not of invoices kept, so a vendor whose invoices are all
  // dropped still goes on.
  EXPECT_TRUE(VendorCarriedOver(1, "Y"));
  EXPECT_FALSE(VendorCarriedOver(0, "Y"));
  EXPECT_FALSE(VendorCarriedOver(0, " ")) << "a blank field counts like Y";
  EXPECT_TRUE(VendorCarriedOver(0, "N"));
}

// Binary mode keeps line-end translation out of the comparison. A file that can't be opened gives
// an empty string.
std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class PeriodCloseTest : public testing::APTaskTest {
 protected:
  void SetUp() override {
    APTaskTest::SetUp();
    Start("");
    // With job cost off, open transfers aren't counted, and JC-1 with its zero balance would be
    // dropped.
    ap->APUsesJobCost = "Y";
  }

  // All four year amounts start at 100, so a cleared amount can be told from one carried
  // unchanged.
  void Vendor(const std::string& id, const std::string& carry) {
    std::string r = VendorRecord(id, id + " Supplies");
    shared::SetField(table, 3, vend::kCarryOver, carry, r);
    for (int f : {vend::kCalendarPurchases, vend::kCalendarPayments, vend::kFiscalPurchases, vend::kFiscalPayments}) {
      shared::SetField(table, 3, f, runtime::MKD(100.0), r);
    }
    Add(3, Pad(id, 6), r);
  }

  // The key is vendor (6), type (1) and number (23), the same layout WriteInvoice builds, so a
  // scan by vendor id finds all of a vendor's invoices. The returned position is what payment
  // lines and job-cost transfers take as their link.
  std::int32_t Invoice(const std::string& vendor, const std::string& number, double gross, const std::string& gen) {
    std::string r;
    shared::InitRecord(table, 6, r);
    shared::SetField(table, 6, inv::kVendor, Pad(vendor, 6), r);
    shared::SetField(table, 6, inv::kNumber, Pad(number, 23), r);
    shared::SetField(table, 6, inv::kType, "1", r);
    shared::SetField(table, 6, inv::kDate, runtime::MKI(kFeb20), r);
    shared::SetField(table, 6, inv::kDueDate, runtime::MKI(kFeb20), r);
    shared::SetField(table, 6, inv::kFirstAmount, runtime::MKD(gross), r);
    shared::SetField(table, 6, inv::kGeneration, gen, r);
    return Add(6, Pad(vendor, 6) + "1" + Pad(number, 23), r);
  }

  // Amounts are negative because the close adds the applied lines to the gross: 200 with an active
  // payment of -50 leaves 150 open.
  void Payment(const std::string& vendor, const std::string& number, std::int32_t link, char status,
               const std::string& check, double amount) {
    const std::string r = DetailRecord({vendor, number, link, '4', status, check, kFeb20, amount, "200000", '1', 0.0, "01"});
    shared::WriteDetailRecord(rt, table, 7, r, vendor, kFeb20, check);
    ASSERT_EQ(rt.StatusWord, 0);
  }

  // Kind 9 belongs to the vendor and is carried without an invoice; other kinds are looked up by
  // vendor and invoice number.
  void JobCost(const std::string& vendor, const std::string& number, const std::string& kind, std::int32_t link) {
    shared::AddJobCostTransfer(rt, vendor, number, kind, "REF", link, "JOB1", "01", "COST", kFeb20, 10.0);
    ASSERT_EQ(rt.StatusWord, 0);
  }

  // The carry-over cases: vendors, their invoices and payment lines.
  void Company() {
    Vendor("OPEN01", "Y");  // an invoice with a balance; one payment line voided
    std::int32_t at = Invoice("OPEN01", "OPEN-1", 200.0, "00");
    Payment("OPEN01", "OPEN-1", at, 'A', "00001001", -50.0);
    Payment("OPEN01", "OPEN-1", at, 'D', "00001002", -20.0);
    Vendor("PAID01", "Y");  // paid in full, of an earlier generation
    at = Invoice("PAID01", "PAID-1", 100.0, "00");
    Payment("PAID01", "PAID-1", at, 'A', "00001003", -100.0);
    Vendor("HIST01", "Y");  // paid in full in this generation
    at = Invoice("HIST01", "HIST-1", 100.0, "01");
    Payment("HIST01", "HIST-1", at, 'A', "00001004", -100.0);
    // If this voided line counted, the balance would be -100 and the invoice would be carried even
    // without history.
    Payment("HIST01", "HIST-1", at, 'D', "00001005", -100.0);
    Vendor("JCOPEN", "Y");  // paid, but a job-cost transfer still open
    at = Invoice("JCOPEN", "JC-1", 100.0, "00");
    Payment("JCOPEN", "JC-1", at, 'A', "00001006", -100.0);
    JobCost("JCOPEN", "JC-1", "1", at);
    Vendor("NOINV1", " ");  // no invoices
    Vendor("ALWAYS", "N");  // no invoices, always carried
    JobCost("ALWAYS", "", "9", 0);
  }

  std::set<std::string> Ids(const std::string& name, std::size_t width) {
    std::set<std::string> ids;
    for (const std::string& r : Records(name)) ids.insert(r.substr(0, width));
    return ids;
  }

  // The invoice numbers of the new invoice file and, per invoice, the number
  // of its detail lines that point at it.
  std::map<std::string, int> InvoicesWithLines() {
    // Keyed by the position stored in each new record. WriteInvoice stamps it after the add, so a
    // line still holding its old link is caught unless that number happens to match.
    std::map<std::int32_t, std::string> by_position;
    for (const std::string& r : Records("C:\\AP\\AP02INV.D01")) {
      by_position[runtime::CVL(shared::GetField(table, 6, inv::kOwnPosition, r))] =
          shared::GetField(table, 6, inv::kNumber, r).substr(0, 6);
    }
    std::map<std::string, int> lines;
    // Starting at zero keeps an invoice without lines in the result, where a comparison can see
    // it.
    for (const auto& [pos, number] : by_position) lines[number] = 0;
    for (const std::string& r : Records("C:\\AP\\AP02DTL.D01")) {
      const std::int32_t link = runtime::CVL(shared::GetField(table, 7, dtl::kLink, r));
      EXPECT_TRUE(by_position.count(link)) << "a carried line points at its invoice in the new file";
      // The check comes before the lookup because operator[] would insert an empty invoice number
      // for an unknown link.
      if (by_position.count(link)) ++lines[by_position[link]];
    }
    return lines;
  }

  // The target is the current data path, so the company record and its directory stay as they are.
  // PlanClose must come first: the build takes its file names and next codes from the run.
  bool Close(bool keep_history, bool calendar = false, bool fiscal = false) {
    CloseRun run;
    run.options_record = shared::ReadModuleRecord(rt, 2);
    run.keep_history = keep_history;
    run.calendar_year_end = calendar;
    run.fiscal_year_end = fiscal;
    run.target = ap->APDataPath;
    PlanClose(*ap, run);
    return BuildNextGeneration(*ap, run);
  }

  std::string Options(const std::string& dos_name) {
    const std::vector<std::string> r = Records(dos_name);
    return r.empty() ? std::string() : r[0];
  }
};

TEST_F(PeriodCloseTest, CarriesOverWhatIsStillOpen) {
  Company();
  // Taken before the close, so that the old generation can be compared byte for byte afterwards.
  std::map<std::string, std::string> old_files;
  for (const auto& e : fs::directory_iterator(Path("AP"))) {
    if (e.path().extension() == ".D01") old_files[e.path().filename()] = Bytes(e.path());
  }

  ASSERT_TRUE(Close(false));

  EXPECT_EQ(Ids("C:\\AP\\AP02VEND.D01", 6),
            (std::set<std::string>{"ALWAYS", "HIST01", "JCOPEN", "OPEN01", "PAID01"}))
      << "a vendor with invoices read, or always carried, goes on; NOINV1 stays behind";
  // PAID-1 has no balance and is left out although its vendor goes on. OPEN-1 has one line because
  // its voided line is skipped when history isn't kept.
  const std::map<std::string, int> expected = {{"JC-1  ", 1}, {"OPEN-1", 1}};
  EXPECT_EQ(InvoicesWithLines(), expected) << "open invoices with their active lines only";
  EXPECT_EQ(Ids("C:\\AP\\AP02JOBC.D01", 6), (std::set<std::string>{"ALWAYS", "JCOPEN"}));

  const std::string options = Options("C:\\AP\\APCOMP.D01");
  EXPECT_EQ(shared::GetField(table, 2, shared::opt::kGeneration, options), "02");
  EXPECT_EQ(shared::GetField(table, 2, shared::opt::kPeriod, options), "04");
  EXPECT_EQ(ap->GenerationCode, "02");

  for (const auto& [name, bytes] : old_files) {
    // APCOMP.D01 is in the snapshot too, but a close in place rewrites it, so the comparison is
    // limited to the AP01 files.
    if (name.rfind("AP01", 0) == 0) {
      EXPECT_TRUE(Bytes(Path("AP/" + name)) == bytes) << name << " was written";
    }
  }
  for (const char* whole : {"AP02CHKS.D01", "AP02TGLT.D01", "AP02AUTO.D01", "AP02CHKS.K01"}) {
    EXPECT_TRUE(fs::exists(Path(std::string("AP/") + whole))) << whole;
  }
}

// With history, a vendor marked Y is first searched for an invoice worth keeping. PAID01 has none,
// so its invoices aren't read, the count stays 0 and the vendor is dropped, whereas the close
// without history keeps it.
TEST_F(PeriodCloseTest, KeepHistoryCarriesSettledInvoicesOfTheGeneration) {
  Company();
  ASSERT_TRUE(Close(true));
  EXPECT_EQ(Ids("C:\\AP\\AP02VEND.D01", 6), (std::set<std::string>{"ALWAYS", "HIST01", "JCOPEN", "OPEN01"}))
      << "PAID01 has only settled invoices of earlier generations";
  const std::map<std::string, int> expected = {{"HIST-1", 2}, {"JC-1  ", 1}, {"OPEN-1", 2}};
  EXPECT_EQ(InvoicesWithLines(), expected) << "voided lines go on with the history";
}

TEST_F(PeriodCloseTest, YearEndsClearTheYearAmountsOfTheNewVendorsOnly) {
  Company();
  ASSERT_TRUE(Close(false, true, true));
  const std::vector<std::string> vendors = Records("C:\\AP\\AP02VEND.D01");
  // Without the size check, an empty vendor file would pass the loop below.
  ASSERT_EQ(vendors.size(), 5u);
  for (const std::string& r : vendors) {
    for (int f : {vend::kCalendarPurchases, vend::kCalendarPayments, vend::kFiscalPurchases, vend::kFiscalPayments}) {
      EXPECT_EQ(runtime::CVD(shared::GetField(table, 3, f, r)), 0.0) << r.substr(0, 6) << " field " << f;
    }
  }
  for (const std::string& r : Records("C:\\AP\\AP01VEND.D01")) {
    EXPECT_EQ(runtime::CVD(shared::GetField(table, 3, vend::kCalendarPurchases, r)), 100.0);
  }
}

TEST_F(PeriodCloseTest, ControlRecordGoesWithTheVendors) {
  Company();
  // 2 + 8 + 267 bytes make 277, the full length of a vendor record, whose first place in the file
  // the control record occupies.
  shared::WriteControlRecord(rt, std::string("\x01\x02") + runtime::MKD(-150.0) + std::string(267, ' '));
  ASSERT_EQ(rt.StatusWord, 0);
  const std::string control = shared::ReadControlRecord(rt);
  ASSERT_TRUE(Close(false));
  runtime::CloseFiles(rt);
  // After the close, slot 3 still names the old vendor file. Unless it is pointed at the new one,
  // the comparison would read back the record just written above.
  rt.Files.slots[3].SlotFileName = "C:\\AP\\AP02VEND.D01";
  ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0);
  EXPECT_EQ(shared::ReadControlRecord(rt), control);
}

TEST_F(PeriodCloseTest, FailedCreationLeavesTheOptionsRecordOnTheOldGeneration) {
  Company();
  // A new invoice file that cannot be made: a file of its name is held by
  // another program.
  ASSERT_EQ(keyfile::CreateFromCatalogue(Path("AP/AP02INV.D01")), keyfile::Status::kDone);
  keyfile::File* held = nullptr;
  keyfile::OpenOptions exclusive;
  exclusive.mode = keyfile::OpenMode::kExclusive;
  // The exclusive hold makes the fifth of the six creations fail, after four new files already
  // exist.
  ASSERT_EQ(keyfile::Open(Path("AP/AP02INV.D01"), exclusive, &held), keyfile::Status::kDone);
  EXPECT_FALSE(Close(false));
  keyfile::Close(held);
  EXPECT_NE(Snapshots().find("Error Creating"), std::string::npos);
  std::string options = Options("C:\\AP\\APCOMP.D01");
  EXPECT_EQ(shared::GetField(table, 2, shared::opt::kGeneration, options), "01");

}

TEST_F(PeriodCloseTest, FailedCopyLeavesTheOptionsRecordOnTheOldGeneration) {
  Company();
  // A check file that cannot be copied: its copy cannot be written (a
  // directory stands where the copy is made).
  fs::create_directories(Path("AP/AP02CHKS.D01.copying"));
  // The check file is the first of the whole copies, so the failure comes after the vendors and
  // invoices were carried over but before the options record is written.
  EXPECT_FALSE(Close(false));
  EXPECT_NE(Snapshots().find("Error copying C:\\AP\\AP01CHKS.D01."), std::string::npos);
  const std::string options = Options("C:\\AP\\APCOMP.D01");
  EXPECT_EQ(shared::GetField(table, 2, shared::opt::kGeneration, options), "01");
  EXPECT_FALSE(fs::exists(Path("AP/AP02CHKS.D01")));
  // The code in memory must stay with the one on disk; WriteOptions changes it after its record
  // has been rewritten.
  EXPECT_EQ(ap->GenerationCode, "01");
}

TEST_F(PeriodCloseTest, CloseIntoAnotherDirectoryMovesTheCompanyRecordWithIt) {
  Company();
  ASSERT_EQ(runtime::DirectoryCreate(rt, "C:\\AP2\\"), 0);
  // Built by hand because Close() sets the target to the current directory.
  CloseRun run;
  run.options_record = shared::ReadModuleRecord(rt, 2);
  run.target = "C:\\AP2\\";
  PlanClose(*ap, run);
  EXPECT_EQ(run.new_names[3], "C:\\AP2\\AP02VEND.D01");
  ASSERT_TRUE(BuildNextGeneration(*ap, run));

  EXPECT_EQ(shared::GetField(table, 2, shared::opt::kGeneration, Options("C:\\AP2\\APCOMP.D01")), "02");
  // The options file is first copied to the target and the copy is updated, so the original keeps
  // generation 01.
  EXPECT_EQ(shared::GetField(table, 2, shared::opt::kGeneration, Options("C:\\AP\\APCOMP.D01")), "01")
      << "the old directory keeps the old period whole";
  const std::string company = Records("COMP.D@@").at(0);
  // The company record holds the A/P data path at offset 159, padded to 30 characters.
  EXPECT_EQ(company.substr(129 + 30, 30), Pad("C:\\AP2\\", 30));
  EXPECT_EQ(ap->APDataPath, "C:\\AP2\\");
  EXPECT_EQ(Ids("C:\\AP2\\AP02VEND.D01", 6).size(), 5u);
  EXPECT_FALSE(fs::exists(Path("AP/AP02VEND.D01")));
}

TEST_F(PeriodCloseTest, TypedDirectoriesStayInsideTheInstallation) {
  EXPECT_EQ(runtime::DirectoryTest(rt, "C:\\AP\\"), 0);
  EXPECT_EQ(runtime::DirectoryTest(rt, "C:\\NONE\\"), 3);
  // A path that climbs above the root gets 2, distinct from the 3 of a directory that doesn't
  // exist.
  EXPECT_EQ(runtime::DirectoryTest(rt, "C:\\..\\..\\"), 2);
  EXPECT_NE(runtime::DirectoryCreate(rt, "C:\\..\\ESCAPE\\"), 0);
  // Looks at the disk as well, since a refusal code alone wouldn't show that nothing was made
  // outside the root.
  EXPECT_FALSE(fs::exists(Path("../ESCAPE")));
}

}  // namespace
}  // namespace payables
