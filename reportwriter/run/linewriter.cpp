/*
 * Turns the model's output line into screen rows, printer characters or file bytes, then blanks it
 * and moves the line counter on for the next line. Printer traffic goes through one retry loop,
 * which puts a failed status to the user and repeats the piece until it is taken or the user
 * stops; kLeave then travels back up through the callers. The second half is separate from that
 * path: it builds fixed-size label texts from raw category values, and lays out and creates a
 * record-manager file from the model's column list. The line's own size carries the report width,
 * so code here refills the line but does not resize it.
 */
#include "reportwriter/run/linewriter.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "reportwriter/foundation/amount.h"
#include "reportwriter/foundation/datetime.h"
#include "reportwriter/foundation/optionalaccess.h"
#include "reportwriter/foundation/printer.h"
#include "reportwriter/foundation/rwconsole.h"
#include "reportwriter/foundation/textline.h"
#include "reportwriter/foundation/textutil.h"
#include "reportwriter/run/sortlayout.h"

namespace {

// The first line width - 1 characters of the line, trailing blanks cut.
std::string trimmed_line(const std::string& line) {
  // The last character is the extra one beyond the report width. An empty line is tested first
  // because size() - 1 would wrap round.
  std::string t = line.substr(0, line.empty() ? 0 : line.size() - 1);
  const std::size_t end = t.find_last_not_of(' ');
  // A line of blanks finds no last character and becomes empty, which the callers treat as nothing
  // to show.
  t.erase(end == std::string::npos ? 0 : end + 1);
  return t;
}

int put_char(rw_program& p, output_line_state& s, char c) {
  if (s.printer.put_char) return s.printer.put_char(c);
  return printer_put_char(*p.dos, c);
}

int put_text(rw_program& p, output_line_state& s, const char* text) {
  if (s.printer.put_text) return s.printer.put_text(text);
  return printer_put_text(*p.dos, text);
}

// Sends one piece to the printer until it goes or the user stops; a retry
// of a report line first sends the printer's set-up strings again, since a
// printer switched off and on has forgotten them.
int send_asking(rw_program& p, const report_model& m, output_line_state& s,
                const std::function<int()>& send, bool setup_on_retry) {
  for (;;) {
    const int status = send();
    if (status == 1) return 1;
    if (printer_error_prompt(p, status) == kLeave) return kLeave;
    // The set-up strings go through this same loop with setup_on_retry false, so the nesting ends
    // after one level. The failed piece is then sent again from its start.
    if (setup_on_retry && send_printer_setup(p, m, s) == kLeave) return kLeave;
  }
}

int send_char(rw_program& p, const report_model& m, output_line_state& s, char c) {
  return send_asking(p, m, s, [&] { return put_char(p, s, c); }, true);
}

void write_to_file_or_stop(rw_program& p, int handle, const char* bytes, int count) {
  // A count below the one asked for means that the bytes did not all reach the file, so a partial
  // write is reported just like a failed one.
  if (file_write(*p.dos, handle, bytes, count) != count) {
    internal_error(p, kPlaceDivertedFile, -3);
  }
}

void line_end_to_file_or_stop(rw_program& p, int handle) {
  if (write_char_crlf(*p.dos, handle, '\n') != 1) internal_error(p, kPlaceDivertedFile, -3);
}

// Page end by line feeds: from line counter c, page length - c of them (none
// when c is already there); the counter ends one above the larger of c and
// the page length.
template <typename LineFeed>
int feed_to_page_end(output_line_state& s, LineFeed line_feed) {
  // The counter moves before the line feed is sent, so a stop at the prompt leaves the refused
  // feed counted. From 64 with a page length of 66, two feeds go out and the counter ends at 67.
  while (s.line_counter++ < s.page_length) {
    if (line_feed() == kLeave) return kLeave;
  }
  return 1;
}

}  // namespace

// The row is taken from the line counter before anything changes it, and the line is blanked and
// counted at the end even when the device answered kLeave. A caller that needs the text afterwards
// must copy it first.
int emit_output_line(rw_program& p, report_model& m, output_line_state& s) {
  std::string& line = m.output_line;
  int result = 1;
  if (m.output_destination == kOutputScreen) {
    const std::string shown = trimmed_line(line);
    const int row = s.line_counter;
    const bool layout_run = m.output_statement_code == kLayoutStatement;
    // An empty table entry means that no buffer was made for this row, so nothing is kept for it.
    const bool preview_row = row >= 0 && row < kPreviewRows &&
                             !s.preview_table[static_cast<std::size_t>(row)].empty();
    if (!shown.empty()) {
      if (layout_run) {
        // Rows below the shown area are skipped on the screen only; the preview table still
        // receives them.
        if (row >= 0 && row < kScreenReportRows) {
          write_text_padded(row, 0, s.screen_column_limit - 1, kReportColour, shown);
        }
        if (preview_row) {
          std::string& kept = s.preview_table[static_cast<std::size_t>(row)];
          // The buffer is blanked at its own size before the copy, so a shorter line leaves no old
          // text behind and a longer one is cut to the buffer.
          kept.assign(kept.size(), ' ');
          kept.replace(0, std::min(kept.size(), line.size()), line, 0,
                       std::min(kept.size(), line.size()));
        }
      } else {
        // The text is cut into pieces of one screen width, each a row lower. With 80 columns, 200
        // characters starting on row 5 fill rows 5, 6 and 7, the last with 40 characters.
        for (std::size_t at = 0, r = static_cast<std::size_t>(std::max(row, 0)); at < shown.size();
             at += console::kCols, ++r) {
          // Pieces below the last screen row are not drawn, though the counter still includes
          // their rows.
          if (row >= 0 && r < static_cast<std::size_t>(console::kRows))
            write_text_at(static_cast<int>(r), 0, kReportColour, shown.substr(at, console::kCols));
        }
        // This adds only the extra rows, as the common increment below counts the first. It has to
        // come before the line is blanked, because the row count is worked out from the line's
        // text.
        s.line_counter = static_cast<std::int16_t>(s.line_counter + screen_rows_of_line(m) - 1);
      }
    } else if (layout_run && preview_row) {
      // A blank line in a layout run clears the kept row, so text from an earlier pass does not
      // stay in the preview.
      std::string& kept = s.preview_table[static_cast<std::size_t>(row)];
      kept.assign(kept.size(), ' ');
    }
  } else {
    result = write_line_to_device(p, m, s, kWriteLine);
  }
  // Assigning as many blanks as the line had keeps its size, on which trimming and the choice of
  // print width depend.
  line.assign(line.size(), ' ');
  ++s.line_counter;
  return result;
}

int screen_rows_of_line(const report_model& m) {
  const std::size_t n = trimmed_line(m.output_line).size();
  // Rounds up: with 80 columns, 80 characters take one row and 81 take two. A blank line still
  // takes one.
  return n <= static_cast<std::size_t>(console::kCols) ? 1 : static_cast<int>((n + console::kCols - 1) / console::kCols);
}

int write_line_to_device(rw_program& p, report_model& m, output_line_state& s, int control) {
  const bool to_file = m.print_to_file && m.output_destination != kOutputScreen;
  // A destination with no device behind it counts as success, so the caller carries on as if the
  // line had been written.
  if (m.output_destination != kOutputPrinter && !to_file) return 1;
  const int handle = m.print_file_handle;
  if (control == kEndOfPage) {
    if (to_file) {
      if (s.form_feed != 0) {
        const char form_feed = 12;
        write_to_file_or_stop(p, handle, &form_feed, 1);
        // A form feed in the file puts the counter at the page length, while ending the page by
        // line feeds leaves it at least one higher.
        s.line_counter = s.page_length;
        return 1;
      }
      return feed_to_page_end(s, [&] {
        line_end_to_file_or_stop(p, handle);
        return 1;
      });
    }
    if (s.form_feed != 0) return send_char(p, m, s, 12);
    return feed_to_page_end(s, [&] { return send_char(p, m, s, '\n'); });
  }
  const std::string text = trimmed_line(m.output_line);
  if (to_file) {
    // The length stops at the first NUL, as the printer path does by passing a C string, so both
    // devices receive the same text.
    write_to_file_or_stop(p, handle, text.data(), static_cast<int>(std::strlen(text.c_str())));
    line_end_to_file_or_stop(p, handle);
    return 1;
  }
  // Text and line end are separate pieces. If the line feed is refused after the text was taken,
  // only the line feed is repeated and the text is not printed twice.
  if (send_asking(p, m, s, [&] { return put_text(p, s, text.c_str()); }, true) == kLeave) {
    return kLeave;
  }
  return send_char(p, m, s, '\n');
}

int printer_error_prompt(rw_program& p, int code) {
  // The general status screen is the default, and it is the only one that also shows the code as
  // digits.
  int screen = kScreenPrinterStatus;
  if (code == kPrinterNotReady) screen = kScreenPrinterNotReady;
  if (code == kPrinterFailed) screen = kScreenPrinterFailed;
  if (code == kPrinterBusy) screen = kScreenPrinterBusy;
  rw_display& d = *p.display;
  const auto show = [&] {
    d.show_screen(screen);
    if (screen == kScreenPrinterStatus) {
      char digits[12];
      int_to_text(static_cast<std::int16_t>(code), digits, 6);
      d.put_screen_field(kScreenPrinterStatusCode, 0, digits);
    }
  };
  // Nobody answers a batch run: the prompt says why the run stops.
  if (p.batch_flag) {
    show();
    return kLeave;
  }
  // The area under the prompt is saved before the prompt is drawn and put back after the answer,
  // so the report on the screen survives the question.
  const screen_rect_block rect = d.screen_rect(screen);
  std::vector<std::uint8_t> saved;
  try {
    saved.resize(rect.save_size);
  } catch (const std::bad_alloc&) {
    internal_error(p, kPlacePrinterPrompt, kNoMemory);
  }
  const int length = d.save_rect(rect, saved.data(), static_cast<int>(saved.size()));
  show();
  // Keys typed before the prompt appeared are dropped, so they cannot answer it.
  d.discard_keys();
  const int chosen = d.screen_choice(screen, false);
  const int answer = d.answer_word();
  d.restore_rect(rect, saved.data(), length);
  // Only a choice that was not left and whose item value is 0 means try again; any other outcome
  // stops.
  return chosen != kLeave && answer == 0 ? 1 : kLeave;
}

int send_printer_setup(rw_program& p, const report_model& m, output_line_state& s) {
  const auto send = [&](const std::string& text) {
    // The retry here must not ask for the set-up strings, or a refused set-up string would start
    // this method again from inside itself.
    return send_asking(p, m, s, [&] { return put_text(p, s, text.c_str()); }, false);
  };
  if (!m.printer.init_string.empty() && send(m.printer.init_string) == kLeave) return kLeave;
  const int line_width = static_cast<int>(m.output_line.size());
  // The extra character is taken off before comparing. With a narrow width of 80, a line of 81
  // characters prints normally and one of 82 prints wide.
  const std::string& width_string =
      line_width - 1 > m.printer.narrow_width ? m.printer.wide_string : m.printer.normal_string;
  return send(width_string);
}

// --- Category value texts ---------------------------------------------------

namespace {

amount value_amount(std::string_view value) {
  amount a{};
  // A value shorter than the amount leaves the remaining bytes zero, and a longer one is cut to
  // the amount's size.
  std::memcpy(a.bytes, value.data(), std::min(value.size(), sizeof a.bytes));
  return a;
}

// The number with p decimals: the digits of its magnitude (20, zero-filled,
// so that the decimals are always there), the leading zeros dropped down to
// the one before the decimal point.
std::string number_text(const amount& value, int places) {
  char digits[kValueTextLength];
  // The sign is taken off here and put back at the end, so the digit buffer holds digits only.
  amount magnitude = make_amount(false, amount_magnitude(value));
  amount_to_text(magnitude, digits, kValueTextLength, '0');
  const std::string all(digits, kValueTextLength);
  const int p = std::clamp(places, 0, kValueTextLength - 1);
  int first = static_cast<int>(all.find_first_not_of('0'));
  if (first < 0) first = kValueTextLength;
  // Keeps one digit before the decimal point. For a magnitude of 5 with 2 places, the first
  // non-zero digit is at 19 but the start is held at 17, which gives 0.05; 12345 starts at 15 and
  // gives 123.45.
  first = std::min(first, kValueTextLength - p - 1);
  std::string text = all.substr(static_cast<std::size_t>(first),
                                static_cast<std::size_t>(kValueTextLength - p - first));
  if (p > 0) {
    text += configured_number_format().decimal_point;
    text += all.substr(static_cast<std::size_t>(kValueTextLength - p));
  }
  // A zero magnitude gets no minus sign, even when the amount is marked negative.
  if (amount_is_negative(value) && amount_magnitude(value) != 0) text.insert(0, 1, '-');
  return text;
}

}  // namespace

void format_value_text(int value_mode, int places, std::string_view value, value_text& out,
                       int position) {
  // A position of 20 is allowed: it is the place of the closing NUL, so such a call adds no
  // characters.
  const int at = std::clamp(position, 0, kValueTextLength);
  char* to = out + at;
  if (value_mode == kValueModeText) {
    const std::size_t end = value.find('\0');
    const std::string_view text = value.substr(0, end);
    const int room = kValueTextLength - at;
    const int n = std::min(static_cast<int>(text.size()), room);
    std::memcpy(to, text.data(), static_cast<std::size_t>(n));
    to[n] = '\0';
    return;
  }
  if (value_mode == kValueModeDate) {
    char date[16];
    // Blanks stand in for characters the conversion leaves unwritten, since a fixed 8 are copied
    // out.
    std::memset(date, ' ', sizeof date);
    day_number_to_configured_text(value_amount(value), date);
    const int n = std::min(8, kValueTextLength - at);
    std::memcpy(to, date, static_cast<std::size_t>(std::max(n, 0)));
    to[std::max(n, 0)] = '\0';
    return;
  }
  std::string text = number_text(value_amount(value), places);
  int c = static_cast<int>(text.size());
  if (at + c > kValueTextLength) {
    // Too long for the place: keep the low digits (and the sign).
    c = std::max(kValueTextLength - 1 - at, 0);
    const bool negative = text[0] == '-';
    text = text.substr(text.size() - static_cast<std::size_t>(c));
    if (negative && c > 0) text[0] = '-';
  }
  std::memcpy(to, text.data(), static_cast<std::size_t>(c));
  to[c] = '\0';
}

void format_range_text(int value_mode, int places, graph_item& item) {
  value_text& label = item.label;
  if (item.low_value.empty()) {
    format_value_text(value_mode, places, item.high_value, label, 0);
    return;
  }
  format_value_text(value_mode, places, item.low_value, label, 0);
  int at = static_cast<int>(std::strlen(label));
  for (const char* c = value_mode == kValueModeDate ? "-" : " - "; *c != '\0'; ++c) {
    // Stopping at 20 leaves the last element free for the NUL. After a low text of 19 characters
    // only one blank of the separator fits, and the high value then adds nothing.
    if (at >= kValueTextLength) break;
    label[at++] = *c;
  }
  label[at] = '\0';
  format_value_text(value_mode, places, item.high_value, label, at);
}

// --- The record-manager output ----------------------------------------------

namespace {

constexpr int kBlockUnit = 512;
constexpr int kPositionBlockBytes = 128;
constexpr int kDescriptorHead = 16;
constexpr int kKeyEntry = 16;
constexpr int kComputedColumnBytes = 17;

void put_word(std::vector<unsigned char>& bytes, int at, int value) {
  // The low byte goes first whatever the machine's own order: 300 is stored as 44, then 1.
  bytes[static_cast<std::size_t>(at)] = static_cast<unsigned char>(value & 0xFF);
  bytes[static_cast<std::size_t>(at) + 1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

int column_size(const field_node& f) {
  if (f.value_kind == kValueComputed) return kComputedColumnBytes;
  return field_storage_size(f.data_type, f.length);
}

// Left-over bytes per record in a block of b bytes.
int left_over(int block, int slot) { return (block % slot) / (block / slot); }

}  // namespace

int record_manager_block_size(int record_length, int key_count) {
  // Each key adds 8 bytes to the room a record takes in a block. The minimum of 1 keeps the
  // divisions below from dividing by zero.
  const int slot = std::max(record_length + 8 * key_count, 1);
  const int units = (slot + kBlockUnit - 1) / kBlockUnit;
  // The smallest multiple of 512 that holds one record, so the count of records per block is at
  // least 1 when the left-over is shared out.
  const int smaller = units * kBlockUnit;
  const int larger = smaller + kBlockUnit;
  // A 100-byte record with one key takes 108 bytes: 512 leaves 80 over 4 records, 20 each, and
  // 1024 leaves 52 over 9, 5 each, so 1024 wins. A tie keeps the smaller block.
  return left_over(larger, slot) < left_over(smaller, slot) ? larger : smaller;
}

int create_record_manager_output(report_model& m, std::string_view name, record_manager_file& out,
                                 const record_manager_entry& entry) {
  int key_count = 0;
  for (const auto& column : m.column_list) {
    if (column->key != 0) ++key_count;
  }
  if (key_count == 0) return kLeave;
  const record_manager_entry call =
      entry ? entry
            : record_manager_entry([](int operation, void* position_block, void* data,
                                      int data_length, void* key, int key_number, std::int16_t&) {
                record_manager_call(operation, position_block, data, data_length, key, key_number);
              });

  std::vector<unsigned char> descriptor;
  record_manager_file file;
  int first_key_size = 0;
  try {
    // One head and one entry per key column, zero-filled, so the words not set below go out as
    // zero.
    descriptor.assign(static_cast<std::size_t>(kDescriptorHead + kKeyEntry * key_count), 0);
    int start = 0;
    int entry_at = kDescriptorHead;
    for (const auto& column : m.column_list) {
      const field_node& f = *column->field;
      const int size = column_size(f);
      if (column->key != 0) {
        const bool binary = f.data_type == 2 || f.data_type == 3 || f.data_type == 13;
        // Key positions count from 1. With columns of 10, 4 and 17 bytes and the second as key,
        // its entry holds position 11 and size 4, and the record length is 31.
        put_word(descriptor, entry_at, start + 1);
        put_word(descriptor, entry_at + 2, size);
        put_word(descriptor, entry_at + 4, binary ? 7 : 3);
        if (first_key_size == 0) first_key_size = size;
        entry_at += kKeyEntry;
      }
      // Columns without a key move the offset on too, since they also take room in the record.
      start += size;
    }
    file.record_length = static_cast<std::int16_t>(start);
    file.key_count = static_cast<std::int16_t>(key_count);
    file.block_size = static_cast<std::int16_t>(record_manager_block_size(start, key_count));
    put_word(descriptor, 0, file.record_length);
    put_word(descriptor, 2, file.block_size);
    put_word(descriptor, 4, key_count);
    file.position_block.assign(kPositionBlockBytes, 0);
    file.record.assign(static_cast<std::size_t>(start), 0);
    file.key.assign(static_cast<std::size_t>(first_key_size), 0);
  } catch (const std::bad_alloc&) {
    // Memory runs out before the first call, so no file has been created and neither out nor the
    // model has changed.
    return kNoMemory;
  }

  // The call takes a writable, NUL-terminated name, which a string_view does not promise, so it
  // gets a copy of its own.
  std::string file_name(name);
  const auto answer = [&](int operation, void* data, int length, int key_number) {
    std::int16_t status = kRecordManagerInactive;
    call(operation, file.position_block.data(), data, length, file_name.data(), key_number,
         status);
    return static_cast<int>(status);
  };
  const int descriptor_size = static_cast<int>(descriptor.size());
  int result = answer(kRecordManagerCreate, descriptor.data(), descriptor_size, 0);
  if (result == kRecordManagerBlockSizeRefused) {
    // One more try with a block 512 bytes smaller. The descriptor's copy of the size must change
    // with the field, because the create call reads the descriptor.
    file.block_size = static_cast<std::int16_t>(file.block_size - kBlockUnit);
    put_word(descriptor, 2, file.block_size);
    result = answer(kRecordManagerCreate, descriptor.data(), descriptor_size, 0);
  }
  // Opening uses the same position block as the create call, and that block moves to the caller
  // with the file.
  if (result == 0) result = answer(kRecordManagerOpen, file.record.data(), 0, 1);
  if (result != 0) return result;
  // The caller's blocks and the model's flag change only once both calls have answered 0, so a
  // failure leaves them as they were.
  out = std::move(file);
  m.record_manager_output = true;
  return 0;
}
