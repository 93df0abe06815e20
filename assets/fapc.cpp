/*
 * Prints the assets still held, ordered by location, for all locations or a chosen range.
 * PropertyControlReport opens the report, has SelectLocations settle the range, then walks the
 * asset file along key 3, which begins with the eight-character location. Range checks compare
 * those eight characters as text, so locations are padded to that width first. The walk and the
 * helpers share the asset slot and the status word in the share block, which is why the slot is
 * set up again before each file operation.
 */
#include "assets/fapc.h"

#include <optional>
#include <string>

#include "assets/fasched.h"
#include "platform/console/keys.h"
#include "runtime/dates.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/menu.h"
#include "runtime/pick_list.h"
#include "runtime/print_using.h"
#include "runtime/report_output.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/text.h"

namespace assets {

namespace {

namespace key = console::key;

constexpr const char* kTitle = "Property Control Report";
constexpr const char* kLine =
    "\\      \\         \\    \\         \\                       \\         \\        \\         \\             \\"
    "         ##         \\      \\";

// The keys that finish a location field; others make the prompt repeat.
bool Accepts(int k) { return k == key::kTab || k == key::kEnter || k == key::kDown; }

// Cuts or pads to the eight characters of a location key: "A1" becomes "A1" and six blanks.
// Without the padding, equality and range tests against file keys would fail.
std::string Eight(std::string_view text) {
  std::string out(text.substr(0, std::min<std::size_t>(text.size(), 8)));
  out.resize(8, ' ');
  return out;
}

// True when some asset is at `location` (key 3).
bool LocationExists(FAState& fa, const std::string& location) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  rt.Files.FileSlot = slot::kAssets;
  runtime::FileSlotEntry& entry = rt.Files.slots[slot::kAssets];
  // Key number, key and operation code must be in place before IsamOperation, which leaves the key
  // it found in SlotKey.
  entry.SlotKeyNumber = 3;
  entry.SlotKey = location;
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  // An inexact hit is accepted as a status because the search may stop on a neighbouring key; the
  // comparison of the first eight characters decides. The location must therefore arrive already
  // padded.
  const bool found = (rt.StatusWord == 0 || rt.StatusWord == runtime::kNotExact) && entry.SlotKey.substr(0, 8) == location;
  // Cleared so that a failed search isn't taken for an error by later code.
  rt.StatusWord = 0;
  return found;
}

std::optional<std::string> PickLocation(FAState& fa, const std::string& from) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  rt.Files.FileSlot = slot::kAssets;
  rt.Files.slots[slot::kAssets].SlotKeyNumber = 3;
  runtime::SlotPickSource source(rt);
  runtime::PickListRequest request;
  request.spec = "01Y000210619174001@@< SELECT LOCATION >";
  request.start_key = from;
  // '~' sorts after letters and digits in ASCII, so this end key lies beyond ordinary locations.
  request.end_key = std::string(8, '~');
  request.key_part_start = 1;
  request.key_part_length = 8;
  request.rows = 10;
  std::string line;
  const std::int16_t result = runtime::FilePickList(rt, request, source, line);
  // Anything but a result from 1 to 36 counts as no pick. The location sits in characters 1 to 8,
  // so the line needs at least nine.
  if (result < 1 || result > 36 || line.size() < 9) return std::nullopt;
  return line.substr(1, 8);
}

// The location range: false when the user left the choice.
bool SelectLocations(FAState& fa, std::string& start, std::string& end, bool& all) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  // Asks until the value is a location some asset has, and returns true with it padded to eight
  // characters. Returns false when another special key ends the field. A picked location passes
  // through the same check as a typed one.
  const auto field = [&](const char* script, const char* shown, std::string& value, const char* refusal) -> bool {
    for (;;) {
      runtime::FieldListInput(rt, script, {&value});
      const int k = rt.InputKeyCode == 0 ? rt.LastKey : rt.InputKeyCode;
      // The key code after kF1 opens the pick list, starting at what has been typed; leaving the
      // list asks again.
      if (rt.InputKeyCode == key::kF1 + 1) {
        const std::optional<std::string> picked = PickLocation(fa, Eight(value));
        if (!picked) continue;
        value = *picked;
      } else if (rt.InputKeyCode != 0) {
        return false;
      } else if (!Accepts(k)) {
        continue;
      }
      value = Eight(value);
      if (!LocationExists(fa, value)) {
        ShowFaMessage(fa, refusal);
        continue;
      }
      runtime::FieldListInput(rt, shown, {&value});
      return true;
    }
  };
  // Three nested steps: menu, starting location, ending location. Leaving one goes back to the one
  // before, and leaving the menu gives up the range.
  for (;;) {
    rt.MenuLines.fill("");
    rt.MenuLines[0] = "{!}01Y00021072610560102AR<< SELECT LOCATIONS >";
    rt.MenuLines[1] = " A - All Locations      <056>";
    rt.MenuLines[2] = " R - Range Of Locations <056>";
    std::int16_t choice = runtime::MenuShow(rt);
    while (choice > runtime::kMenuLeft) choice = runtime::MenuSelect(rt);
    std::int16_t closed = 0;
    runtime::MenuClose(rt, closed);
    // Blanks to tildes is the widest range, so the report loop needs no special case for all
    // locations.
    if (choice == 1) {
      all = true;
      start = std::string(8, ' ');
      end = std::string(8, '~');
      return true;
    }
    if (choice != 2) {
      rt.InputKeyCode = 2;
      return false;
    }
    all = false;
    runtime::ShowScript(rt, "[M0901ZM0905L]RANGE OF LOCATIONS:<>");
    start = std::string(8, ' ');
    for (;;) {
      if (!field("[M1008KL]STARTING LOCATION........:[H]<A{!2}003208057>", "[M1005]<A003208!", start,
                 "Invalid Location Code ")) {
        break;
      }
      // Offers the start as the end, so accepting it gives a single location.
      end = start;
      bool back = false;
      for (;;) {
        if (!field("[M1108KL]ENDING LOCATION..........:[H]<A{!2}003208058>", "[M1108]<A003208!", end,
                   "INVALID LOCATION CODE")) {
          runtime::ShowScript(rt, "[M1101K]<>");
          back = true;
          break;
        }
        // Both values are eight characters long, so text order is key order. An end equal to the
        // start is allowed.
        if (end < start) {
          ShowFaMessage(fa, "ENDING LOCATION PRECEDES BEGINNING LOCATION");
          continue;
        }
        return true;
      }
      if (!back) break;
    }
    runtime::ShowScript(rt, "[M0901K]<>");
  }
}

}  // namespace

void PropertyControlReport(FAState& fa) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  if (!StartScheduleReport(fa)) return;
  std::string start, end;
  bool all = true;
  if (!SelectLocations(fa, start, end, all)) {
    runtime::ReportTrailer(rt, 35);
    return;
  }
  runtime::ShowScript(rt, "[M1701KLS20H]REPORT PRINTING...<>");
  const std::string range = all ? runtime::FormatUsing("LOCATION RANGE \\      \\", {"ALL     "})
                                : runtime::FormatUsing("LOCATION RANGE \\      \\ \\\\ \\      \\", {start, "TO", end});
  std::int16_t line = 1;
  int page = 0;
  bool page_open = false, stopped = false;
  // Prints one line and counts it for the page check. Once the break check reports a status,
  // stopped stays set and later calls do nothing, so callers needn't test after each line.
  const auto print = [&](const std::string& text) {
    if (stopped) return;
    runtime::ReportPrintLine(rt, runtime::TrimRight(text));
    ++line;
    runtime::ReportBreakCheck(rt);
    if (rt.StatusWord != 0) stopped = true;
  };
  const auto heading = [&] {
    // Nothing is ejected before the first page, which has no lines yet.
    if (page_open && line > 1) runtime::PageEject(rt, line);
    ++page;
    runtime::SetReportWidth(rt, 132);
    runtime::PrintHeadingLines(rt, 132, "PROPERTY CONTROL REPORT", "", page, -1);
    line = runtime::kHeadingLineCount + 1;
    page_open = true;
    std::string l(132, ' ');
    // The longest range text is 35 characters, so from column 94 it ends at 129, inside the
    // 132-column line.
    l.replace(94, range.size(), range);
    print(l);
    print("");
    print("                 ---------------ASSET--------------------           SERIAL               VENDOR              "
          "GL           ACQ");
    print("LOCATION          CODE                 DESCRIPTION                  NUMBER                NAME              "
          "DEPT          DATE");
    print("--------         ------         -------------------------         ----------         ---------------         "
          "--         --------");
  };
  int listed = 0;
  rt.Files.FileSlot = slot::kAssets;
  runtime::FileSlotEntry& entry = rt.Files.slots[slot::kAssets];
  entry.SlotKeyNumber = 3;
  entry.SlotKey = start;
  // Operation 1 positions at the start key or near it; operation 2 at the foot of the loop steps
  // onward. A changed key is normal while stepping through locations and doesn't end the walk.
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  while (!stopped && (rt.StatusWord == 0 || rt.StatusWord == runtime::kNotExact || rt.StatusWord == runtime::kKeyChanged) &&
         entry.SlotKey.substr(0, 8) <= end) {
    // Key and position are saved before reading and printing, then put back before the next step,
    // so the walk resumes from this record even if the slot was changed meanwhile.
    const std::string found = entry.SlotKey;
    const std::int32_t position = entry.SlotRecordPos;
    runtime::RecordRead(rt);
    const AssetRecord a = DecodeAsset(entry.SlotRecord);
    // Disposed assets are passed over and not counted, so a range holding nothing else ends in the
    // message below.
    if (!a.Disposed()) {
      // The first page is opened by the first asset listed, so an empty range prints no heading.
      if (!page_open || FaPageFull(fa, 2, line) != 0) heading();
      print(runtime::FormatUsing(kLine, {a.Location, a.AssetCode, a.Description, a.SerialNumber, a.Vendor,
                                         std::int32_t{a.Department}, runtime::DateToText(a.PlacedInService)}));
      ++listed;
    }
    rt.Files.FileSlot = slot::kAssets;
    entry.SlotKeyNumber = 3;
    entry.SlotKey = found;
    entry.SlotRecordPos = position;
    rt.Files.IsamOpCode = 2;
    runtime::IsamOperation(rt);
  }
  // The walk normally ends on a nonzero status or past the end key; clearing it keeps that from
  // looking like an error.
  rt.StatusWord = 0;
  if (!stopped) {
    if (listed == 0) {
      ShowFaMessage(fa, "NO ASSETS IN RANGE SPECIFIED");
    } else {
      if (FaPageFull(fa, 2, line) != 0) heading();
      print("");
      const std::string end_line = "*** END OF - " + std::string(kTitle) + " ***";
      // Centres the closing line: 40 characters on 132 columns start after 46 blanks.
      print(std::string((132 - end_line.size()) / 2, ' ') + end_line);
    }
  }
  // Reached after a full list, an empty range and a stopped print alike, so the opened report gets
  // its trailer.
  runtime::ReportTrailer(rt, 35);
}

}  // namespace assets
