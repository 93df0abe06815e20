/*
 * Runs the report writer's frame against scripted doubles and checks the order of what it did, its
 * exit code and the files it leaves behind. The doubles write into one trace, which is compared
 * with the expected steps followed by those of a shutdown. The frame ends by throwing program_end,
 * so a test has to catch it, directly or through ExitCodeOf, to learn the exit code. The shutdown
 * tests also open real files in a scratch directory, to see which are closed and which are
 * deleted.
 */
#include "reportwriter/foundation/mainloop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "reportwriter/foundation/datetime.h"
#include "reportwriter/foundation/filename.h"
#include "reportwriter/foundation/mainloop_test_support.h"
#include "reportwriter/foundation/printer.h"
#include "reportwriter/foundation/textfile.h"

namespace {

// Takes the first trace by value, so the caller's trace is not changed by the append.
Trace Join(Trace a, const Trace& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

using MainLoopTest = FrameTest;

TEST_F(MainLoopTest, RunsStartUpTheViewLoopAndTheMenuLoop) {
  // The rows below fill these members by position, so a member added anywhere but at the end
  // shifts the values of every row. A row that stops early takes the defaults for the rest, which
  // is how the interactive rows get clears_screen = true.
  struct Case {
    const char* what;
    bool batch = false;
    bool selection = false;
    bool confirm = false;
    int init = 1;
    std::deque<int> views;
    std::deque<int> menus;
    std::deque<int> runs;
    std::deque<std::pair<int, int>> choices;
    int runs_until_statements_end = 0;  // batch: the run that uses the statement file up
    Trace loop;
    bool clears_screen = true;
  } cases[] = {
      {"leaving during start-up", false, false, false, -15, {}, {}, {}, {}, 0, {"program_init"}},
      {"leaving the view choice", false, false, false, 1, {-15}, {}, {}, {}, 0,
       {"program_init", "choose_view"}},
      {"menu, run, leave the view, leave the program", false, false, false, 1, {1, -15},
       {5, 99, -15}, {1}, {}, 0,
       {"program_init", "choose_view", "main_menu", "main_menu", "run_query", "main_menu",
        "clear_query", "choose_view"}},
      {"a run out of memory shows the no-memory screen", false, false, false, 1, {1, -15},
       {99, -15}, {-10}, {}, 0,
       {"program_init", "choose_view", "main_menu", "run_query", "screen 174", "screen 40",
        "cursor 23,79", "discard", "key", "main_menu", "clear_query", "choose_view"}},
      {"leaving a changed query asks: no, then yes", false, false, true, 1, {1, -15}, {-15, -15},
       {}, {{1, 0}, {1, 1}}, 0,
       {"program_init", "choose_view", "main_menu", "discard", "screen 314", "choice 315 repaint",
        "main_menu", "discard", "screen 314", "choice 315 repaint", "clear_query", "choose_view"}},
      {"Escape at the question stays in the menu", false, false, true, 1, {1, -15}, {-15, -15},
       {}, {{-15, 1}, {1, 1}}, 0,
       {"program_init", "choose_view", "main_menu", "discard", "screen 314", "choice 315 repaint",
        "main_menu", "discard", "screen 314", "choice 315 repaint", "clear_query", "choose_view"}},
      {"a selection run ends after the first menu, whatever it answers", false, true, false, 1,
       {1}, {99}, {}, {}, 0, {"program_init", "choose_view", "main_menu"}},
      {"a batch run ends when its statements are used up", true, false, false, 1, {1}, {99, 99},
       {}, {}, 2,
       {"program_init", "choose_view", "load_stored_query", "main_menu", "run_query", "main_menu",
        "run_query"},
       false},
      {"a batch run leaving the menu ends without asking", true, false, true, 1, {1}, {-15}, {},
       {}, 0, {"program_init", "choose_view", "load_stored_query", "main_menu"}, false},
  };
  // Each case gets its own trace, doubles and program, so answers left over in one script or
  // shutdown progress from one run cannot leak into the next.
  for (const Case& c : cases) {
    Trace trace;
    FakeSides sides(trace);
    sides.init_result = c.init;
    sides.views = c.views;
    sides.menus = c.menus;
    sides.runs = c.runs;
    rw_program p;
    p.dos = &dos_;
    // The program takes ownership in the reset below; the raw pointer is kept only to load the
    // script. The trace is declared earlier and so outlives the display that refers to it.
    auto* display = new FakeDisplay(trace);
    display->choices = c.choices;
    display->keys = {13};
    p.display.reset(display);
    p.sides = sides.Make();
    p.batch_flag = c.batch;
    p.selection_mode = c.selection;
    p.leave_confirmation_flag = c.confirm;
    p.statement_file_open = c.batch ? 1 : 0;
    int runs = 0;
    // Stands in for a run that reads the last statement. With runs_until_statements_end at 2, the
    // first run leaves the statement file open and the loop goes round again; the second marks it
    // closed and the loop ends. The default 0 never matches, because the count is already 1 at the
    // first comparison.
    sides.on_run = [&] {
      if (++runs == c.runs_until_statements_end) p.statement_file_open = 0;
    };
    int exit_code = -1;
    try {
      main_loop(p);
    } catch (const program_end& end) {
      exit_code = end.exit_code;
    } catch (const script_used_up& e) {
      // The frame asked for more than the script holds. The failure is recorded under the case's
      // name and the remaining cases still run; exit_code stays -1, so the check below fails as
      // well.
      ADD_FAILURE() << c.what << ": " << e.what();
    }
    EXPECT_EQ(exit_code, 0) << c.what;
    // The second argument is false throughout: leaving normally, even from start-up, does not keep
    // the screen. Batch runs differ only in having no "clear" step.
    EXPECT_EQ(trace, Join(c.loop, ShutdownTrace(c.clears_screen, false))) << c.what;
  }
}

// The exit code follows from the second code alone: three rows share 900 as their first code yet
// end with 52, 52 and 53. Each row is checked twice, by asking for the exit code directly and by
// letting internal_error end a whole program.
TEST_F(MainLoopTest, InternalErrorExitCodes) {
  struct {
    int code1;
    int code2;
    int exit_code;
  } cases[] = {
      {37, -3, 50},   // disk full
      {900, -10, 52}, // no memory
      {900, -11, 52}, // a release refused
      {900, -2, 53},  // a read failed
      {25, -4, 55},   // an open failed
      {903, 512, 55}, // a screen the library does not hold
      {23, 7, 55},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(internal_error_exit_code(c.code2), c.exit_code) << c.code2;
    Trace trace;
    FakeSides sides(trace);
    rw_program p;
    p.dos = &dos_;
    auto* display = new FakeDisplay(trace);
    p.display.reset(display);
    p.sides = sides.Make();
    int exit_code = -1;
    try {
      internal_error(p, c.code1, c.code2);
    } catch (const program_end& end) {
      exit_code = end.exit_code;
    }
    EXPECT_EQ(exit_code, c.exit_code) << c.code1 << ", " << c.code2;
    // The report stays on the screen: no clear, the console kept as it is.
    EXPECT_EQ(trace, Join({"cursor 23,0"}, ShutdownTrace(false, true)))
        << c.code1 << ", " << c.code2;
    // Only the line with the codes is looked for, since the text before it depends on the kind of
    // error. Printing code1 in full works here because no row goes above four digits.
    EXPECT_NE(display->tty.find("\n\rCode 1: " + std::to_string(c.code1) +
                                ",  Code 2: " + std::to_string(c.code2) + "\n\r"),
              std::string::npos)
        << display->tty;
  }
}

TEST_F(MainLoopTest, TheInternalErrorReport) {
  struct {
    int code1;
    int code2;
    std::string text;
  } cases[] = {
      {37, -3, "\n\rThere is not enough disk space available.\n\rCode 1: 37,  Code 2: -3\n\r"},
      {903, 512,
       "\n\rAn internal error has occurred. Please make a note of what you have asked"
       "\n\rthe product to do, and what it was doing at the time of the error"
       "\n\rin as much detail as possible, and report these 2 error codes:"
       "\n\rCode 1: 903,  Code 2: 512\n\r"},
      // The place keeps its low 4 digits, the kind its low 5.
      {12345, -32000,
       "\n\rAn internal error has occurred. Please make a note of what you have asked"
       "\n\rthe product to do, and what it was doing at the time of the error"
       "\n\rin as much detail as possible, and report these 2 error codes:"
       "\n\rCode 1: 2345,  Code 2: -32000\n\r"},
  };
  for (const auto& c : cases) {
    // The cases share one program and display, so the text and the shutdown progress left by the
    // previous case have to be reset. Otherwise the reports would pile up in tty and the next
    // shutdown would not start from its first step.
    display_->tty.clear();
    p_.shutdown_step = 0;
    EXPECT_NE(ExitCodeOf([&] { internal_error(p_, c.code1, c.code2); }), 0);
    EXPECT_EQ(display_->tty, c.text);
  }
}

// Names of files in the scratch tree's current directory.
bool Exists(const std::string& root, const std::string& dos_name) {
  return std::filesystem::exists(root + "/c/HTA/" + std::string(path_file_name(dos_name)));
}

// Opens one file of each sort that a run can hold, then checks that shutdown closes them all but
// deletes only those recorded as this run's work files. The dictionary must survive, and so must
// files that merely have a matching or similar name.
TEST_F(MainLoopTest, ShutdownClosesFilesAndDeletesOnlyThisRunsWorkFiles) {
  Write("c/HTA/DDMASTER.DAT", "V\r\n\x1a");
  Write("c/HTA/DDMASTER.IDX", std::string(2, '\0'));
  Write("c/HTA/qxtext.dat", "line 0\r\n");
  // Another session's files in the same directory: one under the name this
  // run only set aside for its edit work file, one that looks like a work file.
  Write("c/HTA/QXEDIT.1", "theirs");
  Write("c/HTA/K3J9Q2ZA", "theirs too");

  p_.dictionary_data_handle = Open("DDMASTER.DAT", kOpenReadWrite);
  p_.dictionary_index_handle = Open("DDMASTER.IDX", kOpenReadWrite);
  open_text_file(p_);
  p_.fields_work_name = "qxflds.1";
  p_.fields_work_handle = create_unique_file(dos_, p_.fields_work_name);
  p_.hold_work_name = "qxhold.1";
  p_.hold_work_handle = create_unique_file(dos_, p_.hold_work_name);
  p_.edit_work_name = "qxedit.1";  // set aside, never made
  std::string sort_work = "SORT";
  int sort_work_handle = create_unique_file(dos_, sort_work);
  // The program holds only a pointer to this local handle, so the variable has to live until
  // shutdown has returned. The sort_close below gets the same pointer back as void* and must cast
  // it to int*.
  p_.sort_handle = &sort_work_handle;
  // Replaces the scripted sort_close, which only writes to the trace, because a real file is open
  // here and would otherwise remain for shutdown to find.
  p_.sides.sort_close = [&](void* handle) {
    trace_.push_back("sort_close");
    file_close(dos_, *static_cast<int*>(handle));
    return 1;
  };
  ASSERT_GT(p_.fields_work_handle, 0);
  ASSERT_GT(p_.hold_work_handle, 0);
  ASSERT_GT(sort_work_handle, 0);
  ASSERT_EQ(printer_open(dos_), 1);
  ASSERT_EQ(printer_put_text(dos_, "the last page\f"), 1);
  // Two dictionary files, the text file, the fields, hold and sort work files, and the printer
  // make seven.
  ASSERT_EQ(dos_.open_files.size(), 7u);
  // Copied now because shutdown empties the list, and the names are needed afterwards to check
  // that the files are gone. It holds three: fields, hold and sort.
  const std::vector<std::string> ours = dos_.work_files;

  EXPECT_EQ(ExitCodeOf([&] { shutdown(p_, 0, 0); }), 0);

  EXPECT_TRUE(dos_.open_files.empty());
  EXPECT_EQ(dos_.printer_handle, 0);
  EXPECT_FALSE(dos_.critical_error_installed);
  EXPECT_EQ(p_.text_file_handle, 0);
  EXPECT_EQ(p_.dictionary_data_handle, 0);
  EXPECT_EQ(p_.fields_work_handle, 0);
  EXPECT_EQ(p_.sort_handle, nullptr);
  ASSERT_EQ(ours.size(), 3u);
  for (const std::string& name : ours) EXPECT_FALSE(Exists(root_, name)) << name;
  EXPECT_TRUE(dos_.work_files.empty());
  EXPECT_EQ(Read("c/HTA/QXEDIT.1"), "theirs");
  EXPECT_EQ(Read("c/HTA/K3J9Q2ZA"), "theirs too");
  EXPECT_TRUE(Exists(root_, "DDMASTER.DAT"));
  EXPECT_TRUE(Exists(root_, "DDMASTER.IDX"));
  // With a sort open, its close falls between closing the screen library and freeing the file
  // chain. ShutdownTrace leaves that step out, so the sequence is spelled out here.
  EXPECT_EQ(trace_, (Trace{"close_data_files", "free_statement_lines", "clear_query",
                           "close_screen_library", "sort_close", "free_file_chain", "clear",
                           "cursor 23,0", "stop clear"}));
}

// The counterpart of the test above: here the edit work file really is created, though no handle
// to it is kept in p_. Deletion therefore cannot depend on an open handle.
TEST_F(MainLoopTest, ShutdownDeletesTheEditWorkFileThisRunMadeEvenUnopened) {
  p_.edit_work_name = "qxedit.1";
  ASSERT_EQ(make_unique_file_name(dos_, p_.edit_work_name), 0);
  ASSERT_TRUE(Exists(root_, p_.edit_work_name));
  const std::string made = p_.edit_work_name;
  EXPECT_EQ(ExitCodeOf([&] { shutdown(p_, 0, 0); }), 0);
  EXPECT_FALSE(Exists(root_, made));
}

// The failing step calls internal_error from inside shutdown, which enters shutdown a second time.
// That inner pass must go on after the failed step, not repeat it, or it would fail again without
// end. Its exit code, 52 for -11, replaces the 0 first asked for, and the screen is kept so the
// report can be read.
TEST_F(MainLoopTest, AFailingShutdownStepEndsThroughTheRestOfTheSteps) {
  Write("c/HTA/DDMASTER.DAT", "");
  p_.dictionary_data_handle = Open("DDMASTER.DAT", kOpenReadWrite);
  p_.sides.close_screen_library = [&] {
    trace_.push_back("close_screen_library");
    internal_error(p_, 900, -11);
  };
  EXPECT_EQ(ExitCodeOf([&] { shutdown(p_, 0, 0); }), 52);
  // Every step ran once; the dictionary was closed after the failure.
  EXPECT_EQ(trace_, (Trace{"close_data_files", "free_statement_lines", "clear_query",
                           "close_screen_library", "cursor 23,0", "free_file_chain",
                           "cursor 23,0", "stop keep"}));
  EXPECT_TRUE(dos_.open_files.empty());
}

struct ChainNode {
  int file_id;
  ChainNode* next;
};

// The chain runs 3, 7, 9, so the lookups cover a middle node and the last one. An id that is not
// there does not give null: it ends the program with internal error 23 and the id, 8, as the
// second code.
TEST_F(MainLoopTest, FindsAFileOfTheChainById) {
  ChainNode c{9, nullptr};
  ChainNode b{7, &c};
  ChainNode a{3, &b};
  EXPECT_EQ(find_run_file(p_, &a, 7), &b);
  EXPECT_EQ(find_run_file(p_, &a, 9), &c);
  EXPECT_EQ(ExitCodeOf([&] { find_run_file(p_, &a, 8); }), 55);
  EXPECT_NE(display_->tty.find("Code 1: 23,  Code 2: 8"), std::string::npos);
}

TEST_F(MainLoopTest, MultiUserAndTimeOfDay) {
  dos_.multi_user_flag = 0;
  // Nonzero to begin with, so that the reset to 0 can be seen.
  p_.run_counters[0] = 17;
  p_.run_counters[1] = 4;
  set_multi_user(p_);
  EXPECT_EQ(dos_.multi_user_flag, 1);
  EXPECT_EQ(p_.run_counters[0], 0u);
  EXPECT_EQ(p_.run_counters[1], 0u);

  struct {
    int hour;
    int minute;
    int value;
  } times[] = {{14, 5, 1405}, {0, 7, 7}, {23, 59, 2359}};
  // The value is hour * 100 + minute: 14:05 gives 1405, and 0:07 gives plain 7 with no leading
  // zeros.
  for (const auto& t : times) {
    // Captures t by value, because the clock source is kept outside this loop and must not refer
    // to a loop variable that has gone.
    set_clock_source([t] {
      ClockReading r;
      r.year = 2024;
      r.month = 3;
      r.day = 1;
      r.hour = t.hour;
      r.minute = t.minute;
      return r;
    });
    set_time_of_day_value(p_);
    EXPECT_EQ(amount_to_long(p_.run_time_of_day), t.value);
  }
  // The clock source is shared by the whole process; left in place, it would go on giving 23:59 to
  // later tests.
  set_clock_source({});
}

}  // namespace
