#include "jobcost/jcpayrep.h"

#include <gtest/gtest.h>

namespace jobcost {
namespace {

// The rate a card's earnings are checked against, by shift, differential
// kind and hours type.
TEST(SupportingRate, ShiftDifferentialThenHoursTypeFactor) {
  JcOptions percent;
  percent.ShiftKind = 'P';
  percent.Shift2Differential = 10;
  percent.Shift3Differential = 15;
  percent.HoursType1Factor = 1.5;
  percent.HoursType2Factor = 2.0;
  JcOptions amount = percent;
  amount.ShiftKind = 'A';
  amount.Shift2Differential = 1.25;
  struct Case {
    const JcOptions* options;
    char shift, type;
    double want;
  } const cases[] = {
      {&percent, '1', ' ', 20.00},  // no differential on shift 1, no factor
      {&percent, '2', ' ', 22.00},  // 10 percent: 1.1 times the base
      {&percent, '3', ' ', 23.00},
      {&percent, '2', '1', 33.00},  // the factor applies after the differential
      {&percent, ' ', '2', 40.00},
      {&amount, '2', ' ', 21.25},   // an amount added
      {&amount, '2', '1', 31.875},
  };
  for (const Case& c : cases) {
    TimeDetail card;
    card.BaseRate = 20.00;
    card.Shift = c.shift;
    card.HoursType = c.type;
    EXPECT_NEAR(SupportingRate(card, *c.options), c.want, 1e-9) << c.options->ShiftKind << c.shift << c.type;
  }
}

}  // namespace
}  // namespace jobcost
