/*
 * Runs the start-up steps of the report writer with scripted input: joining the command line,
 * choosing between selection, batch and ordinary start, then the dictionary, the work station id,
 * the configuration and the view with its company files. The tests work on the fixture's program
 * state p_, design state s_ and report model m_; answers come from prompts_, and what was asked or
 * shown is read back from trace_. Rows of one table share a fixture, so the loops reset what the
 * former row changed. The date settings outlive a fixture, so the tests that read a configuration
 * put them back.
 */
#include "reportwriter/design/startup.h"

#include <gtest/gtest.h>

#include "platform/keyfile/catalogue.h"
#include "platform/keyfile/keyfile.h"
#include "reportwriter/design/design_test_support.h"
#include "reportwriter/design/dictview.h"
#include "reportwriter/foundation/datetime.h"

namespace {

// Adds nothing to DesignTest but a suite name. Google Test builds a new fixture object for each
// TEST_F, so members carry over between the rows of a table but not between tests.
class StartupTest : public DesignTest {};

// --- The command line -------------------------------------------------------

TEST_F(StartupTest, NameArgumentsAreJoinedIntoOneNameAfterTheSwitches) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> joined;
    // A null name skips the comparison in the loop; that row is checked by its length after the
    // loop.
    const char* name;
  } cases[] = {
      {{"QRYX", "/DX.DAT", "VENDOR", "LIST"}, {"QRYX", "/DX.DAT", "VENDOR LIST"}, "VENDOR LIST"},
      // A switch after the name is part of the name.
      {{"QRYX", "AGED", "/P1", "-W"}, {"QRYX", "AGED /P1 -W"}, "AGED /P1 -W"},
      {{"QRYX", "/S", "-NC01"}, {"QRYX", "/S", "-NC01"}, ""},
      {{"QRYX", std::string(50, 'A'), std::string(30, 'B')},
       {"QRYX", std::string(50, 'A') + " " + std::string(19, 'B')},
       nullptr},
  };
  for (const auto& c : cases) {
    p_.arguments = c.args;
    // The row with switches alone expects an empty name, so the name left by the row before must
    // not still be there.
    s_.stored_query_name.clear();
    join_name_arguments(s_);
    EXPECT_EQ(p_.arguments, c.joined);
    if (c.name != nullptr) {
      EXPECT_EQ(s_.stored_query_name, c.name);
    }
  }
  // Holds for the last row, so the long name must stay last: 50 letters, a space and 19 of the 30
  // letters B make 70, and the other 11 are cut off.
  EXPECT_EQ(s_.stored_query_name.size(), 70u);
}

TEST_F(StartupTest, SwitchesAreFoundByTheirLettersInEitherCaseAndForm) {
  const std::vector<std::string> args = {"QRYX", "-nc07", "/NN12", "/Ux9", "-wTMP"};
  // An ASSERT, because the next line dereferences the result and a null would end the whole test
  // program.
  ASSERT_NE(find_switch(args, "NC"), nullptr);
  EXPECT_EQ(*find_switch(args, "NC"), "-nc07");
  EXPECT_EQ(*find_switch(args, "NN"), "/NN12");
  // The letters asked for may be in lower case too, and the argument comes back whole, with its
  // sign, letters and value.
  EXPECT_EQ(*find_switch(args, "u"), "/Ux9");
  EXPECT_EQ(*find_switch(args, "W"), "-wTMP");
  EXPECT_EQ(find_switch(args, "P"), nullptr);
  EXPECT_EQ(find_switch({"-P", "QRYX"}, "P"), nullptr) << "the program name is no switch";
}

// A dictionary with view 12 "VENDORS" and two stored queries of it, the
// first deleted.
std::vector<DictionaryRecord> QueryDictionary() {
  // A stored query's record is a letter, the view number in four digits, the name padded to 30
  // characters and the file name. The live name is in mixed case, so finding it by AGED LIST also
  // shows that case is ignored.
  return {View("VENDORS", 12, {1}), Plain(FRecord({1, 10, 0, 0, false, "A.DAT"})),
          Plain("X0012" + Pad("AGED LIST", 30) + " OLD.QRY"),
          Plain("P0012" + Pad("Aged list", 30) + " AGED.QRY"),
          Plain("P0012" + Pad("IT'S DUE", 30) + " DUE.QRY")};
}

TEST_F(StartupTest, SelectionAndBatchRunsAreDecidedFromTheDictionary) {
  WriteDictionary(QueryDictionary());
  const struct {
    std::vector<std::string> args;
    int selection;
    int batch;
    int view;
    // Text directly after /S replaces the default file name: /SMYSEL.DAT gives MYSEL.DAT, while a
    // bare /S keeps qxsel.dat.
    const char* text_file;
    const char* pending;
  } cases[] = {
      {{"QRYX", "/S", "vendors"}, 1, 0, 12, "qxsel.dat", ""},
      {{"QRYX", "/SMYSEL.DAT", "VENDORS"}, 1, 0, 12, "MYSEL.DAT", ""},
      // "/S" last: an ordinary start.
      {{"QRYX", "/S"}, 0, 0, 0, "qxsel.dat", ""},
      // A stored query named after "/S": a batch run of it; a deleted one
      // (X) is passed over.
      {{"QRYX", "/S", "AGED", "LIST"}, 0, 1, 12, "qxsel.dat", "AGED LIST."},
      // A switch after "/S" is taken as the view name.
      {{"QRYX", "/S", "/DX.DAT", "VENDORS"}, 0, 0, 0, "qxsel.dat", ""},
      {{"QRYX", "it's", "due"}, 0, 1, 12, "qxsel.dat", "it''s due."},
  };
  for (const auto& c : cases) {
    p_.arguments = c.args;
    s_.stored_query_name.clear();
    s_.query_text_file_name = "qxsel.dat";
    s_.current_view_number = 0;
    s_.pending_statement_text.clear();
    // Starts from 1 so that the 2 expected of a batch run must have been set by this row.
    s_.statement_source_mode = 1;
    join_name_arguments(s_);
    const int selection = find_selection_view(s_);
    // The stored query is looked up when no selection view was found. For "/S AGED LIST" no view
    // has that name, so the words fall through to the batch lookup.
    const int batch = selection == 1 ? 0 : find_batch_query(s_);
    EXPECT_EQ(selection, c.selection) << c.args.back();
    EXPECT_EQ(batch, c.batch) << c.args.back();
    EXPECT_EQ(s_.current_view_number, c.view) << c.args.back();
    EXPECT_EQ(s_.query_text_file_name, c.text_file) << c.args.back();
    // The text takes the name as typed, not as stored: it's due finds IT'S DUE and becomes it''s
    // due. with the apostrophe doubled and a period at the end.
    EXPECT_EQ(s_.pending_statement_text, c.pending) << c.args.back();
    if (selection == 1) {
      EXPECT_EQ(m_.statement_keyword, 69);
    }
    if (batch == 1) {
      EXPECT_EQ(m_.statement_keyword, 106);
      EXPECT_EQ(s_.statement_source_mode, 2);
    }
  }
}

TEST_F(StartupTest, DictionaryNamesFromTheSwitchOrTheQxddDirectory) {
  Write("c/HTA/X.DAT", "");
  // Written with an upper-case extension but expected to open as X.idx, so the lookup of file
  // names has to ignore case.
  Write("c/HTA/X.IDX", "");
  Write("c/DD/ddmaster.dat", "");
  Write("c/DD/ddmaster.idx", "");
  Write("c/HTA/MINE", "");
  Write("c/HTA/MINE.idx", "");
  // The index name comes from the data name: an extension is replaced (X.DAT gives X.idx), and a
  // name without one gets .idx added (MINE gives MINE.idx). Without a switch the default names are
  // taken from the qxdd directory.
  const struct {
    std::vector<std::string> args;
    const char* qxdd;
    const char* data;
    const char* index;
  } cases[] = {
      {{"QRYX", "/DX.DAT"}, "", "X.DAT", "X.idx"},
      {{"QRYX", "-dMINE"}, "", "MINE", "MINE.idx"},
      {{"QRYX"}, "C:\\DD", "C:\\DD\\ddmaster.dat", "C:\\DD\\ddmaster.idx"},
  };
  for (const auto& c : cases) {
    p_.arguments = c.args;
    s_.env_qxdd = c.qxdd;
    // open_dictionary writes the names it settled on back into these two members, so the defaults
    // are restored for each row.
    s_.dictionary_data_name = "ddmaster.dat";
    s_.dictionary_index_name = "ddmaster.idx";
    open_dictionary(s_);
    EXPECT_EQ(s_.dictionary_data_name, c.data);
    EXPECT_EQ(s_.dictionary_index_name, c.index);
    // A number above the offset shows that a file was really opened, not just that a name was
    // built.
    EXPECT_GT(p_.dictionary_data_handle, kHandleOffset);
    EXPECT_GT(p_.dictionary_index_handle, kHandleOffset);
    file_close(dos_, p_.dictionary_data_handle);
    file_close(dos_, p_.dictionary_index_handle);
  }
  // Found nowhere: the file-error screen, then internal error (25, -4).
  p_.arguments = {"QRYX", "/DNONE.DAT"};
  // The last row left C:\DD here; without this the failing case would start with a directory that
  // holds a good dictionary.
  s_.env_qxdd.clear();
  // The loop has closed these handles, so their old numbers must not be carried into the failing
  // call.
  p_.dictionary_data_handle = p_.dictionary_index_handle = 0;
  EXPECT_EQ(ExitCodeOf([&] { open_dictionary(s_); }), 55);
  EXPECT_EQ(trace_.front(), "file error NONE.DAT 2");
  EXPECT_EQ(ReportedError(), "Code 1: 25,  Code 2: -4");
}

TEST_F(StartupTest, WorkStationIdsAreTwoLettersOrDigits) {
  // The switch is tried first, then env_ht3id, then the question. A single character gets a
  // leading zero and letters become capitals: 7 gives 07 and q gives 0Q. In the fifth row the
  // switch, the environment value and two answers are refused before q is taken, which makes three
  // questions. An empty answer or Escape leaves.
  const struct {
    bool terminal_file;
    std::vector<std::string> args;
    const char* ht3id;
    std::vector<std::string> answers;
    int result;
    const char* id;
    int asked;
  } cases[] = {
      {false, {"QRYX", "/U07"}, "", {}, 1, "", 0},  // single-user: no id
      {true, {"QRYX", "/u3b"}, "09", {}, 1, "3B", 0},
      {true, {"QRYX"}, "09", {}, 1, "09", 0},
      {true, {"QRYX"}, "", {"7"}, 1, "07", 1},
      // An id that would change a file name is not taken.
      {true, {"QRYX", "/U.."}, "a/", {"\\x", "1*", "q"}, 1, "0Q", 3},
      {true, {"QRYX"}, "", {""}, kLeave, "", 1},
      {true, {"QRYX"}, "", {"{Esc}"}, kLeave, "", 1},
  };
  for (const auto& c : cases) {
    // The presence of this file decides whether the installation is multi-user, so the copy made
    // by an earlier row is removed first.
    std::filesystem::remove(Path("c/HTA/TERMID.D@@"));
    if (c.terminal_file) Write("c/HTA/TERMID.D@@", "");
    p_.arguments = c.args;
    s_.env_ht3id = c.ht3id;
    s_.terminal_id.clear();
    prompts_.answers.assign(c.answers.begin(), c.answers.end());
    trace_.clear();
    EXPECT_EQ(read_terminal_id(s_), c.result) << c.ht3id;
    EXPECT_EQ(s_.multi_user_installation, c.terminal_file);
    // When the user leaves there is no id to compare; the result and the number of questions are
    // checked instead.
    if (c.result == 1) {
      EXPECT_EQ(s_.terminal_id, c.id) << c.ht3id;
    }
    EXPECT_EQ(static_cast<int>(std::count(trace_.begin(), trace_.end(), "ask 344 line -1")), c.asked);
  }
}

TEST_F(StartupTest, ConfigurationLinesAndTheirDefaults) {
  // One string stands for one line of the file, in order. The eighth holds single-character
  // settings: 210111 gives first character 2, display type 1, complex view flag 0 and three flags
  // that are on.
  apply_configuration(s_, {"066", "080", "ignored", "1B45x0", "132", "0f", "1B40", "210111", "02000",
                           "0000101700030004", "1-044000", "PRN", "mode-2 text"});
  const writer_configuration& c = s_.config;
  EXPECT_EQ(c.page_length, 66);
  EXPECT_EQ(c.narrow_page_width, 80);
  // The printer strings are written as pairs of hex digits, and reading stops at the first pair
  // that is not hex: 1B45x0 gives the two bytes 1B and 45.
  EXPECT_EQ(c.normal_string, "\x1b\x45");
  EXPECT_EQ(c.wide_page_width, 132);
  EXPECT_EQ(c.wide_string, "\x0f");
  EXPECT_EQ(c.init_string, "\x1b\x40");
  EXPECT_EQ(m_.config_line8_first, '2');
  EXPECT_EQ(c.display_type, 1);
  EXPECT_EQ(m_.complex_view_flag, 0);
  EXPECT_TRUE(c.wildcard_pick());
  EXPECT_TRUE(c.form_feed_pages());
  EXPECT_TRUE(c.number_before_company());
  EXPECT_EQ(c.sort_run_size, 2000);
  // The tenth line packs four numbers without separators: 0000101700030004 is read as 1, 17, 3 and
  // 4, the last two being the retry count and delay.
  EXPECT_EQ(c.file_access_mode, 1);
  EXPECT_EQ(c.interrupt_number, 17);
  EXPECT_EQ(dos_.retry.count, 3);
  EXPECT_EQ(dos_.retry.delay, 4);
  // The eleventh line, 1-044000, is the date order, the separator and the base day number. The
  // first two must also reach the shared date settings, not just the configuration.
  EXPECT_EQ(configured_date_settings().date_order, 1);
  EXPECT_EQ(configured_date_settings().separator, '-');
  EXPECT_EQ(c.base_day_number, 44000);
  EXPECT_EQ(c.printer_device, "PRN");
  // The model keeps printer settings of its own, so the values are checked there as well as in the
  // configuration.
  EXPECT_EQ(m_.printer.page_length, 66);
  EXPECT_EQ(m_.configured_printer.wide_string, "\x0f");
  EXPECT_EQ(c.line13, "mode-2 text");

  // A short file: every missing line blank, numbers 0, the retries 5 and 5
  // and the printer LPT1.
  apply_configuration(s_, {"60", "", "", "", "", "", "", "  1"});
  EXPECT_EQ(s_.config.page_length, 60);
  EXPECT_EQ(s_.config.narrow_page_width, 0);
  EXPECT_EQ(s_.config.init_string, "");
  // The eighth line is two blanks and a 1, so the third character turns the flag on, while the
  // blank second character gives display type 2.
  EXPECT_EQ(m_.complex_view_flag, 1);
  EXPECT_EQ(s_.config.display_type, 2);
  EXPECT_EQ(dos_.retry.count, 5);
  EXPECT_EQ(dos_.retry.delay, 5);
  EXPECT_EQ(s_.config.printer_device, "LPT1");
  EXPECT_EQ(s_.config.date_order, 0);

  // A date order other than 0, 1 and 2 reads as 0; a device name over 80
  // characters as LPT1.
  apply_configuration(s_, {"", "", "", "", "", "", "", "", "", "", "7/", std::string(81, 'D')});
  EXPECT_EQ(s_.config.date_order, 0);
  // A refused order does not cost the line its separator: 7/ still yields the slash.
  EXPECT_EQ(s_.config.date_separator, '/');
  EXPECT_EQ(s_.config.printer_device, "LPT1");
  // These settings are shared beyond this fixture, so they are put back; otherwise later tests
  // would format dates by the order and separator read here.
  configured_date_settings() = DateSettings{};
}

TEST_F(StartupTest, TheConfigurationOfAWorkStationIsItsOwnFile) {
  // The two files differ in page length, so the number read tells which of them was opened.
  Write("c/HTA/qxconfig.dat", "066\r\n");
  Write("c/HTA/qxconfig.d07", "055\r\n");
  s_.multi_user_installation = true;
  s_.terminal_id = "07";
  read_configuration(s_);
  EXPECT_EQ(s_.config.page_length, 55);
  // The id 07 is still set; with the flag off it must be ignored and the common file read.
  s_.multi_user_installation = false;
  read_configuration(s_);
  EXPECT_EQ(s_.config.page_length, 66);
  // Station 08 has none: the file error names it.
  s_.multi_user_installation = true;
  s_.terminal_id = "08";
  EXPECT_EQ(ExitCodeOf([&] { read_configuration(s_); }), 55);
  EXPECT_EQ(trace_.front(), "file error qxconfig.d08 2");
  configured_date_settings() = DateSettings{};
}

TEST_F(StartupTest, TheOutsideAccessServicesEndStartUp) {
  const struct {
    const char* line10;
    const char* error;
  } cases[] = {{"00002033", "Code 1: 27,  Code 2: 33"}, {"00003", "Code 1: 40,  Code 2: -1"}};
  // The fifth digit picks the service. With 2, the number after it, 033, comes back as the second
  // code of the error; with 3 the second code is -1.
  for (const auto& c : cases) {
    // Nine line ends come before the text under test, which puts it on the tenth line.
    Write("c/HTA/qxconfig.dat", std::string("66\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n") + c.line10 + "\r\n");
    // The first row has already run a shutdown, so the screen text is emptied and the step set
    // back for the second row to end in the same way.
    display_->tty.clear();
    p_.shutdown_step = 0;
    EXPECT_EQ(ExitCodeOf([&] { read_configuration(s_); }), 55) << c.line10;
    EXPECT_EQ(ReportedError(), c.error);
  }
  configured_date_settings() = DateSettings{};
}

TEST_F(StartupTest, TheRunDateCarriesItsCentury) {
  // The date comes in as month, day and two-digit year. Years up to 49 belong to 2000 and years
  // from 50 to 1900, so 49 gives 2049 and 50 gives 1950. Order 0 is month first, 1 day first and 2
  // year first; a blank separator is left out altogether.
  const struct {
    const char* today;
    int order;
    char separator;
    const char* expected;
  } cases[] = {
      {"011505", 0, '/', "01/15/2005"}, {"123199", 0, '/', "12/31/1999"},
      {"011505", 1, '.', "15.01.2005"}, {"123199", 2, '-', "1999-12-31"},
      {"070449", 0, ' ', "07042049"},   {"070450", 0, '/', "07/04/1950"},
  };
  for (const auto& c : cases) {
    s_.config.date_order = c.order;
    s_.config.date_separator = c.separator;
    set_run_date(s_, c.today);
    EXPECT_EQ(s_.run_date_text, c.expected) << c.today;
  }
}

// A plain TEST, since these functions work on a string alone and need no fixture.
TEST(Placeholders, CompanyCodeAndNumberFillTheirRuns) {
  const struct {
    const char* name;
    const char* code;
    const char* expected;
  } codes[] = {
      {"AP__VEND.D\"\"", "01", "AP__VEND.D01"},
      {"AP__VEND.D\"\"", "7", "AP__VEND.D7"},      // one shorter
      {"AP__VEND.D\"\"", "123", "AP__VEND.D12"},   // the first two
      {"X\"\"\"Y.D\"\"", "AB", "XABY.D\"\""},      // the first run only
      {"PLAIN.DAT", "01", "PLAIN.DAT"},
  };
  for (const auto& c : codes) {
    std::string name = c.name;
    // The first run of quotation marks is replaced as a whole by at most two characters of the
    // code. Three marks and AB therefore leave AB with nothing over, and a second run stays as it
    // is.
    fill_company_placeholder(name, c.code);
    EXPECT_EQ(name, c.expected) << c.name << " " << c.code;
  }
  const struct {
    const char* name;
    int number;
    bool fits;
    const char* expected;
  } numbers[] = {
      {"PR###.D01", 5, true, "PR005.D01"},
      {"PR#.D01", 7, true, "PR7.D01"},
      {"PR##.D01", 123, false, "PR##.D01"},
      {"PR##.D01", -1, false, "PR##.D01"},
  };
  for (const auto& c : numbers) {
    std::string name = c.name;
    // The number is padded with zeros to the width of the run: 5 in three places gives 005. A
    // number too wide for the run, or a negative one, returns false and leaves the name unchanged.
    EXPECT_EQ(fill_number_placeholder(name, c.number), c.fits) << c.name;
    EXPECT_EQ(name, c.expected) << c.name;
  }
}

TEST_F(StartupTest, EachStatementFileSwitchIsUsedOnce) {
  Write("c/HTA/ONE.QRY", "");
  Write("c/HTA/TWO.QRY", "");
  p_.arguments = {"QRYX", "/PONE.QRY", "-pTWO.QRY", "NAME"};
  ASSERT_EQ(open_statement_file_switch(s_), 1);
  // Kept to show that the second call opened another file; the first is still open, so the two
  // handles must differ.
  const int first = s_.statement_input_handle;
  ASSERT_EQ(open_statement_file_switch(s_), 1);
  EXPECT_NE(s_.statement_input_handle, first);
  EXPECT_EQ(open_statement_file_switch(s_), 0);
  // A used switch is marked by writing a slash over its letter, which hides it from the next
  // search and lets the following call find -pTWO.QRY.
  EXPECT_EQ(p_.arguments[1], "//ONE.QRY");
  p_.arguments = {"QRYX", "/PMISSING.QRY"};
  // A switch whose file cannot be opened gives the same 0 as no switch at all.
  EXPECT_EQ(open_statement_file_switch(s_), 0);
}

TEST_F(StartupTest, TheViewIsPickedAgainUntilOneLoadsOrTheUserLeaves) {
  // The file name of ASKS has a company placeholder, so loading that view asks for a company;
  // PLAIN loads without a question.
  WriteDictionary({View("ASKS", 1, {1}), View("PLAIN", 2, {2}),
                   Plain(FRecord({1, 10, 0, 0, false, "A.D\"\""})),
                   Plain(FRecord({2, 10, 0, 0, false, "B.DAT"}))});
  // Leaving the company question, then choosing nothing, each picks again.
  prompts_.picks = {{"ASKS"}, {}, {"PLAIN"}};
  prompts_.answers = {"{Esc}"};
  ASSERT_EQ(choose_view(s_), 1);
  EXPECT_EQ(s_.current_view_number, 2);
  // B.DAT at the head of the chain shows that the abandoned load of ASKS left no file behind.
  EXPECT_EQ(m_.file_chain.at(0)->data_path, "B.DAT");
  EXPECT_EQ(std::count_if(trace_.begin(), trace_.end(),
                          [](const std::string& t) { return t.rfind("pick 39", 0) == 0; }),
            3);
  prompts_.picks = {{"{Esc}"}};
  EXPECT_EQ(choose_view(s_), kLeave);

  // A batch run loads its stored query's view without a pick, and leaves
  // when the load cannot go on.
  trace_.clear();
  p_.batch_flag = true;
  s_.current_view_number = 1;
  prompts_.answers = {"{Esc}"};
  EXPECT_EQ(choose_view(s_), kLeave);
  // The whole trace is compared, so a pick, a second question or a message would fail the test.
  EXPECT_EQ(trace_, (Trace{"ask 215 line 24"}));
}

// --- The company binding ----------------------------------------------------

// Company 01 (and 04) in the company file; the payables and general ledger
// options of company 01; a view of the company file, an AP file and a G/L
// file.
class CompanyBindingTest : public DesignTest {
 protected:
  // The base set-up runs first because the files written here go into its test directory. The
  // modules get different generations, 02 and 03, so a mix-up between them shows in the file
  // names.
  void SetUp() override {
    DesignTest::SetUp();
    s_.multi_user_installation = true;
    WriteCompanies({Company("01", "YY"), Company("04", "YY")});
    WriteOptions("c/CO01/AP/APCOMP.D01", "AP", "", "", "02", 218);
    WriteOptions("c/CO01/GL/GLCOMP.D01", "GL", "", "", "03", 128);
  }

  // Builds a multi-user company record. The status letters begin at offset 109, general ledger
  // before payables, so NY means payables alone; the two 30-character directories follow at 129
  // and 159.
  static std::string Company(const std::string& code, const std::string& statuses) {
    std::string r(750, ' ');
    r.replace(0, 2, code);
    r.replace(109, statuses.size(), statuses);
    r.replace(129, 30, Pad("C:\\CO" + code + "\\GL\\", 30));
    r.replace(159, 30, Pad("C:\\CO" + code + "\\AP\\", 30));
    return r;
  }

  // The file made afresh with the catalogue's definition, or a 750-byte
  // record keyed on its first two characters (a single-user company file).
  void AddRecords(const std::string& relative, const std::vector<std::string>& records,
                  bool from_catalogue = true) {
    const std::string path = Path(relative);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    keyfile::FileDefinition own;
    own.record_length = 750;
    own.keys.push_back(keyfile::KeyDefinition{2, false, 0, {keyfile::KeySegment{1, 2}}});
    // ASSERT in a helper ends the helper, not the test that called it; the failure is recorded and
    // the caller goes on.
    ASSERT_EQ(from_catalogue ? keyfile::CreateFromCatalogue(path) : keyfile::Create(path, own),
              keyfile::Status::kDone)
        << relative;
    keyfile::File* f = nullptr;
    ASSERT_EQ(keyfile::Open(path, {}, &f), keyfile::Status::kDone);
    for (const std::string& r : records) {
      std::uint32_t pos = 0;
      ASSERT_EQ(keyfile::AddRecord(f, r, 1, r.substr(0, 2), &pos), keyfile::Status::kDone);
    }
    // Closed here so that the view load can open the file for itself.
    keyfile::Close(f);
  }
  void WriteCompanies(const std::vector<std::string>& records) { AddRecords("c/HTA/COMP.D@@", records); }
  void WriteOptions(const std::string& relative, const std::string& module, const std::string& first,
                    const std::string& second, const std::string& generation, std::size_t length) {
    // The offsets are the module at 0, two passwords of eight characters at 2 and 10, and the
    // generation at 22. An empty password is stored as eight blanks, which means not set.
    std::string r(length, ' ');
    r.replace(0, 2, module);
    r.replace(2, 8, Pad(first, 8));
    r.replace(10, 8, Pad(second, 8));
    r.replace(22, 2, generation);
    AddRecords(relative, {r});
  }

  // Loads the view of the company file and the given module files.
  int LoadView(const std::vector<std::string>& names) {
    std::vector<DictionaryRecord> records;
    std::vector<int> ids = {1};
    records.push_back(Plain(FRecord({1, 750, 25, 0, false, "COMP.D@@"})));
    records.push_back(Plain(KRecord(1, 1, 2, 0, "COMP.K@@")));
    for (std::size_t i = 0; i < names.size(); ++i) {
      // File 1 is the company file, so the module files are numbered from 2 in the order given,
      // and the view lists them in that order.
      const int id = static_cast<int>(i) + 2;
      ids.push_back(id);
      records.push_back(Plain(FRecord({id, 100, 25, 0, false, names[i]})));
      std::string key = names[i];
      // Turns the last .D into .K, so AP__VEND.D"" gets the key file AP__VEND.K"". The names
      // passed in must contain .D, or the search result would point at the wrong character.
      key[key.rfind(".D") + 1] = 'K';
      records.push_back(Plain(KRecord(id, 1, 6, 0, key)));
    }
    // Inserted last but placed first, since the view record can be built only when the list of
    // file numbers is complete.
    records.insert(records.begin(), View("MIXED", 1, ids));
    // A test may load more than once; the files of the load before are closed before the
    // dictionary is written again.
    if (p_.dictionary_data_handle > 0) {
      for (int h : {p_.dictionary_data_handle, p_.dictionary_index_handle, p_.fields_work_handle}) {
        file_close(dos_, h);
      }
    }
    WriteDictionary(records);
    return load_dictionary_view(s_, 1);
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> n;
    for (const auto& f : m_.file_chain) n.push_back(f->data_path);
    return n;
  }
};

TEST_F(CompanyBindingTest, AViewMixingPayablesAndLedgerFilesTakesEachModulesDirectoryAndGeneration) {
  // One answer serves both modules: the company is asked for once per load. The underscores take
  // the module's generation and the quotation marks the company code, so AP__VEND.D"" becomes
  // AP02VEND.D01 in the AP directory.
  prompts_.answers = {"01"};
  ASSERT_EQ(LoadView({"AP__VEND.D\"\"", "GL__MST.D\"\""}), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"COMP.D@@", "C:\\CO01\\AP\\AP02VEND.D01",
                                               "C:\\CO01\\GL\\GL03MST.D01"}));
  EXPECT_EQ(m_.file_chain[1]->keys[0].key_file, "C:\\CO01\\AP\\AP02VEND.K01");
  EXPECT_EQ(m_.file_chain[2]->keys[0].key_file, "C:\\CO01\\GL\\GL03MST.K01");
  // The first module file in view order decides this code; the ledger file after it must not
  // replace it.
  EXPECT_EQ(s_.options_module_code, "AP");
  // The next view's own first module.
  prompts_.answers = {"01"};
  ASSERT_EQ(LoadView({"GL__MST.D\"\""}), 1);
  EXPECT_EQ(s_.options_module_code, "GL");
}

TEST_F(CompanyBindingTest, ACodeWithNoCompanyRecordBindsNothing) {
  // Company 03 does not exist; 04 follows it in the company file.
  prompts_.answers = {"03"};
  // The lookup has to match the code exactly; settling for the next record would bind the files of
  // company 04.
  EXPECT_EQ(LoadView({"AP__VEND.D\"\""}), kLeave);
  EXPECT_EQ(trace_.back(), "tell 375");
  EXPECT_TRUE(m_.file_chain.empty());
}

TEST_F(CompanyBindingTest, EveryProtectedModuleOfTheViewAsksItsOwnPasswordHidden) {
  WriteOptions("c/CO01/AP/APCOMP.D01", "AP", "", "PAYSAFE", "02", 218);
  WriteOptions("c/CO01/GL/GLCOMP.D01", "GL", "LEDGER", "BOOKS", "03", 128);
  // Either password of a module opens it, in any case of letters: payables is opened here by its
  // second and the ledger by its first.
  prompts_.answers = {"01", "paysafe", "ledger"};
  ASSERT_EQ(LoadView({"AP__VEND.D\"\"", "AP__INV.D\"\"", "GL__MST.D\"\""}), 1);
  EXPECT_EQ(std::count(trace_.begin(), trace_.end(), "ask 374 line 26 hidden"), 2)
      << "one question per module, not per file";
  EXPECT_EQ(Names().back(), "C:\\CO01\\GL\\GL03MST.D01");
}

TEST_F(CompanyBindingTest, ABlankAnswerNeverOpensAProtectedModule) {
  // Three wrong answers end the load. Escape ends it at once and is not counted as wrong, so the
  // last row expects one message.
  const struct {
    const char* first;
    const char* second;
    std::vector<std::string> answers;
    int result;
    int wrong;
  } cases[] = {
      // Blanks where the first password is not set do not match it.
      {"", "SECRET", {"01", "", "", ""}, kLeave, 3},
      {"", "SECRET", {"01", "", "secret"}, 1, 1},
      {"OTHER", "SECRET", {"01", "other"}, 1, 0},
      {"", "SECRET", {"01", "wrong", "{Esc}"}, kLeave, 1},
  };
  for (const auto& c : cases) {
    WriteOptions("c/CO01/AP/APCOMP.D01", "AP", c.first, c.second, "02", 218);
    prompts_.answers.assign(c.answers.begin(), c.answers.end());
    trace_.clear();
    EXPECT_EQ(LoadView({"AP__VEND.D\"\""}), c.result) << c.answers.back();
    EXPECT_EQ(std::count(trace_.begin(), trace_.end(), "tell 286"), c.wrong) << c.answers.back();
    // An answer left over would mean that a question was skipped.
    EXPECT_TRUE(prompts_.answers.empty());
  }
}

TEST_F(CompanyBindingTest, ABatchRunDoesNotOpenAProtectedModule) {
  WriteOptions("c/CO01/AP/APCOMP.D01", "AP", "", "SECRET", "02", 218);
  p_.batch_flag = true;
  // The switch supplies the company code, so no answers are scripted for this run.
  p_.arguments = {"QRYX", "/NC01"};
  EXPECT_EQ(LoadView({"AP__VEND.D\"\""}), kLeave);
  EXPECT_EQ(std::count(trace_.begin(), trace_.end(), "ask 374 line 26 hidden"), 0);
  EXPECT_EQ(trace_.back(), "tell 286");
}

TEST_F(CompanyBindingTest, AModuleWithoutItsOptionsRecordStopsTheLoad) {
  // The payables file can still be bound before the ledger fails, yet the chain must end up empty:
  // a view is loaded whole or not at all.
  std::filesystem::remove_all(Path("c/CO01/GL"));
  prompts_.answers = {"01"};
  EXPECT_EQ(LoadView({"AP__VEND.D\"\"", "GL__MST.D\"\""}), kLeave);
  EXPECT_EQ(trace_.back(), "tell 375");
  EXPECT_TRUE(m_.file_chain.empty());
}

TEST_F(CompanyBindingTest, AModuleTheCompanyDoesNotHaveStopsTheLoadAtAnyFile) {
  WriteCompanies({Company("01", "NY")});  // payables only
  prompts_.answers = {"01"};
  EXPECT_EQ(LoadView({"AP__VEND.D\"\"", "GL__MST.D\"\""}), kLeave);
  EXPECT_EQ(trace_.back(), "tell 377");
}

TEST_F(CompanyBindingTest, OtherModulesTakeOnlyTheirOwnDirectoryFromTheSupportedCompanies) {
  // Entries follow one another without line ends: module, company and a directory padded to 30
  // characters, 34 in all.
  Write("c/HTA/SUPPCOMP.DAT", "PS01" + Pad("C:\\CO01\\PS\\", 30) + "PS04" + Pad("C:\\CO04\\PS\\", 30) +
                                  "XY02" + Pad("C:\\CO02\\XY\\", 30));
  prompts_.answers = {"01"};
  ASSERT_EQ(LoadView({"AP__VEND.D\"\"", "PSDATA.D\"\""}), 1);
  EXPECT_EQ(Names().back(), "C:\\CO01\\PS\\PSDATA.D01");
  std::string path;
  // The two failures are told apart: 0 for a module listed under other companies, 2 for a module
  // that is not listed.
  EXPECT_EQ(read_supported_companies(s_, "XY", "01", &path), 0);
  EXPECT_EQ(read_supported_companies(s_, "ZZ", "01", &path), 2);
  // A module listed for other companies only, or not listed at all: no
  // directory of another module is borrowed.
  for (const char* name : {"XYDATA.D\"\"", "ZZDATA.D\"\""}) {
    prompts_.answers = {"01"};
    trace_.clear();
    EXPECT_EQ(LoadView({"AP__VEND.D\"\"", name}), kLeave) << name;
    EXPECT_EQ(trace_.back(), "tell 377") << name;
  }
}

TEST_F(CompanyBindingTest, ASingleUserInstallationReadsItsOwnCompanyRecord) {
  s_.multi_user_installation = false;
  // The code is in the file name COMP.D01 and not in the record, which begins with CO. The
  // payables status and directory also lie at other offsets than in the multi-user record.
  std::string r(750, ' ');
  r.replace(0, 2, "CO");
  r.replace(103, 1, "Y");                                 // AP, single-user position 104
  r.replace(141, 30, Pad("C:\\CO01\\AP\\", 30));          // AP path at 142
  AddRecords("c/HTA/COMP.D01", {r}, false);
  prompts_.answers = {"01"};
  std::vector<DictionaryRecord> records = {
      View("ONE", 1, {1, 2}), Plain(FRecord({1, 750, 25, 0, false, "COMP.D\"\""})),
      Plain(KRecord(1, 1, 2, 0, "COMP.K\"\"")), Plain(FRecord({2, 277, 25, 0, false, "AP__VEND.D\"\""}))};
  WriteDictionary(records);
  ASSERT_EQ(load_dictionary_view(s_, 1), 1);
  // Generation 02 comes from the options file written by SetUp; the company record supplied the
  // directory.
  EXPECT_EQ(Names().back(), "C:\\CO01\\AP\\AP02VEND.D01");
}

}  // namespace
