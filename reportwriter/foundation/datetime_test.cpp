/*
 * Checks the date and time conversions against the C++20 chrono calendar and against tables of
 * worked cases. Small helpers wrap numbers in amounts, so the tests can compare plain longs.
 * Output buffers are often filled with '#' beforehand, which exposes both missing writes and
 * writes beyond the expected text. Tests that change process-wide state, the configured settings
 * or the clock source, put it back so that later tests start from the same point.
 */
#include "reportwriter/foundation/datetime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace std::chrono;

// Also used for times of day, which travel in the same type.
amount day(long n) {
  amount a;
  amount_from_long(static_cast<std::int32_t>(n), a);
  return a;
}

// The output starts at -99, a value none of the tables expects, so a conversion that returned
// without writing would be noticed.
long day_number(int month, int d, int year) {
  amount out;
  amount_from_long(-99, out);
  date_to_day_number(month, d, year, out);
  return amount_to_long(out);
}

// Gives an independent count to test against: chrono does the calendar work, and 31 December 1899
// is day 0, which makes 1 January 1900 day 1.
long days_since_1899_12_31(const year_month_day& date) {
  return (sys_days{date} - sys_days{1899y / December / 31}).count();
}

// Goes both ways for each of about 73,000 days, so an error at a month end or in a leap year
// cannot hide between samples. ASSERT stops at the first mismatch instead of reporting thousands.
TEST(DayNumbers, EveryDayOf1900To2099AgreesWithTheCalendar) {
  const sys_days first{1900y / January / 1};
  const sys_days last{2099y / December / 31};
  for (sys_days d = first; d <= last; d += days{1}) {
    const year_month_day ymd{d};
    const int y = static_cast<int>(ymd.year());
    const int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
    const int dd = static_cast<int>(static_cast<unsigned>(ymd.day()));
    const long expected = days_since_1899_12_31(ymd);

    ASSERT_EQ(expected, day_number(m, dd, y)) << y << "-" << m << "-" << dd;
    // These hundred years are the century window, where the last two digits identify one year:
    // 1950 is passed as 50, 2000 as 0 and 2049 as 49.
    if (y >= 1950 && y <= 2049) {
      ASSERT_EQ(expected, day_number(m, dd, y % 100)) << "two-digit year " << y;
    }
    int month = 0, day_of_month = 0, year = 0;
    day_number_to_date(day(expected), month, day_of_month, year);
    ASSERT_EQ(y, year) << expected;
    ASSERT_EQ(m, month) << expected;
    ASSERT_EQ(dd, day_of_month) << expected;
  }
}

// Spreadsheet date serials count a 29 February 1900 that never was: they equal
// our day numbers up to 28 February 1900 and are one higher from 1 March 1900.
TEST(DayNumbers, SpreadsheetSerialsAreOneHigherFromMarch1900) {
  // From March 1900 the count starts at 30 December 1899, one day earlier, which supplies the
  // extra day. 1 March 1900 is therefore 61 here and 60 as a day number.
  const auto serial = [](const year_month_day& date) {
    const sys_days d{date};
    if (d < sys_days{1900y / March / 1}) return days_since_1899_12_31(date);
    return (d - sys_days{1899y / December / 30}).count();
  };
  // Samples every 97th day; the test above already covers each single day.
  for (sys_days d{1900y / January / 1}; d <= sys_days{2099y / December / 31}; d += days{97}) {
    const year_month_day ymd{d};
    const long n = day_number(static_cast<int>(static_cast<unsigned>(ymd.month())),
                              static_cast<int>(static_cast<unsigned>(ymd.day())),
                              static_cast<int>(ymd.year()));
    const long offset = d < sys_days{1900y / March / 1} ? 0 : 1;
    ASSERT_EQ(serial(ymd), n + offset);
  }
  // Known serials: 28 February 1900 is 59, 1 March 1900 is 61, 1 January
  // 2000 is 36526.
  EXPECT_EQ(59, day_number(2, 28, 1900));
  // The expectation is written as the spreadsheet serial less one, to keep the known serial
  // visible.
  EXPECT_EQ(61 - 1, day_number(3, 1, 1900));
  EXPECT_EQ(36526 - 1, day_number(1, 1, 2000));
}

TEST(DayNumbers, FixedPoints) {
  struct Case {
    int month, d, year;
    long expected;
  };
  // 29 February 1904 is 4 * 365 + 31 + 29 = 1520, with no leap day in 1900. Years 0 and 100 both
  // mean 2000 and give 36525, while 49 and 50 sit on the two sides of the window. The last row has
  // month 0 but a day, so it is not the empty date and counts as 15 January 1991.
  const Case cases[] = {
      {1, 1, 1900, 1},      {12, 31, 1900, 365},  {1, 1, 1901, 366},
      {2, 29, 1904, 1520},  {1, 1, 2000, 36525},  {0, 0, 0, 0},
      {0, 0, 1900, 0},      {1, 1, 0, 36525},     {12, 31, 99, 36525 - 1},
      {1, 1, 49, 54423},    {1, 1, 50, 18263},    {1, 1, 100, 36525},
      {13, 1, 1999, 36525}, {0, 15, 1991, 33252},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, day_number(c.month, c.d, c.year))
        << c.month << "/" << c.d << "/" << c.year;
  }
}

// The calendar the original counted by made every fourth year a leap year and
// read the year 00 as 1900; both are mended.
TEST(DayNumbers, CenturyYearsFollowTheGregorianRule) {
  // From 28 February to 1 March is 1 day in a common year and 2 in a leap year, so the difference
  // shows whether a 29 February was counted.
  EXPECT_EQ(1, day_number(3, 1, 2100) - day_number(2, 28, 2100));
  EXPECT_EQ(2, day_number(3, 1, 2000) - day_number(2, 28, 2000));
  EXPECT_EQ(1, day_number(3, 1, 1900) - day_number(2, 28, 1900));
  // Year 0 is read as 2000, so its 29 February is a real day far from March 1900.
  EXPECT_NE(day_number(3, 1, 1900), day_number(2, 29, 0));
  EXPECT_EQ(day_number(2, 29, 2000), day_number(2, 29, 0));

  int month = 0, d = 0, year = 0;
  // Tests the reverse direction at the same point: the day after 28 February 2100 must split as 1
  // March.
  day_number_to_date(day(day_number(2, 28, 2100) + 1), month, d, year);
  EXPECT_EQ(3, month);
  EXPECT_EQ(1, d);
  EXPECT_EQ(2100, year);

  struct Case {
    int year, leap;
  };
  // Years 0 and 96 are passed without widening: 0 divides by 400 and 96 by 4, which agrees with
  // 2000 and 1996.
  const Case cases[] = {{1900, 0}, {2000, 1}, {2004, 1}, {2100, 0}, {1999, 0}, {0, 1}, {96, 1}};
  for (const Case& c : cases) EXPECT_EQ(c.leap, is_leap_year(c.year)) << c.year;
}

TEST(DayNumbers, DayOfYearSplit) {
  struct Case {
    int day_of_year, year, month, d;
  };
  // Day 60 is 29 February in a leap year and 1 March otherwise. Day 366 of a common year runs over
  // into month 13, day 1.
  const Case cases[] = {
      {0, 1999, 0, 0},   {1, 1999, 1, 1},    {60, 2000, 2, 29}, {60, 1999, 3, 1},
      {60, 0, 2, 29},    {365, 1999, 12, 31}, {366, 2000, 12, 31}, {366, 1999, 13, 1},
  };
  for (const Case& c : cases) {
    int month = -1;
    // The argument is both input and output: the day of the year goes in and the day of the month
    // comes back.
    int d = c.day_of_year;
    day_of_year_to_month_day(month, d, c.year);
    EXPECT_EQ(c.month, month) << c.day_of_year << " of " << c.year;
    EXPECT_EQ(c.d, d) << c.day_of_year << " of " << c.year;
  }
}

TEST(DecodeDate, StoredDates) {
  struct Case {
    char storage;
    std::string data;
    const char* picture;
    int base;
    int month, d, year;
  };
  // Binary rows give an explicit length because their data contains NUL bytes or is not text. In
  // the last row but one, 0x07 and 0xC7 make 7 * 256 + 199 = 1991. With base 18262, a stored 1
  // becomes day 18263, which is 1 January 1950. "1231" has no year part, so its year stays 0 while
  // month and day are kept.
  const Case cases[] = {
      {'1', "12/31/91", "M2D2Y2", 0, 12, 31, 1991},
      {'1', "123191", "M2D2Y2", 0, 12, 31, 1991},      // separators are optional
      {'7', "31.12.91", "D2M2Y2", 0, 12, 31, 1991},
      {'1', "91-12-31", "y2m2d2", 0, 12, 31, 1991},    // letters in either case
      {'1', "010105", "M2D2Y2", 0, 1, 1, 2005},        // two-digit years: the window
      {'1', "010100", "M2D2Y2", 0, 1, 1, 2000},
      {'1', "010150", "M2D2Y2", 0, 1, 1, 1950},
      {'1', "01011988", "M2D2Y4", 0, 1, 1, 1988},
      {'1', "01010088", "M2D2Y4", 0, 1, 1, 1988},
      {'1', "01010099", "M2D2Y4", 0, 1, 1, 1999},
      {'1', "000000", "M2D2Y2", 0, 0, 0, 0},           // the empty date
      {'1', "      ", "M2D2Y2", 0, 0, 0, 0},
      {'1', "Dec-31-1991", "M3D2Y4", 0, 12, 31, 1991},
      {'1', "SEPTEMBER301991", "M9D2Y4", 0, 9, 30, 1991},
      {'1', "Xyz-01-1991", "M3D2Y4", 0, 1, 1, 1991},   // no month name: January
      {'1', "91365", "Y2D3M0", 0, 12, 31, 1991},       // day of the year
      {'1', "00060", "Y2D3M0", 0, 2, 29, 2000},
      {'1', "99060", "Y2D3M0", 0, 3, 1, 1999},
      {'1', "00001", "D5M0Y0", 0, 1, 1, 1900},         // day counts from the base
      {'1', "00001", "D5M0Y0", 18262, 1, 1, 1950},
      {'1', "36525", "D5M0Y0", 0, 1, 1, 2000},
      {'1', "00000", "D5M0Y0", 18262, 0, 0, 0},
      {'1', "1231", "M2D2Y0", 0, 12, 31, 0},
      {'2', std::string("\x0C\x1F\x5B", 3), "M2D2Y2", 0, 12, 31, 1991},
      {'2', std::string("\x00\x00\x00", 3), "M2D2Y2", 0, 0, 0, 0},
      {'3', std::string("\x00\x0C\x00\x1F\x07\xC7", 6), "M2D2Y4", 0, 12, 31, 1991},
      {'3', std::string("\x8E\xAD", 2), "D5M0Y0", 0, 1, 1, 2000},  // 36525
  };
  for (const Case& c : cases) {
    DateSettings settings;
    // The base travels in a local settings object, so the configured settings are not touched.
    settings.day_count_base = static_cast<std::int16_t>(c.base);
    // An exact-size copy, so that a read past the field shows under ASan.
    std::unique_ptr<char[]> data(new char[c.data.size() + 1]);
    std::memcpy(data.get(), c.data.data(), c.data.size());
    // Starting from -1 makes an output that was never assigned fail even where 0 is expected.
    int month = -1, d = -1, year = -1;
    decode_date(c.storage, data.get(), static_cast<int>(c.data.size()), c.picture, month, d,
                year, settings);
    EXPECT_EQ(c.month, month) << c.storage << " \"" << c.data << "\" " << c.picture;
    EXPECT_EQ(c.d, d) << c.storage << " \"" << c.data << "\" " << c.picture;
    EXPECT_EQ(c.year, year) << c.storage << " \"" << c.data << "\" " << c.picture;
  }
}

// Each picture asks for more bytes than the two supplied. The month check is only a basic one; a
// read beyond the block is for a memory checker such as ASan to report.
TEST(DecodeDate, NeverReadsPastTheField) {
  const struct {
    char storage;
    const char* picture;
  } cases[] = {{'1', "M2D2Y4"}, {'1', "M9D2Y4"}, {'2', "M2D2Y2"}, {'3', "M2D2Y4"}};
  for (const auto& c : cases) {
    std::unique_ptr<char[]> data(new char[2]);
    data[0] = '1';
    data[1] = '2';
    int month = -1, d = -1, year = -1;
    decode_date(c.storage, data.get(), 2, c.picture, month, d, year, DateSettings{});
    EXPECT_GE(month, 0) << c.storage << " " << c.picture;
  }
}

TEST(DateText, Pictures) {
  const long dec31_1991 = day_number(12, 31, 1991);
  struct Case {
    long n;
    const char* picture;
    char separator;
    const char* expected;
  };
  // At width 1 only the last digit survives: 12, 31 and 1991 print as 2, 1 and 1.
  const Case cases[] = {
      {dec31_1991, "M2D2Y2", '/', "12/31/91"},
      {dec31_1991, "D2M2Y4", '.', "31.12.1991"},
      {dec31_1991, "Y4M2D2", ' ', "19911231"},
      {dec31_1991, "m2d2y2", '-', "12-31-91"},
      {dec31_1991, "Y2D3M0", ' ', "91365"},
      {dec31_1991, "M0D2Y2", '/', "31/91"},          // a left-out part has no separator
      {dec31_1991, "M2D9Y2", '/', "12/91"},
      {dec31_1991, "M1D1Y1", '/', "2/1/1"},          // low digits kept
      {day_number(1, 5, 2003), "M2D2Y2", '/', "01/05/03"},
      {day_number(2, 29, 2000), "M2D2Y4", '/', "02/29/2000"},
      {dec31_1991, "X2D2Y2", '/', "##/31/91"},       // an unknown letter leaves its room
  };
  for (const Case& c : cases) {
    char out[16];
    // The filler shows which characters were left alone: the room of an unknown letter and the
    // byte right after the date.
    std::memset(out, '#', sizeof out);
    day_number_to_text(day(c.n), out, c.picture, c.separator);
    const std::size_t len = std::strlen(c.expected);
    EXPECT_EQ(c.expected, std::string(out, len)) << c.picture;
    EXPECT_EQ('#', out[len]) << c.picture << ": nothing written after the date";
  }
  // Zero means no date and negative numbers are handled alike: the whole buffer must keep its
  // filler.
  for (long n : {0L, -5L}) {
    char out[8];
    std::memset(out, '#', sizeof out);
    day_number_to_text(day(n), out, "M2D2Y2", '/');
    EXPECT_EQ("########", std::string(out, 8)) << "day number " << n << " writes nothing";
  }
}

TEST(DateText, ConfiguredOrder) {
  struct Case {
    int order;
    char separator;
    const char* picture;
    const char* text;
  };
  // Order 7 is not a known choice and falls back to month-day-year; its blank separator closes up
  // the digits.
  const Case cases[] = {
      {0, '/', "M2D2Y2", "12/31/91"},
      {1, '.', "D2M2Y2", "31.12.91"},
      {2, '-', "Y2M2D2", "91-12-31"},
      {7, ' ', "M2D2Y2", "123191"},
  };
  for (const Case& c : cases) {
    DateSettings settings;
    settings.date_order = c.order;
    settings.separator = c.separator;
    EXPECT_STREQ(c.picture, date_order_picture(settings));
    // Zero-filled because the function adds no terminator, and the comparison below needs one.
    char out[12] = {};
    day_number_to_configured_text(day(day_number(12, 31, 1991)), out, settings);
    EXPECT_STREQ(c.text, out);
  }
  // This reference reaches the process-wide settings used by the default arguments. The check uses
  // EXPECT, which continues after a failure, so the saved copy is restored either way.
  DateSettings& configured = configured_date_settings();
  const DateSettings saved = configured;
  configured.date_order = 2;
  EXPECT_STREQ("Y2M2D2", date_order_picture());
  configured = saved;
}

TEST(DateText, MonthNames) {
  // The length is given explicitly, so the trailing blanks take part in the comparison.
  EXPECT_EQ("January  ", std::string(month_name(1), 9));
  EXPECT_EQ("September", std::string(month_name(9), 9));
  EXPECT_EQ("December ", std::string(month_name(12), 9));
}

TEST(TimeText, TwelveHourClock) {
  struct Case {
    long t;
    const char* expected;
  };
  // Covers both sides of each change: 0 and 30 show hour 12 with A, 100 is the first to show 1,
  // 1159 and 1200 switch the suffix, and 1259 and 1300 mark where 12 hours come off.
  const Case cases[] = {
      {905, " 9:05A"}, {30, "12:30A"}, {1230, "12:30P"}, {1745, " 5:45P"},
      {0, "12:00A"},   {1200, "12:00P"}, {1259, "12:59P"}, {1300, " 1:00P"},
      {2359, "11:59P"}, {100, " 1:00A"}, {1159, "11:59A"},
  };
  for (const Case& c : cases) {
    char out[8];
    std::memset(out, '#', sizeof out);
    time_value_to_text(day(c.t), out);
    EXPECT_EQ(c.expected, std::string(out, 6)) << c.t;
    EXPECT_EQ('#', out[6]);
  }
}

class ClockTest : public ::testing::Test {
 protected:
  // Runs after a failed assertion too. Without it the installed lambda would outlive the loop
  // variable it refers to, and later tests would call it.
  void TearDown() override { set_clock_source(nullptr); }
};

TEST_F(ClockTest, TodayAndNowReadTheInjectedClock) {
  struct Case {
    ClockReading now;
    const char* date;
    const char* time;
  };
  const Case cases[] = {
      {{2024, 2, 29, 13, 5, 9}, "022924", "130509"},
      {{2000, 1, 1, 0, 0, 0}, "010100", "000000"},
      {{1999, 12, 31, 23, 59, 59}, "123199", "235959"},
  };
  for (const Case& c : cases) {
    // Captures the current case by reference, which is valid because both calls happen within this
    // pass and the next pass installs a new function.
    set_clock_source([&] { return c.now; });
    char date[8];
    char time[8];
    std::memset(date, '#', sizeof date);
    std::memset(time, '#', sizeof time);
    today_mmddyy(date);
    now_hhmmss(time);
    EXPECT_STREQ(c.date, date);
    EXPECT_STREQ(c.time, time);
  }
}

TEST_F(ClockTest, SystemClockIsTheDefault) {
  set_clock_source(nullptr);
  // Real time cannot be predicted, so only ranges are checked, along with a year close to UTC's.
  const ClockReading now = read_clock();
  const year_month_day utc{floor<days>(system_clock::now())};
  // Local time may be a day either side of UTC.
  EXPECT_LE(std::abs(now.year - static_cast<int>(utc.year())), 1);
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
  EXPECT_GE(now.hour, 0);
  EXPECT_LE(now.hour, 23);
}

TEST(TokenToDateValue, StoresTheDayNumberAndLooksTheLiteralUp) {
  DateSettings settings;
  // Day comes first, so "010203" is 1 February 2003. Its lookup result of -10 shows that a failed
  // lookup is passed back unchanged.
  settings.date_order = 1;
  struct Case {
    const char* token;
    long expected;
    int lookup_result;
  };
  const Case cases[] = {
      {"311291", day_number(12, 31, 1991), 1},
      {"31/12/91", day_number(12, 31, 1991), 1},
      {"290200", day_number(2, 29, 2000), 1},
      {"010203", day_number(2, 1, 2003), -10},
      // A four-digit year between separators is read whole.
      {"29/02/2000", day_number(2, 29, 2000), 1},
      {"31.12.1991", day_number(12, 31, 1991), 1},
  };
  for (const Case& c : cases) {
    std::int16_t data_type = 0;
    amount value;
    amount_from_int(0, value);
    int calls = 0;
    long value_seen = -1;
    // The lookup records what value holds at the moment it is called, which proves the day number
    // was stored beforehand and not merely by the time the function returned.
    const int result = token_to_date_value(
        c.token, data_type, value,
        [&] {
          ++calls;
          value_seen = amount_to_long(value);
          return c.lookup_result;
        },
        settings);
    EXPECT_EQ(c.lookup_result, result) << c.token;
    EXPECT_EQ(8, data_type) << c.token;
    EXPECT_EQ(1, calls) << c.token;
    EXPECT_EQ(c.expected, value_seen) << c.token << ": looked up by its day number";
  }
  // Days that are not in the calendar are refused before any lookup; all
  // zeros stays the "no date" value.
  for (const char* token : {"311391", "32/01/91", "31/04/91", "29/02/01", "00/12/91"}) {
    std::int16_t data_type = 0;
    amount value;
    int calls = 0;
    // The tokens have, in order, month 13, day 32, 31 April, 29 February 2001 and day 0 in
    // December. The lookup would return 1, so a call that slipped through would fail this
    // comparison as well as the count.
    EXPECT_EQ(token_to_date_value(token, data_type, value, [&] { return ++calls; }, settings),
              kNotACalendarDate)
        << token;
    EXPECT_EQ(calls, 0) << token;
  }
  std::int16_t data_type = 0;
  amount value;
  // All zeros passes the calendar check as the empty date, so the lookup does run and value
  // becomes 0.
  EXPECT_EQ(token_to_date_value("000000", data_type, value, [] { return 1; }, settings), 1);
  EXPECT_EQ(amount_to_long(value), 0);
}

}  // namespace
