// FARPTCM1: what the schedules have in common before they print: the
// REPORT DATE prompt, the two schedule menus of tasks 1 and 2, and the
// selection of a class range and, within one class, an asset range
// (FaSelection in facommon.h).
//
// A caller may assume: the selection's keys always hold start class + start
// asset and end class + end asset (the form of key 2 of the asset file)
// after SelectClassRange returns 0; the report date stays as chosen while
// the user picks one schedule after another from the same menu.

#ifndef HTA_ASSETS_FARPTCM1_H_
#define HTA_ASSETS_FARPTCM1_H_

#include <span>
#include <string_view>

#include "assets/facommon.h"

namespace assets {

// The REPORT DATE field; leaves InputKeyCode = F10 or Shift-F10 when the
// user left with them, else 0 with the report date set.
void AskReportDate(FAState& fa);

// A schedule of a menu: its item and the module that prints it; null while
// that schedule is not in this system.
struct ScheduleEntry {
  std::string_view item;
  std::string_view title;
  void (*run)(FAState& fa);
};

std::span<const ScheduleEntry> DepreciationSchedules();
std::span<const ScheduleEntry> SupportingSchedules();
inline constexpr std::string_view kDepreciationMenuSpec = "04Y00021051509600103123<< Select Schedule >";
inline constexpr std::string_view kSupportingMenuSpec = "04Y00021051512650106123456<< Select Schedule >";

// Tasks 1 and 2: the date, then the menu until the user leaves it
// (Escape: the date again; F10 or Shift-F10 at the date: back to the
// caller with that key).
void DepreciationScheduleMenu(FAState& fa);
void SupportingScheduleMenu(FAState& fa);

// The windows of the class and asset selection: the schedules' own, or the
// asset list's.
struct SelectionTexts {
  std::string_view class_choice = "{!}01Y00021072610560102AR<< SELECT CLASSES >";
  std::string_view all_classes = " A - All Classes <050>";
  std::string_view range_classes = " R - Range Of Classes <050>";
  std::string_view class_pick = "{!}04Y000210615166001@@< Select Class >";
  std::string_view asset_choice = "{!}01Y00021072610560102AR<< SELECT ASSETS  >";
};

// The class and asset selection; 0 when a selection was made, 2 when the
// user left the class choice (also in InputKeyCode).
int SelectClassRange(FAState& fa, const SelectionTexts& texts = {});

// The asset list's selection by asset code over every class: all assets or
// a range; 0 when a selection was made, 2 when the user left the choice.
int SelectAssetRange(FAState& fa);

// Sets the selection to every class and every asset.
void SelectAll(FaSelection& s);

}  // namespace assets

#endif  // HTA_ASSETS_FARPTCM1_H_
