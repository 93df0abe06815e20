/*
 * Checks the purchasing helpers in two layers. The first runs tables of cases through functions
 * that need no files: rounding, character checks, menu text, the chain rule and the planned file
 * set for two demo companies. The second builds real key files under the fixture's directory,
 * calls the line and lock routines through the shared block, and reads the index back through a
 * separate file handle, so the result is judged by what the file holds. Locking cases set a second
 * program against this one, and each holder is released before the next case begins.
 */
#include "purchasing/pocommon.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/keyfile/catalogue.h"
#include "platform/keyfile/keyfile.h"
#include "runtime/error_trap.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/installation.h"
#include "runtime/report_output.h"
#include "runtime/other_program_test_util.h"
#include "runtime/screen_test_util.h"

namespace purchasing {
namespace {

// ---- Numbers and codes ------------------------------------------------------------

TEST(PORound, HalvesAwayFromZeroOnTheBinaryValue) {
  struct Case {
    double x;
    std::int16_t n;
    double expected;
  } cases[] = {
      {0.125, 2, 0.13}, {-0.125, 2, -0.13}, {-2.5, 0, -3}, {1.5, 0, 2}, {0.0049, 2, 0}, {0, 2, 0},
      // 3 x 1.005 is 3.0149999... as a double: the binary value rounds down,
      // where the decimal text "3.015" would round up.
      {3 * 1.005, 2, 3.01},
      {1234.5678, 3, 1234.568}, {-0.5, 0, -1}, {99.995, 9, 99.995},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ROUND(c.x, c.n), c.expected) << c.x << " to " << c.n;
  // EXPECT_DOUBLE_EQ treats 0 and -0 as equal, so the table cannot catch a negative zero; the sign
  // bit is checked by itself.
  EXPECT_FALSE(std::signbit(ROUND(-0.001, 2))) << "a value that rounds to nothing is 0, not -0";
  // The table above rounds to 0 and to 9 places; -1 and 10 lie just outside that range and must
  // end in the error trap, seen here as a non-empty detail.
  for (const std::int16_t bad : {std::int16_t{-1}, std::int16_t{10}}) {
    EXPECT_NE(runtime::testing::TrapDetail([&] { ROUND(1.0, bad); }), "") << bad;
  }
}

TEST(POInvalidCharacters, ChecksTheFirstCharactersAgainstTheAlphabet) {
  struct Case {
    std::string text;
    std::int16_t length;
    std::int16_t expected;
  } cases[] = {
      {"  1234", 6, 0}, {"AB-12 ", 6, 0}, {"ab1234", 6, -1}, {"12*4", 6, -1},
      {"123", 6, 0},        // past the end counts as valid
      {"123456x", 6, 0},    // beyond the length is not looked at
      {"", 6, 0},
  };
  // The result is a flag, not a position: -1 when one of the first `length` characters is outside
  // the alphabet, as with the lower-case "ab1234" or the star in "12*4", and 0 otherwise. Blanks
  // and the hyphen pass.
  for (const Case& c : cases) {
    EXPECT_EQ(InvalidCharacters(c.text, kPONumberAlphabet, c.length), c.expected) << "\"" << c.text << "\"";
  }
}

// ---- The menu and the chain rule ---------------------------------------------------

TEST(POMenu, FourteenEntriesOrFifteenWithTheReportWriter) {
  EXPECT_EQ(POMenuEntries(false).size(), 14u);
  ASSERT_EQ(POMenuEntries(true).size(), 15u);
  std::string hot;
  // Indexed directly by group number. Groups start at 1, so element 0 must stay 0, and the rest
  // must add up to the menu: 2 + 6 + 7 = 15.
  std::vector<int> per_group(4, 0);
  for (const POMenuEntry& e : POMenuEntries(true)) {
    // The second character of each line is its selection letter; together, in menu order, they
    // form the string that POMenuSpec is expected to embed.
    hot.push_back(e.line[1]);
    ++per_group[static_cast<std::size_t>(e.group)];
    EXPECT_EQ(e.line.substr(e.line.size() - 5), "<100>") << e.line;
  }
  EXPECT_EQ(hot, "COARUEQVPLSNDT1");
  EXPECT_EQ(per_group, (std::vector<int>{0, 2, 6, 7}));

  // Items count through the whole menu while tasks restart in each group: groups 1 and 2 hold 2 +
  // 6 = 8 entries, so item 9 is task 1 of group 3.
  struct Case {
    int item;
    int group, task;
    std::string program;
  } cases[] = {{1, 1, 1, "POKEEP.RTM"},  {2, 1, 2, "POKEEP.RTM"},  {3, 2, 1, "PODUTY1.RTM"},
               {5, 2, 3, "PODUTY1.RTM"}, {6, 2, 4, "PODUTY2.RTM"}, {8, 2, 6, "PODUTY2.RTM"},
               {9, 3, 1, "POSUMS.RTM"},  {14, 3, 6, "POSUMS.RTM"}, {15, 3, 7, "POSUMS.RTM"}};
  for (const Case& c : cases) {
    const POMenuEntry& e = POMenuEntries(true)[static_cast<std::size_t>(c.item - 1)];
    EXPECT_EQ(e.group, c.group) << c.item;
    EXPECT_EQ(e.task, c.task) << c.item;
    EXPECT_EQ(e.program, c.program) << c.item;
  }
}

TEST(POMenu, SpecHasTheBottomRowAndCountOfItsEntries) {
  // As the run-time prepared it for task 2 of group 2 (item 4).
  const std::string prepared = "{   *0}02Y040310101208002@@";
  // The closing "@@" gives way to the two-digit entry count, followed by the selection letters and
  // the title. The "12" before "08002" also becomes "11", the same for 14 and 15 entries.
  EXPECT_EQ(POMenuSpec(prepared, 14),
            "{   *0}02Y04031010110800214COARUEQVPLSNDT<< Purchase Order Program Selections >");
  EXPECT_EQ(POMenuSpec(prepared, 15),
            "{   *0}02Y04031010110800215COARUEQVPLSNDT1<< Purchase Order Program Selections >");
  // Index 3 is item 4; the title is what remains of its menu line without the selection markup.
  EXPECT_EQ(POEntryTitle(POMenuEntries(false)[3].line), "Enter Receipts");
  // The program name loses its ".RTM", and the 14-character title stands between nine blanks on
  // either side, 32 characters in all.
  EXPECT_EQ(POTitleLine("PODUTY1.RTM", "Enter Receipts"),
            "[W06M0101H]PODUTY1     [M0012S45M0024]         Enter Receipts         <>");
}

TEST(POMenu, TheBlockTitleIsCentredIn36HalvesToEven) {
  struct Case {
    std::string title;
    std::size_t lead;
  } cases[] = {
      {"Enter Receipts", 11},                 // 22 / 2
      {"Query A/P Vendors", 10},              // 19 / 2 = 9.5: to 10
      {"On-Order Report", 10},                // 21 / 2 = 10.5: to 10
      {"Enter/Change Purchase Orders", 4},
      {std::string(40, 'X'), 0},              // cut to 36
  };
  // The two odd gaps together pin the rounding: cutting the fraction would give 9 for 9.5, and
  // rounding halves up would give 11 for 10.5. Halves to even gives 10 for both.
  for (const Case& c : cases) {
    const std::string t = POBlockTitle(c.title);
    // Checked before the lead, so the blanks after the title are covered too: 11 + 14 + 11 = 36
    // for "Enter Receipts".
    ASSERT_EQ(t.size(), 36u) << c.title;
    EXPECT_EQ(t.find_first_not_of(' '), c.lead) << c.title;
  }
}

TEST(POMenu, ChainsUnlessTheChoiceBelongsToTheRunningProgram) {
  // Items 3 to 8 are tasks 1 to 6 of group 2. After task 1, item 5 (task 3) therefore stays in the
  // program, while item 6 (task 4) chains.
  const auto entry = [](int item) { return POMenuEntries(true)[static_cast<std::size_t>(item - 1)]; };
  struct Case {
    int old_group, old_task, item;
    std::int16_t status;
    bool chains;
    const char* why;
  } cases[] = {
      {2, 1, 4, 0, false, "receipts while entry ran: this program"},
      {2, 1, 5, 0, false, "the inventory update: this program"},
      {2, 1, 6, 0, true, "A/P invoices: across the 1-3 / 4-6 divide"},
      {2, 4, 3, 0, true, "PO entry from a PODUTY2 task"},
      {2, 1, 4, 53, true, "the task ended with a non-zero status"},
      {2, 1, 2, 0, true, "another group"},
      {2, 2, 9, 0, true, "the reports"},
      {2, 2, 15, 0, true, "the report writer's entry"},
      {2, 9, 6, 0, true, "a task no menu gives, then a PODUTY2 task: not this program"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(POChoiceChains(c.old_group, c.old_task, entry(c.item), c.status, "PODUTY1.RTM"), c.chains) << c.why;
  }
  // PODUTY2 carries the same module: its own tasks stay with it.
  EXPECT_FALSE(POChoiceChains(2, 4, entry(7), 0, "PODUTY2.RTM"));
}

// ---- The file set --------------------------------------------------------------------

// The two demo configurations: 01 with inventory interfaced, items and
// vendors added and point of sale; 02 with nothing interfaced.
POState Company(runtime::RunTimeShareBlock& rt, bool interfaced) {
  POState po(rt);
  po.CompanyCode = interfaced ? "01" : "02";
  po.TerminalId = "07";
  po.ModuleStatus = interfaced ? "YYYYYYYYY" : "YYNNYNNNY";
  // Module numbers start at 1 but the path array at 0, hence k - 1. Each module gets a directory
  // named after its code.
  for (int k = 1; k <= shared::kModuleCount; ++k) {
    po.ModulePaths[static_cast<std::size_t>(k - 1)] = "C:\\" + std::string(shared::ModuleCodeOf(k)) + "\\";
  }
  // Four different generations, so a plan that took the wrong one would show in the file name:
  // AP01VEND, IN02MST, AR03DIST, GL04MST.
  po.APGeneration = "01";
  po.INGeneration = "02";
  po.ARGeneration = "03";
  po.GLGeneration = "04";
  po.PointOfSale = interfaced;
  // Fills option indexes 25 to 28. Index 28 is the one the lock test later sets to 'N' to turn the
  // inventory interface off.
  if (interfaced) po.POOptions.replace(25, 4, "YYNY");
  return po;
}

// Flattens a plan to one string, such as "6: POHEADER.D02/6", so one comparison covers slot order,
// names and modes. The path is cut after its last backslash; a name without one stays whole,
// because npos + 1 wraps to 0.
std::string Plan(const POFilePlan& plan) {
  std::string s = std::to_string(plan.options_mode) + ":";
  for (const PlannedSlot& p : plan.slots) s += " " + p.name.substr(p.name.rfind('\\') + 1) + "/" + std::to_string(p.mode);
  return s;
}

TEST(POFileSet, SlotPlanPerGroupAndTaskForBothCompanies) {
  runtime::RunTimeShareBlock rt;
  const POState one = Company(rt, true);
  const POState two = Company(rt, false);
  // Nine slots that appear only in company 01's plans, between the three base files and the
  // options files.
  const std::string inventory = " POSERIAL.D01/6 IN02MST.D01/6 IN02COST.D01/6 IN02SERL.D01/6 IN02TRK.D01/6"
                                " IN02TRAN.D01/6 IN02EXD.D01/6 AR03DIST.D01/6 IN02SUP.D01/6";
  const std::string base01 = " POHEADER.D01/6 POLINE.D01/6 AP01VEND.D01/6";
  const std::string base02 = " POHEADER.D02/6 POLINE.D02/6 AP01VEND.D02/6";
  struct Case {
    const POState* po;
    int group, task;
    std::string plan;
  } cases[] = {
      {&one, 2, 1, "6:" + base01 + inventory + " GL04MST.D01/6 APCOMP.D01/6"},
      {&one, 2, 2, "6:" + base01 + inventory + " INCOMP.D01/6 APCOMP.D01/6"},
      {&one, 2, 3, "6:" + base01 + inventory + " INCOMP.D01/15 APCOMP.D01/6"},
      {&one, 2, 4, "6:" + base01 + inventory + " INCOMP.D01/6 APCOMP.D01/6"},
      {&one, 2, 6, "6:" + base01 + inventory + " INCOMP.D01/6 APCOMP.D01/14"},
      {&one, 1, 1, "7:" + base01 + inventory + " INCOMP.D01/14 APCOMP.D01/14"},
      {&one, 1, 2, "15:" + base01 + inventory + " INCOMP.D01/14 APCOMP.D01/14 MODPTR.D@@/6"},
      {&one, 3, 6, "6:" + base01 + inventory + " INCOMP.D01/15 APCOMP.D01/14"},
      {&two, 2, 1, "6:" + base02 + " APCOMP.D02/6"},
      {&two, 2, 3, "6:" + base02 + " APCOMP.D02/6"},
      {&two, 3, 1, "14:" + base02 + " APCOMP.D02/14"},
      {&two, 3, 2, "14:" + base02 + " APCOMP.D02/14"},
      {&two, 4, 1, "0:"},
  };
  // Within group 2 of company 01 the plans differ only in the last two slots: task 1 has GL04MST
  // where task 2 has INCOMP with mode 6 and task 3 has INCOMP with mode 15. Group 4 is not on the
  // menu and gives an empty plan with mode 0.
  for (const Case& c : cases) {
    EXPECT_EQ(Plan(POFileSetPlan(*c.po, c.group, c.task)), c.plan) << c.po->CompanyCode << " " << c.group << "/" << c.task;
  }
  EXPECT_EQ(POFileSetPlan(one, 2, 1).slots[0].title, "Purchase Order Header File For 01");

  // The printing question of a multi-user installation: allowing updates
  // keeps the options shared; refusing them takes the file alone.
  POState multi = Company(rt, false);
  // The table above expects mode 14 for this same company, group and task, with the flag left at
  // its default.
  multi.MultiUserFlag = "M";
  EXPECT_EQ(POFileSetPlan(multi, 3, 1, true).options_mode, 6);
  EXPECT_EQ(POFileSetPlan(multi, 3, 1, false).options_mode, 15);
}

// ---- Line records and the inventory-options lock on real files -----------------------

class POFilesTest : public runtime::testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    for (const char* d : {"SYS", "PO", "IN"}) std::filesystem::create_directories(dir_ / d);
    // Maps drive C to the fixture's directory, so "C:\PO\POLINE.D01" in a slot and dir_ /
    // "PO/POLINE.D01" in Keys() are the same file.
    runtime::InstallationResult inst = runtime::ParseInstallation("system_dir = SYS\ndrive.C = .\n", dir_.path());
    ASSERT_TRUE(inst.ok) << inst.error;
    rt.installation = inst.installation;
    ASSERT_EQ(keyfile::CreateFromCatalogue(dir_ / "PO/POLINE.D01"), keyfile::Status::kDone);
    ASSERT_EQ(keyfile::CreateFromCatalogue(dir_ / "PO/POHEADER.D01"), keyfile::Status::kDone);
    ASSERT_EQ(keyfile::CreateFromCatalogue(dir_ / "IN/INCOMP.D01"), keyfile::Status::kDone);
    rt.Files.slots[3] = {"C:\\PO\\POHEADER.D01", "Header", 6};
    // The line file has to sit in slot 4, the index the line routines use; slots 1 and 2 below
    // merely name the header file again.
    rt.Files.slots[4] = {"C:\\PO\\POLINE.D01", "Lines", 6};
    for (int s = 1; s <= 2; ++s) rt.Files.slots[static_cast<std::size_t>(s)] = {"C:\\PO\\POHEADER.D01", "x", 6};
    ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0) << runtime::LastFileProblem(rt);
  }
  void TearDown() override {
    // Slot files and numbered files are closed by separate calls; the options lock is a numbered
    // file, so the first call alone would not cover it.
    runtime::CloseFiles(rt);
    runtime::CloseFileList(rt, {});
    ScreenTest::TearDown();
  }

  // Puts the fields at the bytes AddLineRecord cuts its keys from. `po` must be exactly six
  // characters, as "  1001" is, or the replace shifts the item and changes the record length.
  static std::string Line(const std::string& po, char state, const std::string& item) {
    std::string r(kPOLineLength, ' ');
    r[0] = state;
    r.replace(1, 6, po);
    r.replace(8, item.size(), item);
    return r;
  }

  // Every entry of key `k` of the line file as "key@position".
  std::vector<std::string> Keys(int k) {
    std::vector<std::string> out;
    keyfile::File* f = nullptr;
    EXPECT_EQ(keyfile::Open((dir_ / "PO/POLINE.D01"), {}, &f), keyfile::Status::kDone);
    keyfile::Entry e{k, "", 0};
    // Both kDone and kKeyChanged deliver an entry; any other status ends the walk, so an index
    // without entries gives an empty list.
    for (keyfile::Status st = keyfile::KeyOperation(f, 0, &e);
         st == keyfile::Status::kDone || st == keyfile::Status::kKeyChanged; st = keyfile::Next(f, &e)) {
      out.push_back(e.key + "@" + std::to_string(e.position));
    }
    keyfile::Close(f);
    return out;
  }

  // A keyed open of INCOMP.D01 by another program in `mode`: its status.
  int OtherOpensOptions(std::int16_t mode) {
    // The child has its own share block and competes for the file as a separate program would;
    // only the installation is taken over from the parent.
    const pid_t pid = fork();
    if (pid == 0) {
      runtime::RunTimeShareBlock other;
      other.installation = rt.installation;
      other.Files.slots[1] = {"C:\\IN\\INCOMP.D01", "Inventory options", mode};
      // Leaves at once with the open's status as exit code, without running the test program's
      // exit handlers a second time in the child.
      _exit(runtime::OpenNamedFile(other).status);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // 99 stands for a child that did not exit normally, so a crash cannot pass for 0 (opened) or 5
    // (refused).
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
  }

  // Sets only what the lock needs: the company code that completes "INCOMP.D01", the inventory
  // path, and the option at index 28 that marks inventory as interfaced.
  POState Interfaced() {
    POState po(rt);
    po.CompanyCode = "01";
    po.ModulePaths[shared::module::kIN - 1] = "C:\\IN\\";
    po.POOptions[28] = 'Y';
    return po;
  }
};

TEST_F(POFilesTest, AddLineRecordKeysTheLineThreeWays) {
  ASSERT_EQ(AddLineRecord(rt, Line("  1001", 'O', "PDEP1WIDGET")), 0);
  // AddLineRecord leaves the new record's position in the slot; each of the three entries must
  // point to it.
  const std::int32_t at = rt.Files.slots[4].SlotRecordPos;
  const std::string p = "@" + std::to_string(at);
  EXPECT_EQ(Keys(1), (std::vector<std::string>{"  1001O" + p}));
  EXPECT_EQ(Keys(2), (std::vector<std::string>{"O  1001" + p}));
  // The 11-character item is filled out to the 19 characters of key 3 with eight blanks.
  EXPECT_EQ(Keys(3), (std::vector<std::string>{"PDEP1WIDGET        " + p}));
}

TEST_F(POFilesTest, ChangeLineStatusMovesBothStateKeysOrNone) {
  ASSERT_EQ(AddLineRecord(rt, Line("  1001", 'O', "PDEP1WIDGET")), 0);
  const std::int32_t at = rt.Files.slots[4].SlotRecordPos;
  const std::string p = "@" + std::to_string(at);
  // ChangeLineStatus takes its file and old key from the shared block, so both are set before the
  // call.
  rt.Files.FileSlot = 4;
  rt.Files.slots[4].SlotKey = "  1001O";
  EXPECT_EQ(ChangeLineStatus(rt, at, "I"), 0);
  EXPECT_EQ(Keys(1), (std::vector<std::string>{"  1001I" + p}));
  EXPECT_EQ(Keys(2), (std::vector<std::string>{"I  1001" + p}));
  // Key 3 is cut from the item bytes alone, so a change of state has nothing to move there.
  EXPECT_EQ(Keys(3).size(), 1u) << "the item key stays";

  // A line that is not there (a position no record holds, or a stale key
  // value) changes no key.
  rt.Files.slots[4].SlotKey = "  1001I";
  // The key value exists here, but at another position, five record lengths further on. Removal
  // has to match both, or another line's entry could be taken.
  EXPECT_EQ(ChangeLineStatus(rt, at + 160 * 5, "P"), 1);
  rt.Files.slots[4].SlotKey = "  1001O";
  // Now the position is right, but the "O" entry went away with the first change.
  EXPECT_EQ(ChangeLineStatus(rt, at, "P"), 1);
  EXPECT_EQ(Keys(1), (std::vector<std::string>{"  1001I" + p}));
  EXPECT_EQ(Keys(2), (std::vector<std::string>{"I  1001" + p}));

  // Key 2 out of step with key 1 (a line half moved by an older program):
  // key 1 is put back, so the two keys are as they were.
  keyfile::File* f = nullptr;
  ASSERT_EQ(keyfile::Open((dir_ / "PO/POLINE.D01"), {}, &f), keyfile::Status::kDone);
  // Takes out the key 2 entry alone. The next call then moves key 1 to "  1001P", fails to remove
  // "I  1001", and must move key 1 back before returning 2.
  ASSERT_EQ(keyfile::RemoveKey(f, keyfile::Entry{2, "I  1001", static_cast<std::uint32_t>(at)}), keyfile::Status::kDone);
  keyfile::Close(f);
  rt.Files.slots[4].SlotKey = "  1001I";
  EXPECT_EQ(ChangeLineStatus(rt, at, "P"), 2);
  EXPECT_EQ(Keys(1), (std::vector<std::string>{"  1001I" + p}));
  // Still empty: the failed call must not leave a "P  1001" entry either.
  EXPECT_TRUE(Keys(2).empty());

  // KeyPrefixExists: the order has a line in state "I", none in "O".
  rt.Files.slots[4].SlotKey = "  1001";
  rt.FieldChoices = "IO";
  EXPECT_EQ(KeyPrefixExists(rt), -1);
  // Set again because the call above left "  1001I" in the slot; probing from that would look for
  // "  1001IO".
  rt.Files.slots[4].SlotKey = "  1001";
  rt.FieldChoices = "OZ";
  EXPECT_EQ(KeyPrefixExists(rt), 0);
}

TEST_F(POFilesTest, AFailedAddLeavesNoHalfKeyedLine) {
  // A line file whose index cannot take a third key: the add is undone.
  runtime::CloseFiles(rt);
  std::filesystem::remove(dir_ / "PO/POLINE.D01");
  std::filesystem::remove(dir_ / "PO/POLINE.K01");
  keyfile::FileDefinition two_keys;
  two_keys.record_length = 160;
  // Segments are start and length, counted from 1: {2, 6} then {1, 1} is order number plus state,
  // the same bytes as substr(1, 6) + substr(0, 1) in AddLineRecord. The leading 7 is their total
  // length.
  two_keys.keys.push_back({7, true, 0, {{2, 6}, {1, 1}}});
  two_keys.keys.push_back({7, true, 0, {{1, 1}, {2, 6}}});
  ASSERT_EQ(keyfile::Create(dir_ / "PO/POLINE.D01", two_keys), keyfile::Status::kDone);
  ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0);
  // The record and keys 1 and 2 go in, key 3 is refused, and the undo then runs through all of
  // them.
  EXPECT_NE(AddLineRecord(rt, Line("  1001", 'O', "PDEP1WIDGET")), 0);
  // The undo makes further file calls, so this also shows that the original failure is put back
  // afterwards.
  EXPECT_NE(rt.StatusWord, 0);
  EXPECT_TRUE(Keys(1).empty());
  EXPECT_TRUE(Keys(2).empty());
  // The record's slot is free again: the next line takes it.
  rt.Files.slots[4].SlotRecordPos = 0;
  keyfile::File* f = nullptr;
  ASSERT_EQ(keyfile::Open((dir_ / "PO/POLINE.D01"), {}, &f), keyfile::Status::kDone);
  std::string record;
  // 320 is two record lengths of 160. Either outcome passes: no record can be read there, or one
  // whose first byte is 0xFF, which counts as deleted.
  const keyfile::Status read = keyfile::ReadRecord(f, 320, &record);
  EXPECT_TRUE(read != keyfile::Status::kDone || (!record.empty() && record[0] == '\xFF'))
      << "no live record left behind";
  keyfile::Close(f);
}

TEST_F(POFilesTest, InventoryOptionsLockAgainstOtherPrograms) {
  Start("");
  POState po = Interfaced();
  // Run by the other program, with its own share block; true means it got the file and now holds
  // it.
  const auto shared_form = [](runtime::RunTimeShareBlock& other) {
    runtime::OpenNumberedFileShared(other, 1, "C:\\IN\\INCOMP.D01", runtime::ShareForm::kDenyNone);
    return other.StatusWord == 0;
  };
  const auto locked_form = [](runtime::RunTimeShareBlock& other) {
    runtime::OpenNumberedFileShared(other, 1, "C:\\IN\\INCOMP.D01", runtime::ShareForm::kDenyWrite);
    return other.StatusWord == 0;
  };
  {
    // Another program holds the shared form: the locked form is refused
    // with "092", the shared form is not, mode 15 is refused.
    runtime::testing::OtherProgram holder(rt.installation, shared_form);
    EXPECT_EQ(OpenInventoryOptionsLock(po, 1), 0);
    // The value of kPermissionDenied, which the lock routine sets again after showing its message.
    EXPECT_EQ(rt.StatusWord, 70);
    EXPECT_EQ(OpenInventoryOptionsLock(po, 0), -1);
    // Gives up this program's own shared form first, so the refusal of mode 15 below can only come
    // from the holder.
    runtime::CloseFileList(rt, {});
    EXPECT_EQ(OtherOpensOptions(15), 5);
    holder.Release();
  }
  {
    // Another program holds the locked form: both forms are refused here,
    // and so are mode 15 and an open for update.
    runtime::testing::OtherProgram holder(rt.installation, locked_form);
    EXPECT_EQ(OpenInventoryOptionsLock(po, 0), 0);
    EXPECT_EQ(OpenInventoryOptionsLock(po, 1), 0);
    EXPECT_EQ(OtherOpensOptions(15), 5);
    EXPECT_EQ(OtherOpensOptions(6), 5);
    holder.Release();
  }
  {
    // Another program has the file open for update: the locked form is refused.
    runtime::testing::OtherProgram holder(rt.installation,
        [](runtime::RunTimeShareBlock& other) {
          other.Files.slots[1] = {"C:\\IN\\INCOMP.D01", "Inventory options", 6};
          return runtime::OpenNamedFile(other).status == 0;
        });
    EXPECT_EQ(OpenInventoryOptionsLock(po, 1), 0);
    // The shared form denies nothing to others, so it can stand beside an open for update.
    EXPECT_EQ(OpenInventoryOptionsLock(po, 0), -1);
    runtime::CloseFileList(rt, {});
    holder.Release();
  }
  // A result of -1 leaves the file open in this program, and the next check depends on that lock
  // still being held.
  EXPECT_EQ(OpenInventoryOptionsLock(po, 1), -1) << "free again";
  EXPECT_EQ(OtherOpensOptions(6), 5) << "while this program holds the locked form";
  runtime::CloseFileList(rt, {});
  EXPECT_EQ(OtherOpensOptions(15), 0);
  EXPECT_NE(Snapshots().find("092"), std::string::npos) << "the message of a refusal (no message file here)";

  // Inventory not interfaced: nothing is opened.
  po.POOptions[28] = 'N';
  EXPECT_EQ(OpenInventoryOptionsLock(po, 1), -1);
  // The early return comes before any open, so number 1 is still closed from the CloseFileList
  // above.
  EXPECT_EQ(runtime::NumberedFile(rt, 1), nullptr);
}

TEST_F(POFilesTest, ATaskReportStartsOnTheAssignedPrinterOrTheTaskGoesOnOrEnds) {
  struct Case {
    std::string keys;
    TaskReport result;
    std::int16_t input_key;
  } cases[] = {
      {"{Esc}", TaskReport::kNoReport, 0},
      {"{F10}", TaskReport::kTaskEnds, runtime::kReportDeclined},
      {"{S-F10}", TaskReport::kTaskEnds, runtime::kReportDeclined},
      {"S{Enter}", TaskReport::kReportOn, 0},
  };
  for (const Case& c : cases) {
    Start(c.keys);
    POState po(rt);
    // The adjacent literals join to "1DS", which with seventeen more characters makes 20. The
    // third is the 'S' that the started report is expected to have as its destination.
    po.PrinterAssignments = "1" "D" "S" + std::string(17, '1');
    EXPECT_EQ(StartTaskReport(po, 3), c.result) << c.keys;
    // Tells the two ways without a report apart: Esc leaves the key code at 0 and the task goes
    // on, while F10 and Shift-F10 leave kReportDeclined and the task ends.
    EXPECT_EQ(rt.InputKeyCode, c.input_key) << c.keys;
    if (c.result == TaskReport::kReportOn) {
      EXPECT_EQ(rt.PrintDestination, "S");
      // Only the last case has a report running, and it is finished before the console shuts down.
      runtime::ReportTrailer(rt, 25);
    }
    // Each case starts its own console with its own keys, so the previous one is shut down inside
    // the loop.
    console::shutdown();
  }
}

}  // namespace
}  // namespace purchasing
