// PO entry's writes on demo company 01 (automatic numbers 1008 on, range
// end 1999, follow-on 1000): the files read back after each.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "purchasing/po_entry_files.h"
#include "purchasing/pocommon.h"
#include "runtime/dates.h"
#include "runtime/file_table.h"
#include "runtime/record_bytes.h"
#include "runtime/share_block.h"
#include "shared/in_records.h"
#include "tests/support/ap_demo.h"
#include "tests/support/po_entry_files.h"
#include "tests/support/po_invariants.h"

namespace {

namespace fs = std::filesystem;
using namespace purchasing;

// Answers false at once, so a call that meets another terminal's lock returns its refusal code (5
// in the tests below) instead of asking again.
const LockRetry kNoRetry = [](std::string_view) { return false; };

// Runs PO entry's file functions directly, without screens. The helpers read through the same open
// file set as the functions under test, so a lookup here also moves that set's current slot and
// key.
class POEntryOnTheDemoCompany : public suite_test::APDemoTest {
 protected:
  // A fatal failure in the base SetUp returns from that function alone, so it is checked here
  // before files are opened in an installation that may not be complete.
  void SetUp() override {
    APDemoTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(suite_test::OpenPOEntryFiles(dir_, po_), "");
  }
  // Runs even when SetUp stopped early. The files are closed first, before the base class takes
  // down what it set up.
  void TearDown() override {
    runtime::CloseFiles(rt_);
    APDemoTest::TearDown();
  }

  // Equal keys are returned once per record, so the size of the result counts records. Tests on
  // demo data compare it before and after a write.
  std::vector<std::string> Keys(int slot, int k, const std::string& prefix) {
    return suite_test::KeysUnder(rt_, slot, k, prefix);
  }

  // Looks a record up under key 1 and returns its bytes, or empty text when the search fails. The
  // key must have its stored form: "  1008" for an order number, an item key padded to 19
  // characters. No lock is taken.
  std::string Record(int slot, const std::string& key) {
    runtime::FileSlotEntry& s = rt_.Files.slots[static_cast<std::size_t>(slot)];
    // The file operation receives nothing but the share block, so slot, key number, key and
    // operation code must all be set before the call.
    rt_.Files.FileSlot = static_cast<std::int16_t>(slot);
    s.SlotKeyNumber = 1;
    s.SlotKey = key;
    rt_.Files.IsamOpCode = 1;
    runtime::IsamOperation(rt_);
    if (rt_.StatusWord != 0) return "";
    runtime::RecordRead(rt_);
    return s.SlotRecord;
  }
  // Reads the options record from the file at each call, so it also sees numbers another terminal
  // took, even while that terminal holds the record.
  std::int32_t NextNumber() { return ReadOrderNumbering(Record(po_slot::kOptions, "PO")).next; }
  double VendorOnOrder(const std::string& id) { return runtime::RecordReader(Record(po_slot::kVendors, id)).Double(269); }
  // "PHDWHAMMER-16OZ" has 15 characters and gets four blanks to reach the key's 19.
  float ItemOnOrder(const std::string& key) {
    return shared::DecodeItemMaster(Record(po_slot::kItems, runtime::PaddedText(key, 19))).UnitsOnOrder;
  }
  // Decodes a fresh read, so the tests compare what was stored and not the header they hold in
  // memory.
  POHeader Header(const std::string& number) { return DecodePOHeader(Record(po_slot::kHeaders, PONumber(number))); }

  // Order `number` reserved and saved for `vendor` on 03/15/26.
  std::int32_t NewOrder(const std::string& number, const std::string& vendor, POHeader& h) {
    // The checks are EXPECT because ASSERT cannot be used in a function that returns a value. The
    // caller needs both results, the header and its record position, for every later posting to
    // the order.
    std::int32_t at = 0;
    EXPECT_EQ(ReserveOrderNumber(po_, number, at), 0);
    // The save starts from the stored placeholder, so the fields not set here keep the values the
    // reservation gave them.
    h = Header(number);
    h.VendorId = vendor;
    h.OrderDate = *runtime::DateFromText("03/15/26");
    EXPECT_EQ(SaveOrderHeader(po_, h, at, true), 0);
    return at;
  }

  // The item is passed unpadded; a line read back from the file holds it padded to 19 characters.
  // Fields not set here keep the defaults of POLine.
  static POLine Line(const std::string& item, char stocked, double q, double c, float ratio = 1) {
    POLine l;
    l.Item = item;
    l.Stocked = stocked;
    l.QuantityOrdered = q;
    l.UnitCost = c;
    l.Ratio = ratio;
    return l;
  }

  // Must stay declared before po_, which is constructed from it and is destroyed first.
  runtime::RunTimeShareBlock rt_;
  POState po_{rt_};
};

TEST_F(POEntryOnTheDemoCompany, ANewOrderHasKeyOneOnlyUntilItsFirstSave) {
  AutomaticNumber n;
  ASSERT_EQ(TakeAutomaticNumber(po_, n), NumberOutcome::kTaken);
  EXPECT_EQ(n.number, 1008);
  EXPECT_EQ(n.warning, "");
  EXPECT_EQ(NextNumber(), 1009);

  // The demo company may already hold orders under these keys, so the test checks the change in
  // the counts, not their absolute values.
  const auto acme_before = Keys(po_slot::kHeaders, 2, "ACME01").size();
  const auto new_before = Keys(po_slot::kHeaders, 3, "N").size();
  std::int32_t at = 0;
  ASSERT_EQ(ReserveOrderNumber(po_, OrderNumberText(n.number), at), 0);
  // Key 1 holds the number right-aligned in six characters, hence the two leading blanks.
  EXPECT_EQ(Keys(po_slot::kHeaders, 1, "  1008"), std::vector<std::string>{"  1008"});
  EXPECT_EQ(Keys(po_slot::kHeaders, 2, "ACME01").size(), acme_before);
  EXPECT_EQ(Keys(po_slot::kHeaders, 3, "N").size(), new_before);
  // The placeholder is a new order's header: real zero amounts, no dates.
  POHeader h = Header("1008");
  EXPECT_EQ(h.Status, 'N');
  EXPECT_EQ(h.CreatedBy, 'R');
  EXPECT_EQ(h.AmountOrdered, 0);
  EXPECT_EQ(h.ReceiveBy, kNoDate);
  // Reserving a number that is already stored gives 125; any other result becomes empty text here
  // and fails the comparison.
  EXPECT_EQ(std::string(ReserveOrderNumber(po_, "1008", at) == 125 ? "005" : ""), "005");

  h.VendorId = "ACME01";
  h.ReceiveBy = *runtime::DateFromText("04/01/26");
  ASSERT_EQ(SaveOrderHeader(po_, h, at, true), 0);
  EXPECT_EQ(Keys(po_slot::kHeaders, 2, "ACME01").size(), acme_before + 1);
  EXPECT_EQ(Keys(po_slot::kHeaders, 3, "N").size(), new_before + 1);
  const POHeader saved = Header("1008");
  EXPECT_EQ(saved.VendorId, "ACME01");
  // The test set ReceiveBy alone: the first save must carry that date into FirstReceiveBy as well.
  EXPECT_EQ(saved.FirstReceiveBy, *runtime::DateFromText("04/01/26"));
  EXPECT_EQ(saved.ConfirmTo, runtime::PaddedText("Purchasing Department", 30));
  EXPECT_EQ(saved.CostDescriptions[0], "FREIGHT   ");
}

// A number goes back when the counter still stands just after it: 1008 taken, counter 1009, back
// to 1008. The header record's key is removed in either case.
TEST_F(POEntryOnTheDemoCompany, AnAbandonedNumberGoesBackUnlessTheNextWasTaken) {
  AutomaticNumber n;
  std::int32_t at = 0;
  ASSERT_EQ(TakeAutomaticNumber(po_, n), NumberOutcome::kTaken);
  ASSERT_EQ(ReserveOrderNumber(po_, OrderNumberText(n.number), at), 0);
  ASSERT_TRUE(AbandonNewOrder(po_, OrderNumberText(n.number), at, true, kNoRetry));
  EXPECT_EQ(NextNumber(), 1008);
  EXPECT_TRUE(Keys(po_slot::kHeaders, 1, "  1008").empty());

  // Another terminal takes 1009 while 1008 is open: 1008 stays used.
  ASSERT_EQ(TakeAutomaticNumber(po_, n), NumberOutcome::kTaken);
  ASSERT_EQ(ReserveOrderNumber(po_, "1008", at), 0);
  AutomaticNumber other;
  ASSERT_EQ(TakeAutomaticNumber(po_, other), NumberOutcome::kTaken);
  EXPECT_EQ(other.number, 1009);
  ASSERT_TRUE(AbandonNewOrder(po_, "1008", at, true, kNoRetry));
  // The counter was already at 1010 because 1009 is in use; setting it back to 1008 would hand out
  // 1009 a second time.
  EXPECT_EQ(NextNumber(), 1010);
  EXPECT_TRUE(Keys(po_slot::kHeaders, 1, "  1008").empty());
}

TEST_F(POEntryOnTheDemoCompany, LinesMoveTheOrderTheVendorAndTheItem) {
  POHeader h;
  const std::int32_t at = NewOrder("1008", "ACME01", h);
  const double vendor = VendorOnOrder("ACME01");
  const float hammer = ItemOnOrder("PHDWHAMMER-16OZ");
  ASSERT_EQ(AddOrderLine(po_, h, at, Line("PHDWHAMMER-16OZ", 'Y', 3, 1.005), kNoRetry), 0);
  ASSERT_EQ(AddOrderLine(po_, h, at, Line("POFFCHAIR-MAT", 'N', 2, 25.00), kNoRetry), 0);
  // Key 1 of a line is the order number and the state letter, "O" here, so the lines of one order
  // share the same key text.
  EXPECT_EQ(Keys(po_slot::kLines, 1, "  1008"), (std::vector<std::string>{"  1008O", "  1008O"}));
  const POHeader back = Header("1008");
  // 3 at 1.005 is 3.015. The header takes the line as 3.01, in whole cents, while the vendor's
  // total below takes the unrounded product: 53.01 against 53.015.
  EXPECT_DOUBLE_EQ(back.AmountOrdered, 3.01 + 50.00);
  EXPECT_EQ(back.AmountBackOrdered, 0);
  EXPECT_DOUBLE_EQ(VendorOnOrder("ACME01"), vendor + 3 * 1.005 + 50.00);
  // The hammer is a stocked line, so its 3 units are added to the item's quantity on order.
  EXPECT_FLOAT_EQ(ItemOnOrder("PHDWHAMMER-16OZ"), hammer + 3);
  EXPECT_EQ(Keys(po_slot::kLines, 3, "POFFCHAIR-MAT"), std::vector<std::string>{"POFFCHAIR-MAT"});
}

TEST_F(POEntryOnTheDemoCompany, ALineOnAPrintedOrderMarksItModifiedAndMovesKeyThree) {
  std::int32_t at = 0;
  std::optional<POHeader> h = FindOrder(po_, "1002", at);
  ASSERT_TRUE(h);
  ASSERT_EQ(h->PrintMark, 'P');
  // Key 3 of the headers begins with the status. One more "M" together with one fewer "N" shows
  // that the entry was moved, not added beside the old one.
  const auto modified = Keys(po_slot::kHeaders, 3, "M").size();
  const auto fresh = Keys(po_slot::kHeaders, 3, "N").size();
  ASSERT_EQ(AddOrderLine(po_, *h, at, Line("PELEBULB-60W", 'Y', 4, 2.40), kNoRetry), 0);
  const POHeader back = Header("1002");
  EXPECT_EQ(back.Status, 'M');
  EXPECT_EQ(back.PrintMark, 'N');
  EXPECT_EQ(Keys(po_slot::kHeaders, 3, "M").size(), modified + 1);
  EXPECT_EQ(Keys(po_slot::kHeaders, 3, "N").size(), fresh - 1);
  const POLine line = DecodePOLine(Record(po_slot::kLines, "  1002O"));
  EXPECT_EQ(line.State, 'O');
}

// A second terminal as a child process with its own open file set: it
// holds the options record, then the vendor, each until told to let go.
TEST_F(POEntryOnTheDemoCompany, TwoTerminalsGetDifferentNumbersAndBothCountOnTheVendor) {
  // The processes take turns by single bytes: the child reports on to_parent that it holds a
  // record, and the parent answers on to_child to let it go on. The blocking reads set the order;
  // the letters themselves are not checked.
  int to_child[2], to_parent[2];
  ASSERT_EQ(pipe(to_child), 0);
  ASSERT_EQ(pipe(to_parent), 0);
  const pid_t child = fork();
  // The child opens its own file set and leaves rt_ and po_ alone. It ends with _exit on every
  // path, so it does not run on into the parent's checks and teardown; the codes 90 to 94 tell
  // which step failed.
  if (child == 0) {
    runtime::RunTimeShareBlock rt;
    POState po(rt);
    if (!suite_test::OpenPOEntryFiles(dir_, po).empty()) _exit(90);
    // Finds the record, locks it under `group`, and only then reports to the parent. The lock
    // lasts until the parent's byte arrives.
    auto hold = [&](int slot, const std::string& key, int group) {
      runtime::FileSlotEntry& s = rt.Files.slots[static_cast<std::size_t>(slot)];
      rt.Files.FileSlot = static_cast<std::int16_t>(slot);
      s.SlotKeyNumber = 1;
      s.SlotKey = key;
      rt.Files.IsamOpCode = 1;
      runtime::IsamOperation(rt);
      if (rt.StatusWord != 0 || !runtime::RecordInUseCheck(rt, group)) _exit(91);
      char c = 'h';
      if (write(to_parent[1], &c, 1) != 1 || read(to_child[0], &c, 1) != 1) _exit(92);
      runtime::ReleaseLockGroup(rt, group);
    };
    hold(po_slot::kOptions, "PO", po_lock::kOrder);
    hold(po_slot::kVendors, "ACME01", po_lock::kVendor);
    // Its own order line for the same vendor, after the parent's.
    char c = 0;
    if (read(to_child[0], &c, 1) != 1) _exit(93);
    std::int32_t at = 0;
    // Runs without retry, so the parent must have released the vendor before it sends the byte
    // that starts this step; otherwise the child ends with 94.
    std::optional<POHeader> h = FindOrder(po, "1001", at);
    if (!h || AddOrderLine(po, *h, at, Line("POFFSTAPLER", 'N', 1, 10.00), kNoRetry) != 0) _exit(94);
    runtime::CloseFiles(rt);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(to_parent[0], &c, 1), 1);
  AutomaticNumber n;
  // The child holds the options record, so no number is given out and the counter stays at 1008.
  EXPECT_EQ(TakeAutomaticNumber(po_, n), NumberOutcome::kInUse);
  EXPECT_EQ(NextNumber(), 1008);
  // The child releases the options record before it locks the vendor, so when its next byte
  // arrives the numbering is free again.
  ASSERT_EQ(write(to_child[1], "g", 1), 1);
  ASSERT_EQ(read(to_parent[0], &c, 1), 1);  // now the child holds the vendor
  ASSERT_EQ(TakeAutomaticNumber(po_, n), NumberOutcome::kTaken);
  EXPECT_EQ(n.number, 1008);

  POHeader h;
  // The order is saved while the child holds ACME01: saving a header does not need the vendor's
  // lock, adding a line does.
  const std::int32_t at = NewOrder("1008", "ACME01", h);
  const double vendor = VendorOnOrder("ACME01");
  // Refused and not retried: nothing written.
  EXPECT_EQ(AddOrderLine(po_, h, at, Line("POFFCHAIR-MAT", 'N', 2, 25.00), kNoRetry), 5);
  EXPECT_TRUE(Keys(po_slot::kLines, 1, "  1008").empty());
  EXPECT_DOUBLE_EQ(VendorOnOrder("ACME01"), vendor);
  // Retried once the other terminal lets go.
  int asked = 0;
  // The first call tells the child to release the vendor; later calls do not write again. Each
  // waits 20 ms, and the 200th answers false, so a lock that stays ends the attempt after about
  // four seconds.
  const LockRetry retry = [&](std::string_view) {
    if (asked++ == 0 && write(to_child[1], "g", 1) != 1) return false;
    usleep(20000);
    return asked < 200;
  };
  ASSERT_EQ(AddOrderLine(po_, h, at, Line("POFFCHAIR-MAT", 'N', 2, 25.00), retry), 0);
  // Shows that the line really met the lock first and did not go through at once.
  EXPECT_GE(asked, 1);
  // The vendor stays held until the next vendor field, as PO entry does.
  runtime::ReleaseLockGroup(rt_, po_lock::kVendor);
  ASSERT_EQ(write(to_child[1], "a", 1), 1);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // `vendor` was read before both postings, and the child has ended by now. A total higher by 2 x
  // 25.00 and 1 x 10.00 shows that neither terminal overwrote the other's amount.
  EXPECT_DOUBLE_EQ(VendorOnOrder("ACME01"), vendor + 50.00 + 10.00);
}

// An item another terminal holds: the line of order 1001 that orders it
// can neither be changed nor deleted (nothing is written), and once the
// other terminal lets go the deletion goes through.
TEST_F(POEntryOnTheDemoCompany, ALineWhoseItemAnotherTerminalHoldsIsNeitherEditedNorDeleted) {
  int to_child[2], to_parent[2];
  ASSERT_EQ(pipe(to_child), 0);
  ASSERT_EQ(pipe(to_parent), 0);
  const pid_t child = fork();
  if (child == 0) {
    runtime::RunTimeShareBlock rt;
    POState po(rt);
    if (!suite_test::OpenPOEntryFiles(dir_, po).empty()) _exit(90);
    // The child locks just the item. The vendor and the order stay free, so the refusals below
    // come from the item's lock.
    runtime::FileSlotEntry& s = rt.Files.slots[po_slot::kItems];
    rt.Files.FileSlot = po_slot::kItems;
    s.SlotKeyNumber = 1;
    s.SlotKey = runtime::PaddedText("PHDWHAMMER-16OZ", 19);
    rt.Files.IsamOpCode = 1;
    runtime::IsamOperation(rt);
    if (rt.StatusWord != 0 || !runtime::RecordInUseCheck(rt, po_lock::kItem)) _exit(91);
    char c = 'h';
    if (write(to_parent[1], &c, 1) != 1 || read(to_child[0], &c, 1) != 1) _exit(92);
    runtime::CloseFiles(rt);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(to_parent[0], &c, 1), 1);
  std::int32_t at = 0;
  std::optional<POHeader> h = FindOrder(po_, "1001", at);
  ASSERT_TRUE(h);
  const std::vector<std::int32_t> lines = OrderLinePositions(po_, "1001");
  ASSERT_EQ(lines.size(), 3u);
  const std::optional<POLine> hammers = ReadOrderLine(po_, lines[0]);
  ASSERT_TRUE(hammers);
  // The test relies on the hammers being the first line of demo order 1001; this stops it if the
  // demo data is arranged differently.
  ASSERT_EQ(hammers->Item, runtime::PaddedText("PHDWHAMMER-16OZ", 19));
  const double vendor = VendorOnOrder("ACME01");
  const float on_order = ItemOnOrder("PHDWHAMMER-16OZ");
  POLine more = *hammers;
  more.QuantityOrdered = 9;
  // Both calls return 5. The checks that follow cover the line, the vendor, the item and the
  // header, because a posting refused halfway could have changed one without the others.
  EXPECT_EQ(EditOrderLine(po_, *h, at, lines[0], more, kNoRetry), 5);
  EXPECT_EQ(DeleteOrderLine(po_, *h, at, lines[0], kNoRetry), 5);
  EXPECT_EQ(OrderLinePositions(po_, "1001").size(), 3u);
  EXPECT_EQ(ReadOrderLine(po_, lines[0])->QuantityOrdered, hammers->QuantityOrdered);
  EXPECT_DOUBLE_EQ(VendorOnOrder("ACME01"), vendor);
  EXPECT_FLOAT_EQ(ItemOnOrder("PHDWHAMMER-16OZ"), on_order);
  EXPECT_DOUBLE_EQ(Header("1001").AmountOrdered, h->AmountOrdered);

  ASSERT_EQ(write(to_child[1], "g", 1), 1);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  runtime::ReleaseLockGroup(rt_, po_lock::kVendor);
  ASSERT_EQ(DeleteOrderLine(po_, *h, at, lines[0], kNoRetry), 0);
  EXPECT_EQ(OrderLinePositions(po_, "1001").size(), 2u);
  // The deletion takes 6 units back, but the quantity on order stops at zero: 10 becomes 4, and 4
  // becomes 0, not -2.
  EXPECT_FLOAT_EQ(ItemOnOrder("PHDWHAMMER-16OZ"), std::max(0.0f, on_order - 6));
}


// REBUILD.EXE run on `file`; its exit status.
int RunRebuild(const fs::path& file) {
  // Returns REBUILD's own status, 98 if its output could not be redirected, 99 if the program
  // could not be started, and -1 if it was ended by a signal.
  const pid_t pid = fork();
  if (pid == 0) {
    const std::string program = std::string(SUITE_BIN_DIR) + "/REBUILD.EXE";
    if (!freopen("/dev/null", "w", stdout)) _exit(98);
    execl(program.c_str(), "REBUILD.EXE", file.c_str(), static_cast<char*>(nullptr));
    _exit(99);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Entry's writes of every kind (a saved order with lines, a line deleted,
// a cancel with its copies, a close, and a number taken but not yet saved)
// leave the order files indexed exactly as REBUILD indexes their records.
TEST_F(POEntryOnTheDemoCompany, ARebuildOfTheOrderFilesFindsWhatEntryWrote) {
  POHeader h;
  const std::int32_t at = NewOrder("1008", "ACME01", h);
  ASSERT_EQ(AddOrderLine(po_, h, at, Line("PHDWHAMMER-16OZ", 'Y', 3, 1.005), kNoRetry), 0);
  ASSERT_EQ(AddOrderLine(po_, h, at, Line("POFFCHAIR-MAT", 'N', 2, 25.00), kNoRetry), 0);
  // A posting leaves the vendor held, so it is released after each one before the test goes on to
  // an order that may have another vendor.
  runtime::ReleaseLockGroup(rt_, po_lock::kVendor);
  std::int32_t at2 = 0;
  std::optional<POHeader> printed = FindOrder(po_, "1002", at2);
  ASSERT_TRUE(printed);
  ASSERT_EQ(DeleteOrderLine(po_, *printed, at2, OrderLinePositions(po_, "1002")[0], kNoRetry), 0);
  runtime::ReleaseLockGroup(rt_, po_lock::kVendor);
  std::int32_t at1 = 0;
  std::optional<POHeader> cancelled = FindOrder(po_, "1001", at1);
  ASSERT_TRUE(cancelled);
  ASSERT_EQ(CancelOrder(po_, *cancelled, at1, kNoRetry), 0);
  runtime::ReleaseLockGroup(rt_, po_lock::kVendor);
  // Order 1002 is read again because deleting its line changed the stored header, and the close
  // must start from that state.
  printed = FindOrder(po_, "1002", at2);
  ASSERT_EQ(CloseOrder(po_, *printed, at2, kNoRetry), 0);
  runtime::ReleaseLockGroup(rt_, po_lock::kVendor);
  std::int32_t unsaved = 0;
  ASSERT_EQ(ReserveOrderNumber(po_, "1009", unsaved), 0);
  // The files are closed before their keys are read from disk and REBUILD works on them. The
  // invariants are checked first, on what entry itself wrote, since a rebuild could put wrong keys
  // right.
  runtime::CloseFiles(rt_);
  EXPECT_EQ(suite_test::PurchasingInvariantProblems(dir_), "");

  for (const char* name : {"POHEADER.D01", "POLINE.D01"}) {
    const fs::path file = dir_ / "CO01/PO" / name;
    const int keys = 3;
    std::vector<std::vector<std::pair<std::string, std::int64_t>>> written;
    // Each entry pairs a key with its record position, so the comparison after the rebuild also
    // finds a key that points to the wrong record, or equal keys in another order.
    for (int k = 1; k <= keys; ++k) written.push_back(suite_test::KeyEntries(file, k));
    // Without this, two empty indexes would compare as equal and prove nothing.
    ASSERT_FALSE(written[0].empty()) << name;
    ASSERT_EQ(RunRebuild(file), 0) << name;
    for (int k = 1; k <= keys; ++k)
      EXPECT_EQ(suite_test::KeyEntries(file, k), written[static_cast<std::size_t>(k - 1)]) << name << " key " << k;
  }
  // The number taken but not saved is there under key 1 only.
  const fs::path headers = dir_ / "CO01/PO/POHEADER.D01";
  const auto by_number = suite_test::KeyEntries(headers, 1);
  EXPECT_TRUE(std::any_of(by_number.begin(), by_number.end(), [](const auto& e) { return e.first == "  1009"; }));
  // The unsaved order has no vendor yet, so an entry for it under key 2 would show as six blanks.
  for (const auto& entry : suite_test::KeyEntries(headers, 2)) EXPECT_NE(entry.first, "      ");
}

}  // namespace
