/*
 * Runs the dialogs that come before a schedule prints: the report date, the schedule menus, and
 * the choice of classes and assets. A menu loop asks the date, then runs the chosen schedule with
 * the shared FAState, and the schedule in turn calls SelectClassRange. The result is left in
 * fa.Selection as start and end codes plus two joined keys that bound the asset file's class and
 * asset order. Selection.Stage remembers how far the last selection went, so the next call resumes
 * at that field. Leaving a field goes back one step, and InputKeyCode tells the caller how a
 * dialog ended.
 */
#include "assets/farptcm1.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "assets/fads.h"
#include "assets/faex.h"
#include "assets/fapc.h"
#include "assets/fair.h"
#include "assets/fait.h"
#include "assets/fass.h"
#include "assets/fatd.h"
#include "assets/fapf.h"
#include "platform/console/keys.h"
#include "runtime/numbers.h"
#include "runtime/dates.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/menu.h"
#include "runtime/pick_list.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/text.h"

namespace assets {

namespace {

namespace key = console::key;

// The order matters: ScheduleMenu takes the menu's item number, less one, as the index into this
// table.
constexpr ScheduleEntry kDepreciation[] = {
    {"1 - Interim Depreciation Schedule", "Interim Depreciation Schedule", InterimSchedule},
    {"2 - Pro Forma Schedule", "Pro Forma Depreciation Schedule", ProFormaSchedule},
    {"3 - Expanded Depreciation Schedule", "Expanded Depreciation Schedule", ExpandedSchedule},
};

constexpr ScheduleEntry kSupporting[] = {
    {"1 - Asset Acquisition Schedule    ", "Asset Acquisition Schedule", AcquisitionSchedule},
    {"2 - Asset Disposition Schedule   ", "Asset Disposition Schedule", DispositionSchedule},
    {"3 - Schedule of Cumulative Timing Differences", "Schedule of Cumulative Timing Differences", TimingDifferences},
    {"4 - Investment Tax Credit Schedule", "Investment Tax Credit Schedule", InvestmentCreditSchedule},
    {"5 - Investment Tax Credit Recapture Schedule", "Investment Tax Credit Recapture Schedule", ItcRecaptureSchedule},
    {"6 - Property Control Report", "Property Control Report", PropertyControlReport},
};

constexpr int kF2 = key::kF1 + 1;

// The keys that complete a field. Another key without a key code of its own makes the callers ask
// again.
bool Accepts(int k) { return k == key::kTab || k == key::kEnter || k == key::kDown; }

std::string TwoDigits(int n) { return runtime::ZeroPad(static_cast<std::int16_t>(n), 2); }

// Shows the menu of MenuLines and returns the choice: an item or 201.
std::int16_t Choose(runtime::RunTimeShareBlock& rt) {
  // A result above kMenuLeft means the menu is not finished, so selection goes on until an item or
  // the leaving code comes back. The menu is closed before the result is handed on.
  std::int16_t result = runtime::MenuShow(rt);
  while (result > runtime::kMenuLeft) result = runtime::MenuSelect(rt);
  std::int16_t closed = 0;
  runtime::MenuClose(rt, closed);
  return result;
}

std::int16_t ChooseFrom(runtime::RunTimeShareBlock& rt, std::string_view spec, std::span<const std::string> items) {
  rt.MenuLines.fill("");
  rt.MenuLines[0] = std::string(spec);
  for (std::size_t i = 0; i < items.size(); ++i) rt.MenuLines[i + 1] = items[i];
  return Choose(rt);
}

void ScheduleMenu(FAState& fa, std::string_view spec, std::span<const ScheduleEntry> schedules) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  // Two loops: the outer asks the date, the inner shows the menu again after each schedule, so
  // several can be run under one date.
  for (;;) {
    AskReportDate(fa);
    if (rt.InputKeyCode == key::kF10 || rt.InputKeyCode == key::kShiftF10) return;
    for (;;) {
      std::vector<std::string> items;
      for (const ScheduleEntry& s : schedules) items.emplace_back(s.item);
      const std::int16_t result = ChooseFrom(rt, spec, items);
      if (result < 1 || result > static_cast<int>(schedules.size())) break;  // back to the date
      const ScheduleEntry& chosen = schedules[static_cast<std::size_t>(result - 1)];
      if (chosen.run != nullptr) {
        chosen.run(fa);
      } else if (SelectClassRange(fa) == 0) {
        // The selection is every schedule's first step; the printing comes
        // with the schedule's own module.
        ShowFaMessage(fa, "The " + std::string(chosen.title) + " is not yet in this system.");
      }
    }
  }
}

// Both parts are six characters, which lets the joined twelve be compared as plain text with the
// file's class and asset key. It must run after every change to the four codes.
void BuildKeys(FaSelection& s) {
  s.LowKey = s.StartClass + s.StartAsset;
  s.HighKey = s.EndClass + s.EndAsset;
}

void AllAssets(FaSelection& s) {
  s.AllAssets = true;
  // NUL sorts below and the tilde above the letters, digits and blanks of a code, so class EQUIP
  // with these bounds takes in each asset of that class.
  s.StartAsset = std::string(6, '\0');
  s.EndAsset = std::string(6, '~');
}

// Codes are compared and joined at a fixed width, so AB becomes AB and four blanks, and longer
// text is cut to six.
std::string Six(std::string_view text) {
  std::string out(text.substr(0, std::min<std::size_t>(text.size(), 6)));
  out.resize(6, ' ');
  return out;
}

bool Blank(const std::string& text) { return runtime::TrimBlanks(text).empty(); }

// The class pick list: the classes of the table; the chosen code or nothing.
// The menu's bottom row and item count are set from the table.
std::optional<std::string> PickClass(FAState& fa, std::string_view pick_spec) {
  std::vector<std::string> items;
  for (const std::string& entry : fa.Classes.Entries) {
    // An entry whose first six characters are blank is an unused place in the table and is not
    // offered.
    if (entry.compare(0, 6, std::string(6, ' ')) == 0) continue;
    items.push_back(entry.substr(0, 6) + " - " + entry.substr(6, 25));
  }
  if (items.empty()) {
    ShowFaMessage(fa, "No selections available.");
    return std::nullopt;
  }
  std::string spec(pick_spec);
  // The spec may begin with a part in braces, which the fixed offsets below must skip. For a spec
  // starting with {!} this gives 3, and without braces 0.
  const std::size_t at = spec.starts_with('{') ? spec.find('}') + 1 : 0;
  spec.replace(at + 18, 2, TwoDigits(static_cast<int>(items.size())));
  // Nine classes put 09 in as the item count and 16 as the bottom row, so the window grows with
  // the table.
  spec.replace(at + 12, 2, TwoDigits(static_cast<int>(items.size()) + 7));
  const std::int16_t result = ChooseFrom(fa.rt, spec, items);
  if (result < 1 || result > static_cast<int>(items.size())) return std::nullopt;
  return items[static_cast<std::size_t>(result - 1)].substr(0, 6);
}

// Where the asset fields look assets up: key 2 within the class range, or
// key 1 (asset + class) over every asset.
struct AssetLookup {
  // With key 2 the class comes from Selection.StartClass, so that must be stored before an asset
  // field is opened.
  int key_number = 2;
  std::string_view pick_spec = "01Y000210719176001@@< SELECT ASSET >";
};

std::string LookupKey(const FAState& fa, const AssetLookup& lookup, const std::string& asset) {
  // With key 1 the result is the asset half alone, a prefix of the full key.
  return lookup.key_number == 2 ? fa.Selection.StartClass + asset : asset;
}

// The asset pick list from `from` to the end of the range; the chosen asset
// code or nothing.
std::optional<std::string> PickAsset(FAState& fa, const AssetLookup& lookup, const std::string& from) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  // The slot and its key number are set before the pick source is made, so that the list runs over
  // the asset file in the chosen key's order.
  rt.Files.FileSlot = slot::kAssets;
  rt.Files.slots[slot::kAssets].SlotKeyNumber = static_cast<std::int16_t>(lookup.key_number);
  runtime::SlotPickSource source(rt);
  runtime::PickListRequest request;
  request.spec = std::string(lookup.pick_spec);
  request.start_key = LookupKey(fa, lookup, from);
  // The tildes close the range after the last asset of the end class, or with key 1 after the last
  // key of the file.
  request.end_key = lookup.key_number == 2 ? fa.Selection.EndClass + std::string(6, '~') : std::string(12, '~');
  // The asset code is the second half of a class and asset key, so it starts at position 7; in key
  // 1 it comes first.
  request.key_part_start = lookup.key_number == 2 ? 7 : 1;
  request.key_part_length = 6;
  request.text_start = 13;
  request.text_length = 25;
  request.rows = 10;
  std::string line;
  const std::int16_t result = runtime::FilePickList(rt, request, source, line);
  // The code is taken from positions 1 to 6 of the returned line, so a line shorter than seven
  // characters counts as no choice.
  if (result < 1 || result > 36 || line.size() < 7) return std::nullopt;
  return line.substr(1, 6);
}

// True when the asset is under the lookup's key (in the start class for key 2).
bool AssetExists(FAState& fa, const AssetLookup& lookup, const std::string& asset) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  const std::string wanted = LookupKey(fa, lookup, asset);
  rt.Files.FileSlot = slot::kAssets;
  runtime::FileSlotEntry& entry = rt.Files.slots[slot::kAssets];
  entry.SlotKeyNumber = static_cast<std::int16_t>(lookup.key_number);
  entry.SlotKey = wanted;
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  // An inexact hit is accepted and then checked by prefix. With key 1 the wanted text lacks the
  // class, so the comparison decides whether the asset is there.
  const bool found = (rt.StatusWord == 0 || rt.StatusWord == runtime::kNotExact) &&
                     entry.SlotKey.substr(0, wanted.size()) == wanted;
  // Not finding the asset is an ordinary answer here, so the status is cleared before other code
  // can take it for a file error.
  rt.StatusWord = 0;
  return found;
}

// An asset field: F2 or a blank entry opens the pick list, an unknown code
// is refused; 0 with the code shown, -1 when the user left the field.
int AssetField(FAState& fa, const AssetLookup& lookup, const char* script, const char* shown, std::string& value) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  for (;;) {
    runtime::FieldListInput(rt, script, {&value});
    // InputKeyCode is zero when the field ended in the ordinary way, and then LastKey tells which
    // key did it.
    const int k = rt.InputKeyCode == 0 ? rt.LastKey : rt.InputKeyCode;
    if (rt.InputKeyCode == kF2 || (Accepts(k) && Blank(value))) {
      // The list opens at what was typed so far. Leaving it without a choice returns to the field.
      const std::optional<std::string> picked = PickAsset(fa, lookup, Six(value));
      if (!picked) continue;
      value = *picked;
    } else if (rt.InputKeyCode != 0) {
      return -1;
    } else if (!Accepts(k)) {
      continue;
    }
    // Typed and picked codes both pass through the padding and the check against the file.
    value = Six(value);
    if (!AssetExists(fa, lookup, value)) {
      ShowFaMessage(fa, "Invalid Asset Code");
      continue;
    }
    // Draws the accepted code again with the display script, in its padded form.
    runtime::FieldListInput(rt, shown, {&value});
    return 0;
  }
}

// A range of assets chosen: the selection's keys built, 0 to the caller.
int ChosenAssetRange(FAState& fa, const std::string& start, const std::string& end) {
  FaSelection& s = fa.Selection;
  s.AllAssets = false;
  s.StartAsset = start;
  s.EndAsset = end;
  // Stage 2 makes the next SelectClassRange start at the starting asset, so another range of the
  // same class can follow directly.
  s.Stage = 2;
  BuildKeys(s);
  fa.rt.InputKeyCode = 0;
  return 0;
}

enum class Step { kClassChoice, kStartClass, kEndClass, kAssetChoice, kStartAsset, kEndAsset, kDone };

}  // namespace

std::span<const ScheduleEntry> DepreciationSchedules() { return kDepreciation; }
std::span<const ScheduleEntry> SupportingSchedules() { return kSupporting; }

void AskReportDate(FAState& fa) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  SetMenuKeyBar(fa);
  for (;;) {
    // The run date is offered on each turn, also after a refused entry. If it cannot be read as a
    // date, the field starts with kNoDate.
    std::int16_t date = runtime::DateFromText(fa.RunDate).value_or(runtime::kNoDate);
    runtime::FieldListInput(rt, "[CM0301KL]REPORT DATE:<D{!  0*0}001408069>", {&date});
    // The key code is left as it is, because ScheduleMenu tests it to return to its own caller.
    if (rt.InputKeyCode == key::kF10 || rt.InputKeyCode == key::kShiftF10) return;
    if (!Accepts(rt.LastKey)) continue;
    if (date == runtime::kNoDate) {
      ShowFaMessage(fa, "Please enter the report date.");
      continue;
    }
    fa.Selection.ReportDate = date;
    fa.Selection.ReportDateText = runtime::DateToText(date);
    runtime::ShowScript(rt, "[M0501KL]<>");
    // Cleared so that ScheduleMenu does not take an old key code for F10.
    rt.InputKeyCode = 0;
    return;
  }
}

void DepreciationScheduleMenu(FAState& fa) { ScheduleMenu(fa, kDepreciationMenuSpec, kDepreciation); }
void SupportingScheduleMenu(FAState& fa) { ScheduleMenu(fa, kSupportingMenuSpec, kSupporting); }

// Opens both bounds as wide as the codes allow, blanks to tildes for classes and NUL to tildes for
// assets, and sets Stage to 0, so the next selection begins with the class choice.
void SelectAll(FaSelection& s) {
  s.AllClasses = true;
  s.StartClass = std::string(6, ' ');
  s.EndClass = std::string(6, '~');
  AllAssets(s);
  s.Stage = 0;
  BuildKeys(s);
}

int SelectClassRange(FAState& fa, const SelectionTexts& texts) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  FaSelection& s = fa.Selection;
  // Resumes where the last selection ended: an asset range at the starting asset, a class range at
  // the starting class, everything else at the class choice.
  Step step = s.Stage == 2 ? Step::kStartAsset : s.Stage == 1 ? Step::kStartClass : Step::kClassChoice;
  std::string start_class = s.AllClasses ? std::string(6, ' ') : s.StartClass;
  std::string end_class;
  std::string start_asset;
  std::string end_asset;

  // A class field: "start" or "end"; true when a class was entered.
  const auto class_field = [&](const char* script, std::string& value, bool is_start) -> int {
    for (;;) {
      runtime::FieldListInput(rt, script, {&value});
      const int k = rt.InputKeyCode == 0 ? rt.LastKey : rt.InputKeyCode;
      if (rt.InputKeyCode == kF2 || (Accepts(k) && Blank(value))) {
        const std::optional<std::string> picked = PickClass(fa, texts.class_pick);
        // Leaving the list without a choice asks for the class again and does not leave the field.
        if (!picked) continue;
        value = *picked;
      } else if (rt.InputKeyCode != 0 && rt.InputKeyCode != kF2) {
        return -1;  // left
      } else if (!Accepts(k)) {
        continue;
      }
      value = Six(value);
      // A picked class is looked up as well, so a value that leaves this loop with 0 is a padded
      // code found in the table.
      if (!fa.Classes.Find(value)) {
        ShowFaMessage(fa, "Class code not found");
        continue;
      }
      runtime::FieldListInput(rt, is_start ? "[M1005]<A003206!" : "[M1108]<A003206!", {&value});
      return 0;
    }
  };
  const AssetLookup lookup;
  const auto asset_field = [&](const char* script, const char* shown, std::string& value) {
    return AssetField(fa, lookup, script, shown, value);
  };

  for (;;) {
    switch (step) {
      case Step::kClassChoice: {
        runtime::ShowScript(rt, "[M0901K]<>");
        const std::string items[] = {std::string(texts.all_classes), std::string(texts.range_classes)};
        const std::int16_t choice = ChooseFrom(rt, texts.class_choice, items);
        if (choice == 1) {
          SelectAll(s);
          rt.InputKeyCode = 0;
          return 0;
        }
        if (choice != 2) {
          // The same 2 goes into InputKeyCode, for callers that look at the key code and not at
          // the result.
          rt.InputKeyCode = 2;
          return 2;
        }
        start_class = std::string(6, ' ');
        step = Step::kStartClass;
        break;
      }
      case Step::kStartClass:
        runtime::ShowScript(rt, "[M0901ZM0905L]RANGE OF CLASSES:<>");
        if (class_field("[M1008KL]STARTING CLASS........:[H]<A{!2}003206051>", start_class, true) != 0) {
          runtime::ShowScript(rt, "[M0901K]<>");
          step = Step::kClassChoice;
          break;
        }
        // Offers the starting class as the end, so accepting it selects one class and leads on to
        // the asset choice.
        end_class = start_class;
        step = Step::kEndClass;
        break;
      case Step::kEndClass:
        if (class_field("[M1108KL]ENDING CLASS..........:[H]<A{!2}003206052>", end_class, false) != 0) {
          runtime::ShowScript(rt, "[M1101K]<>");
          step = Step::kStartClass;
          break;
        }
        // Both codes are padded to six, so text order is code order. The step stays the same after
        // the message, which asks for the ending class again.
        if (end_class < start_class) {
          ShowFaMessage(fa, "Ending Class code precedes beginning Class code ");
          break;
        }
        // Stored before the asset steps, because the asset lookup reads the class from the
        // selection and not from the local copies.
        s.AllClasses = false;
        s.StartClass = start_class;
        s.EndClass = end_class;
        s.Stage = 1;
        // Assets can be narrowed within one class only. AUTO to EQUIP therefore runs from AUTO
        // with the lowest asset code to EQUIP with the highest.
        if (start_class != end_class) {
          AllAssets(s);
          BuildKeys(s);
          rt.InputKeyCode = 0;
          return 0;
        }
        step = Step::kAssetChoice;
        break;
      case Step::kAssetChoice: {
        const std::string items[] = {" A - All Assets       <053>", " R - Range Of Assets  <053>"};
        const std::int16_t choice = ChooseFrom(rt, texts.asset_choice, items);
        if (choice == 1) {
          AllAssets(s);
          BuildKeys(s);
          rt.InputKeyCode = 0;
          return 0;
        }
        if (choice != 2) {
          step = Step::kEndClass;
          // The selection still holds the classes entered, and they are put back so that the
          // ending class is offered again.
          end_class = s.EndClass;
          start_class = s.StartClass;
          break;
        }
        start_asset = std::string(6, ' ');
        step = Step::kStartAsset;
        break;
      }
      case Step::kStartAsset:
        // A call that resumes at Stage 2 enters here with no end class in the local copies, so
        // both classes are loaded for a user who steps back.
        start_class = s.StartClass;
        end_class = s.EndClass;
        runtime::ShowScript(rt, "[M1301ZM1305L]RANGE OF ASSETS..<>");
        if (asset_field("[M1408KL]STARTING ASSET........: <A{!2}003206054>", "[M1408]<A003206!", start_asset) != 0) {
          runtime::ShowScript(rt, "[M1301K]<>");
          step = Step::kAssetChoice;
          break;
        }
        // Accepting the offered code as the end selects a single asset.
        end_asset = start_asset;
        step = Step::kEndAsset;
        break;
      case Step::kEndAsset:
        if (asset_field("[M1508KL]ENDING ASSET..........:<A{!2}003206055>", "[M1508]<A003206!", end_asset) != 0) {
          runtime::ShowScript(rt, "[M1501K]<>");
          step = Step::kStartAsset;
          break;
        }
        // The step is kept after the message, so the ending asset is asked again while the
        // starting asset stays.
        if (end_asset < start_asset) {
          ShowFaMessage(fa, "Ending asset precedes Beginning asset");
          break;
        }
        return ChosenAssetRange(fa, start_asset, end_asset);
      case Step::kDone:
        return 0;
    }
  }
}

int SelectAssetRange(FAState& fa) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  FaSelection& s = fa.Selection;
  // Key 1 finds an asset by its code alone, whatever its class, as this selection spans the
  // classes.
  const AssetLookup lookup{1, "01Y000210740177901@@< SELECT ASSET >"};
  for (;;) {
    const std::string items[] = {" A - All Assets       <053>", " R - Range Of Assets  <053>"};
    const std::int16_t choice = ChooseFrom(rt, "01Y00021142017550102AR<< SELECT ASSETS  >", items);
    // Done before the choice is examined, so even leaving the window resets the selection. A range
    // chosen below changes the asset codes only and the classes stay open, so LowKey and HighKey
    // do not narrow the assets; a report in asset order compares StartAsset and EndAsset instead.
    SelectAll(s);
    if (choice == 1) {
      rt.InputKeyCode = 0;
      return 0;
    }
    if (choice != 2) {
      rt.InputKeyCode = 2;
      return 2;
    }
    runtime::ShowScript(rt, "[M1301ZM1305L]RANGE OF ASSETS..<>");
    std::string start = std::string(6, ' ');
    for (;;) {
      if (AssetField(fa, lookup, "[M1408KL]STARTING ASSET........: <A{!2}003206054>", "[M1408]<A003206!", start) != 0) {
        runtime::ShowScript(rt, "[M1301K]<>");
        break;
      }
      std::string end = start;
      bool back = false;
      // Ends by a complete range or by leaving the field, which returns to the starting asset with
      // its code still there.
      for (;;) {
        if (AssetField(fa, lookup, "[M1508KL]ENDING ASSET..........:<A{!2}003206055>", "[M1508]<A003206!", end) != 0) {
          runtime::ShowScript(rt, "[M1501K]<>");
          back = true;
          break;
        }
        if (end < start) {
          ShowFaMessage(fa, "Ending Asset Code Precedes Beginning Asset Code");
          continue;
        }
        return ChosenAssetRange(fa, start, end);
      }
      if (!back) break;
    }
  }
}

}  // namespace assets
