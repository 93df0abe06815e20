// Dates and times of the report writer.
//
// A date is a day number held in an amount: day 1 is 1 January 1900 and 0
// means no date. A time of day is hours x 100 + minutes, also in an amount.
// This file converts between those values and the forms dates take: month,
// day and year; stored dates read through a date picture and a storage code;
// printed dates; "HH:MMA" times; the clock; date literals of query
// statements.
//
// What a caller may rely on:
// - Day numbers follow the Gregorian calendar (2000 is a leap year, 1900 and
//   2100 are not) and equal the count of days since 31 December 1899.
// - A year of 0-99 is read through the suite's century window: 00-49 are
//   2000-2049, 50-99 are 1950-1999. A year of 100-1899 counts as that many
//   years after 1900. Anything from 1900 on is a full year.
// - A date picture is six characters: three letter-and-width pairs, the
//   letter M, D or Y in either case, the width one digit. Width 0 leaves the
//   part out; D with width 3 is the day of the year, D with width 5 or more a
//   count of days from the configured base.
// - The clock that today_mmddyy and now_hhmmss read can be replaced, so that
//   tests and reproducible runs see a fixed time.
#ifndef REPORTWRITER_FOUNDATION_DATETIME_H_
#define REPORTWRITER_FOUNDATION_DATETIME_H_

#include <cstdint>
#include <functional>

#include "reportwriter/foundation/amount.h"

// The date settings of the configuration, set by start-up.
struct DateSettings {
  // 1 selects day-month-year, 2 year-month-day, any other month-day-year.
  int date_order = 0;
  // Written between the parts of a printed date; a blank writes none.
  char separator = '/';
  // Added to a stored day count (a D5-or-wider picture part) to give a day
  // number.
  std::int16_t day_count_base = 0;
};

DateSettings& configured_date_settings();

// Month names, nine characters each, blank-padded, no terminator.
// REQUIRES: 1 <= month <= 12.
const char* month_name(int month);

// The full year a stored or typed year stands for (see the window above).
int full_year(int year);

// out := the day number of the date. Month 0, day 0 and year 0 or 1900 is
// the empty date and gives 0. A month above 12 counts as the day after
// December, as day_of_year_to_month_day gives it.
void date_to_day_number(int month, int day, int year, amount& out);

// Month, day and four-digit year of a day number.
void day_number_to_date(const amount& day_number, int& month, int& day,
                        int& year);

// Splits a day of the year (passed in `day`) into month and day of the month
// (left in `month` and `day`). Day 0 gives month 0; a day beyond the year's
// end gives month 13.
void day_of_year_to_month_day(int& month, int& day, int year);

// 1 when year is a leap year of the Gregorian calendar, else 0.
int is_leap_year(int year);

// Reads a stored date of `length` bytes by a date picture and a storage code:
// '1' and '7' digit text (the separators / : . - are skipped in front of each
// part; an M part wider than 2 is a month name, case ignored, an unknown name
// giving month 1), '2' one byte per part, '3' two bytes per part, most
// significant first. Bytes beyond `length` are never read. Month, day and
// year come back 0 for an empty date.
// REQUIRES: picture points at 6 characters.
void decode_date(char storage_code, const char* data, int length,
                 const char* picture, int& month, int& day, int& year,
                 const DateSettings& settings = configured_date_settings());

// The picture of the configured date order: "D2M2Y2", "Y2M2D2" or "M2D2Y2",
// six characters and a NUL in static storage.
const char* date_order_picture(
    const DateSettings& settings = configured_date_settings());

// Writes the date of a day number by a picture: each part of width 1-4
// right-aligned with leading zeros (the year keeps its low digits, D3 is the
// day of the year, another letter leaves its characters untouched), the
// separator after the first and second of them unless it is a blank. Parts of
// width 0 or above 4 write nothing. Nothing is written for a day number of 0
// or less, and never a terminator.
// REQUIRES: out has room for the picture's widths plus two separators.
void day_number_to_text(const amount& day_number, char* out,
                        const char* picture, char separator);

// day_number_to_text with the configured picture and separator.
void day_number_to_configured_text(
    const amount& day_number, char* out,
    const DateSettings& settings = configured_date_settings());

// Exactly 6 characters "HH:MMA": A below 1200 (an hour 0 shows as 12), P
// from 1200 (from 1300 on, 12 hours are taken off); a leading hour digit 0 is
// shown as a blank. No terminator.
void time_value_to_text(const amount& time_value, char* out);

// The local date and time as the clock gives them.
struct ClockReading {
  int year = 0;  // four digits
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Replaces the clock; an empty function restores the system's local time.
void set_clock_source(std::function<ClockReading()> source);
ClockReading read_clock();

// Today as six digits MMDDYY and a NUL; the time as six digits HHMMSS and a
// NUL.
// REQUIRES: out has room for 7 bytes.
void today_mmddyy(char* out);
void now_hhmmss(char* out);

// Turns the current statement token into a date literal: the token is read as
// digit text through the configured picture, its day number goes into the
// literal node's amount and the node's data type becomes 8 (amount); then the
// node is looked up or added in the field list by that value. Returns 1 when
// the lookup succeeds, else the lookup's result; a token that is no day of
// the calendar (month 13, April 31, February 29 of a common year) is
// kNotACalendarDate and nothing is looked up. All zeros is "no date".
// The node, the token and the field list belong to the query design side, so
// the caller passes the node's two words, the token text and its lookup.
inline constexpr int kNotACalendarDate = -2;
int token_to_date_value(
    const char* token, std::int16_t& data_type, amount& value,
    const std::function<int()>& find_or_add_by_value,
    const DateSettings& settings = configured_date_settings());

#endif  // REPORTWRITER_FOUNDATION_DATETIME_H_
