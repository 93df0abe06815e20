/*
 * Moves data between packed records, the edit arrays and the screen, driven by a layout table that
 * gives each item a field, a position and a width. The field table supplies the type letter, and
 * that letter decides both the conversion and which array holds the value. RecordToScreen and
 * ScreenToRecord are opposites and must agree on that choice for every type. The Show and Blank
 * functions skip the arrays and write a small script for FieldListInput, with one reference per
 * field it names. The last two functions adapt a set of key letters to the company's options.
 */
#include "shared/apscnlib.h"

#include <utility>
#include <vector>

#include "runtime/dates.h"
#include "runtime/error_trap.h"
#include "runtime/field_input.h"
#include "runtime/share_block.h"
#include "runtime/value_codec.h"
#include "shared/aplib_prompts.h"

namespace shared {
namespace {

template <typename T>
T& Element(std::span<T> array, int index) {
  // A span does not check its index, so the range is tested first. An empty span gives an upper
  // limit of -1, which no index can meet.
  runtime::CheckSubscript(index, 0, static_cast<long>(array.size()) - 1);
  return array[static_cast<std::size_t>(index)];
}

std::string Two(int n) { return ZeroPad(static_cast<std::int16_t>(n), 2); }

// Runs `move(k, i, entry)` for every item k of the layout that names a field,
// with FieldCursor counting items as the transfers leave it.
template <typename Move>
void ForEachItem(runtime::RunTimeShareBlock& rt, const FieldTable& table, const ScreenLayoutTable& layouts, int file,
                 int start, int layout, Move move) {
  const int count = layouts.ItemCount(layout);
  rt.FieldCursor = static_cast<std::int16_t>(start);
  for (int k = 1; k <= count; ++k) {
    const LayoutItem& item = layouts.at(layout, k);
    if (item.field != 0) move(item, start + k - 1, table.at(file, item.field));
    // Items without a field still use up a cursor step and an array place. With start 5 and three
    // items, the second lacking a field, move gets 5 and 7, and the cursor ends at 8. While move
    // runs, the cursor equals the index it was given.
    ++rt.FieldCursor;
  }
}

}  // namespace

LayoutItem& ScreenLayoutTable::at(int layout, int item) {
  // Casting const away is valid here because this overload is only chosen for a table that is not
  // const; the range checks stay in one place.
  return const_cast<LayoutItem&>(std::as_const(*this).at(layout, item));
}

const LayoutItem& ScreenLayoutTable::at(int layout, int item) const {
  runtime::CheckSubscript(layout, 0, kScreenLayouts - 1);
  // The upper limit is itself allowed, and items are counted from 1 by the loops in these
  // functions, so element 0 exists but is not visited by them.
  runtime::CheckSubscript(item, 0, kLayoutItemsAtMost);
  return layouts[static_cast<std::size_t>(layout)][static_cast<std::size_t>(item)];
}

void RecordToScreen(runtime::RunTimeShareBlock& rt, const FieldTable& table, const ScreenLayoutTable& layouts,
                    int file, std::string_view record, int start, const EditArrays& arrays, int layout) {
  ForEachItem(rt, table, layouts, file, start, layout, [&](const LayoutItem& item, int i, const FieldEntry& e) {
    const std::string value = GetField(table, file, item.field, record);
    switch (e.type) {
      case 'C':
      case 'A':
      case 'I': {
        std::string text = value;
        // A negative width is raised to 0 before the cast, which would otherwise turn it into a
        // huge size. Text longer than the screen width is cut.
        text.resize(static_cast<std::size_t>(std::max<int>(item.width, 0)), ' ');
        Element(arrays.texts, i) = std::move(text);
        break;
      }
      case 'Y': Element(arrays.integers, i) = value == "Y" ? -1 : 0; break;
      case 'D': {
        const std::int16_t day = runtime::CVI(value);
        Element(arrays.integers, i) = day;
        // A date fills two arrays at the same index: the day number, which ScreenToRecord reads
        // back, and the text for display.
        Element(arrays.texts, i) = FieldDateText(day);
        break;
      }
      case 'N':
        // Four digits reach 9999 at most, which fits a 16-bit integer; five could reach 99999, so
        // longer fields go to the doubles. ScreenToRecord has to split at the same length.
        if (e.length <= 4) {
          Element(arrays.integers, i) = runtime::Cint(runtime::NumberValue(value));
        } else {
          Element(arrays.numbers, i) = runtime::NumberValue(value);
        }
        break;
      case 'Q': Element(arrays.numbers, i) = runtime::CVD(value); break;
      case 'L': Element(arrays.numbers, i) = runtime::CVL(value); break;
      default: break;
    }
  });
}

void ScreenToRecord(runtime::RunTimeShareBlock& rt, const FieldTable& table, const ScreenLayoutTable& layouts,
                    int file, std::string& record, int start, const EditArrays& arrays, int layout) {
  ForEachItem(rt, table, layouts, file, start, layout, [&](const LayoutItem& item, int i, const FieldEntry& e) {
    const int f = item.field;
    switch (e.type) {
      case 'C':
      case 'A':
      case 'I': SetField(table, file, f, Element(arrays.texts, i), record); break;
      case 'Y': {
        // A flag other than -1 or 0 writes nothing, so the record keeps the letter it had.
        const std::int16_t flag = Element(arrays.integers, i);
        if (flag == -1) SetField(table, file, f, "Y", record);
        if (flag == 0) SetField(table, file, f, "N", record);
        break;
      }
      // The day number alone is stored; a change made only to the date text in arrays.texts does
      // not reach the record.
      case 'D': SetField(table, file, f, runtime::MKI(Element(arrays.integers, i)), record); break;
      case 'N':
        if (e.length <= 4) {
          SetField(table, file, f, ZeroPad(Element(arrays.integers, i), e.length), record);
        } else {
          SetField(table, file, f, ZeroPadNumber(Element(arrays.numbers, i), e.length), record);
        }
        break;
      case 'Q': SetField(table, file, f, runtime::MKD(Element(arrays.numbers, i)), record); break;
      case 'L': SetField(table, file, f, runtime::MKL(runtime::Clng(Element(arrays.numbers, i))), record); break;
      default: break;
    }
  });
}

// A position holds row times 100 plus column: 1205 is row 12, and LayoutColumn takes 1200 away to
// leave column 5.
int LayoutRow(const ScreenLayoutTable& layouts, int layout, int item) { return layouts.at(layout, item).position / 100; }

int LayoutColumn(const ScreenLayoutTable& layouts, int layout, int item) {
  return layouts.at(layout, item).position - 100 * LayoutRow(layouts, layout, item);
}

void ShowLayoutRecord(runtime::RunTimeShareBlock& rt, const FieldTable& table, const ScreenLayoutTable& layouts,
                      int file, int layout, std::string_view record) {
  const int n = layouts.ItemCount(layout);
  // The references point at elements of these vectors, so all four get their full size before the
  // loop; growing one later could move its elements and leave the pointers dangling. Each item
  // uses one of the four, at its own index.
  std::vector<std::string> texts(static_cast<std::size_t>(n));
  std::vector<double> numbers(static_cast<std::size_t>(n));
  std::vector<std::int16_t> shorts(static_cast<std::size_t>(n));
  std::vector<std::int32_t> longs(static_cast<std::size_t>(n));
  std::vector<runtime::FieldRef> refs;
  std::string script = "[H]<";
  for (int k = 1; k <= n; ++k) {
    const LayoutItem& item = layouts.at(layout, k);
    const auto i = static_cast<std::size_t>(k - 1);
    char type = table.at(file, item.field).type;
    const std::string raw = GetField(table, file, item.field, record);
    switch (type) {
      case 'D':
        shorts[i] = runtime::CVI(raw);
        if (shorts[i] == 0) shorts[i] = runtime::kNoDate;  // no date: shown blank
        refs.emplace_back(&shorts[i]);
        break;
      case 'Q':
        numbers[i] = runtime::CVD(raw);
        refs.emplace_back(&numbers[i]);
        break;
      case 'N':
        longs[i] = static_cast<std::int32_t>(runtime::NumberValue(raw));
        refs.emplace_back(&longs[i]);
        break;
      default:
        // The letter in the script must match the kind of reference pushed, so a type without a
        // case of its own is sent as text under 'A'.
        type = 'A';
        texts[i] = raw;
        refs.emplace_back(&texts[i]);
        break;
    }
    // A date at position 1205 with width 8 adds "D120508". The script entry and the reference are
    // added in the same pass, which keeps the two lists in step.
    script += std::string(1, type) + Two(LayoutRow(layouts, layout, k)) + Two(LayoutColumn(layouts, layout, k)) +
              Two(item.width);
  }
  runtime::FieldListInput(rt, script + "!", refs);
}

void BlankLayoutItem(runtime::RunTimeShareBlock& rt, const ScreenLayoutTable& layouts, int layout, int item) {
  // Position 1205 with width 10 gives "[M1205S10]<>". No field stands between the angle brackets,
  // so the reference list is empty.
  runtime::FieldListInput(rt,
                          "[M" + Two(LayoutRow(layouts, layout, item)) + Two(LayoutColumn(layouts, layout, item)) +
                              "S" + Two(layouts.at(layout, item).width) + "]<>",
                          {});
}

// Shows a zero in a numeric item without reading any record; text, flag and date items return
// before anything is drawn.
void ShowLayoutField(runtime::RunTimeShareBlock& rt, const FieldTable& table, const ScreenLayoutTable& layouts,
                     int file, int layout, int item) {
  const LayoutItem& it = layouts.at(layout, item);
  const FieldEntry& e = table.at(file, it.field);
  double amount = 0.0;
  std::int16_t whole = 0;
  runtime::FieldRef zero;
  // The variable must have the type the field is edited in, so this follows the same split as
  // RecordToScreen: a double for 'Q', 'L' and long 'N' fields, a 16-bit integer for 'N' up to four
  // digits.
  if (e.type == 'Q' || e.type == 'L' || (e.type == 'N' && e.length > 4)) {
    zero = &amount;
  } else if (e.type == 'N') {
    zero = &whole;
  } else {
    return;
  }
  const std::string spec = FieldSpec(table, file, it.field, LayoutRow(layouts, layout, item),
                                     LayoutColumn(layouts, layout, item), it.width, "", 0);
  runtime::FieldListInput(rt, "<" + spec + "!", {zero});
}

KeySetConditions ReadKeySetConditions(const FieldTable& table, char company_gl_status, std::string_view ap_options,
                                      std::string_view module_prefix) {
  KeySetConditions c;
  // Both the company's status and field 10 of the options record must say yes; either one alone
  // leaves the interface off.
  c.gl_interfaced = company_gl_status == 'Y' && GetField(table, 2, 10, ap_options) == "Y";
  c.purchase_order_program = module_prefix == "PO";
  return c;
}

std::string AdjustKeySet(const KeySetConditions& conditions, std::string_view keys) {
  std::string adjusted(keys);
  for (char& c : adjusted) {
    // Each letter is replaced by one character, a blank when its condition is off, so the other
    // keys keep their places. With only the G/L condition on, "1GP" becomes "12 ".
    if (c == 'G') c = conditions.gl_interfaced ? '2' : ' ';
    if (c == 'P') c = conditions.purchase_order_program ? '7' : ' ';
  }
  return adjusted;
}

}  // namespace shared
