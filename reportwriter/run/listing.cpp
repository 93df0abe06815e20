#include "reportwriter/run/listing.h"

#include <algorithm>
#include <cstring>

#include "reportwriter/design/layoutstmt.h"
#include "reportwriter/foundation/datetime.h"
#include "reportwriter/run/compute.h"
#include "reportwriter/run/datafiles.h"
#include "reportwriter/run/editmask.h"
#include "reportwriter/run/extract.h"
#include "reportwriter/run/fieldlocate.h"
#include "reportwriter/run/join.h"
#include "reportwriter/run/selection.h"

namespace {

constexpr int kEscape = 27;
constexpr int kScreenRows = 23;  // report rows above the pause line

bool UsedByAStatement(const file_node& f) {
  return std::any_of(std::begin(f.used), std::end(f.used), [](std::uint8_t u) { return u != 0; });
}

file_node* ById(report_model& m, int id) {
  for (auto& f : m.file_chain)
    if (f->file_id == id) return f.get();
  return nullptr;
}

// The files the run reads: the head, every file a statement uses and the
// files those hang under.
void MarkNeeded(report_model& m) {
  for (auto& f : m.file_chain) f->needed = 0;
  if (m.file_chain.empty()) return;
  m.file_chain.front()->needed = 1;
  for (auto& f : m.file_chain) {
    if (!UsedByAStatement(*f)) continue;
    for (file_node* up = f.get(); up != nullptr && !up->needed; up = ById(m, up->parent_file_id))
      up->needed = 1;
  }
}

// Writes text into the output line at a column, cut at the line's end; a
// NUL goes in as a blank (the line is text).
void Put(std::string& line, int column, const char* text, int n) {
  if (column < 0 || n <= 0) return;
  for (int i = 0; i < n && column + i < static_cast<int>(line.size()); ++i)
    line[static_cast<size_t>(column + i)] = text[i] == '\0' ? ' ' : text[i];
}

void PutField(run_reading& r, const layout_item& item, const field_node& f) {
  std::string& line = r.m.output_line;
  if (f.no_print) return;
  switch (f.value_kind) {
    case kValueText: {
      std::string text;
      const int n = field_value_text(r.p, r.m, f, text);
      const int width = item.width > 0 ? item.width : f.length;
      const std::string mask = f.edit_mask ? *f.edit_mask : std::string();
      if (!mask.empty()) {
        std::string masked(mask.size(), ' ');
        format_text_by_mask(text.c_str(), n, masked.data(), mask.c_str());
        Put(line, item.column, masked.data(), static_cast<int>(masked.size()));
      } else {
        Put(line, item.column, text.data(), std::min(n, std::max(width, 0)));
      }
      return;
    }
    case kValueTextLiteral:
      if (f.text_value) Put(line, item.column, f.text_value->data(), static_cast<int>(f.text_value->size()));
      return;
    case kValueDate: {
      char text[16] = {};
      day_number_to_configured_text(f.value, text);
      Put(line, item.column, text, static_cast<int>(std::strlen(text)));
      return;
    }
    default: {
      char text[64] = {};
      const char* mask = item.edit_mask.empty() ? nullptr : item.edit_mask.c_str();
      const int n = format_number_by_mask(f.value, f, mask, text, static_cast<int>(sizeof text) - 1);
      Put(line, item.column, text, n);
      return;
    }
  }
}

// The screen takes a page of rows: when the next line does not fit, the
// pause line waits for a key, Escape stops, any other key clears the rows
// for the next page.
int ScreenPageFull(run_reading& r, output_line_state& out) {
  if (r.m.output_destination != kOutputScreen || out.line_counter == 0 ||
      out.line_counter + screen_rows_of_line(r.m) <= kScreenRows)
    return 1;
  rw_display& d = *r.p.display;
  d.show_screen(kScreenPause);
  const int key = d.read_key();
  if (key == kEscape) return kLeave;
  d.clear_screen();
  out.line_counter = 0;
  return 1;
}

int Emit(run_reading& r, output_line_state& out) {
  if (ScreenPageFull(r, out) != 1) return kLeave;
  return emit_output_line(r.p, r.m, out) == kLeave ? kLeave : 1;
}

// Escape typed while the run reads stops it.
bool EscapeTyped(run_reading& r) {
  if (r.p.batch_flag) return false;
  return r.p.display->key_if_ready() == kEscape;
}

}  // namespace

int print_band(run_reading& r, output_line_state& out, int band) {
  report_model& m = r.m;
  const size_t width = static_cast<size_t>(std::max<int>(m.output_line_width, 1));
  if (m.output_line.size() != width) m.output_line.assign(width, ' ');
  for (const auto& it : m.band_list) {
    if (it->band != band) continue;
    switch (it->item_kind) {
      case kItemLiteral: {
        int column = it->column;
        for (int c = 0; c < std::max<int>(it->count, 1); ++c) {
          const int n = it->width == 1 ? 1 : it->width - 1;
          Put(m.output_line, column, it->literal.data(), std::min<int>(n, static_cast<int>(it->literal.size())));
          column += std::max<int>(it->width, 1);
        }
        break;
      }
      case kItemField:
        if (it->object != nullptr) PutField(r, *it, *static_cast<const field_node*>(it->object));
        break;
      case kItemEndOfLine:
        if (Emit(r, out) != 1) return kLeave;
        break;
      default:
        break;  // breaks, totals, footings and page items belong to the full report
    }
  }
  return 1;
}

int run_listing(run_reading& r, output_line_state& out, const std::function<int()>& start_output) {
  report_model& m = r.m;
  if (m.file_chain.empty()) return 1;
  MarkNeeded(m);
  close_data_files(r);  // nothing of an earlier run stays open
  for (auto& f : m.file_chain) {
    if (!f->needed) continue;
    if (open_data_file(r, *f, true) != 1) return kLeave;  // closed again, the error shown
  }
  if (start_output && start_output() != 1) {
    close_data_files(r);
    return kLeave;
  }
  file_node& driving = *m.file_chain.front();
  join_state j{r};
  int result = 1;
  bool heading = false;
  if (start_live_walk(j, driving) == 1) {
    while (next_composite_record(j) == 1) {
      if (EscapeTyped(r)) {
        result = kLeave;
        break;
      }
      extract_record_values(r.p, m);
      evaluate_computed_fields(r.p, m, m.class1);
      if (m.expression_root && evaluate_selection(r.p, m, m.expression_root.get(), -1) != 1) {
        j.round_first_file = 0;
        continue;
      }
      if (!heading) {
        heading = true;
        if (print_band(r, out, kBandHeading) != 1) {
          result = kLeave;
          break;
        }
      }
      if (print_band(r, out, kBandBody) != 1) {
        result = kLeave;
        break;
      }
      j.round_first_file = 0;
    }
  }
  close_data_files(r);
  return result;
}
