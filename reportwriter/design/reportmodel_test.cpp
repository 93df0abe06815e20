/*
 * Tests the report writer's model: the sorted choice lists, fields built from dictionary records,
 * totals linked to divisions, small text helpers, and the release functions up to clear_query. The
 * first groups are plain tests in which a local model or list takes one call and is then
 * inspected. The later ones share a fixture that puts a two-file view in the model and uses the
 * program frame and simulated file system of FrameTest. Many cases sit in tables whose rows pair
 * inputs with expected results, so a new rule is usually a new row.
 */
#include "reportwriter/design/reportmodel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "reportwriter/design/typedrecord.h"
#include "reportwriter/foundation/filename.h"
#include "reportwriter/foundation/mainloop_test_support.h"

namespace {

// --- Ordered choice lists ---------------------------------------------------

std::vector<std::string> Texts(const choice_list& list) {
  // Texts in list order, so one comparison checks both the order and the absence of extra entries.
  std::vector<std::string> out;
  for (const auto& n : list) out.push_back(n->text);
  return out;
}

// A template for ordered_list_insert. Its text stays empty because the insert takes the text as a
// separate argument; the casts are needed for the 16-bit members.
choice_node Key(int order_key, int value = 0) {
  choice_node t;
  t.order_key = static_cast<std::int16_t>(order_key);
  t.value = static_cast<std::int16_t>(value);
  return t;
}

TEST(OrderedChoiceList, OrderKeyThenTextWithoutDuplicates) {
  choice_list list;
  // With equal order keys the text decides, so C, A, B must come out as A, B, C.
  EXPECT_EQ(ordered_list_insert(list, "C", Key(999)), 1);
  EXPECT_EQ(ordered_list_insert(list, "A", Key(999)), 1);
  EXPECT_EQ(ordered_list_insert(list, "B", Key(999, 7)), 1);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"A", "B", "C"}));
  // B was inserted last but stands at index 1, and its value 7 shows that the template's data
  // reached the new node.
  EXPECT_EQ(list[1]->value, 7);
  // The same text again changes nothing, whatever its key.
  EXPECT_EQ(ordered_list_insert(list, "A", Key(1, 9)), 1);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"A", "B", "C"}));
  // A smaller key goes before every entry of a greater key.
  ordered_list_insert(list, "Z", Key(5));
  // Unsigned byte order: a CP437 letter sorts after ASCII; a prefix first.
  ordered_list_insert(list, "\x8e" "X", Key(999));
  // "AB" shares its first byte with "A" and is longer, so it belongs between "A" and "B".
  ordered_list_insert(list, "AB", Key(999));
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"Z", "A", "AB", "B", "C", "\x8e" "X"}));
  // Z came in with key 5 against 999 and so stands first, although its text is greater than A, B
  // and C. A new entry starts unselected.
  EXPECT_EQ(list[0]->selected, 0);
}

TEST(OrderedChoiceList, VisitRemovesWhatTheCallbackDrops) {
  choice_list list;
  for (const char* t : {"A", "B", "C", "D"}) ordered_list_insert(list, t, Key(999));
  // The callback returns true to keep a node. B has neighbours on both sides and D is the last
  // entry, so removal is tried in the middle and at the end.
  EXPECT_EQ(ordered_list_visit(list, [](choice_node& n) { return n.text != "B" && n.text != "D"; }),
            1);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(ordered_list_release(list), 1);
  EXPECT_TRUE(list.empty());
}

// --- Fields from the dictionary ---------------------------------------------

// A D record: name, file 0003, the given record number, data type, position,
// length, decimals and date code; scale 4, occurrences 2, picture M2D2Y2.
std::string DRecord(int record, int type, int length, int decimals, char date_code = ' ') {
  // One byte more than the record, for the terminator that snprintf writes.
  char d[kTypedRecordBytes + 1];
  // The reader finds values by column, so the widths here must stay as they are. Record 1, type 18
  // and length 1208 give "0003", "01", "18", "   17" and "1208" in a row after the padded name and
  // one blank.
  std::snprintf(d, sizeof d, "D%-20s %04d%02d%02d%5d%4d%2d4 2%cM2D2Y20000", "FIELD", 3, record,
                type, 17, length, decimals, date_code);
  std::string r(d);
  // Fills the rest with blanks, so the string has the full record size however short the formatted
  // part is.
  r.resize(kTypedRecordBytes, ' ');
  return r;
}

// A value reader that fails. It serves records without a value list, where no item should be read,
// and the test that its result -36 comes back unchanged.
field_node* NoValue(std::string_view, int* result) {
  *result = -36;
  return nullptr;
}

TEST(FieldFromDictionary, DataTypeAndWidthRules) {
  // The first members are the record's inputs, the last six the expected field. A length above 99
  // can carry a start character in its hundreds: 1208 with type 18 splits into start 12 and 8
  // packed digits, which take 4 bytes, and 307 with type 25 into start 3 and length 7.
  struct Case {
    int record, type, length, decimals;
    char date_code;
    int kind, start, packed, final_length, width, final_record;
  } cases[] = {
      // packed data type 18: start, digits and a byte length of 2 to 5
      {1, 18, 1208, 0, ' ', kValueNumber, 12, 8, 4, 4, 1},
      {1, 18, 1202, 0, ' ', kValueNumber, 12, 2, 2, 2, 1},
      {1, 18, 1214, 0, ' ', kValueNumber, 12, 14, 5, 5, 1},
      // a number with decimals gets a column for the point, unless type 1 or 25
      {0, 3, 7, 2, ' ', kValueNumber, 0, 0, 7, 8, 0},
      {0, 1, 7, 2, ' ', kValueNumber, 0, 0, 7, 7, 0},
      {0, 25, 307, 2, ' ', kValueNumber, 3, 0, 7, 7, 0},
      {0, 24, 512, 0, ' ', kValueText, 5, 0, 12, 12, 0},
      {0, 40, 6, 2, ' ', kValueNumber, 0, 0, 6, 11, 0},
      {0, 26, 8, 0, ' ', kValueNumber, 0, 0, 8, 12, 0},
      {0, 26, 8, 1, ' ', kValueNumber, 0, 0, 8, 13, 0},
      // dates show 8 characters: the date types and a numeric type marked Y
      {0, 16, 6, 0, ' ', kValueDate, 0, 0, 6, 8, 0},
      {0, 4, 4, 2, 'Y', kValueDate, 0, 0, 4, 8, 0},
      // data types 23 and 28 move a record number into the start character
      {3, 23, 10, 0, ' ', kValueNumber, 3, 0, 10, 10, 0},
      {2, 28, 10, 0, ' ', kValueText, 2, 0, 10, 10, 0},
      {0, 28, 10, 0, ' ', kValueText, 0, 0, 10, 10, 0},
      {0, 0, 20, 0, ' ', kValueText, 0, 0, 20, 20, 0},
  };
  for (const Case& c : cases) {
    // A fresh model for each row, so the check that class1 stays empty speaks for this row alone.
    report_model m;
    typed_record_tails tails;
    // The tails hold digits as text, and the builder must turn "03" into 3 and "0012" into 12.
    tails.d_extras.second_count = "03";
    tails.d_extras.element_size = "0012";
    field_node f;
    class1_node* list = nullptr;
    // Held in a named string because the builder gets a bare pointer into it.
    const std::string d = DRecord(c.record, c.type, c.length, c.decimals, c.date_code);
    ASSERT_EQ(field_from_dictionary(m, d.c_str(), tails, f, &list, NoValue), 1);
    // Names the row in a failure message, since the expectations run in a loop.
    const std::string label = "type " + std::to_string(c.type) + " length " + std::to_string(c.length);
    EXPECT_EQ(f.value_kind, c.kind) << label;
    EXPECT_EQ(f.start_character, c.start) << label;
    EXPECT_EQ(f.packed_digits, c.packed) << label;
    EXPECT_EQ(f.length, c.final_length) << label;
    EXPECT_EQ(f.display_width, c.width) << label;
    EXPECT_EQ(f.record_number, c.final_record) << label;
    // From here on the expected values are the same for each row, as DRecord and the tails fix
    // them whatever the data type.
    EXPECT_EQ(f.owning_file, 3);
    EXPECT_EQ(f.value_position, 17);
    EXPECT_EQ(f.scale_digit, 4);
    EXPECT_EQ(f.occurrences, 2);
    EXPECT_EQ(f.second_count, 3);
    EXPECT_EQ(f.element_size, 12);
    // Compared by a length of 6, so the check doesn't depend on a terminator after the picture.
    EXPECT_EQ(std::string(f.date_picture, 6), "M2D2Y2");
    // Without a value list in the tails, no class1 node may be made and the output pointer stays
    // null.
    EXPECT_EQ(list, nullptr);
    EXPECT_TRUE(m.class1.empty());
  }
}

TEST(FieldFromDictionary, AnEditMaskGivesTheWidthAndAValueListAClass1Node) {
  report_model m;
  typed_record_tails tails;
  // The mask has 10 characters while the record gives a length of 6; the display width must follow
  // the mask.
  tails.d_block2 = "##,###.##-";
  // Blanks around the items and mixed case are deliberate: the reader should receive OPEN, CLOSED
  // and HOLD, trimmed and in capitals.
  tails.d_block1 = " open, closed ,HOLD";
  field_node f;
  class1_node* list = nullptr;
  std::vector<std::string> items;
  field_node literal;
  // Records what it is asked to read and returns the same literal for each item. The list must
  // still end with three entries, so equal pointers are not merged.
  const value_reader read = [&](std::string_view item, int*) {
    // Copied into a string, because a view could outlive the text it points to.
    items.emplace_back(item);
    return &literal;
  };
  const std::string d = DRecord(0, 0, 6, 0);
  ASSERT_EQ(field_from_dictionary(m, d.c_str(), tails, f, &list, read), 1);
  ASSERT_TRUE(f.edit_mask);
  EXPECT_EQ(*f.edit_mask, "##,###.##-");
  EXPECT_EQ(f.display_width, 10);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(m.class1.size(), 1u);
  // The output pointer refers to the node that the model owns; the caller must not free it.
  EXPECT_EQ(m.class1[0].get(), list);
  EXPECT_EQ(list->code, kClass1ValueList);
  EXPECT_EQ(items, (std::vector<std::string>{"OPEN", "CLOSED", "HOLD"}));
  EXPECT_EQ(list->value_list.size(), 3u);
  ASSERT_TRUE(f.text_value);  // a text field with a value list gets a value buffer
  // Six blanks, one for each character of the field's length, not of the mask's 10.
  EXPECT_EQ(*f.text_value, "      ");

  // A value that cannot be read ends the build with its result.
  report_model m2;
  // The same record in a second model, now with the failing reader: the error of the first item
  // becomes the result of the whole build.
  EXPECT_EQ(field_from_dictionary(m2, d.c_str(), tails, f, &list, NoValue), -36);
}

TEST(FieldNodes, ACopySharesTheNodesBuffers) {
  report_model m;
  field_node templ;
  templ.text_value = std::make_shared<std::string>("     ");
  // The name has 32 characters and is cut to 26, which leaves room for the terminator that the
  // string comparison relies on.
  field_node* node = new_field_node(m, "VENDOR-NAME-THAT-IS-FAR-TOO-LONG", templ, 0);
  EXPECT_STREQ(node->name, "VENDOR-NAME-THAT-IS-FAR-TO");  // 26 characters
  // Copying the node copies its shared_ptr, so both structures point to one text and a write
  // through either shows in the other.
  field_node copy = *node;  // what a look-up leaves in its template
  (*copy.text_value)[0] = 'X';
  EXPECT_EQ(*node->text_value, "X    ");
  // Destroys the node, so the pointer node must not be used after this line. The buffer lives on
  // through the reference that the copy holds.
  m.field_list.clear();
  EXPECT_EQ(*copy.text_value, "X    ");  // still valid after the release
}

// --- Totals and conditions --------------------------------------------------

TEST(LinkTotalToCondition, TheLastQualifyingDivisionFeedsTheTotal) {
  report_model m;
  field_node total_field, a, b, literal;
  literal.value_kind = kValueNumberLiteral;
  // Appends a class1 node with the given code, operands and result. The fields are locals of the
  // test and outlive the nodes, which merely point to them.
  const auto add = [&](int code, field_node* op1, field_node* op2, field_node* result) {
    class1_node* n = append_class1_node(m.class1);
    n->code = static_cast<std::int16_t>(code);
    n->operand1 = op1;
    n->operand2 = op2;
    n->result = result;
    return n;
  };
  // The one node here that meets the conditions: code 15, two operands that are neither literals
  // nor the result, and the total's field as result. Each of the next five breaks one of them.
  class1_node* first = add(15, &a, &b, &total_field);
  add(1, &a, &b, &total_field);              // not a division
  add(15, &a, &literal, &total_field);       // by a literal
  add(15, &total_field, &b, &total_field);   // the result is an operand
  add(15, &a, nullptr, &total_field);        // no second operand
  add(15, &a, &b, &a);                       // another result
  total_item total;
  total.field = &total_field;
  link_total_to_condition(m, total);
  // The five later nodes were passed over, so the link goes back to the first.
  EXPECT_EQ(total.condition, first);
  // A second qualifying division with the operands swapped. Linking again must replace the earlier
  // choice, as the later node wins.
  class1_node* last = add(15, &b, &a, &total_field);
  link_total_to_condition(m, total);
  EXPECT_EQ(total.condition, last);

  total_item unlinked;
  unlinked.field = &total_field;
  // With '2' in this setting no link is made, although two qualifying divisions are in the list.
  m.config_line8_first = '2';
  link_total_to_condition(m, unlinked);
  EXPECT_EQ(unlinked.condition, nullptr);
}

// --- Small operations -------------------------------------------------------

TEST(TokenText, QuotesAndLimits) {
  // The size counts the terminator: with 5, the eight letters in quotes are cut to "ABCD". A
  // doubled quote gives one quote, and a lone quote character is taken as text.
  struct Case {
    const char* token;
    int size;
    const char* text;
  } cases[] = {
      {"'HELLO'", 20, "HELLO"},
      {"\"HELLO\"", 20, "HELLO"},
      {"'IT''S'", 20, "IT'S"},
      {"'A'B'", 20, "A"},  // a single quote inside ends the text
      {"PLAIN", 20, "PLAIN"},
      {"'ABCDEFGH'", 5, "ABCD"},  // the destination stays NUL-terminated
      {"'", 20, "'"},
      {"''", 20, ""},
  };
  for (const Case& c : cases) {
    char out[20];
    // Filled with a letter beforehand, so a missing terminator would show up as trailing x
    // characters instead of passing by luck.
    std::memset(out, 'x', sizeof out);
    token_text(c.token, out, c.size);
    EXPECT_STREQ(out, c.text) << c.token;
  }
}

TEST(DictionaryDirectoryPath, TheDictionarysDirectoryBeforeTheName) {
  // A backslash, a slash or a drive colon ends the directory part. "D:DDMASTER.DAT" therefore
  // gives "D:Q1.QRY", and a name without any of them leaves the query name as it is.
  struct Case {
    const char* dictionary;
    const char* path;
  } cases[] = {
      {"C:\\HTA\\DDMASTER.DAT", "C:\\HTA\\Q1.QRY"},
      {"dict/ddmaster.dat", "dict/Q1.QRY"},
      {"D:DDMASTER.DAT", "D:Q1.QRY"},
      {"DDMASTER.DAT", "Q1.QRY"},
  };
  for (const Case& c : cases) {
    report_model m;
    m.dictionary_name = c.dictionary;
    EXPECT_EQ(dictionary_directory_path(m, "Q1.QRY"), c.path);
  }
}

// --- Releases, marks and clear_query ----------------------------------------

class ReportModelTest : public FrameTest {
 protected:
  // The frame is set up first. The view then has file 3 at index 0 and file 5 at index 1 of
  // file_chain, which the tests below rely on.
  void SetUp() override {
    FrameTest::SetUp();
    for (int id : {3, 5}) append_file_node(m_)->file_id = static_cast<std::int16_t>(id);
  }
  // Made anew for each test, and as a member of the derived class it is destroyed before the frame
  // in FrameTest.
  report_model m_;
};

TEST_F(ReportModelTest, MarkFileUsedByStatementClass) {
  // Class 0 with keyword 111 marks two places, used[0] and used[1]; the class alone does not
  // account for the second.
  m_.statement_class = 0;
  m_.statement_keyword = 111;
  mark_file_used(p_, m_, 5);
  EXPECT_EQ(std::vector<int>(m_.file_chain[1]->used, m_.file_chain[1]->used + 5),
            (std::vector<int>{1, 1, 0, 0, 0}));
  // Class 4 marks used[4] of file 3. The next two calls, one with class 6 and one with file id 0,
  // must add nothing to it.
  m_.statement_class = 4;
  mark_file_used(p_, m_, 3);
  m_.statement_class = 6;  // marks nothing
  mark_file_used(p_, m_, 3);
  mark_file_used(p_, m_, 0);
  EXPECT_EQ(std::vector<int>(m_.file_chain[0]->used, m_.file_chain[0]->used + 5),
            (std::vector<int>{0, 0, 0, 0, 1}));
  // An id the view does not have is the frame's internal error 23.
  m_.statement_class = 2;
  // The lookup failure ends the program, so the call runs inside ExitCodeOf, which gives back the
  // exit code to compare.
  EXPECT_EQ(ExitCodeOf([&] { mark_file_used(p_, m_, 9); }), 55);
}

TEST_F(ReportModelTest, GraphReleaseChoosesTheScreenAndLayoutReleaseNone) {
  // Values that differ from the state after a release, so each expectation below proves a real
  // change.
  m_.output_destination = 42;
  m_.graph_item_list.push_back(std::make_unique<graph_item>());
  std::strcpy(m_.report_title, "SALES");
  m_.graph_measure = 7;
  release_graph_items(m_);
  EXPECT_EQ(m_.output_destination, kOutputScreen);
  EXPECT_TRUE(m_.graph_item_list.empty());
  EXPECT_EQ(m_.graph_measure, 67);
  EXPECT_EQ(m_.graph_data_stale, 1);
  // Compares the full title buffer with zero bytes; a string comparison would stop at the first
  // one and miss leftover letters.
  EXPECT_EQ(std::string(m_.report_title, kTitleBytes), std::string(kTitleBytes, '\0'));

  // A real open handle, so the test can tell closing the file from merely setting the handle to 0.
  m_.export_file_handle = Open("C:\\HTA\\OUT.WKS", kOpenReadWrite | kOpenCreate);
  m_.export_type_code = 80;
  // Class 2 selects used[2]. The mark set in used[0] belongs to another class and has to survive
  // the release.
  m_.statement_class = 2;
  m_.file_chain[0]->used[2] = 1;
  m_.file_chain[0]->used[0] = 1;
  release_layout(p_, m_);
  EXPECT_EQ(m_.output_destination, 0);
  EXPECT_EQ(m_.export_file_handle, 0);
  EXPECT_TRUE(dos_.open_files.empty());
  EXPECT_EQ(m_.export_type_code, 0);
  EXPECT_EQ(m_.file_chain[0]->used[2], 0);  // the current class's marks only
  EXPECT_EQ(m_.file_chain[0]->used[0], 1);
}

TEST_F(ReportModelTest, ClearQueryEmptiesAPopulatedModel) {
  // A query with something in every list and every value set.
  field_node templ;
  field_node* a = new_field_node(m_, "AMOUNT", templ, 0);
  field_node* b = new_field_node(m_, "QUANTITY", templ, 0);
  // A plain pointer into field_list. It has to be reset along with the list, or it would point to
  // a destroyed field.
  m_.current_field = b;
  class1_node* divide = append_class1_node(m_.class1);
  divide->code = 15;
  divide->operand1 = a;
  divide->operand2 = b;
  class1_node* cond = append_class1_node(m_.class1);
  cond->code = 111;
  cond->condition = std::make_unique<expression_node>();
  // A nested list inside a class1 node, so the release also meets nodes that are not directly in
  // the model's list.
  append_class1_node(cond->then_list)->code = 1;
  m_.expression_root = std::make_unique<expression_node>();
  m_.expression_root->rest = std::make_unique<expression_node>();
  m_.prompt_list.push_back(std::make_unique<prompt_node>());
  m_.column_list.push_back(std::make_unique<column_node>());
  m_.graph_item_list.push_back(std::make_unique<graph_item>());
  m_.break_item_list.push_back(std::make_unique<break_item>());
  m_.break_item_list[0]->totals.push_back(std::make_unique<total_item>());
  m_.band_list.push_back(std::make_unique<layout_item>());
  m_.footing_field_list.push_back(std::make_unique<footing_field>());
  m_.repeat_column_list.push_back(std::make_unique<repeat_column>());
  m_.sort_key_list.push_back(std::make_unique<sort_key>());
  m_.total_list.push_back(std::make_unique<summary_item>());
  for (auto& file : m_.file_chain) std::fill(std::begin(file->used), std::end(file->used), 1);
  // Belongs to the view rather than to the query, and is expected unchanged afterwards.
  m_.file_chain[0]->data_path = "C:\\DATA\\APVEND.D01";
  m_.output_statement_code = 30;
  m_.output_destination = 42;
  m_.trace_flag = 1;
  m_.sorted_file_valid = 1;
  m_.key_range_flag = 1;
  m_.key_range_file = 2;
  m_.key_range_low = "A";
  m_.read_limit = m_.selected_limit = m_.report_limit = 10;
  m_.sort_record.assign(40, 0);
  m_.sorted_file_handle = Open("C:\\HTA\\SORTED.DAT", kOpenReadWrite | kOpenCreate);
  m_.sorted_file_name = "C:\\HTA\\SORTED.DAT";
  m_.print_file_handle = Open("C:\\HTA\\PRINT.TXT", kOpenReadWrite | kOpenCreate);
  m_.print_to_file = true;
  m_.stored_query_active = true;
  std::string reread = "C:\\HTA\\qxedit.1";
  // The name is passed by reference and may be changed, so the work name and the open below must
  // use the string as it stands after this call.
  ASSERT_EQ(make_unique_file_name(dos_, reread), 0);
  m_.reread_work_name = reread;
  // Source 78 marks the open statement file as a work file, which is why clear_query has to delete
  // it and not just close it.
  m_.statement_file_source = 78;
  p_.statement_file_open = Open(reread, kOpenRead);
  p_.leave_confirmation_flag = true;
  std::string hold = "C:\\HTA\\qxhold.1";
  p_.hold_work_handle = create_unique_file(dos_, hold);
  p_.hold_work_name = hold;
  // The 14 bytes make the old hold file non-empty, so the size check at the end distinguishes a
  // new file from a kept one.
  file_write(dos_, p_.hold_work_handle, "SORT AMOUNT.\r\n", 14);
  // The configured printer is the source and the current printer the target: clear_query must
  // replace COM1 and 88 with LPT2 and 60.
  m_.configured_printer.device = "LPT2";
  m_.configured_printer.page_length = 60;
  m_.configured_printer.init_string = "\x1b@";
  m_.printer.device = "COM1";
  m_.printer.page_length = 88;

  clear_query(p_, m_);

  EXPECT_TRUE(m_.field_list.empty());
  EXPECT_EQ(m_.current_field, nullptr);
  EXPECT_TRUE(m_.class1.empty());
  EXPECT_EQ(m_.expression_root, nullptr);
  EXPECT_TRUE(m_.prompt_list.empty() && m_.column_list.empty() && m_.graph_item_list.empty() &&
              m_.break_item_list.empty() && m_.band_list.empty() &&
              m_.footing_field_list.empty() && m_.repeat_column_list.empty() &&
              m_.sort_key_list.empty() && m_.total_list.empty());
  // The view stays; its used marks go.
  ASSERT_EQ(m_.file_chain.size(), 2u);
  // The links between the files must stay as well as the files themselves.
  EXPECT_EQ(m_.file_chain[0]->next, m_.file_chain[1].get());
  EXPECT_EQ(m_.file_chain[0]->data_path, "C:\\DATA\\APVEND.D01");
  for (auto& file : m_.file_chain) {
    EXPECT_EQ(std::vector<int>(file->used, file->used + 5), std::vector<int>(5, 0));
  }
  EXPECT_EQ(m_.output_statement_code, 0);
  EXPECT_EQ(m_.output_destination, 0);
  EXPECT_EQ(m_.trace_flag, 0);
  EXPECT_EQ(m_.sorted_file_valid, 0);
  EXPECT_EQ(m_.key_range_flag, 0);
  EXPECT_EQ(m_.key_range_file, -1);
  EXPECT_TRUE(m_.key_range_low.empty());
  // The largest signed 32-bit value stands for no limit; the test had set 10.
  EXPECT_EQ(m_.read_limit, 2147483647);
  EXPECT_EQ(m_.selected_limit, 2147483647);
  EXPECT_EQ(m_.report_limit, 2147483647);
  EXPECT_TRUE(m_.sort_record.empty());
  EXPECT_EQ(m_.sorted_file_handle, 0);
  EXPECT_TRUE(m_.sorted_file_name.empty());
  EXPECT_TRUE(std::filesystem::exists(Path("c/HTA/SORTED.DAT")));  // a kept sort file stays
  EXPECT_EQ(m_.print_file_handle, 0);
  EXPECT_FALSE(m_.print_to_file);
  // Statements fed back from statement 78's work file: closed and deleted.
  EXPECT_EQ(p_.statement_file_open, 0);
  EXPECT_EQ(m_.statement_file_source, 0);
  EXPECT_FALSE(m_.stored_query_active);
  EXPECT_FALSE(p_.leave_confirmation_flag);
  EXPECT_EQ(file_open(dos_, reread, kOpenRead), -1);
  // A new, empty hold file under a new name; the old one is gone.
  EXPECT_NE(p_.hold_work_name, hold);
  EXPECT_EQ(file_open(dos_, hold, kOpenRead), -1);
  ASSERT_GT(p_.hold_work_handle, 0);
  // Seeking 0 bytes from the end returns the file's size, so 0 means that nothing was written to
  // it.
  EXPECT_EQ(file_seek(dos_, p_.hold_work_handle, 0, 2), 0);
  // The old name must also leave the list of work files, not just the disk.
  EXPECT_EQ(std::count(dos_.work_files.begin(), dos_.work_files.end(), hold), 0);
  // Only the hold file is still open.
  EXPECT_EQ(dos_.open_files.size(), 1u);
  EXPECT_TRUE(m_.show_first_menu_screen);
  EXPECT_EQ(m_.printer.device, "LPT2");
  EXPECT_EQ(m_.printer.page_length, 60);
  EXPECT_EQ(m_.printer.init_string, "\x1b@");
  // clear_query leaves the new hold file open for later use, so the test closes it.
  file_close(dos_, p_.hold_work_handle);
}

TEST_F(ReportModelTest, ReleasingALongSelectionChainDoesNotRecurseDeeply) {
  expression_node* tail = nullptr;
  m_.expression_root = std::make_unique<expression_node>();
  tail = m_.expression_root.get();
  // With plain unique_ptr destruction each node would destroy the next from inside its own
  // destructor. At 200000 nodes that could exhaust the stack, so the release has to work in a
  // loop.
  for (int i = 0; i < 200000; ++i) {
    tail->rest = std::make_unique<expression_node>();
    tail = tail->rest.get();
  }
  release_expression_tree(m_.expression_root);
  EXPECT_EQ(m_.expression_root, nullptr);
  // Nor does a model that goes with its tree still in it.
  auto model = std::make_unique<report_model>();
  // The second chain runs through first_group instead of rest and is freed by the model's own
  // destructor, so both links and both ways of release are covered.
  model->expression_root = std::make_unique<expression_node>();
  tail = model->expression_root.get();
  for (int i = 0; i < 200000; ++i) {
    tail->first_group = std::make_unique<expression_node>();
    tail = tail->first_group.get();
  }
  // There is nothing to compare here: the test passes if the destruction returns.
  model.reset();
}

}  // namespace
