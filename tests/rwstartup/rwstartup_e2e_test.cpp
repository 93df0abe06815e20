// Start-up of the report writer on the demo installation, as a user meets
// it: the title screen, the view pick and a protected module's password,
// shown with the shipped screen library on the headless console.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/keyfile/keyfile.h"
#include "reportwriter/design/dictview.h"
#include "reportwriter/design/startup.h"
#include "reportwriter/foundation/ctree.h"
#include "reportwriter/foundation/rwconsole.h"
#include "reportwriter/foundation/screen_test_support.h"
#include "runtime/installation.h"
#include "tests/support/golden.h"
#include "tools/demo/demo_company.h"

namespace {

namespace fs = std::filesystem;

// Each test queues its keys with type(), runs program_init on s_, and may then go on to
// choose_view or load_dictionary_view. The state s_ works on p_, m_ and prompts_, so what start-up
// did is read back from all of these as well as from the screen snapshots.
class ReportWriterStart : public HeadlessScreenTest {
 protected:
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    // Drive C is the test's own directory, so C:\CO01\AP in a bound file name is dir_/CO01/AP on
    // disk.
    const std::string config = "program_dir = " + fs::absolute(SUITE_BIN_DIR).string() +
                               "\nsystem_dir = sys\ndrive.C = .\nterminal = 07\n";
    const runtime::InstallationResult inst = runtime::ParseInstallation(config, dir_.string());
    ASSERT_TRUE(inst.ok) << inst.error;
    runtime::ApplyCreationPolicy(inst.installation, "");
    fs::create_directories(dir_ / "sys");
    std::string why;
    ASSERT_TRUE(demo::BuildDemo(inst.installation, &why)) << why;
    ASSERT_TRUE(dos_files_init(dos_, inst.installation.path_map.settings, &why)) << why;
    p_.dos = &dos_;
    p_.arguments = {"QRYX"};
    p_.display = make_console_display(lib_);
    // The loop goes through pointers so that the empty body lands in p_.sides itself; sort_close
    // takes an argument and returns a value, so it is set apart.
    for (auto* f : {&p_.sides.clear_query, &p_.sides.free_statement_lines, &p_.sides.close_screen_library,
                    &p_.sides.free_file_chain, &p_.sides.close_data_files}) {
      *f = [] {};
    }
    p_.sides.sort_close = [](void*) { return 1; };
    connect_foundation(p_, &lib_);
    s_.env_ht3id = "07";
  }
  void TearDown() override {
    isam_init(3, 30, 4);
    screen_library_close(lib_);
    HeadlessScreenTest::TearDown();
  }

  void expect_golden(const std::string& name) {
    suite_test::ExpectMatchesGolden(fs::path("rwstartup") / (name + ".snap"), snapshots());
  }

  // Declaration order matters: prompts_ is built from p_ and lib_, and s_ from p_, m_ and
  // *prompts_, so those must be constructed first and destroyed last.
  dos_file_layer dos_;
  screen_library lib_;
  rw_program p_;
  report_model m_;
  std::unique_ptr<design_prompts> prompts_ = make_screen_prompts(p_, lib_);
  design_state s_{p_, m_, *prompts_};
};

TEST_F(ReportWriterStart, TheTitleWaitsForAKeyAndEscapeLeaves) {
  type("");
  EXPECT_EQ(program_init(s_, lib_), kLeave);
  // What start-up set up before the title's question.
  EXPECT_TRUE(s_.multi_user_installation);
  EXPECT_EQ(s_.terminal_id, "07");
  EXPECT_EQ(s_.config.page_length, 66);  // qxconfig.d07 of the demo
  // Only the length is checked, because the date changes with the day of the run.
  EXPECT_EQ(s_.run_date_text.size(), 10u);
  EXPECT_GT(p_.fields_work_handle, 0);
  EXPECT_GT(p_.hold_work_handle, 0);
  EXPECT_NE(p_.fields_work_name, "qxflds.1") << "a unique name made from it";
  EXPECT_EQ(p_.edit_work_name, "qxedit.1");
  EXPECT_NE(keyword_find_by_code(s_.keywords, 69), nullptr);
  // The amount bounds: eighteen nines either way.
  EXPECT_EQ(amount_magnitude(s_.largest_amount), 999999999999999999ULL);
  EXPECT_FALSE(amount_is_negative(s_.largest_amount));
  EXPECT_EQ(amount_magnitude(s_.smallest_amount), 999999999999999999ULL);
  EXPECT_TRUE(amount_is_negative(s_.smallest_amount));
  expect_golden("title");
}

TEST_F(ReportWriterStart, TheViewPickListsTheSuiteViewsInTwoColumns) {
  // Enter answers the title and Down moves within the pick; the script is then empty, so the pick
  // gets Escape and choose_view returns kLeave.
  type("{Enter}{Down}");
  ASSERT_EQ(program_init(s_, lib_), 1);
  EXPECT_EQ(choose_view(s_), kLeave);
  expect_golden("view_pick");
}

TEST_F(ReportWriterStart, ASelectionRunStartsWithoutTitleOrPick) {
  // This replaces the arguments from SetUp and must come before program_init, which reads them.
  p_.arguments = {"QRYX", "/S", "ap", "vendors"};
  // With no title to answer, the script starts directly with the company code.
  type("01{Enter}");
  ASSERT_EQ(program_init(s_, lib_), 1);
  EXPECT_TRUE(p_.selection_mode);
  EXPECT_FALSE(p_.batch_flag);
  EXPECT_EQ(s_.current_view_number, 2);
  EXPECT_EQ(m_.statement_keyword, 69);
  // The vendors of company 01 without a question but the company code.
  ASSERT_EQ(choose_view(s_), 1);
  EXPECT_EQ(m_.file_chain.at(0)->data_path, "C:\\CO01\\AP\\AP01VEND.D01");
  EXPECT_EQ(snapshots().find("waiting for a key"), std::string::npos)
      << "nothing waited for a key it was not given";
}

TEST_F(ReportWriterStart, AModulePasswordIsTypedUnseen) {
  // Company 01's payables protected by a password.
  const fs::path options = dir_ / "CO01/AP/APCOMP.D01";
  keyfile::File* f = nullptr;
  ASSERT_EQ(keyfile::Open(options.string(), {}, &f), keyfile::Status::kDone);
  keyfile::Entry e;
  e.key = "AP";
  ASSERT_EQ(keyfile::FindEqual(f, &e), keyfile::Status::kDone);
  std::string record;
  ASSERT_EQ(keyfile::ReadRecord(f, e.position, &record), keyfile::Status::kDone);
  // Eight characters replace eight, the password padded with blanks, so the record keeps its
  // length and later fields their offsets.
  record.replace(10, 8, "SECRET  ");
  ASSERT_EQ(keyfile::WriteRecord(f, e.position, record), keyfile::Status::kDone);
  // Closed before start-up, so that the session opens the file with the password already in it.
  keyfile::Close(f);

  // The first Enter answers the title and 01 the company; sec has no Enter, so the password prompt
  // is still open when the keys run out.
  type("{Enter}01{Enter}sec");
  ASSERT_EQ(program_init(s_, lib_), 1);
  // As after the view pick, which clears the screen: the vendor invoices.
  clear_screen();
  EXPECT_EQ(load_dictionary_view(s_, 3), kLeave);
  const std::string shown = snapshots();
  // Three letters typed, three stars shown.
  EXPECT_NE(shown.find("Password: [***"), std::string::npos);
  // The search is case-sensitive: it looks for the typed letters, not for the stored SECRET.
  EXPECT_EQ(shown.find("sec"), std::string::npos);
  expect_golden("module_password");
}

}  // namespace
