/*
 * Places dates on one signed scale of day numbers and converts them to and from month, day and
 * year, stored bytes and text. days_before_year finds where a year starts on that scale,
 * split_day_number reverses it, and day_of_year_to_month_day breaks the remainder into month and
 * day. decode_date parses fields without checking the calendar, so token_to_date_value tests its
 * result before counting days. The settings and the clock source are function-local statics
 * without a lock, so changes to them must not overlap with readers on other threads.
 */
#include "reportwriter/foundation/datetime.h"

#include <cstring>
#include <ctime>
#include <utility>

#include "reportwriter/foundation/textutil.h"

namespace {

// February is held at its common-year length; month_length answers 29 before it consults this
// table in a leap year.
constexpr int kMonthLengths[12] = {31, 28, 31, 30, 31, 30,
                                   31, 31, 30, 31, 30, 31};

constexpr const char* kMonthNames[12] = {
    "January  ", "February ", "March    ", "April    ",
    "May      ", "June     ", "July     ", "August   ",
    "September", "October  ", "November ", "December "};

constexpr int kMonthNameLength = 9;

// C++ division truncates towards zero, which would misplace dates before the scale's start.
// floor_div(-1, 4) first gets q = 0 with remainder -1, sees differing signs and steps down to -1.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Leap years among the years 1 .. year (proleptic Gregorian).
std::int64_t leap_years_through(std::int64_t year) {
  return floor_div(year, 4) - floor_div(year, 100) + floor_div(year, 400);
}

// The day number of 31 December of the year before `year`, so that the day
// number of a date is this plus its day of the year.
std::int64_t days_before_year(std::int64_t year) {
  // Subtracting the leap years through 1899 makes 1900 start at 0. For 2000 this is 36500 + 484 -
  // 460 = 36524, so 1 January 2000 is day 36525.
  return 365 * (year - 1900) + leap_years_through(year - 1) -
         leap_years_through(1899);
}

// Month must be 1 to 12, because it indexes the table directly; callers bound it first.
int month_length(int month, int year) {
  if (month == 2 && is_leap_year(year)) return 29;
  return kMonthLengths[month - 1];
}

// Year and day of the year (1-366) of a day number.
void split_day_number(std::int64_t n, int& year, int& day_of_year) {
  // 146097 days make 400 Gregorian years; the estimate is off by at most one
  // year, which the two loops put right.
  std::int64_t y = 1900 + floor_div((n - 1) * 400, 146097);
  while (days_before_year(y) >= n) --y;
  while (days_before_year(y + 1) < n) ++y;
  year = static_cast<int>(y);
  // The loops leave n above the start of y and at most the start of y + 1, so this is 1 to 366.
  // For n = 36525 the estimate is 1999; the second loop moves it to 2000 and the day is 1.
  day_of_year = static_cast<int>(n - days_before_year(y));
}

// A width that is not a digit counts as 0, so decode_date and day_number_to_text leave that part
// out.
int digit_value(char c) { return (c >= '0' && c <= '9') ? c - '0' : 0; }

bool is_date_separator(char c) {
  return c == '/' || c == ':' || c == '.' || c == '-';
}

// Both sides are cut or blank-padded to the same width, so "Dec" at width 3 matches on three
// letters and a short field is never read beyond its available bytes. Width must stay within the
// 16-byte buffers; a one-digit picture width does.
int month_from_name(const char* data, int available, int width) {
  char field[16];
  for (int i = 0; i < width; ++i) field[i] = i < available ? data[i] : ' ';
  for (int m = 1; m <= 12; ++m) {
    char name[16];
    for (int i = 0; i < width; ++i) {
      name[i] = i < kMonthNameLength ? kMonthNames[m - 1][i] : ' ';
    }
    if (compare_text_nocase(name, field, width) == 0) return m;
  }
  return 1;
}

// Built on first use, so it can be set from another file's static initialisation. An empty
// function stands for the system clock.
std::function<ClockReading()>& clock_source() {
  static std::function<ClockReading()> source;
  return source;
}

ClockReading system_clock_reading() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  ClockReading r;
  r.year = local.tm_year + 1900;
  r.month = local.tm_mon + 1;
  r.day = local.tm_mday;
  r.hour = local.tm_hour;
  r.minute = local.tm_min;
  r.second = local.tm_sec;
  return r;
}

// The remainder keeps a four-digit year within two characters: 2024 is written as 24.
void two_digits(int value, char* out) {
  unsigned_to_padded_text(static_cast<std::uint16_t>(value % 100), out, 2,
                          '0');
}

}  // namespace

DateSettings& configured_date_settings() {
  static DateSettings settings;
  return settings;
}

const char* month_name(int month) { return kMonthNames[month - 1]; }

// Results of 1900 or more pass through unchanged, so applying this again to a year decode_date has
// widened does no harm. Negative years are also returned as they are.
int full_year(int year) {
  if (year >= 0 && year <= 49) return 2000 + year;
  if (year >= 50 && year < 1900) return 1900 + year;
  return year;
}

int is_leap_year(int year) {
  return (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 1 : 0;
}

void date_to_day_number(int month, int day, int year, amount& out) {
  // Must come before full_year, which would turn year 0 into 2000 and give an empty date the
  // number 36524.
  if (month == 0 && day == 0 && (year == 0 || year == 1900)) {
    amount_from_long(0, out);
    return;
  }
  const int y = full_year(year);
  std::int64_t n = day;
  // Stopping at 12 keeps the table index in range. Month 13, day 1 of 1999 adds 365 days to 1 and
  // lands on 1 January 2000; month 0 adds nothing, so its day counts from January.
  for (int m = 1; m < month && m <= 12; ++m) n += month_length(m, y);
  n += days_before_year(y);
  amount_from_long(static_cast<std::int32_t>(n), out);
}

void day_number_to_date(const amount& day_number, int& month, int& day,
                        int& year) {
  int day_of_year = 0;
  split_day_number(amount_to_long(day_number), year, day_of_year);
  day = day_of_year;
  day_of_year_to_month_day(month, day, year);
}

void day_of_year_to_month_day(int& month, int& day, int year) {
  if (day == 0) {
    month = 0;
    return;
  }
  // A two-digit year needs no window here: 19xx and 20xx have the same
  // leap years as xx itself (00 and 2000 both are).
  month = 1;
  // The month bound is tested first, so month_length never sees 13. Day 60 of 1999 loses 31, then
  // 28, leaving 1 March; day 366 of 1999 ends as month 13, day 1.
  while (month <= 12 && month_length(month, year) < day) {
    day -= month_length(month, year);
    ++month;
  }
}

void decode_date(char storage_code, const char* data, int length,
                 const char* picture, int& month, int& day, int& year,
                 const DateSettings& settings) {
  month = 0;
  day = 0;
  year = 0;
  int pos = 0;
  int day_of_year = 0;
  // A day of the year cannot be split until the year is known, and the picture may put D before Y.
  bool split_at_end = false;
  bool year_from_field = false;
  bool empty_count = false;
  // The cast stops bytes above 127 from turning negative: 0x8E and 0xAD must combine as 142 * 256
  // + 173 = 36525.
  const auto byte_at = [&](int i) {
    return i < length ? static_cast<unsigned char>(data[i]) : 0;
  };

  for (int k = 0; k < 3; ++k) {
    const char letter = char_to_upper(picture[2 * k]);
    const int width = digit_value(picture[2 * k + 1]);
    // A left-out part consumes no text, but under codes '2' and '3' its slot still counts, since
    // bytes are found by k.
    if (width == 0) continue;

    std::int32_t value = 0;
    switch (storage_code) {
      case '1':
      case '7': {
        while (pos < length && is_date_separator(data[pos])) ++pos;
        const int available = pos < length ? length - pos : 0;
        const int readable = available < width ? available : width;
        if (letter == 'M' && width > 2) {
          value = month_from_name(data + pos, readable, width);
        } else {
          value = text_to_long(data + pos, readable);
        }
        // Moves by the full width even when fewer bytes remained, so pos may pass length; the next
        // part then has 0 available.
        pos += width;
        break;
      }
      case '2':
        value = byte_at(k);
        break;
      case '3':
        value = byte_at(2 * k) * 256 + byte_at(2 * k + 1);
        break;
      default:
        break;
    }

    switch (letter) {
      case 'Y':
        year = value;
        year_from_field = true;
        break;
      case 'M':
        month = value;
        break;
      case 'D':
        if (width == 3) {
          day_of_year = value;
          split_at_end = true;
        } else if (width >= 5) {
          if (value == 0) {
            empty_count = true;
          } else {
            // The count yields a full year, so the flag is cleared to keep full_year from shifting
            // it.
            split_day_number(
                static_cast<std::int64_t>(value) + settings.day_count_base,
                year, day_of_year);
            year_from_field = false;
            split_at_end = true;
          }
        } else {
          day = value;
        }
        break;
      default:
        break;
    }
  }

  // A zero count empties the whole date, whatever the other parts held.
  if (empty_count) {
    month = day = year = 0;
    return;
  }
  // Tested before widening, because year 0 would otherwise become 2000 and an all-zero field would
  // no longer be empty.
  const bool empty = month == 0 && day == 0 && day_of_year == 0 && year == 0;
  if (year_from_field && !empty) year = full_year(year);
  if (split_at_end) {
    day = day_of_year;
    day_of_year_to_month_day(month, day, year);
  }
}

const char* date_order_picture(const DateSettings& settings) {
  switch (settings.date_order) {
    case 1:
      return "D2M2Y2";
    case 2:
      return "Y2M2D2";
    default:
      return "M2D2Y2";
  }
}

void day_number_to_text(const amount& day_number, char* out,
                        const char* picture, char separator) {
  const std::int32_t n = amount_to_long(day_number);
  if (n <= 0) return;
  int year = 0;
  int day_of_year = 0;
  split_day_number(n, year, day_of_year);
  int month = 0;
  int day = day_of_year;
  day_of_year_to_month_day(month, day, year);

  int pos = 0;
  for (int k = 0; k < 3; ++k) {
    const char letter = char_to_upper(picture[2 * k]);
    const int width = digit_value(picture[2 * k + 1]);
    // Skipping here also skips the separator, so "M2D9Y2" prints "12/91".
    if (width < 1 || width > 4) continue;
    int value = -1;
    switch (letter) {
      case 'M':
        value = month;
        break;
      case 'D':
        value = width == 3 ? day_of_year : day;
        break;
      case 'Y':
        value = year;
        break;
      default:
        break;
    }
    // An unknown letter leaves value at -1: nothing is written, yet pos still moves past its room.
    if (value >= 0) {
      unsigned_to_padded_text(static_cast<std::uint16_t>(value), out + pos,
                              width, '0');
    }
    pos += width;
    if (k < 2 && separator != ' ') out[pos++] = separator;
  }
}

void day_number_to_configured_text(const amount& day_number, char* out,
                                   const DateSettings& settings) {
  day_number_to_text(day_number, out, date_order_picture(settings),
                     settings.separator);
}

void time_value_to_text(const amount& time_value, char* out) {
  std::int32_t shown = amount_to_long(time_value);
  char suffix = 'A';
  // 30 becomes 1230 and shows "12:30A"; 1230 stays and shows "12:30P"; 1745 becomes 545 and shows
  // " 5:45P".
  if (shown < 1200) {
    if (shown < 100) shown += 1200;
  } else {
    suffix = 'P';
    if (shown >= 1300) shown -= 1200;
  }
  const auto hours = static_cast<std::uint32_t>(shown / 100);
  const auto minutes = static_cast<std::uint32_t>(shown % 100);
  long_to_padded_text(hours, out, 2, '0');
  if (out[0] == '0') out[0] = ' ';
  out[2] = ':';
  long_to_padded_text(minutes, out + 3, 2, '0');
  out[5] = suffix;
}

void set_clock_source(std::function<ClockReading()> source) {
  clock_source() = std::move(source);
}

ClockReading read_clock() {
  const auto& source = clock_source();
  return source ? source() : system_clock_reading();
}

void today_mmddyy(char* out) {
  // One reading supplies all three parts, so they belong to the same moment.
  const ClockReading now = read_clock();
  two_digits(now.month, out);
  two_digits(now.day, out + 2);
  two_digits(now.year, out + 4);
  out[6] = '\0';
}

void now_hhmmss(char* out) {
  const ClockReading now = read_clock();
  two_digits(now.hour, out);
  two_digits(now.minute, out + 2);
  two_digits(now.second, out + 4);
  out[6] = '\0';
}

int token_to_date_value(const char* token, std::int16_t& data_type,
                        amount& value,
                        const std::function<int()>& find_or_add_by_value,
                        const DateSettings& settings) {
  int month = 0;
  int day = 0;
  int year = 0;
  // A year typed with four digits between separators ("02/29/2000") is read
  // whole: the two-digit picture would take "20" from it.
  char picture[7];
  // Copies the NUL too; the picture is a literal, and the year width may be changed below.
  std::memcpy(picture, date_order_picture(settings), sizeof picture);
  const int length = static_cast<int>(std::strlen(token));
  int part = 0;
  int part_length = 0;
  int year_length = 0;
  // Runs one step past the last character so that the end closes the final part as a separator
  // would. "29/02/2000" under D2M2Y2 gives three parts and a year length of 4, so the picture
  // becomes D2M2Y4.
  for (int i = 0; i <= length; ++i) {
    if (i == length || is_date_separator(token[i])) {
      if (part < 3 && char_to_upper(picture[2 * part]) == 'Y') year_length = part_length;
      ++part;
      part_length = 0;
    } else {
      ++part_length;
    }
  }
  if (part == 3 && year_length == 4) {
    for (int k = 0; k < 3; ++k) {
      if (char_to_upper(picture[2 * k]) == 'Y') picture[2 * k + 1] = '4';
    }
  }
  decode_date('1', token, length, picture, month, day, year, settings);
  const bool no_date = month == 0 && day == 0 && (year == 0 || year == 1900);
  // The month range is tested before month_length uses it as an index. Returning here leaves
  // data_type and value untouched.
  if (!no_date && (month < 1 || month > 12 || day < 1 || day > month_length(month, year)))
    return kNotACalendarDate;
  data_type = 8;
  // The lookup takes no arguments, so value must hold the day number before it is called.
  date_to_day_number(month, day, year, value);
  return find_or_add_by_value();
}
