// FASS: the asset acquisition and disposition schedules. Every selected
// asset placed in service (acquisition) or disposed of (disposition) within
// a fiscal year, with its data for every book in use and the accumulated
// depreciation through that year.

#ifndef HTA_ASSETS_FASS_H_
#define HTA_ASSETS_FASS_H_

#include "assets/facommon.h"
#include "assets/fasched.h"

namespace assets {

// The screen texts of the fiscal-year choice: each schedule asks it on its
// own rows.
struct FiscalYearPrompts {
  const char* current = "[M0201KM0301L]SCHEDULE FOR CURRENT YEAR[HS04L](Y/N).......:[HS06]('ESC' TO END)<N{!}032702074!";
  const char* current_answer = "<Y034401>";
  const char* previous = "[M0501KL]FINAL SCHEDULE FOR PREVIOUS YEAR[HS04L](Y/N):[H]<N{!}053402075!";
  const char* previous_answer = "<Y054401>";
  const char* clear_previous = "[M0501K]<>";
};

// The fiscal-year choice of the supporting schedules: the current fiscal
// year or the previous one (four digits); false when the user left it.
bool AskScheduleFiscalYear(FAState& fa, int& year, const FiscalYearPrompts& prompts = {});

// True when `day` lies within the fiscal year ending in `year` (four
// digits), its last day included.
bool InFiscalYear(int day, int year, int fiscal_end_month);

// Items 1 and 2 of the supporting schedules.
void AcquisitionSchedule(FAState& fa);
void DispositionSchedule(FAState& fa);

}  // namespace assets

#endif  // HTA_ASSETS_FASS_H_
