/*
 * Converts between 16-bit day numbers, calendar dates and "MM/DD/YY" text. Both directions go
 * through a long count of days from 1970, shifted by kDayZero to the programs' own day 0. Text is
 * taken apart in DateFromText, but whether the month and day exist is decided in CivilToDayNumber,
 * so dates from text and from callers obey the same rules.
 */
#include "runtime/dates.h"

#include <cstdio>

namespace runtime {

namespace {

// Days from 1 January 1970 to a date of the proleptic Gregorian calendar
// (the era-based method: 400-year eras of 146097 days, years counted from
// March so that the leap day ends the year).
long DaysFromCivil(long y, int m, int d) {
  y -= m <= 2 ? 1 : 0;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  // March counts as month 0: 1 March gives day 0 of the year, and 29 February gives (153 * 11 + 2)
  // / 5 + 28 = 365.
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

CivilDate CivilFromDays(long z) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  // Taking the leap days out first makes the division by 365 land on the right year, even on the
  // era's last day.
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return CivilDate{static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0)), m, d};
}

const long kDayZero = DaysFromCivil(1950, 1, 1);

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int TwoDigits(std::string_view s, std::size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); }

}  // namespace

CivilDate DayNumberToCivil(std::int16_t day_number) { return CivilFromDays(kDayZero + day_number); }

std::optional<std::int16_t> CivilToDayNumber(const CivilDate& date) {
  // The month is tested before DaysInMonth runs, which indexes its table with it.
  if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > DaysInMonth(date.year, date.month)) {
    return std::nullopt;
  }
  const long n = DaysFromCivil(date.year, date.month, date.day) - kDayZero;
  // The lower bound excludes -32768 itself, because that number means no date.
  if (n <= kNoDate || n > 32767) return std::nullopt;
  return static_cast<std::int16_t>(n);
}

std::string DateToText(std::int16_t day_number) {
  if (day_number < 0) return std::string(8, ' ');
  const CivilDate c = DayNumberToCivil(day_number);
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", c.month, c.day, c.year % 100);
  return text;
}

std::optional<std::int16_t> DateFromText(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  if (text.size() != 8 || text[2] != '/' || text[5] != '/') return std::nullopt;
  for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u}) {
    if (!IsDigit(text[i])) return std::nullopt;
  }
  const int yy = TwoDigits(text, 6);
  // "81" becomes 1981 and "39" becomes 2039.
  return CivilToDayNumber(CivilDate{yy >= 50 ? 1900 + yy : 2000 + yy, TwoDigits(text, 0), TwoDigits(text, 3)});
}

}  // namespace runtime
