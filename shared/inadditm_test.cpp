/*
 * Drives the add-item dialog with scripted keystrokes against real keyed files in a temporary
 * directory, then checks what is left in those files. The fixture creates and opens the files and
 * fills the slots; Run plays a script in this process, while ScreenWhenKeysRunOut plays one in a
 * child process to capture the screen of a dialog still waiting for input. Results are judged by
 * listing every key of a file through a separate handle, or by decoding a record read through the
 * slots. Two plain tests first cover rounding and starting values without any files.
 */
#include "shared/inadditm.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/keyfile/catalogue.h"
#include "platform/keyfile/keyfile.h"
#include "runtime/dates.h"
#include "runtime/file_table.h"
#include "runtime/hand_over.h"
#include "runtime/installation.h"
#include "runtime/screen_test_util.h"

namespace shared {
namespace {

// Halves at both an even and an odd whole number are needed: 2.5 goes down to 2 and 3.5 up to 4,
// which neither rounding up nor cutting off would give.
TEST(SerialUnitCount, RoundsToTheNearestWholeUnitHalvesToEven) {
  const std::pair<double, int> cases[] = {{2.7, 3}, {2.5, 2}, {3.5, 4}, {0.4, 0}, {1, 1}, {0.5, 0}};
  for (const auto& [quantity, units] : cases) EXPECT_EQ(SerialUnitCount(quantity), units) << quantity;
}

// The first letter of the key decides: for S the default costing method L passed in is overridden
// by S and the tax status becomes E. Keys are padded to 19 characters and an empty vendor to six
// blanks, so comparisons must include the blanks.
TEST(NewItemMaster, StartingValuesOfAProductAndAService) {
  const ItemMaster p = NewItemMaster("PHDWWIDGET", "ACME01", 'L');
  EXPECT_EQ(p.Key1(), "PHDWWIDGET         ");
  EXPECT_EQ(p.CostingMethod, 'L');
  EXPECT_EQ(p.TaxStatus, 'T');
  EXPECT_EQ(p.ReceivingUnit, "EACH");
  EXPECT_EQ(p.ComponentItem, 'S');
  EXPECT_EQ(p.ReorderReportDate, kNoDate);
  const ItemMaster s = NewItemMaster("SLABREPAIR", "", 'L');
  EXPECT_EQ(s.CostingMethod, 'S');
  EXPECT_EQ(s.TaxStatus, 'E');
  EXPECT_EQ(s.VendorId, "      ");
}

// The inventory files of a company in slots 1-7, as the PO file set holds
// them, and the dialog run on a key script.
class AddItemTest : public runtime::testing::ScreenTest {
 protected:
  // Index n here is file slot n + 1; Keys and Read take the index, while files_ holds the slot
  // numbers.
  static constexpr const char* kFiles[] = {"IN/IN01MST.D01",  "AP/AP01VEND.D01", "IN/IN01EXD.D01", "IN/IN01COST.D01",
                                           "IN/IN01SERL.D01", "IN/IN01TRK.D01",  "IN/IN01SUP.D01"};
  // The order matters: the base fixture supplies dir_, the installation maps drive C to that
  // directory, and the slots must hold their names before the files are opened.
  void SetUp() override {
    ScreenTest::SetUp();
    for (const char* d : {"SYS", "AP", "IN"}) std::filesystem::create_directories(dir_ / d);
    runtime::InstallationResult inst = runtime::ParseInstallation("system_dir = SYS\ndrive.C = .\n", dir_.path());
    ASSERT_TRUE(inst.ok) << inst.error;
    rt.installation = inst.installation;
    int slot = 1;
    for (const char* name : kFiles) {
      ASSERT_EQ(keyfile::CreateFromCatalogue(dir_ / name), keyfile::Status::kDone) << name;
      std::string dos = std::string("C:\\") + name;
      std::replace(dos.begin(), dos.end(), '/', '\\');
      rt.Files.slots[static_cast<std::size_t>(slot++)] = {dos, "Inventory Master File For Company 01", 6};
    }
    ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0) << runtime::LastFileProblem(rt);
    runtime::HandOverPut(rt.HandOver, runtime::handover::kModulePrefix, "PO");
    setenv("HTA_RESOURCE_DIR", (std::filesystem::path(SUITE_SOURCE_DIR) / "resources").c_str(), 1);
    // In member order: slots 1 to 6 for master through units sold, no distribution file, slot 7
    // for the supplement, no point of sale, no product-code lookup, vendor lookup on, and the run
    // date that dates the first cost layer.
    files_ = {1, 2, 3, 4, 5, 6, 0, 7, false, false, true, "03/15/26"};
  }
  void TearDown() override {
    runtime::CloseFiles(rt);
    ScreenTest::TearDown();
  }

  // The dialog for `key` on `keys`; InputKeyCode on return.
  int Run(const std::string& keys, std::string& key, char method = 'A') {
    // A test may run the dialog twice, so the console of the earlier run is closed before the new
    // script starts.
    console::shutdown();
    Start(keys);
    rt.FieldText = "POHELP";
    AddInventoryItem(rt, key, files_, "ACME01", method, 4);
    return rt.InputKeyCode;
  }

  // The snapshots of a run in a child that is left waiting once `keys` are
  // used up (the console then ends it).
  std::string ScreenWhenKeysRunOut(const std::string& keys, const std::string& key, char method = 'A') {
    // The fork keeps the end of the script from ending the test program itself. The child works on
    // a copy of rt, so after this only the snapshots and the files on disk tell what it did.
    const pid_t pid = fork();
    if (pid == 0) {
      std::string k = key;
      Run(keys, k, method);
      // Leaves at once if the dialog does return; otherwise the child would carry on with the test
      // body and the teardown on the parent's files.
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return Snapshots();
  }

  // Every key of file `n` (index in kFiles) as "k:key".
  std::vector<std::string> Keys(int n) {
    std::vector<std::string> out;
    keyfile::File* f = nullptr;
    EXPECT_EQ(keyfile::Open(dir_ / kFiles[n], {}, &f), keyfile::Status::kDone);
    for (int k = 1; k <= 3; ++k) {
      // An empty key positions at the first entry of key k, normally with kKeyChanged because no
      // such key exists. The loop stops at the end of the file or when the entry belongs to
      // another key number.
      keyfile::Entry e{k, "", 0};
      for (keyfile::Status st = keyfile::KeyOperation(f, 0, &e);
           e.key_number == k && (st == keyfile::Status::kDone || st == keyfile::Status::kKeyChanged);
           st = keyfile::Next(f, &e)) {
        // Trailing blanks are dropped so expected keys can be written short; an all-blank key
        // becomes just "k:", since npos + 1 is 0.
        std::string key = e.key;
        key.erase(key.find_last_not_of(' ') + 1);
        out.push_back(std::to_string(k) + ":" + key);
      }
    }
    keyfile::Close(f);
    return out;
  }
  // Returns the record found by key 1, or an empty string when the lookup sets a status. It also
  // leaves the slot on that record, which the unfinished-add test relies on for SlotRecordPos.
  std::string Read(int n, const std::string& key1) {
    runtime::FileSlotEntry& s = rt.Files.slots[static_cast<std::size_t>(n + 1)];
    rt.Files.FileSlot = static_cast<std::int16_t>(n + 1);
    s.SlotKeyNumber = 1;
    s.SlotKey = key1;
    rt.Files.IsamOpCode = 1;
    runtime::IsamOperation(rt);
    if (rt.StatusWord != 0) return "";
    runtime::RecordRead(rt);
    return s.SlotRecord;
  }
  // The vendor file and the units sold are left out, as they are not among the files an undo has
  // to clear.
  void ExpectNothingOfTheItem() {
    for (int n : {0, 2, 3, 4, 6}) EXPECT_TRUE(Keys(n).empty()) << kFiles[n];
  }

  // Tests switch point of sale on here; each test gets a new fixture, so the change does not carry
  // over.
  AddItemFiles files_;
};

// Page 1 of a product from the description to the current cost, with
// costing type `method` and the cost typed; F10 and Yes; page 2 with the
// quantity on hand; F10 and Yes.
std::string Product(const std::string& method, const std::string& cost, const std::string& quantity) {
  // Field 11 is the costing type, field 12 the component flag (passed with Enter) and field 13 the
  // cost.
  std::string keys = "{Enter}BLUE WIDGET{Enter}";  // the department question, then field 1
  for (int f = 2; f <= 10; ++f) keys += "{Enter}";
  keys += method + "{Enter}{Enter}" + cost + "{Enter}{F10}{Enter}";
  return keys + quantity + "{F10}{Enter}";
}

// The key typed with a small p comes back in capitals and padded. The valuation is 10 x 2.50 = 25,
// and the same quantity and cost form the first layer, dated with the run date.
TEST_F(AddItemTest, ALifoProductIsSavedWithItsKeysAndItsFirstCostLayer) {
  std::string key = "pHDWWIDGET";
  ASSERT_EQ(Run(Product("L", "2.50", "10"), key), 0);
  EXPECT_EQ(key, "PHDWWIDGET         ");
  EXPECT_EQ(Keys(0), (std::vector<std::string>{"1:PHDWWIDGET", "2:ACME01", "3:PHDW"}));
  const ItemMaster m = DecodeItemMaster(Read(0, key));
  EXPECT_EQ(m.Description, "BLUE WIDGET         ");
  EXPECT_EQ(m.CostingMethod, 'L');
  EXPECT_EQ(m.CurrentCost, 2.5);
  EXPECT_EQ(m.BeginningQuantity, 10);
  EXPECT_EQ(m.Valuation, 25);
  CostingRecord expected;
  expected.Department = "HDW";
  expected.ItemNumber = "WIDGET";
  expected.Method = 'L';
  expected.Layers[0] = {*runtime::DateFromText("03/15/26"), 10, 2.5, 'N'};
  EXPECT_EQ(Read(3, expected.Key1()), EncodeCostingRecord(expected));
  EXPECT_TRUE(Keys(6).empty()) << "no point of sale, no supplement";
  EXPECT_EQ(rt.HelpFileName, "POHELP");
  EXPECT_EQ(rt.KeyBarLegend, "") << "the caller's key bar is back";
}

TEST_F(AddItemTest, AFifoProductWithNothingOnHandGetsTwelveEmptyLayers) {
  std::string key = "PHDWBOLT";
  // The costing type chosen from its menu (F2, hot key F).
  ASSERT_EQ(Run(Product("{F2}F", "1", "0"), key), 0);
  CostingRecord expected;
  expected.Department = "HDW";
  expected.ItemNumber = "BOLT";
  expected.Method = 'F';
  EXPECT_EQ(Read(3, expected.Key1()), EncodeCostingRecord(expected));
}

// Key 3 is the first four characters of the item key and stands once per department, while key 2,
// the vendor, repeats for each item. The substr(7) drops the leading "{Enter}", seven characters
// long, which would otherwise land in the description field.
TEST_F(AddItemTest, TheSecondItemOfADepartmentDoesNotTakeKeyThree) {
  std::string a = "PHDWBOLT", b = "PHDWNUT";
  ASSERT_EQ(Run(Product("A", "1", "0"), a), 0);
  // The department exists now: no department question.
  ASSERT_EQ(Run(Product("A", "1", "0").substr(7), b), 0);
  const std::vector<std::string> keys = Keys(0);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "3:PHDW"), 1);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "2:ACME01"), 2);
}

TEST_F(AddItemTest, AServiceItemTakesNoCostingTypeButS) {
  std::string keys = "{Enter}REPAIR{Enter}";
  for (int f = 2; f <= 10; ++f) keys += "{Enter}";
  const std::string snap = ScreenWhenKeysRunOut(keys + "{F2}L{Enter}", "SHDWREPAIR");
  EXPECT_NE(snap.find("A service item must use costing method S."), std::string::npos) << snap;
}

// Accepting page 1 leads to page 2, where F8 undoes the add; the master reserved before page 1 has
// to go too.
TEST_F(AddItemTest, UndoAfterPageOneLeavesNoRecordAndNoKey) {
  std::string key = "PHDWWIDGET";
  std::string keys = "{Enter}BLUE WIDGET{F10}{Enter}{F8}";
  EXPECT_EQ(Run(keys, key), 2);
  ExpectNothingOfTheItem();
  EXPECT_EQ(rt.HelpFileName, "POHELP");
}

TEST_F(AddItemTest, EscapeAtTheAcceptQuestionTakesTheKeyBackAndAsksTheNumberAgain) {
  std::string key = "PHDWWIDGET";
  // Escape at ACCEPT: the reserved master goes and the item number is asked;
  // F10 there abandons.
  EXPECT_EQ(Run("{Enter}X{F10}{Esc}{F10}", key), 2);
  ExpectNothingOfTheItem();
}

// 2.7 rounds to 3 units. R1 takes the proposed cost of 5 with Enter, R2 and R3 are typed as 6 and
// 7, giving 5 + 6 + 7 = 18.
TEST_F(AddItemTest, ASpecificUnitProductTakesOneSerialNumberPerWholeUnit) {
  std::string key = "PHDWRADIO";
  std::string keys = Product("U", "5", "2.7");
  keys += "R1{Enter}{Enter}R2{Enter}6{Enter}R3{Enter}7{Enter}";
  ASSERT_EQ(Run(keys, key), 0);
  EXPECT_EQ(Keys(4), (std::vector<std::string>{"1:PHDWRADIO", "1:PHDWRADIO", "1:PHDWRADIO", "2:R1", "2:R2",
                                               "2:R3"}));
  const ItemMaster m = DecodeItemMaster(Read(0, "PHDWRADIO          "));
  EXPECT_EQ(m.Valuation, 18) << "the sum of the unit costs";
  EXPECT_EQ(m.CurrentCost, 7) << "the last unit's cost";
  EXPECT_TRUE(Keys(3).empty()) << "no costing layers for specific units";
}

TEST_F(AddItemTest, HalfAUnitRoundsToEvenSoTwoPointFiveAsksForTwo) {
  std::string key = "PHDWRADIO";
  ASSERT_EQ(Run(Product("U", "5", "2.5") + "R1{Enter}{Enter}R2{Enter}{Enter}", key), 0);
  // Two units with two keys each; a third prompt would have found the script used up.
  EXPECT_EQ(Keys(4).size(), 4u);
}

TEST_F(AddItemTest, ASerialNumberOnTheUnitsSoldFileIsRefused) {
  std::string sold(64, ' ');
  sold.replace(0, 19, "PHDWOLD            ");
  // The serial number follows the 19-character item key in the record, and the unit is added under
  // key 2, the serial number.
  sold.replace(19, 4, "SOLD");
  runtime::FileSlotEntry& s = rt.Files.slots[6];
  rt.Files.FileSlot = 6;
  s.SlotKeyNumber = 2;
  s.SlotKey = SerialNumberKey("SOLD");
  s.SlotRecord = sold;
  runtime::RecordAdd(rt);
  ASSERT_EQ(rt.StatusWord, 0);
  const std::string snap = ScreenWhenKeysRunOut(Product("U", "5", "1") + "SOLD{Enter}", "PHDWRADIO");
  EXPECT_NE(snap.find("This serial number is already on file."), std::string::npos);
}

TEST_F(AddItemTest, UndoAfterSerialEntryLeavesNoUnitsBehind) {
  std::string key = "PHDWRADIO";
  // Two units entered; the point-of-sale screen is not there, so undo on
  // page 2: back to page 2 is reached through Escape at ACCEPT? No: F8 on
  // page 1 after going back from page 2.
  std::string keys = Product("U", "5", "2") + "R1{Enter}{Enter}R2{Enter}{Enter}";
  // Point of sale adds a screen after serial entry, so F8 arrives when the units are already in
  // the file.
  files_.point_of_sale = true;
  files_.supplemental = 7;
  // On the point-of-sale screen F8 undoes the whole item.
  EXPECT_EQ(Run(keys + "{F8}", key), 2);
  ExpectNothingOfTheItem();
  EXPECT_TRUE(Keys(4).empty()) << "the serial units went with the item";
}

TEST_F(AddItemTest, WithPointOfSaleTheItemGetsItsSupplementUnlessItsComponentFlagIsN) {
  files_.point_of_sale = true;
  files_.supplemental = 7;
  std::string key = "PHDWWIDGET";
  ASSERT_EQ(Run(Product("A", "2", "0") + "{F10}{Enter}{Enter}", key), 0);
  EXPECT_EQ(Keys(6), (std::vector<std::string>{"1:PHDWWIDGET", "2:BLUE WIDGET", "3:WIDGET"}));

  // No department question this time, as the first item created HDW. Ten Enters pass fields 2 to
  // 11, so N lands on field 12, the component flag.
  std::string keys = "BOLT{Enter}";
  for (int f = 2; f <= 11; ++f) keys += "{Enter}";
  keys += "N{F10}{Enter}{F10}{Enter}";
  std::string other = "PHDWBOLT";
  ASSERT_EQ(Run(keys, other), 0);
  EXPECT_EQ(Keys(6).size(), 3u) << "the component-flag N item has no supplement";
}

TEST_F(AddItemTest, AFailedSaveWriteTakesTheWholeItemOut) {
  // A costing record of that key is there already: the last write of the
  // save fails.
  CostingRecord c;
  c.Department = "HDW";
  c.ItemNumber = "WIDGET";
  c.Method = 'L';
  runtime::FileSlotEntry& s = rt.Files.slots[4];
  rt.Files.FileSlot = 4;
  s.SlotKeyNumber = 1;
  s.SlotKey = c.Key1();
  s.SlotRecord = EncodeCostingRecord(c);
  runtime::RecordAdd(rt);
  ASSERT_EQ(rt.StatusWord, 0);
  files_.point_of_sale = true;
  files_.supplemental = 7;
  std::string key = "PHDWWIDGET";
  // The script has one Enter more than a successful save needs, to answer the failure report.
  std::string keys = Product("L", "2.50", "10") + "{F10}{Enter}{Enter}" + "{Enter}";
  EXPECT_EQ(Run(keys, key), 2);
  EXPECT_TRUE(Keys(0).empty()) << "no master, no key 2, no key 3";
  EXPECT_TRUE(Keys(6).empty()) << "no supplement";
  // The undo must remove what this save wrote, not whatever has the item's key, or it would delete
  // this earlier record.
  EXPECT_EQ(Keys(3).size(), 1u) << "only the costing record that was there";
}

TEST_F(AddItemTest, OnlyAnAddThatNeverFinishedIsClearedAway) {
  std::string key = "PHDWWIDGET";
  ASSERT_EQ(Run(Product("L", "2.50", "10"), key), 0);
  EXPECT_FALSE(ClearUnfinishedAdd(rt, files_, key, 4)) << "a saved item stays";
  EXPECT_EQ(Keys(0), (std::vector<std::string>{"1:PHDWWIDGET", "2:ACME01", "3:PHDW"}));
  EXPECT_EQ(Keys(3).size(), 1u);

  // The same item as a killed save leaves it: everything but key 2.
  ASSERT_EQ(Read(0, key).empty(), false);
  // The key-2 entry is what marks an item as finished, so removing it alone turns the saved item
  // into an unfinished add.
  runtime::KeyEntryRemove(rt, 2, "ACME01", rt.Files.slots[1].SlotRecordPos);
  EXPECT_TRUE(ClearUnfinishedAdd(rt, files_, key, 4));
  ExpectNothingOfTheItem();
}

}  // namespace
}  // namespace shared
