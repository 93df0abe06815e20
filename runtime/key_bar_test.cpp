#include "runtime/key_bar.h"

#include <gtest/gtest.h>

#include "platform/console/keys.h"
#include "runtime/message_box.h"
#include "runtime/field_input.h"
#include "runtime/screen_test_util.h"

namespace runtime {
namespace {

namespace key = console::key;

TEST(KeySet, TokensOfTheProgramsKeySets) {
  const struct {
    const char* chars;
    std::vector<int> keys;
  } cases[] = {
      {"2 0*0", {key::kF1 + 1, key::kF10, key::kShiftF10}},
      {"!2  0", {key::kF1 + 1, key::kF10}},
      {"!#80", {key::kCtrlF1 + 7, key::kF10}},  // "#8": Ctrl-F8
      {" ~0 ", {key::kF10}},                    // "~" left unfilled: no key
      {"@1", {key::kAltF1}},
      {"    ", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseKeySet(c.chars).keys, c.keys) << c.chars;
  for (const char* bad : {"G", "2P", "*", "@x"}) {
    EXPECT_THROW(ParseKeySet(bad), ErrorTrap) << bad;
  }
}

TEST(KeyBar, ReadsTheLegend) {
  const std::vector<KeyBarItem> items = ParseKeyBarLegend(kStandardKeyBar);
  ASSERT_EQ(items.size(), 8u);
  EXPECT_EQ(items[0].key, key::kF1 + 1);
  EXPECT_EQ(items[0].text, "F2 - Lookup");
  EXPECT_EQ(items[5].key, key::kShiftF10);
  EXPECT_EQ(items[5].text, "Shft F10 - Home");
  EXPECT_EQ(items[7].key, key::kAltF1);
  EXPECT_EQ(items[7].text, "Alt F1-Hot Keys");
  const std::vector<KeyBarItem> plain = ParseKeyBarLegend("0 F10 - Menu ||no token");
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_EQ(plain[1].key, 0);
  EXPECT_EQ(plain[1].text, "no token");
}

TEST(KeyBar, LaysOutWhatFitsAndWhatTheKeySetAllows) {
  const std::vector<KeyBarItem> items = ParseKeyBarLegend(kStandardKeyBar);
  // All eight do not fit in 80 columns even one blank apart: the last is left out.
  const KeyBarLine all = LayOutKeyBar(items, nullptr);
  EXPECT_EQ(all.text,
            "F2 - Lookup F5 - List F6 - Add F7 - Edit F8 - Undo Shft F10 - Home F10 - Done   ");
  EXPECT_EQ(all.items.size(), 7u);
  // A field with {2 0*0} shows the keys that work there.
  const KeySet set = ParseKeySet("2 0*0");
  const KeyBarLine some = LayOutKeyBar(items, &set);
  EXPECT_EQ(some.text.substr(0, 44), "F2 - Lookup  Shft F10 - Home  F10 - Done    ");
  EXPECT_EQ(some.items, (std::vector<std::pair<int, int>>{{0, 10}, {13, 27}, {30, 39}}));
}

class KeyBarScreen : public testing::ScreenTest {};

TEST_F(KeyBarScreen, DrawnOnTheBottomRowAndFollowsTheField) {
  Start("{F2}");
  std::int16_t status = 9;
  SetKeyBar(rt, "1 F1 - Help|2 F2 - Lookup|0 F10 - Done", status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Row(25), "F1 - Help  F2 - Lookup  F10 - Done");
  EXPECT_EQ(AttrAt(25, 1), console::kAttrReverse);
  EXPECT_EQ(AttrAt(25, 10), console::kAttrNormal);
  std::string text(6, ' ');
  FieldListInput(rt, "<A{0}010106>", {&text});  // F2 is not in the set; the script then ends
  // While the field waits: F2 is not in its set; F1 (help) always works.
  EXPECT_NE(Snapshots().find("\nF1 - Help  F10 - Done\n"), std::string::npos) << Snapshots();
  EXPECT_EQ(Row(25), "F1 - Help  F2 - Lookup  F10 - Done");  // the whole bar again after input
}

}  // namespace
}  // namespace runtime
