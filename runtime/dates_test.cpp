/*
 * Compares the date routines with the C++ calendar library, which serves as an independent
 * reference. One test walks through all 16-bit day numbers in both directions, another through
 * every two-digit year with months and days beyond both ends of their ranges. Fixed examples pin
 * the numbering itself and the texts that must be refused.
 */
#include "runtime/dates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace runtime {
namespace {

using std::chrono::day;
using std::chrono::days;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

constexpr sys_days kDayZero = sys_days{year{1950} / 1 / 1};

std::string Text(const year_month_day& ymd) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u/%02u/%02d", static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()) % 100);
  return text;
}

TEST(DatesTest, EveryDayNumberAgreesWithTheCalendar) {
  // The counter is an int because a 16-bit one could never pass 32767 and end the loop.
  for (int n = -32768; n <= 32767; ++n) {
    const auto d = static_cast<std::int16_t>(n);
    const year_month_day ymd{kDayZero + days{n}};
    const CivilDate expected{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                             static_cast<int>(static_cast<unsigned>(ymd.day()))};
    ASSERT_EQ(DayNumberToCivil(d), expected) << n;
    // The empty date's number still converts to a calendar date, but that date must not convert
    // back.
    if (n == kNoDate) {
      ASSERT_FALSE(CivilToDayNumber(expected).has_value());
    } else {
      ASSERT_EQ(CivilToDayNumber(expected), d) << n;
    }
    if (n >= 0) {
      ASSERT_EQ(DateToText(d), Text(ymd)) << n;
      ASSERT_EQ(DateFromText(Text(ymd)), d) << n;
    } else {
      ASSERT_EQ(DateToText(d), "        ") << n;
    }
  }
}

TEST(DatesTest, FixedPointsOfTheNumbering) {
  // Worked by hand, 01/01/81 is 31 years of 365 days, 11315, plus the 8 leap days from 1952 to
  // 1980, which gives 11323.
  const struct {
    const char* text;
    std::int16_t day_number;
  } cases[] = {
      {"01/01/50", 0},     {"01/01/81", 11323}, {"12/31/99", 18261},
      {"01/01/00", 18262}, {"02/29/00", 18321},  // 2000 is a leap year
      {"03/01/00", 18322}, {"02/29/96", 16860}, {"09/18/39", 32767},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateFromText(c.text), c.day_number) << c.text;
    EXPECT_EQ(DateToText(c.day_number), c.text) << c.day_number;
  }
  EXPECT_EQ(DateFromText("  01/01/81 "), 11323);
  EXPECT_EQ(DateToText(kNoDate), "        ");
}

TEST(DatesTest, EveryTwoDigitYearTextIsADateExactlyWhenTheCalendarHasIt) {
  // Two-digit years read as 1950-2049; a date after 18 September 2039 has no
  // 16-bit day number.
  const sys_days last = kDayZero + days{32767};
  for (int yy = 0; yy <= 99; ++yy) {
    // Months 0 and 13 and days 0 and 32 are included so that both sides of each limit are tried.
    for (int mm = 0; mm <= 13; ++mm) {
      for (int dd = 0; dd <= 32; ++dd) {
        char text[16];
        std::snprintf(text, sizeof text, "%02d/%02d/%02d", mm, dd, yy);
        const year_month_day ymd{year{yy >= 50 ? 1900 + yy : 2000 + yy}, month(static_cast<unsigned>(mm)),
                                 day(static_cast<unsigned>(dd))};
        // The validity test comes first, since a month of 0 or 13 has no specified day count to
        // compare.
        const bool is_date = ymd.ok() && sys_days{ymd} <= last;
        const auto n = DateFromText(text);
        ASSERT_EQ(n.has_value(), is_date) << text;
        if (is_date) {
          ASSERT_EQ(*n, (sys_days{ymd} - kDayZero).count()) << text;
        }
      }
    }
  }
}

TEST(DatesTest, TextThatIsNotADate) {
  // The last three have the right form and exist in the calendar, but read as 2049, 2045 and 2039
  // and lie past day 32767.
  for (const char* text :
       {"", "        ", "1/1/50", "01-01-50", "01/01/1950", "0a/01/50", "01/01/5", "01/01/50x", "13/01/50", "00/10/50",
        "01/32/50", "04/31/81", "02/29/50", "02/30/00", "01/01/49", "12/31/45", "09/19/39"}) {
    EXPECT_FALSE(DateFromText(text).has_value()) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace runtime
