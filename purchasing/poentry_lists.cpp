/*
 * Runs the pick lists of PO entry and turns the chosen entry into the text of one field. Each pick
 * function hands a file slot, a key number and a window spec to one of two helpers, RunTimeList
 * for the run-time's paged list or POLookup for the PO lookup. Both helpers read the chosen
 * entry's record, put the slot back to key 1 and return the record, from which the pick function
 * cuts its field by position. They work through the shared run-time block, so a list also sets the
 * current file slot there.
 */
#include "purchasing/poentry_lists.h"

#include <algorithm>

#include "purchasing/lookup.h"
#include "purchasing/po_entry_files.h"
#include "runtime/file_table.h"
#include "runtime/numbers.h"
#include "runtime/pick_list.h"
#include "runtime/record_bytes.h"
#include "runtime/share_block.h"
#include "shared/initerr.h"

namespace purchasing {

namespace {

runtime::FileSlotEntry& Slot(runtime::RunTimeShareBlock& rt, int slot) {
  return rt.Files.slots[static_cast<std::size_t>(slot)];
}

// The run-time pick list over `slot` by `key_number`; the chosen entry's
// record, or nothing.
std::optional<std::string> RunTimeList(POState& po, int slot, std::int16_t key_number,
                                       const runtime::PickListRequest& request) {
  // RecordRead takes no slot argument, so FileSlot must name the slot: it is set before the list
  // and again before the read, in case the list left another slot current.
  runtime::RunTimeShareBlock& rt = po.rt;
  rt.Files.FileSlot = static_cast<std::int16_t>(slot);
  Slot(rt, slot).SlotKeyNumber = key_number;
  runtime::SlotPickSource source(rt);
  std::string line;
  const std::int16_t result = runtime::FilePickList(rt, request, source, line);
  std::optional<std::string> record;
  // A result outside 1 to the rows of the page chooses nothing, and a chosen record that cannot be
  // read counts as no choice too.
  if (result >= 1 && result <= request.rows) {
    rt.Files.FileSlot = static_cast<std::int16_t>(slot);
    runtime::RecordRead(rt);
    if (rt.StatusWord == 0) record = Slot(rt, slot).SlotRecord;
  }
  // Done with or without a choice, so that a later lookup by key 1 does not run on the list's key.
  Slot(rt, slot).SlotKeyNumber = 1;
  return record;
}

runtime::PickListRequest Request(std::string spec, std::string start_key, std::string end_key, int key_start,
                                 int key_length, int text_start, int text_length) {
  runtime::PickListRequest r;
  // The rows must be worked out before the next line moves the spec away.
  r.rows = PickListPageRows(spec);
  r.spec = std::move(spec);
  r.start_key = std::move(start_key);
  r.end_key = std::move(end_key);
  r.key_part_start = key_start;
  r.key_part_length = key_length;
  r.text_start = text_start;
  r.text_length = text_length;
  return r;
}

// A piece of text by its first position, counted from 1, and its length; length 0 stands for no
// text.
struct Part {
  std::int16_t start, length;
};

// The PO lookup over `slot` by `key_number` from `start_text`, each item
// showing `shown` of the record and `description`, `page` items a page;
// the chosen entry's record, or nothing.
std::optional<std::string> POLookup(POState& po, int slot, std::int16_t key_number, std::string_view spec,
                                    const std::string& start_text, Part shown, Part description,
                                    std::int16_t page) {
  runtime::RunTimeShareBlock& rt = po.rt;
  rt.Files.FileSlot = static_cast<std::int16_t>(slot);
  rt.MenuLines.fill("");
  rt.MenuLines[0] = std::string(spec);
  shared::SkLookupArguments args;
  args.start_text = start_text;
  args.key_part_start = shown.start;
  args.key_part_length = shown.length;
  args.first_description_start = description.start;
  args.first_description_length = description.length;
  args.page_size = page;
  args.key_number = key_number;
  args.result_start = 1;
  args.result_length = 0;
  args.result = 0;
  LookupList(po, args);
  std::optional<std::string> record;
  // A choice needs both a result on the page and no leaving key: result 3 of 12 is read with
  // InputKeyCode 0, but dropped with another code.
  if (args.result >= 1 && args.result <= page && rt.InputKeyCode == 0) {
    rt.Files.FileSlot = static_cast<std::int16_t>(slot);
    runtime::RecordRead(rt);
    if (rt.StatusWord == 0) record = Slot(rt, slot).SlotRecord;
  }
  Slot(rt, slot).SlotKeyNumber = 1;
  return record;
}

}  // namespace

// Reads two-digit numbers at fixed places of the spec. In "01Y000210225136502" the top row at
// place 8 is 02, the bottom row at 12 is 13 and the columns at 16 are 02: 13 - 2 - 1 leaves 10
// rows inside the frame, times 2 makes 20.
int PickListPageRows(std::string_view spec) {
  std::size_t after = 0;
  if (!spec.empty() && spec[0] == '{') {
    after = spec.find('}');
    if (after == std::string_view::npos) return 12;
    ++after;
  }
  // The column digits end 18 characters past the key set. A shorter spec, like one whose key set
  // is never closed, gets 12 rows instead of a read past its end.
  if (spec.size() < after + 18) return 12;
  const auto number = [&](std::size_t at) {
    return static_cast<int>(runtime::NumberValue(std::string(spec.substr(after + at, 2))));
  };
  const int inside = number(12) - number(8) - 1;
  // A column count of 0 counts as one. Rows 1 to 13 in 4 columns would give 44 and are cut to 36;
  // a window without an inside still gives 1.
  return std::clamp(inside * std::max(1, number(16)), 1, 36);
}

std::optional<std::string> PickOrderNumber(POState& po) {
  const std::optional<std::string> header =
      RunTimeList(po, po_slot::kHeaders, 1,
                  Request("01Y000210225136502@@< Select Purchase Order >", "", shared::kHighKey, 1, 6, 12, 6));
  if (!header) return std::nullopt;
  return runtime::RecordReader(*header).Text(1, 6);
}

std::optional<std::string> PickVendor(POState& po, bool from_vendor_file) {
  // The vendors of the headers come one entry an order: each shows the
  // order it stands for.
  const std::optional<std::string> record =
      from_vendor_file
          ? RunTimeList(po, po_slot::kVendors, 1,
                        Request("01Y000210225136501@@< Select Vendor >", "", shared::kHighKey, 1, 6, 7, 25))
          : RunTimeList(po, po_slot::kHeaders, 2,
                        Request("01Y000210225136502@@< Select Vendor >", "", shared::kHighKey, 1, 6, 1, 6));
  if (!record) return std::nullopt;
  // The vendor id opens a vendor record but stands at position 12 of an order header.
  return runtime::RecordReader(*record).Text(from_vendor_file ? 1 : 12, 6);
}

// Key 2 of the headers runs by vendor id at its full width of six, so a shorter id is filled with
// blanks before the search.
std::optional<std::string> PickOrderOfVendor(POState& po, std::string_view vendor) {
  const std::optional<std::string> header =
      POLookup(po, po_slot::kHeaders, 2, "{    }01Y000210225136502@@< Select Purchase Order >",
               runtime::PaddedText(vendor, 6), {1, 6}, {1, 0}, 12);
  if (!header) return std::nullopt;
  return runtime::RecordReader(*header).Text(1, 6);
}

// The list runs by key 2, the vendor's, but the answer is cut from the start of the record, where
// the key 1 text stands.
std::optional<std::string> PickVendorItem(POState& po, std::string_view vendor) {
  const std::string v = runtime::PaddedText(vendor, 6);
  const std::optional<std::string> item =
      POLookup(po, po_slot::kItems, 2, "{    }01Y000210708205801@@< Select An Item From Vendor " + v + ">", v,
               {1, 19}, {29, 20}, 12);
  if (!item) return std::nullopt;
  return runtime::RecordReader(*item).Text(1, 19);
}

// The range starts and ends at the type. As the type is the same for the whole list, the entries
// show the key from its second character; the answer includes it again.
std::optional<std::string> PickItemOfType(POState& po, char type) {
  const std::string t(1, type);
  const std::optional<std::string> item =
      RunTimeList(po, po_slot::kItems, 1,
                  Request("01Y000210708206201@@< Select An Inventory Item >", t, t, 2, 18, 29, 20));
  if (!item) return std::nullopt;
  return runtime::RecordReader(*item).Text(1, 19);
}

// Slot 0 means there is no G/L master to list, which answers like a list the user left.
std::optional<std::string> PickGLAccount(POState& po, int slot) {
  if (slot == 0) return std::nullopt;
  const std::optional<std::string> account =
      POLookup(po, slot, 1, "{    }01Y000210929196901@@< Select G/L Account >", shared::kHighKey, {1, 6}, {7, 25}, 8);
  if (!account) return std::nullopt;
  std::string a = runtime::RecordReader(*account).Text(1, 6);
  a.erase(std::remove(a.begin(), a.end(), ' '), a.end());
  return a;
}

}  // namespace purchasing
