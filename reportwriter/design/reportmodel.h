// The report model: the query the user builds, statement by statement, held
// in memory as lists hung from one report_model, with the report-wide values
// the statements set. The statement parsers of the design side build it; the
// run side reads it and writes only the run-state fields marked so.
//
// This file declares every node type of the model, including those that one
// statement alone fills (the view's file chain, the selection tree, the
// layout lists ...); the Parts that build them fill the fields. It defines
// the operations every statement shares: field nodes made from the data
// dictionary, the class-1 list, the ordered choice lists of the dialogs, the
// releases of each list and clear_query, which returns the model to empty.
//
// What a caller may rely on:
// - Nodes are owned by their list and never move while they live: a
//   field_node* or class1_node* handed out stays valid until the list that
//   owns it is released. Nodes refer to one another by those pointers and
//   are compared by identity.
// - A field node's edit mask and text value are shared buffers: a copy of a
//   node (the template a look-up fills) shares them with the node, so that a
//   value written through the copy is the node's value, as the parsers and
//   the run side expect of the original's borrowed pointers. Releasing the
//   node never leaves a copy holding a dangling buffer.
// - Releases cannot fail (the heap of this system does not refuse a free);
//   each leaves its heads empty and resets the values its table names.
// - clear_query keeps the loaded view's file chain and the keyword tree;
//   only the files' used marks are cleared.

#ifndef REPORTWRITER_DESIGN_REPORTMODEL_H_
#define REPORTWRITER_DESIGN_REPORTMODEL_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reportwriter/foundation/amount.h"
#include "reportwriter/foundation/mainloop.h"

// --- Field nodes ------------------------------------------------------------

// value_kind: what a field node holds.
inline constexpr int kValueText = 0;
inline constexpr int kValueNumber = 1;
inline constexpr int kValueDate = 2;
inline constexpr int kValueComputed = 3;
inline constexpr int kValueRunDate = 4;
inline constexpr int kValueTime = 5;
inline constexpr int kValuePageNumber = 6;
inline constexpr int kValueTextLiteral = 7;
inline constexpr int kValueNumberLiteral = 8;

inline constexpr int kFieldNameBytes = 27;  // 26 characters and a NUL

// A buffer of a field node, shared by the node and its copies.
using field_text = std::shared_ptr<std::string>;

struct field_node {
  std::int16_t value_kind = kValueText;
  std::int16_t data_type = 0;
  std::int16_t owning_file = 0;    // file id in the chain; 0 none
  std::int16_t record_number = 0;  // record descriptor that must be present; 0 none
  std::int32_t value_position = 0; // 1-based in the record
  std::int16_t sort_offset = 0;    // run side: place in the sort record
  std::int16_t start_character = 0;
  std::int16_t packed_digits = 0;
  std::int16_t length = 0;
  std::int16_t display_width = 0;
  std::int16_t decimal_places = 0;
  std::int16_t scale_digit = 0;
  std::int16_t occurrences = 0;
  std::int16_t second_count = 0;
  std::int16_t element_size = 0;
  char date_storage_code = ' ';
  char date_picture[6] = {' ', ' ', ' ', ' ', ' ', ' '};
  std::uint8_t no_print = 0;       // run side
  std::int16_t occurrence_index = 0;
  std::int16_t second_occurrence_index = 0;
  field_text edit_mask;            // the dictionary's mask, or none
  field_text text_value;           // literal text or a value buffer of blanks, or none
  std::int16_t text_buffer_size = 0;
  amount value{};
  char name[kFieldNameBytes] = {};
};

// True for a numeric value as the design side counts them: any kind but
// text, date, run date and text literal.
bool is_numeric_value(const field_node& f);
// A date value: kinds 2 and 4.
bool is_date_value(const field_node& f);

// --- Class-1 nodes ----------------------------------------------------------

struct expression_node;
struct class1_node;
using class1_list = std::vector<std::unique_ptr<class1_node>>;

struct class1_node {
  std::int16_t code = 0;  // 1 15 34 35 60 91 computed, 111 conditional, 96 value list
  field_node* operand1 = nullptr;
  field_node* operand2 = nullptr;
  field_node* result = nullptr;
  std::int16_t result_decimals = 0;
  std::int16_t decimal_shift = 0;
  std::uint8_t rounding = 1;
  std::unique_ptr<expression_node> condition;  // code 111
  class1_list then_list;                       // code 111
  class1_list else_list;                       // code 111
  std::uint8_t last_outcome = 0;               // run side
  std::vector<field_node*> value_list;         // code 96
};
inline constexpr int kClass1ValueList = 96;
inline constexpr int kClass1Divide = 15;

// A zeroed node with rounding 1 at the end of the list.
class1_node* append_class1_node(class1_list& list);

// --- Nodes of the other statements ------------------------------------------

// The selection tree (selection statement): a group node joins its first
// child with the rest of the chain by a connector; a condition compares its
// left operand with the right one (and the more operands of a list or range).
struct expression_node {
  expression_node() = default;
  expression_node(const expression_node&) = delete;
  expression_node& operator=(const expression_node&) = delete;
  // Releases the nodes below along the chains without deep recursion, so
  // that a long selection cannot exhaust the stack.
  ~expression_node();

  std::uint8_t kind = 1;  // 1 group, 0 condition
  std::unique_ptr<expression_node> first_group;  // group: first child
  field_node* left = nullptr;                    // condition: left operand
  field_node* right = nullptr;
  std::unique_ptr<expression_node> rest;         // group: the rest of the chain
  std::vector<field_node*> more_operands;
  std::int16_t code = -1;
  std::int16_t count_first = 0;
  std::int16_t count_rest = 0;
};

struct prompt_node {
  char text[61] = {};
  field_node* literal = nullptr;
  void* key_range_links[2] = {nullptr, nullptr};
};

struct column_node {
  field_node* field = nullptr;
  std::uint8_t key = 0;
};

struct graph_item {
  char label[21] = {};
  std::uint8_t explicit_category = 0;
  std::string low_value;   // buffer of its size
  std::string high_value;
  amount total{};
  amount count{};
};

struct total_item {
  field_node* field = nullptr;
  std::string value_buffer;
  amount accumulators[3] = {};
  class1_node* condition = nullptr;  // the class-1 statement that feeds it
  std::int16_t counters[2] = {0, 0};
  std::int16_t total_kind = 0;
  std::uint8_t reset = 0;
};

struct break_item {
  field_node* field = nullptr;
  std::vector<std::unique_ptr<total_item>> totals;
  std::string previous_value;
  std::uint8_t band = 0;
  std::uint8_t page_flag = 1;
  std::int16_t band_lines = 1;
  std::int16_t sub_heading_lines = 0;
};

struct layout_item {
  std::int16_t item_kind = 0;
  std::uint8_t band = 0;
  std::uint8_t flag_a = 0;
  std::uint8_t flag_b = 0;
  std::int16_t column = 0;
  std::int16_t count = 1;
  std::int16_t width = 0;
  std::string edit_mask;
  std::string literal;   // kind 0: its own text (width 1: the character)
  void* object = nullptr;  // field_node, break_item or total_item by kind
};

struct footing_field {
  field_node* field = nullptr;
  std::string value_buffer;
};

struct repeat_column {
  std::int16_t remaining = 0;
  std::int16_t step = 0;
  std::int16_t column = 0;
  std::int16_t next_start = 0;
  field_node* field = nullptr;
};

struct sort_key {
  field_node* field = nullptr;
  std::uint8_t direction = 5;  // 5 ascending, 11 descending
};

struct summary_item {
  std::int16_t code = 0;  // 67 7 32 23
  field_node* field = nullptr;
  amount accumulator{};
  amount second{};
};

// --- The view's file chain --------------------------------------------------

struct r_node {
  std::int16_t record_number = 0;
  std::int16_t part_length = 0;
  std::int32_t part_value = 0;
  std::int16_t part_type = 0;
  std::uint8_t flag1 = 0;
  std::uint8_t flag2 = 0;
  std::uint8_t present = 0;     // run side
  std::uint8_t run_state_a[2] = {0, 0};
  char part_text[10] = {};
  std::int16_t offset = 0;      // in the composed buffer
  std::uint8_t run_state_b[6] = {};
  std::int16_t sort_slot = 0;   // run side: place in the sort record
};

struct k_node {
  std::int16_t part_code = 0;
  std::int16_t part_type = 0;
  std::int16_t key_number = 0;
  std::int32_t part_value = 0;
  std::int16_t part_width = 0;
  std::int16_t part_flag = 0;
  std::int32_t part_position = 0;
  std::int16_t part_length = 0;
  unsigned char part_bytes[10] = {};
  std::int16_t part_length_copies[2] = {0, 0};
  std::string key_file;
};

struct l_node {
  std::int16_t parent_record_part = 0;
  std::int32_t child_position = 0;
  std::int16_t child_length = 0;
  std::int16_t child_type = 0;
  std::int16_t link_kind = 0;
  std::uint8_t flag1 = 0;
  std::uint8_t link_mode = 0;  // 0 and 3: not a linking descriptor
  std::uint8_t flag3 = 0;
  std::int32_t parent_position = 0;
  std::int16_t parent_length = 0;
  std::int16_t parent_type = 0;
  std::int32_t third_position = 0;
  std::int16_t third_length = 0;
  std::int16_t third_type = 0;
  std::int32_t fourth_position = 0;
  std::int16_t fourth_length = 0;
  std::int16_t fourth_type = 0;
  std::vector<unsigned char> constant_bytes;
  std::int16_t constant_length = 0;
  std::uint8_t constant_flag = 0;
  char constant_text[11] = {};
};

struct choice_node;
using choice_list = std::vector<std::unique_ptr<choice_node>>;

struct file_node {
  std::int16_t file_id = 0;
  std::int16_t record_length = 0;
  std::int16_t file_kind = 0;
  unsigned char kind_code[3] = {};
  std::int32_t record_count = 0;       // run side
  std::int32_t reading_position = 0;   // run side
  std::int32_t dictionary_a = 0;
  std::int16_t dictionary_b = 0;
  unsigned char kind_parameters[10] = {};
  std::int16_t non_record_length = 0;
  std::int16_t data_offset = 0;        // run side
  std::int32_t dictionary_c = 0;
  std::int16_t work_area_size = 0;
  std::int16_t generation_flag = 0;
  std::vector<unsigned char> work_area;
  std::uint8_t complex_file = 0;
  std::string data_path;
  std::vector<unsigned char> record_buffer;
  std::vector<unsigned char> composed_buffer;  // empty: the record buffer serves
  std::int16_t composed_length = 0;
  std::vector<unsigned char> key_buffer;
  std::int16_t key_buffer_length = 0;
  std::int16_t data_handle = -1;       // run side
  std::int16_t key_handle = -1;        // run side
  std::vector<unsigned char> position_cache;  // run side, 10-byte entries
  std::int16_t parent_file_id = 0;
  file_node* parent = nullptr;         // whose composed buffer is the parent buffer
  std::vector<unsigned char> link_buffer;
  std::uint8_t linked = 0;
  std::int16_t sort_slot = 0;          // run side
  std::vector<k_node> keys;
  std::vector<r_node> records;
  std::vector<l_node> links;
  std::uint8_t advance_flag = 1;       // run side from here
  std::int16_t match_count = 0;
  std::uint8_t group_start = 1;
  std::uint8_t new_group = 1;
  std::uint8_t lookahead_pending = 0;
  std::uint8_t record_present = 0;
  std::uint8_t needed = 0;
  std::uint8_t used[5] = {0, 0, 0, 0, 0};  // per statement class 0-4
  std::int32_t lookahead_position = 0;
  std::vector<unsigned char> kind_work_block;
  std::vector<unsigned char> search_block;
  choice_list members;                 // a wildcard name's chosen member files
  file_node* next = nullptr;

  // Run side: how the records of the file are read, set by the run
  // preparation from the view, and the reader's own state.
  std::uint8_t access_method = 0;      // 0 sequential, 1 keyed, other: no access
  std::uint8_t company_filter = 0;     // records carry the company number at characters 20-21
  std::uint8_t partial_keys = 0;       // links find the first key that begins with the value
  std::int16_t leading_skip = 0;       // lines or records before the data
  std::int32_t records_read = 0;
  std::int32_t marker_position = -1;   // deletion marker in the record (1-based); -1 none
  std::vector<unsigned char> deletion_marker;
  std::int32_t saved_position = -1;    // where the record of the last link fetch lies
  std::vector<unsigned char> found_key;  // the key the last key search found
  std::int16_t found_key_number = 0;
  std::vector<unsigned char> link_value;  // the parent value the last link fetch looked for
  // Record groups (the work area size not 0): the part the next record of a
  // group is taken as, and how many of it are still to come.
  std::int16_t group_part_code = 0;
  std::int16_t group_repeat_count = 0;
};

// --- Ordered choice lists ---------------------------------------------------

struct choice_node {
  std::int16_t row = 0;
  std::int16_t column = 0;
  std::int16_t value = 0;
  std::int16_t word1 = 0;
  std::int16_t order_key = 999;
  std::int16_t word2 = 0;
  std::int16_t word3 = 0;
  std::string text;
  std::uint8_t selected = 0;
};

// Inserts a copy of text with the template's value, caller words and order
// key: before the first entry with a greater order key, or an equal key and
// a greater text (unsigned bytes); a text already in the list changes
// nothing. Always 1.
int ordered_list_insert(choice_list& list, std::string_view text, const choice_node& templ);
// Calls keep with each entry in order; an entry it answers false for is
// removed. Always 1.
int ordered_list_visit(choice_list& list, const std::function<bool(choice_node&)>& keep);
// Empties the list. Always 1.
int ordered_list_release(choice_list& list);

// --- The model --------------------------------------------------------------

inline constexpr std::int32_t kNoLimit = 2147483647;
inline constexpr int kDefaultGraphMeasure = 67;
inline constexpr int kOutputScreen = 14;
inline constexpr int kTitleBytes = 71;

// The printer settings of the run: the working values that printer
// definitions replace, and the configured values they are restored from.
struct printer_values {
  std::string device = "LPT1";
  std::int16_t page_length = 66;
  std::int16_t printer_page_length = 66;
  std::int16_t narrow_width = 80;
  std::int16_t wide_width = 132;
  std::string normal_string;
  std::string wide_string;
  std::string init_string;
};

struct report_model {
  // The lists.
  std::vector<std::unique_ptr<field_node>> field_list;
  field_node* current_field = nullptr;
  std::unique_ptr<expression_node> expression_root;
  class1_list class1;
  std::vector<std::unique_ptr<file_node>> file_chain;  // chain order; next links too
  std::vector<std::unique_ptr<prompt_node>> prompt_list;
  std::vector<std::unique_ptr<column_node>> column_list;
  std::vector<std::unique_ptr<graph_item>> graph_item_list;
  std::vector<std::unique_ptr<break_item>> break_item_list;
  std::vector<std::unique_ptr<layout_item>> band_list;
  std::vector<std::unique_ptr<footing_field>> footing_field_list;
  std::vector<std::unique_ptr<repeat_column>> repeat_column_list;
  std::vector<std::unique_ptr<sort_key>> sort_key_list;
  std::vector<std::unique_ptr<summary_item>> total_list;

  // Report-wide values.
  std::int16_t statement_class = -1;
  std::int16_t statement_keyword = 0;
  std::int16_t output_statement_code = 0;
  std::int16_t output_destination = 0;
  std::int16_t export_type_code = 0;
  std::uint8_t trace_flag = 0;
  char report_title[kTitleBytes] = {};
  char report_subtitle[kTitleBytes] = {};
  std::int16_t graph_bar_count = 0;
  std::int16_t graph_measure = kDefaultGraphMeasure;
  std::uint8_t graph_data_stale = 1;
  std::uint8_t graph_items_flag = 0;
  std::uint8_t sorted_file_valid = 0;
  std::uint8_t auto_sort_flag = 0;
  std::uint8_t sort_file_mode = 0;
  std::uint8_t key_range_flag = 0;
  std::int16_t key_range_file = -1;
  std::int16_t key_range_key = -1;
  std::string key_range_low;
  std::string key_range_high;
  // The run side's key-range choice, which the selection parser calls after
  // each condition (and after a range's end and each further list value);
  // none: selections choose no key range.
  std::function<int(report_model&, const expression_node&)> key_range_deriver;
  std::int32_t read_limit = kNoLimit;
  std::int32_t selected_limit = kNoLimit;
  std::int32_t report_limit = kNoLimit;
  std::string output_line;  // the line being built by the output side

  // Files the statements and the run keep open across statements; a handle
  // of 0 or below is closed.
  int export_file_handle = 0;        // the output-to-file statement's file
  bool record_manager_output = false;
  int statement_file_source = 0;     // non-zero: statements come from statement 78's work file
  std::string reread_work_name;      // that work file's name
  bool stored_query_active = false;
  std::vector<unsigned char> sort_record;  // the run's sort record buffer
  std::int16_t sort_record_length = 0;
  std::int16_t sort_slot_counter = 0;      // where the sort keys begin
  std::int16_t sort_key_length = 0;
  std::uint8_t complex_view_flag = 0;      // the view's records come back from the sort record
  int sorted_file_handle = 0;
  std::string sorted_file_name;
  int sorted_file_driver = 0;
  int print_file_handle = 0;         // printed output sent to a file
  bool print_to_file = false;
  bool show_first_menu_screen = false;

  // Start-up's settings the model reads.
  char config_line8_first = ' ';     // "2": totals are not linked to conditions
  std::string dictionary_name;       // the data dictionary's file name
  printer_values printer;
  printer_values configured_printer;

  // The page the layout lists are printed on and the lines of their bands
  // (the layout and print statements set them; 0 until set).
  std::int16_t page_width = 0;
  std::int16_t page_length = 0;
  std::int16_t layout_margin = 0;
  std::int16_t body_line_count = 0;
  std::int16_t footing_line_count = 0;
  std::int16_t break_line_total = 0;
  std::int16_t output_line_width = 0;  // output_line holds this many characters
};

// The chain's first file, or null.
file_node* file_chain_head(report_model& m);
// Appends a file to the chain (and links the one before it to it).
file_node* append_file_node(report_model& m);
// Releases the chain and everything its files own.
void free_file_chain(report_model& m);

// Field nodes.
// A D record's data types that make a text field, a date field.
bool is_text_data_type(int data_type);
// A copy of the template as a new node at the end of the field list (mode 0:
// key becomes the name, cut to 26 characters; 1: the node gets its own copy
// of the key text; 2: the key's first 8 bytes become the Amount).
field_node* new_field_node(report_model& m, std::string_view key, const field_node& templ,
                           int mode);

// Reads one dictionary value-list item as a value: the node, or null with
// the reader's negative result in *result. The tokenizer's value parser.
using value_reader = std::function<field_node*(std::string_view item, int* result)>;

// One item of a dictionary value list from text at *position: blanks and
// commas skipped, then the characters up to the next blank, comma or end,
// upper-cased. Empty at the end of the text.
std::string next_block_item(std::string_view text, size_t* position);

// Fills the template from a dictionary D record (record buffer as the
// typed-record reader leaves it, tails with its blocks and extras) and,
// when the record has a value list, appends its code-96 node to the class-1
// list (*value_list_node, else null) with one value per item read by
// read_value. 1, or read_value's result for an item it cannot read.
struct typed_record_tails;
int field_from_dictionary(report_model& m, const char* d_record,
                          const typed_record_tails& tails, field_node& templ,
                          class1_node** value_list_node, const value_reader& read_value);

// Marks the file as used by the current statement class (class 0 also marks
// class 1 while keyword 111 is parsed; classes 5-7 mark nothing). Ids of 0
// or below mark nothing; an id that no file has is internal error (23, id).
void mark_file_used(rw_program& p, report_model& m, int file_id);

// Links the total to the last division (code 15) whose result is the total's
// field, whose second operand exists and is no numeric literal, and whose
// operands are other nodes than the result; unless configuration line 8
// begins with "2". No such node: the link stays.
void link_total_to_condition(report_model& m, total_item& total);

// Release operations (table of the report model).
void release_graph_items(report_model& m);
void release_repeat_columns(report_model& m);
void release_layout(rw_program& p, report_model& m);
void release_footing_fields(report_model& m);
void release_break_items(report_model& m);
void release_key_range(report_model& m);
void release_expression_tree(std::unique_ptr<expression_node>& root);
void release_sort_keys(report_model& m);
void release_prompts(report_model& m);
void release_class1_list(class1_list& list);
void clear_file_marks(report_model& m);
void restore_printer_settings(report_model& m);
// Returns the model to empty, in the model's order of steps; the file chain
// and its files stay, their used marks cleared. Closes and deletes the
// work files the query made (statement 78's, the sorted file) and makes a
// new empty hold file of the same name pattern.
void clear_query(rw_program& p, report_model& m);

// The current token's text into a zeroed destination of size bytes: outer
// quotes (' or ") dropped, a doubled quote kept as one, a single quote
// inside ends it; at most size - 1 characters, so the text stays
// NUL-terminated.
void token_text(std::string_view token, char* destination, int size);

// The directory of the dictionary's file name (through its last "\", "/" or
// ":") followed by name.
std::string dictionary_directory_path(const report_model& m, std::string_view name);

#endif  // REPORTWRITER_DESIGN_REPORTMODEL_H_
