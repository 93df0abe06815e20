/*
 * Tests the file plan and the price lines as plain text, and the opener on real key files. The
 * first two tests need no disk. SIOpenTest builds a small company 01 in its directory, and its
 * tests then change a status, a record or a file before they call OpenInvoicingFileSet. They look
 * at the failure it returns, so no message box comes into play.
 */
#include "invoicing/sicommon.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/keyfile/catalogue.h"
#include "runtime/file_table.h"
#include "runtime/hand_over.h"
#include "runtime/installation.h"
#include "runtime/other_program_test_util.h"
#include "runtime/screen_test_util.h"
#include "shared/suite_conventions.h"

namespace invoicing {
namespace {

// Binary mode keeps line-end translation out of the comparison. A file that cannot be opened gives
// an empty string.
std::string FileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The plan as "file/mode" words, the path left out.
std::string Rendered(const std::vector<PlannedFile>& plan) {
  std::string out;
  for (const PlannedFile& f : plan) {
    if (!out.empty()) out += ' ';
    // The words stay in plan order, so a file in the wrong slot fails the comparison just as a
    // wrong mode does. A name without a backslash is kept whole, since npos + 1 is 0.
    out += f.name.substr(f.name.find_last_of('\\') + 1) + "/" + std::to_string(f.mode);
  }
  return out;
}

// The three generations differ, so a name built with another module's generation shows up at once:
// AR files carry 01, IN files 02 and AP files 03.
SIState Company(runtime::RunTimeShareBlock& rt) {
  SIState si(rt);
  si.CompanyCode = "01";
  si.ModuleStatus = "YYYYYNNNY";
  for (int k = 1; k <= shared::kModuleCount; ++k) {
    si.ModulePaths[static_cast<std::size_t>(k - 1)] = "C:\\CO01\\" + std::string(shared::ModuleCodeOf(k)) + "\\";
  }
  si.Options.Generation = "01";
  si.Options.Interfaced = 'Y';
  si.INGeneration = "02";
  si.APGeneration = "03";
  return si;
}

TEST(SIFileSet, EachKindOfInvoiceOpensItsSet) {
  const std::string ar = "ARCOMP.D01/";
  const std::string common = "AR01CUST.D01/6 AR01TAX.D01/14 ";
  const std::string inventory = "INCOMP.D01/";
  const std::string items = " IN02MST.D01/6 IN02SERL.D01/6 IN02COST.D01/6";
  const std::string entry_items = items + " IN02EXD.D01/6 IN02TRK.D01/6";
  // The modes in the cases are chosen to show where they go. Processing is given 6 and 6 but
  // expects 15, since the kind overrules them; the cancel case is given 6 and 15 and expects the
  // 15 on the inventory options alone. Processing and listing also have the point-of-sale flag on
  // and still expect no supplemental file.
  struct Case {
    const char* what;
    std::int16_t kind, option, options_mode, inventory_mode;
    bool pos;
    char interfaced;
    char in_status;
    std::string expected;
  } cases[] = {
      {"current, add", 1, 1, 6, 6, false, 'Y', 'Y',
       ar + "6 " + common + "AR01DIST.D01/6 AR01TRAN.D01/6 AR01SHIP.D01/6 SIINV.D01/6 SIDET.D01/6 " + inventory + "6" +
           entry_items + " AP03VEND.D01/6"},
      {"current, cancel", 1, 3, 6, 15, false, 'Y', 'Y',
       ar + "6 " + common + "AR01DIST.D01/14 AR01TRAN.D01/6 AR01SHIP.D01/6 SIINV.D01/6 SIDET.D01/6 " + inventory +
           "15" + entry_items + " AP03VEND.D01/6"},
      {"repeating, edit, point of sale", 2, 2, 6, 14, true, 'Y', 'Y',
       ar + "6 " + common +
           "AR01DIST.D01/6 AR01TRAN.D01/6 AR01SHIP.D01/6 AR01SUP.D01/6 SIRINV.D01/6 SIRDET.D01/6 " + inventory + "14" +
           entry_items + " IN02SUP.D01/6 AP03VEND.D01/6"},
      {"process repeating", 0, 0, 6, 6, true, 'Y', 'Y',
       ar + "15 " + common +
           "AR01DIST.D01/14 AR01TRAN.D01/6 SIINV.D01/15 SIDET.D01/15 SIRINV.D01/6 SIRDET.D01/6 " + inventory + "15" +
           items + " AP03VEND.D01/6"},
      {"list repeating", 3, 0, 14, 14, true, 'Y', 'Y',
       ar + "14 " + common + "AR01DIST.D01/14 AR01TRAN.D01/6 SIINV.D01/14 SIDET.D01/14 SIRINV.D01/6 SIRDET.D01/6"},
      {"not interfaced", 1, 1, 6, 6, false, 'N', 'Y',
       ar + "6 " + common + "AR01DIST.D01/6 AR01TRAN.D01/6 AR01SHIP.D01/6 SIINV.D01/6 SIDET.D01/6"},
      {"inventory not installed", 1, 1, 6, 6, false, 'Y', 'N',
       ar + "6 " + common + "AR01DIST.D01/6 AR01TRAN.D01/6 AR01SHIP.D01/6 SIINV.D01/6 SIDET.D01/6"},
  };
  runtime::RunTimeShareBlock rt;
  for (const Case& c : cases) {
    SIState si = Company(rt);
    si.InvoiceKind = c.kind;
    si.ProcessOption = c.option;
    si.OptionsOpenMode = c.options_mode;
    si.InventoryOpenMode = c.inventory_mode;
    si.PointOfSaleFlag = c.pos;
    si.Options.Interfaced = c.interfaced;
    si.ModuleStatus[shared::module::kIN - 1] = c.in_status;
    EXPECT_EQ(Rendered(InvoicingFileSetPlan(si)), c.expected) << c.what;
  }
}

TEST(SIPriceBreaks, EachBreakShowsItsPriceToFourDecimals) {
  // The fourth price ends in a half: times 10000 plus 0.5 it is 12345671235, so the last decimal
  // goes up to 5. Its seven digits before the point leave one blank of the eight columns.
  const struct {
    int n;
    double price;
    const char* line;
  } cases[] = {
      {1, 12.5, " 1 -       12.5000"},
      {2, 3.05, " 2 -        3.0500"},     // the decimals keep their leading zero
      {3, 0.99996, " 3 -        1.0000"},  // rounded to four places first
      {4, 1234567.12345, " 4 -  1234567.1235"},
      {5, 0, " 5 -        0.0000"},
  };
  for (const auto& c : cases) EXPECT_EQ(PriceBreakLine(c.n, c.price), c.line) << c.price;
}

// The opener on the files of a small company: what it opens, and what it
// refuses before opening anything of the set.
class SIOpenTest : public runtime::testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    for (const char* d : {"SYS", "CO01/AR"}) std::filesystem::create_directories(dir_ / d);
    runtime::InstallationResult inst = runtime::ParseInstallation("system_dir = SYS\ndrive.C = .\n", dir_.path());
    ASSERT_TRUE(inst.ok) << inst.error;
    rt.installation = inst.installation;
    // With the options file written below, these are the files of a current-invoice set without
    // inventory or point of sale. They can stay empty, because the opener reads no record from the
    // working set.
    for (const char* f : {"CO01/AR/AR01CUST.D01", "CO01/AR/AR01TAX.D01", "CO01/AR/AR01DIST.D01",
                          "CO01/AR/AR01TRAN.D01", "CO01/AR/AR01SHIP.D01", "CO01/AR/SIINV.D01", "CO01/AR/SIDET.D01"}) {
      ASSERT_EQ(keyfile::CreateFromCatalogue(dir_ / f), keyfile::Status::kDone) << f;
    }
    AROptions options;
    options.Generation = "01";
    Write("CO01/AR/ARCOMP.D01", {EncodeAROptions(options)}, 2);
    Write("SYS/MODPTR.D@@", {shared::PrinterAssignmentRecord("07", "AR", "12345678901234567890")}, 4);
    Company("NYYYNNNNN");
    rt.HandOver = runtime::HandOverBlock();
    runtime::HandOverPut(rt.HandOver, runtime::handover::kCompanyCode, "01");
    runtime::HandOverPut(rt.HandOver, runtime::handover::kModulePrefix, "SI");
    runtime::HandOverPut(rt.HandOver, runtime::handover::kGroupAndTask, "0203");
  }
  void TearDown() override {
    runtime::CloseFiles(rt);
    ScreenTest::TearDown();
  }
  // Replaces the file by a new one with just the given records; an empty list leaves a file
  // without records. The key is the first `key` characters of a record. A share block of its own
  // keeps the file table under test out of it.
  void Write(const std::string& file, const std::vector<std::string>& records, std::size_t key) {
    std::filesystem::remove(dir_ / file);
    ASSERT_EQ(keyfile::CreateFromCatalogue(dir_ / file), keyfile::Status::kDone) << file;
    runtime::RunTimeShareBlock w;
    w.installation = rt.installation;
    // System files are named without a drive and the others from C:, so CO01/AR/ARCOMP.D01 becomes
    // C:\CO01\AR\ARCOMP.D01 once the slashes are turned.
    const std::string dos = file.rfind("SYS/", 0) == 0 ? file.substr(4) : "C:\\" + file;
    w.Files.slots[1] = {dos, "x", 6};
    for (char& ch : w.Files.slots[1].SlotFileName) ch = ch == '/' ? '\\' : ch;
    ASSERT_EQ(runtime::OpenNamedFile(w).status, 0) << runtime::LastFileProblem(w);
    // RecordAdd is given no slot, key or record; it finds them through FileSlot and the slot's
    // fields, so these are filled before each call.
    w.Files.FileSlot = 1;
    for (const std::string& r : records) {
      w.Files.slots[1].SlotKey = r.substr(0, key);
      w.Files.slots[1].SlotRecord = r;
      runtime::RecordAdd(w);
      ASSERT_EQ(w.StatusWord, 0);
    }
    runtime::CloseFiles(w);
  }
  // Character k of `statuses` belongs to module k. The company file is written anew each time, so
  // a test can go through several installations in turn.
  void Company(const std::string& statuses) {
    shared::CompanyRecord c;
    c.Set(shared::CompanyField::kCode, "01");
    c.Set(shared::CompanyField::kName, "Test Company");
    for (int k = 1; k <= shared::kModuleCount; ++k) {
      c.SetModuleStatus(k, statuses[static_cast<std::size_t>(k - 1)]);
      c.SetModulePath(k, "C:\\CO01\\" + std::string(shared::ModuleCodeOf(k)) + "\\");
    }
    Write("SYS/COMP.D@@", {c.bytes()}, 2);
  }
  SIState si{rt};
};

TEST_F(SIOpenTest, RefusalsUnfinishedInstallationCheckOnlyAndTheWholeSet) {
  si.TerminalId = "07";
  struct Case {
    const char* statuses;
    bool check_only;
    const char* code;  // the refusal, or "" when it opens
    int customers_slot;  // where the customer file went (0: not opened)
  } cases[] = {
      {"NYYXNNNNN", false, "080", 0},  // invoicing not usable
      {"NYXXNNNNN", false, "080", 0},  // invoicing is tested first
      {"NYXYNNNNN", false, "084", 0},  // receivables not usable
      {"NXYYXNNNN", false, "081", 0},  // inventory not usable
      {"NXYYYNNNN", false, "082", 0},  // inventory installed, payables not usable
      {"NYYCNNNNN", false, "", 0},     // unfinished: the options and printer files only
      {"NYYYNNNNN", true, "", 0},      // the check-only pass of start-up
      {"NYYYNNNNN", false, "", 2},     // the current-invoice set
  };
  for (const Case& c : cases) {
    Company(c.statuses);
    // The same si serves all the cases, and the opener may change InvoiceKind, so the inputs are
    // set again for each.
    si.CheckOnlyPass = c.check_only;
    si.InvoiceKind = invoice_kind::kCurrent;
    si.ProcessOption = 1;
    const std::optional<SIOpenFailure> failure = OpenInvoicingFileSet(si);
    if (*c.code != '\0') {
      ASSERT_TRUE(failure.has_value()) << c.statuses;
      EXPECT_EQ(failure->code, c.code) << c.statuses;
      continue;
    }
    // The message reads `failure` only when the assertion fails, which is just when it holds a
    // value.
    ASSERT_FALSE(failure.has_value()) << c.statuses << ": " << failure->code << failure->text;
    EXPECT_EQ(si.slot.Customers, c.customers_slot) << c.statuses;
    EXPECT_EQ(si.PrinterFlags, "12345678901234567890") << "the terminal's A/R printer assignments";
    if (c.customers_slot == 0) {
      EXPECT_EQ(rt.Files.slots[1].SlotTitle, "S/I OPTIONS FOR 01") << c.statuses;
      // The fourth status is invoicing's. Unfinished (C) opens the options in 15; the check-only
      // pass keeps the mode in si, which is 6 here.
      EXPECT_EQ(rt.Files.slots[1].SlotOpenMode, c.statuses[3] == 'C' ? 15 : 6);
      // Inventory is not installed in these cases, so the options round ends at slot 2, while the
      // working set would have put the tax file in slot 3.
      EXPECT_EQ(rt.Files.slots[3].SlotFileName, "") << "nothing of the set";
    } else {
      // Options, customers, tax, distribution, transactions, ship-to, headers, details: the eighth
      // file is the last of this set.
      EXPECT_EQ(si.slot.Details, 8);
      EXPECT_NE(rt.Files.slots[8].SlotHandle, 0) << "the detail file is open";
    }
  }
}

TEST_F(SIOpenTest, MissingRecordsAreNamed) {
  si.TerminalId = "08";  // no printer assignments for this terminal
  std::optional<SIOpenFailure> failure = OpenInvoicingFileSet(si);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->text, "Invoicing Printer Assignments Record for Terminal 08 not found.");

  // The options file still opens but holds no record, so the failure comes from the read, ahead of
  // the printer record.
  Write("CO01/AR/ARCOMP.D01", {}, 2);
  si.TerminalId = "07";
  failure = OpenInvoicingFileSet(si);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code, "004") << "no options record";

  // The transaction file is planned for all the kinds of invoice, so the test does not have to
  // choose one.
  std::filesystem::remove(dir_ / "CO01/AR/AR01TRAN.D01");
  // The options record has to be back for the opener to reach the working set, and its 01 is the
  // generation that the AR file names are built from.
  Write("CO01/AR/ARCOMP.D01", {EncodeAROptions(DecodeAROptions("AR                    01"))}, 2);
  failure = OpenInvoicingFileSet(si);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->text, "A/R Transaction File For 01 not found. ");
}

TEST_F(SIOpenTest, OptionsFileInUseIsSaidSoAndNothingIsWritten) {
  si.TerminalId = "07";
  const std::string before = FileBytes(dir_ / "CO01/AR/ARCOMP.D01");
  // A second share block holds the options file open in mode 15 until Release, standing for
  // another program at work.
  runtime::testing::OtherProgram holder(rt.installation, [](runtime::RunTimeShareBlock& other) {
    other.Files.slots[1] = {"C:\\CO01\\AR\\ARCOMP.D01", "options", 15};
    return runtime::OpenNamedFile(other).status == 0;
  });
  const std::optional<SIOpenFailure> failure = OpenInvoicingFileSet(si);
  ASSERT_TRUE(failure.has_value());
  // The A/R options sit in slot 1 and no inventory options slot is recorded, so an in-use file
  // gives "001" and not "088".
  EXPECT_EQ(failure->code, "001");
  // Let go first, so that the comparison reads a file nobody holds open.
  holder.Release();
  EXPECT_EQ(FileBytes(dir_ / "CO01/AR/ARCOMP.D01"), before);
}

}  // namespace
}  // namespace invoicing
