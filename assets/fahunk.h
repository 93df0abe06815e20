// FAHUNK: the depreciation engine. For one asset and one book it computes
// the depreciation of every fiscal year from the year the asset was placed
// in service (the year table), by the book's method: straight line, sum of
// the years' digits, declining balance (the rate of the method code in the
// tax file), ACRS and alternate straight line (percentage tables of the tax
// file), with the averaging conventions of the options, the half-year,
// mid-quarter and mid-month rules for property placed after July 1986, the
// short tax year, the disposal year and the dollar limits of luxury autos.
//
// A caller may assume: ComputeAssetDepreciation is a pure function of the
// asset, the book, the options, the class table and the tax records it is
// given (it reads no file and shows nothing); every entry is rounded to cents by RoundCents and no entry
// is negative; accumulated is the sum of the entries it stored and never
// exceeds the depreciable basis; a book it cannot compute (no method, a
// life of 0 or outside 0-50, no rate, no table for the period, no basis)
// gives an empty year table.
//
// Years are held as four-digit years, so fiscal years after 1999 follow
// those of the 1990s; the switch year and the short tax year are matched by
// their last two digits, as the records keep them.

#ifndef HTA_ASSETS_FAHUNK_H_
#define HTA_ASSETS_FAHUNK_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "assets/fa_records.h"

namespace assets {

struct FAState;

inline constexpr int kYearTableLength = 50;

// SGN(x) * INT(ABS(x) * 100 + 0.5) / 100: half a cent rounds away from 0.
double RoundCents(double x);

// A 4-byte little-endian two's-complement number of cents, in dollars.
double TaxAmount(std::string_view four_bytes);

// The records of the tax file the engine reads: record k at [k - 1], each
// 192 bytes (a short or missing record reads as zero bytes).
struct DepreciationTaxFile {
  std::array<std::string, kTaxRecordCount> records;
  std::string_view Record(int number) const;
  int Byte(int record, int position) const { return TaxByte(Record(record), position); }
};

// Record `number` of the tax file (slot 4); on a failure "unable to read tax
// file" is shown and 192 blanks come back.
std::string ReadDepreciationTaxTable(FAState& fa, int number);
// Every record of the tax file, through ReadDepreciationTaxTable.
DepreciationTaxFile LoadDepreciationTaxFile(FAState& fa);

// How the engine is called. The disposition schedule first asks for the
// dates only, then recomputes the same asset's straight-line accumulated
// through its disposal year by the recovery table or by the general method.
enum class EngineMode {
  kOrdinary,
  kDatesOnly,                    // the placed and disposal values, nothing else
  kRecoveryTableStraightLine,    // alternate straight line, whatever the method
  kGeneralMethod,                // the book's general method, no short year, no auto limits
};

// What the engine gives back (and, in the recomputation modes, takes in:
// the dates and property type of the earlier calls, accumulated to add to).
struct DepreciationValues {
  std::array<double, kYearTableLength> Years{};  // entry i: fiscal year PlacedFiscalYear + i
  double Accumulated = 0;

  int PlacedMonth = 0;        // within the fiscal year, 1-12
  int PlacedFiscalYear = 0;   // four digits
  int PlacedDay = 0, PlacedYear = 0, PlacedCalendarMonth = 0;
  std::string PlacedText;     // "MM/DD/YY"
  int DisposalMonth = 0, DisposalFiscalYear = 0, DisposalCalendarMonth = 0, DisposalYear = 0;
  int DisposalDay = 0;
  std::string DisposalText = std::string(8, ' ');

  std::array<int, 4> QuarterStarts{};  // calendar months
  std::array<double, 4> QuarterFactors{0.875, 0.625, 0.375, 0.125};
  // The starts of quarters 2-4 of a short tax year as MMDD, 0 when the short
  // year's quarters are those of the full year.
  std::array<int, 3> ShortYearQuarterStarts{};
  int YearCounter = 0;  // four digits: the fiscal year after the last one stored
  char PropertyType = ' ';
};

struct DepreciationInputs {
  const AssetRecord& asset;
  int book = kTaxBook;
  const FaOptions& options;
  const ClassTable& classes;
  const DepreciationTaxFile& tax;
};

void ComputeAssetDepreciation(const DepreciationInputs& in, EngineMode mode, DepreciationValues& values);

// The ordinary call.
DepreciationValues ComputeAssetDepreciation(const DepreciationInputs& in);

}  // namespace assets

#endif  // HTA_ASSETS_FAHUNK_H_
