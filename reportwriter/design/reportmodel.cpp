/*
 * Builds, changes and empties the in-memory report model. Field nodes are copied from a template,
 * which field_from_dictionary fills from a D record, and are then owned by the model's field list,
 * while other lists hold plain pointers to them. For that reason clear_query releases the lists
 * that borrow nodes before the field list itself. File-use marks are set per statement class by
 * mark_file_used and cleared by the layout and sort-key releases for the class current at that
 * moment. The remaining functions keep choice lists in order and copy token and path text.
 */
#include "reportwriter/design/reportmodel.h"

#include <algorithm>
#include <cstring>

#include "reportwriter/design/typedrecord.h"
#include "reportwriter/foundation/filename.h"
#include "reportwriter/foundation/textutil.h"

namespace {

// Takes the handle by reference and zeroes it, so a second release of the same handle closes
// nothing.
void CloseHandle(dos_file_layer& dos, int& handle) {
  if (handle > 0) file_close(dos, handle);
  handle = 0;
}

// Deletes a work file of this run by name and forgets it.
void DeleteWorkFile(dos_file_layer& dos, const std::string& name) {
  if (name.empty()) return;
  file_delete(dos, name);
  auto it = std::find(dos.work_files.begin(), dos.work_files.end(), name);
  if (it != dos.work_files.end()) dos.work_files.erase(it);
}

// A D record's number at 1-based positions [from, from + width).
std::int16_t Number(const char* d, int from, int width) {
  // Number(d, 23, 4) reads d[22] to d[25]. Direct accesses such as d[44] in field_from_dictionary
  // count from 0, so that one is position 45.
  return text_to_int(d + from - 1, width);
}

}  // namespace

bool is_numeric_value(const field_node& f) {
  return f.value_kind != kValueText && f.value_kind != kValueDate &&
         f.value_kind != kValueRunDate && f.value_kind != kValueTextLiteral;
}

bool is_date_value(const field_node& f) {
  return f.value_kind == kValueDate || f.value_kind == kValueRunDate;
}

class1_node* append_class1_node(class1_list& list) {
  list.push_back(std::make_unique<class1_node>());
  return list.back().get();
}

// --- Ordered choice lists ---------------------------------------------------

int ordered_list_insert(choice_list& list, std::string_view text, const choice_node& templ) {
  // Only the text decides what a duplicate is: the entry already present keeps its own value and
  // order key even if the template's differ. The caller gets 1 either way and cannot tell the
  // cases apart.
  for (const auto& node : list) {
    if (node->text == text) return 1;
  }
  auto node = std::make_unique<choice_node>();
  node->value = templ.value;
  node->word1 = templ.word1;
  node->order_key = templ.order_key;
  node->word2 = templ.word2;
  node->word3 = templ.word3;
  node->text = std::string(text);
  // std::string compares its bytes as unsigned values.
  auto at = std::find_if(list.begin(), list.end(), [&](const auto& n) {
    // The search finds the right place only while the list is already in this order. With equal
    // order keys, "ab" goes in front of "b" and behind "aa"; a lower order key goes first whatever
    // its text.
    return n->order_key > node->order_key ||
           (n->order_key == node->order_key && n->text.compare(node->text) > 0);
  });
  list.insert(at, std::move(node));
  return 1;
}

// Removal compacts the list while keep is being called, so keep may change the entry it is given
// but must not insert into or erase from the same list.
int ordered_list_visit(choice_list& list, const std::function<bool(choice_node&)>& keep) {
  list.erase(std::remove_if(list.begin(), list.end(), [&](auto& n) { return !keep(*n); }),
             list.end());
  return 1;
}

int ordered_list_release(choice_list& list) {
  return ordered_list_visit(list, [](choice_node&) { return false; });
}

// --- The file chain ---------------------------------------------------------

file_node* file_chain_head(report_model& m) {
  return m.file_chain.empty() ? nullptr : m.file_chain.front().get();
}

// The vector owns the nodes and next only mirrors its order, so a file added to the vector in
// another way would be missed by code that follows next.
file_node* append_file_node(report_model& m) {
  m.file_chain.push_back(std::make_unique<file_node>());
  file_node* node = m.file_chain.back().get();
  if (m.file_chain.size() > 1) m.file_chain[m.file_chain.size() - 2]->next = node;
  return node;
}

void free_file_chain(report_model& m) { m.file_chain.clear(); }

// --- Field nodes ------------------------------------------------------------

bool is_text_data_type(int data_type) {
  switch (data_type) {
    case 0: case 10: case 19: case 24: case 28: case 50: return true;
    default: return false;
  }
}

field_node* new_field_node(report_model& m, std::string_view key, const field_node& templ,
                           int mode) {
  // The copy shares the template's edit mask and text value. Mode 1 then replaces the text value
  // with a buffer of its own, so a literal does not write into the template's text.
  auto node = std::make_unique<field_node>(templ);
  if (mode == 0) {
    // The copied name is wiped first, otherwise the tail of a longer template name would remain
    // behind a shorter key. Copying at most size - 1 bytes keeps the final NUL.
    std::memset(node->name, 0, sizeof node->name);
    const size_t n = std::min(key.size(), sizeof node->name - 1);
    std::memcpy(node->name, key.data(), n);
  } else if (mode == 1) {
    node->text_value = std::make_shared<std::string>(key);
    node->text_buffer_size = static_cast<std::int16_t>(key.size() + 1);
  } else if (mode == 2 && key.size() >= sizeof(amount)) {
    // A key shorter than an amount fails the test above, and the node then keeps the template's
    // value.
    std::memcpy(node->value.bytes, key.data(), sizeof(amount));
  }
  m.field_list.push_back(std::move(node));
  return m.field_list.back().get();
}

// With "AB, cd" the first call gives "AB" and leaves the position at 2, the second gives "CD". A
// NUL stops an item and is not skipped, so calls from there on return an empty item and the
// caller's loop ends.
std::string next_block_item(std::string_view text, size_t* position) {
  size_t i = *position;
  while (i < text.size() && (text[i] == ' ' || text[i] == ',')) ++i;
  std::string item;
  while (i < text.size() && text[i] != ' ' && text[i] != ',' && text[i] != '\0') {
    item += char_to_upper(text[i]);
    ++i;
  }
  *position = i;
  return item;
}

int field_from_dictionary(report_model& m, const char* d, const typed_record_tails& tails,
                          field_node& f, class1_node** value_list_node,
                          const value_reader& read_value) {
  *value_list_node = nullptr;
  f.owning_file = Number(d, 23, 4);
  f.record_number = Number(d, 27, 2);
  f.data_type = Number(d, 29, 2);
  // The template may still share its buffer with a node made from it earlier. Resetting drops only
  // the template's share; the node keeps its text.
  f.text_value.reset();
  f.text_buffer_size = 0;
  f.value = amount{};
  f.no_print = 0;
  f.date_storage_code = d[44];

  if (is_text_data_type(f.data_type)) {
    f.value_kind = kValueText;
  } else if (f.data_type == 16 || f.data_type == 17) {
    f.value_kind = kValueDate;
  } else {
    // The storage code matters only here: a text type stays text even with 'Y', while a type that
    // would be a number becomes a date.
    f.value_kind = f.date_storage_code == 'Y' ? kValueDate : kValueNumber;
  }

  f.value_position = text_to_long(d + 30, 5);
  f.length = Number(d, 36, 4);
  switch (f.data_type) {
    case 18: {
      // Type 18 packs two values into the length: 1507 gives start character 15 and 7 digits. The
      // stored length becomes 7 / 2 = 3, held between 2 and 5.
      f.start_character = static_cast<std::int16_t>(f.length / 100);
      f.packed_digits = static_cast<std::int16_t>(f.length % 100);
      f.length = static_cast<std::int16_t>(std::clamp(f.packed_digits / 2, 2, 5));
      break;
    }
    case 23:
    case 28:
      // For types 23 and 28 the record number is really a start character. It is moved and zeroed
      // so that the field does not ask for a record descriptor to be present.
      if (f.record_number >= 1) {
        f.start_character = f.record_number;
        f.record_number = 0;
      }
      break;
    case 24:
    case 25:
      // A length of 512 splits into start character 5 and length 12.
      f.start_character = static_cast<std::int16_t>(f.length / 100);
      f.length = static_cast<std::int16_t>(f.length % 100);
      break;
    default:
      break;
  }

  f.display_width = f.length;
  f.decimal_places = Number(d, 40, 2);
  // One extra column for the decimal point, however many decimals there are.
  const int decimals = f.decimal_places > 0 ? 1 : 0;
  // Type 40 counts bytes holding two digits each: length 4 with decimals gives 2 * 4 - 2 + 1 = 7
  // columns. The order of the tests matters, since types 40 and 26 would otherwise also reach the
  // general number case.
  if (f.data_type == 40) {
    f.display_width = static_cast<std::int16_t>(2 * f.length - 2 + decimals);
  } else if (f.data_type == 26) {
    f.display_width = static_cast<std::int16_t>(12 + decimals);
  } else if (f.value_kind == kValueNumber && f.data_type != 1 && f.data_type != 25) {
    f.display_width = static_cast<std::int16_t>(f.display_width + decimals);
  }
  if (f.value_kind == kValueDate) f.display_width = 8;

  f.scale_digit = static_cast<std::int16_t>(d[41] - '0');
  f.occurrences = Number(d, 43, 2);
  f.second_count = text_to_int(tails.d_extras.second_count.c_str(), 2);
  f.element_size = text_to_int(tails.d_extras.element_size.c_str(), 4);
  std::memcpy(f.date_picture, d + 45, sizeof f.date_picture);

  f.edit_mask.reset();
  // Comes after the width rules because a mask's own size overrides them all, the 8 columns of a
  // date included.
  if (!tails.d_block2.empty()) {
    f.edit_mask = std::make_shared<std::string>(tails.d_block2);
    f.display_width = static_cast<std::int16_t>(tails.d_block2.size());
  }

  if (!tails.d_block1.empty()) {
    class1_node* node = append_class1_node(m.class1);
    node->code = kClass1ValueList;
    *value_list_node = node;
    if (f.value_kind == kValueText) {
      // The value buffer starts as blanks of the field's length. A negative length is raised to 0
      // before the cast, which would otherwise make it a huge size.
      f.text_value = std::make_shared<std::string>(static_cast<size_t>(std::max<int>(f.length, 0)), ' ');
      f.text_buffer_size = static_cast<std::int16_t>(f.length + 1);
    }
    size_t at = 0;
    for (std::string item = next_block_item(tails.d_block1, &at); !item.empty();
         item = next_block_item(tails.d_block1, &at)) {
      int result = 0;
      field_node* value = read_value(item, &result);
      // The value-list node is already in the class-1 list at this point and stays there with the
      // values read so far; the caller still receives it through value_list_node.
      if (value == nullptr) return result;
      node->value_list.push_back(value);
    }
  }
  return 1;
}

void mark_file_used(rw_program& p, report_model& m, int file_id) {
  if (file_id <= 0) return;
  file_node* file = find_run_file(p, file_chain_head(m), file_id);
  const int c = m.statement_class;
  // The marks array has five entries, so this check keeps the index within it. The initial class
  // -1 marks nothing either.
  if (c < 0 || c > 4) return;
  file->used[c] = 1;
  if (c == 0 && m.statement_keyword == 111) file->used[1] = 1;
}

// The loop has no early exit, so a later match replaces an earlier one: with R = A / B followed by
// R = C / D the total gets the second. R = R / D is passed over because an operand is the result
// itself.
void link_total_to_condition(report_model& m, total_item& total) {
  if (m.config_line8_first == '2') return;
  for (const auto& node : m.class1) {
    if (node->code != kClass1Divide || node->result != total.field) continue;
    if (node->operand2 == nullptr || node->operand2->value_kind == kValueNumberLiteral) continue;
    if (node->operand1 == node->result || node->operand2 == node->result) continue;
    total.condition = node.get();
  }
}

// --- Releases ---------------------------------------------------------------

void clear_file_marks(report_model& m) {
  const int c = m.statement_class;
  if (c != 0 && c != 2 && c != 3) return;
  for (const auto& file : m.file_chain) file->used[c] = 0;
}

// Goes beyond the items: both report titles are wiped and the output destination returns to the
// screen.
void release_graph_items(report_model& m) {
  m.graph_item_list.clear();
  m.graph_bar_count = 0;
  m.graph_data_stale = 1;
  m.graph_measure = kDefaultGraphMeasure;
  m.graph_items_flag = 0;
  m.output_destination = kOutputScreen;
  std::memset(m.report_title, 0, sizeof m.report_title);
  std::memset(m.report_subtitle, 0, sizeof m.report_subtitle);
}

void release_repeat_columns(report_model& m) { m.repeat_column_list.clear(); }

// Also used outside a full clear, so it closes the export file itself and clears the marks of the
// current statement class.
void release_layout(rw_program& p, report_model& m) {
  m.band_list.clear();
  m.output_line.clear();
  m.output_line.shrink_to_fit();
  release_repeat_columns(m);
  // The record-manager output has no service behind it on this system;
  // closing it is forgetting it.
  m.record_manager_output = false;
  m.output_destination = 0;
  m.column_list.clear();
  CloseHandle(*p.dos, m.export_file_handle);
  m.export_type_code = 0;
  clear_file_marks(m);
}

void release_footing_fields(report_model& m) { m.footing_field_list.clear(); }

void release_break_items(report_model& m) { m.break_item_list.clear(); }

void release_key_range(report_model& m) {
  m.key_range_low.clear();
  m.key_range_high.clear();
  m.key_range_flag = 0;
  m.key_range_file = -1;
  m.key_range_key = -1;
}

// Children are moved out of a node before it is destroyed, so the destructor that runs for it
// finds both pointers null and goes no deeper. The pending list takes the place of the call stack.
expression_node::~expression_node() {
  std::vector<std::unique_ptr<expression_node>> pending;
  if (first_group) pending.push_back(std::move(first_group));
  if (rest) pending.push_back(std::move(rest));
  while (!pending.empty()) {
    std::unique_ptr<expression_node> node = std::move(pending.back());
    pending.pop_back();
    if (node->first_group) pending.push_back(std::move(node->first_group));
    if (node->rest) pending.push_back(std::move(node->rest));
  }
}

void release_expression_tree(std::unique_ptr<expression_node>& root) { root.reset(); }

// The sorted file's valid mark goes with the keys, since without them its order no longer answers
// to anything in the model.
void release_sort_keys(report_model& m) {
  m.sort_key_list.clear();
  m.sorted_file_valid = 0;
  m.auto_sort_flag = 0;
  m.sort_file_mode = 0;
  clear_file_marks(m);
}

void release_prompts(report_model& m) { m.prompt_list.clear(); }

// Recursion follows only the nesting of conditional statements, not the length of a list. The
// value lists hold borrowed field nodes, so clearing them frees no field.
void release_class1_list(class1_list& list) {
  for (auto& node : list) {
    release_expression_tree(node->condition);
    release_class1_list(node->then_list);
    release_class1_list(node->else_list);
    node->value_list.clear();
  }
  list.clear();
}

void restore_printer_settings(report_model& m) { m.printer = m.configured_printer; }

void clear_query(rw_program& p, report_model& m) {
  dos_file_layer& dos = *p.dos;
  // 1-2: the statements' lists.
  release_layout(p, m);
  // Sets the output destination to the screen after release_layout has set it to 0, so the reset
  // in step 5 must stay behind this call.
  release_graph_items(m);
  release_break_items(m);
  release_footing_fields(m);
  release_expression_tree(m.expression_root);
  release_key_range(m);
  release_sort_keys(m);
  release_prompts(m);
  // Totals may point at class-1 nodes, which is why the break items that own them were released
  // earlier.
  release_class1_list(m.class1);
  // 3: the summaries and every field node.
  m.total_list.clear();
  // Last of the lists, because sort keys, prompts, conditions, class-1 nodes and summaries all
  // held pointers into it.
  m.field_list.clear();
  m.current_field = nullptr;
  // 4: the view stays; only its used marks go.
  for (const auto& file : m.file_chain) std::fill(std::begin(file->used), std::end(file->used), 0);
  // 5.
  m.output_destination = 0;
  m.output_statement_code = 0;
  m.trace_flag = 0;
  // 6: statements fed from a file.
  if (p.statement_file_open > 0) {
    file_close(dos, p.statement_file_open);
    // The source flag tells a work file from any other statement file, which is closed but kept.
    // It has to be read before it is zeroed below.
    if (m.statement_file_source != 0) DeleteWorkFile(dos, m.reread_work_name);
  }
  p.statement_file_open = 0;
  m.stored_query_active = false;
  m.statement_file_source = 0;
  p.leave_confirmation_flag = false;
  m.sorted_file_valid = 0;
  // 7: the sorted records of the last run; the file itself may be a sort
  // file the user keeps, so only its name is forgotten.
  m.sort_record.clear();
  m.sort_record.shrink_to_fit();
  CloseHandle(dos, m.sorted_file_handle);
  m.sorted_file_name.clear();
  m.sorted_file_driver = 0;
  // 8.
  CloseHandle(dos, m.print_file_handle);
  m.print_to_file = false;
  // 9.
  m.read_limit = m.selected_limit = m.report_limit = kNoLimit;
  // 10: a new, empty hold file of the same pattern.
  CloseHandle(dos, p.hold_work_handle);
  if (!p.hold_work_name.empty()) {
    // Creation works on a copy of the name. If it gives no positive handle, the hold handle stays
    // 0 and the old name remains, so the next clear tries again with it.
    std::string name = p.hold_work_name;
    DeleteWorkFile(dos, p.hold_work_name);
    const int handle = create_unique_file(dos, name);
    if (handle > 0) {
      p.hold_work_handle = handle;
      p.hold_work_name = name;
    }
  }
  // 11.
  m.show_first_menu_screen = true;
  restore_printer_settings(m);
}

void token_text(std::string_view token, char* destination, int size) {
  // The zero fill supplies the closing NUL, as the loop writes at most size - 1 characters. The
  // size must be at least 1 for that to hold.
  std::memset(destination, 0, static_cast<size_t>(size));
  // A token of a single quote character is too short to count as quoted and is copied as it
  // stands.
  const bool quoted = token.size() >= 2 && (token.front() == '\'' || token.front() == '"') &&
                      (token.back() == '\'' || token.back() == '"');
  if (quoted) token = token.substr(1, token.size() - 2);
  int n = 0;
  for (size_t i = 0; i < token.size() && n < size - 1; ++i) {
    const char c = token[i];
    if (quoted && (c == '\'' || c == '"')) {
      // For the token 'don''t' the outer quotes are gone, the pair in the middle yields one quote
      // and the extra step skips its second half, giving don't.
      if (i + 1 < token.size() && token[i + 1] == c) {
        destination[n++] = c;
        ++i;
        continue;
      }
      break;
    }
    destination[n++] = c;
  }
}

// With the dictionary C:\DATA\DICT.DAT and the name X.DAT the result is C:\DATA\X.DAT. A
// dictionary name without any separator gives the bare name.
std::string dictionary_directory_path(const report_model& m, std::string_view name) {
  const std::string& dictionary = m.dictionary_name;
  const size_t cut = dictionary.find_last_of("\\/:");
  std::string path = cut == std::string::npos ? std::string() : dictionary.substr(0, cut + 1);
  path += name;
  return path;
}
