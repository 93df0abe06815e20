#include "assets/facommon.h"

#include <gtest/gtest.h>


namespace assets {
namespace {

TEST(FaMenu, EveryItemGivesItsGroupTaskAndProgram) {
  struct Case {
    int item;
    int group, task;
    const char* program;
  } cases[] = {
      {1, 1, 1, "FAKEEP.RTM"},   {2, 1, 2, "FAKEEP.RTM"},   {3, 2, 1, "FADUTY.RTM"},   {4, 2, 2, "FADUTY.RTM"},
      {5, 2, 3, "FADUTY.RTM"},   {6, 2, 4, "FADUTY.RTM"},   {7, 3, 1, "FASUMS1.RTM"},  {8, 3, 2, "FASUMS1.RTM"},
      {9, 3, 3, "FASUMS1.RTM"},  {10, 3, 4, "FASUMS1.RTM"}, {11, 4, 5, "FASUMS2.RTM"}, {12, 4, 6, "FASUMS2.RTM"},
  };
  ASSERT_EQ(FaMenuEntries().size(), 12u);
  for (const Case& c : cases) {
    const FaMenuChoice choice = FaMenuChoiceOf(c.item, "FA");
    EXPECT_EQ(choice.group, c.group) << c.item;
    EXPECT_EQ(choice.task, c.task) << c.item;
    EXPECT_EQ(choice.program, c.program) << c.item;
    // The table the menu shows agrees with what a choice writes.
    EXPECT_EQ(FaMenuEntries()[static_cast<std::size_t>(c.item - 1)].group, c.group);
    EXPECT_EQ(FaMenuEntries()[static_cast<std::size_t>(c.item - 1)].task, c.task);
  }
}

TEST(FaMenu, SpecCountsElevenItemsWithoutQryxAndTwelveWith) {
  const std::string eleven = FaMenuSpec("{  *0}02Y070310101208002@@", 11);
  EXPECT_EQ(eleven, "{  *0}02Y07031010108800211MOQLUTDSIAY<< Fixed Assets Program Selections >");
  const std::string twelve = FaMenuSpec("{  *0}02Y070310101208002@@", 12);
  EXPECT_EQ(twelve, "{  *0}02Y07031010109800212MOQLUTDSIAY1<< Fixed Assets Program Selections >");
}

TEST(FaMenu, EntryTitleCentredInThirtySixAndTheTitleLine) {
  EXPECT_EQ(FaEntryTitle(" S - Supporting Schedules <100>"), "Supporting Schedules ");
  EXPECT_EQ(CentredEntryTitle("Supporting Schedules "), "        Supporting Schedules        ");
  EXPECT_EQ(CentredEntryTitle(std::string(40, 'x')), std::string(36, 'x'));
  EXPECT_EQ(FaTitleLine("FADUTY.RTM", "Depreciation Inquiry "),
            "[W06M0101H]FADUTY     [M0012S45M0030]Depreciation Inquiry <>");
}

}  // namespace
}  // namespace assets
