// Day numbers: the dates of the application programs.
//
// A date is a signed 16-bit count of days, day 0 being 1 January 1950, so the
// usable dates run from 01/01/50 (day 0) to 09/18/39 (day 32767, 18 September
// 2039). -32768 is the empty date. Records hold day numbers as 2-byte
// integers; the programs add whole days to them and convert with DateToText
// and DateFromText, whose text is always "MM/DD/YY". A two-digit year reads
// as 1950-2049: 50-99 are 19xx, 00-49 are 20xx.
//
// The report writer counts its days differently (day 1 = 1 January 1900) in
// its own module.

#ifndef HTA_RUNTIME_DATES_H_
#define HTA_RUNTIME_DATES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace runtime {

inline constexpr std::int16_t kNoDate = -32768;

struct CivilDate {
  int year;   // four digits
  int month;  // 1-12
  int day;    // 1-31

  bool operator==(const CivilDate&) const = default;
};

// The calendar date of a day number (proleptic Gregorian), for any day number
// including the negative ones.
CivilDate DayNumberToCivil(std::int16_t day_number);

// The day number of a calendar date, or nothing when the date is not a real
// date or has no day number: before 15 April 1860 (day -32767; the number
// below it is the empty date) or after 18 September 2039 (day 32767).
std::optional<std::int16_t> CivilToDayNumber(const CivilDate& date);

// "MM/DD/YY". Day numbers before day 0 have no two-digit year that reads back
// as the same date, so they (the empty date among them) give 8 blanks.
std::string DateToText(std::int16_t day_number);

// The day number of "MM/DD/YY" (blanks around it ignored), or nothing when
// the text is not such a date: another form, a month or day that does not
// exist in that year, or a date after 09/18/39. Blank text is not a date.
std::optional<std::int16_t> DateFromText(std::string_view text);

}  // namespace runtime

#endif  // HTA_RUNTIME_DATES_H_
