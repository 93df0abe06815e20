/*
 * Checks the sorting of price breaks directly, and the data screen by typing scripted keys into a
 * headless console. The screen tests share an item and a module prefix of "PO", so they see the
 * shorter field range and the closing notice of programs outside the inventory module. Where the
 * screen returns, the record, the change flag and the keys are compared. Where the script runs out
 * in the middle, the screen runs in a child process and its snapshots are searched.
 */
#include "shared/inposdat.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "runtime/hand_over.h"
#include "runtime/screen_test_util.h"

namespace shared {
namespace {

// The first case also shows that zeros keep their order: their prices 8 and 6 come out as 8, then
// 6. The failure text names a case by its first quantity, which differs in all four.
TEST(SortPriceBreaks, PositiveQuantitiesAscendingThenTheZerosPricesMovingAlong) {
  struct Case {
    std::array<double, 5> quantities, prices;
    std::array<double, 5> want_quantities, want_prices;
  } cases[] = {
      {{10, 0, 5, 0, 1}, {9, 8, 7, 6, 5}, {1, 5, 10, 0, 0}, {5, 7, 9, 8, 6}},
      {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
      {{0, 0, 0, 0, 7}, {1, 2, 3, 4, 5}, {7, 0, 0, 0, 0}, {5, 1, 2, 3, 4}},
      {{5, 4, 3, 2, 1}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}},
  };
  for (const Case& c : cases) {
    SupplementalItem s;
    for (std::size_t k = 0; k < 5; ++k) s.Breaks[k] = {c.quantities[k], c.prices[k]};
    SortPriceBreaks(s);
    for (std::size_t k = 0; k < 5; ++k) {
      EXPECT_EQ(s.Breaks[k].Quantity, c.want_quantities[k]) << "break " << k + 1 << " of " << c.quantities[0];
      EXPECT_EQ(s.Breaks[k].Price, c.want_prices[k]) << "break " << k + 1 << " of " << c.quantities[0];
    }
  }
}

class PointOfSaleScreenTest : public runtime::testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    item_.ItemType = 'P';
    item_.Department = "HDW";
    item_.ItemNumber = "WIDGET";
    item_.Description = "BLUE WIDGET";
    runtime::HandOverPut(rt.HandOver, runtime::handover::kModulePrefix, "PO");
  }
  // Runs `f` in a child on `keys` (and the Escape and F10 keys of a used-up
  // script) and returns the snapshots: the screen when the keys ran out.
  std::string ScreenWhenKeysRunOut(const std::string& keys, const std::function<void()>& f) {
    // Whatever f changes in the child, such as the record, is lost to the parent, so only the
    // snapshots can be checked. _exit ends the child without running the exit handlers inherited
    // from the test program.
    const pid_t pid = fork();
    if (pid == 0) {
      Start(keys);
      f();
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "the screen ended cleanly";
    return Snapshots();
  }
  ItemMaster item_;
};

TEST_F(PointOfSaleScreenTest, ANewRecordIsEditedFromTheSubClassAndItsBreaksSorted) {
  // Two Enters pass fields 3 and 4, then 10 and 3 fill the first break and two Enters skip the
  // second. The -1 is refused, the next Enter closes the message, and 5 and 2 fill the third
  // break. After F10, one Enter accepts and the last closes the notice.
  Start("{Enter}{Enter}10{Enter}3{Enter}{Enter}{Enter}-1{Enter}{Enter}5{Enter}2{Enter}{F10}{Enter}{Enter}");
  std::string sup;
  std::int16_t changed = 0;
  PointOfSaleItemData(rt, 5, EncodeItemMaster(item_), sup, -1, -1, kPosEdit, changed);
  EXPECT_EQ(changed, -1);
  EXPECT_EQ(rt.InputKeyCode, 0);
  const SupplementalItem s = DecodeSupplementalItem(sup);
  EXPECT_EQ(s.ItemKey, "PHDWWIDGET         ");
  EXPECT_EQ(s.Breaks[0].Quantity, 5);
  EXPECT_EQ(s.Breaks[0].Price, 2);
  EXPECT_EQ(s.Breaks[1].Quantity, 10);
  EXPECT_EQ(s.Breaks[1].Price, 3);
  for (std::size_t k = 2; k < 5; ++k) EXPECT_EQ(s.Breaks[k].Quantity, 0);
  // Starting from a std::string makes the plus signs join characters instead of adding their
  // codes.
  EXPECT_EQ(std::string(1, s.CityTax) + s.CountyTax + s.StateTax, "000");
}

TEST_F(PointOfSaleScreenTest, F8LeavesWithTheKeyAndNoRecord) {
  Start("{F8}");
  // Not a valid record, but new_record is -1, so it is never decoded and must simply come back as
  // it was.
  std::string sup = "untouched";
  std::int16_t changed = 0;
  PointOfSaleItemData(rt, 5, EncodeItemMaster(item_), sup, -1, -1, kPosEdit, changed);
  EXPECT_EQ(rt.LastKey, console::key::function_key(8));
  EXPECT_EQ(rt.InputKeyCode, 2);
  EXPECT_EQ(sup, "untouched");
  EXPECT_EQ(changed, 0);
}

TEST_F(PointOfSaleScreenTest, AComponentFlagNItemHasNoPointOfSaleData) {
  item_.ComponentItem = 'N';
  Start("");
  std::string sup;
  std::int16_t changed = 0;
  PointOfSaleItemData(rt, 5, EncodeItemMaster(item_), sup, -1, -1, kPosEdit, changed);
  EXPECT_EQ(sup, "");
  EXPECT_EQ(changed, 0);
}

TEST_F(PointOfSaleScreenTest, OutsideTheInventoryModuleF2OnACategoryCannotReadTheStore) {
  // Field 3 to field 15, the first category, then F2.
  std::string keys;
  // Twelve Enters, one for each of the fields 3 to 14.
  for (int k = 3; k < 15; ++k) keys += "{Enter}";
  const std::string snap = ScreenWhenKeysRunOut(keys + "{F2}", [&] {
    std::string sup;
    std::int16_t changed = 0;
    PointOfSaleItemData(rt, 5, EncodeItemMaster(item_), sup, -1, -1, kPosEdit, changed);
  });
  EXPECT_NE(snap.find("Error reading Point of Sale Store file."), std::string::npos);
  EXPECT_NE(snap.find("POINT-OF-SALE INFORMATION"), std::string::npos);
}

TEST_F(PointOfSaleScreenTest, AfterEditingFromPOEntryThePleaseNoteWindowIsShown) {
  // No key is left to close the notice, so it is still on show when the script ends.
  const std::string snap = ScreenWhenKeysRunOut("{F10}{Enter}", [&] {
    std::string sup;
    std::int16_t changed = 0;
    PointOfSaleItemData(rt, 5, EncodeItemMaster(item_), sup, -1, -1, kPosEdit, changed);
  });
  EXPECT_NE(snap.find("PLEASE NOTE"), std::string::npos);
  EXPECT_NE(snap.find("Maintain Items program."), std::string::npos);
}

}  // namespace
}  // namespace shared
