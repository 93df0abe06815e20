// Doubles for the tests of the report writer's frame: a display that plays
// back scripted keys and choices and writes down what is shown, and design
// and run sides that answer from scripts. Both write into one trace, so a
// test sees the order of everything the frame did.

#ifndef REPORTWRITER_FOUNDATION_MAINLOOP_TEST_SUPPORT_H_
#define REPORTWRITER_FOUNDATION_MAINLOOP_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "reportwriter/foundation/dosfile_test_support.h"
#include "reportwriter/foundation/mainloop.h"
#include "reportwriter/foundation/rwconsole.h"

using Trace = std::vector<std::string>;

// Raised when a double is asked for more than its script holds, so that a
// frame that would wait for ever stops the test instead.
struct script_used_up : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class FakeDisplay : public rw_display {
 public:
  explicit FakeDisplay(Trace& trace) : trace_(trace) {}

  std::deque<int> keys;                     // read_key
  std::deque<int> ready_keys;               // key_if_ready; -1 when empty
  std::deque<std::pair<int, int>> choices;  // screen_choice: result, answer_word
  screen_rect_block rect{5, 10, 9, 60, 640};

  void show_screen(int n) override { trace_.push_back("screen " + std::to_string(n)); }
  int screen_choice_from(int n, int start, bool repaint) override {
    trace_.push_back("choice " + std::to_string(n) + (repaint ? " repaint" : "") +
                     (start != 0 ? " from " + std::to_string(start) : ""));
    if (choices.empty()) throw script_used_up("no choice left for screen " + std::to_string(n));
    auto [result, answer] = choices.front();
    choices.pop_front();
    answer_ = answer;
    return result;
  }
  // An entry screen's field, typed from the scripted keys up to Enter
  // (Backspace takes the last character back, Escape leaves); the typed
  // text goes to the trace.
  int screen_entry(int n, std::string* text) override {
    std::string typed;
    for (;;) {
      const int k = read_key();
      if (k == kKeyEscape) {
        trace_.push_back("entry " + std::to_string(n) + " left");
        return kScreenEscape;
      }
      if (k == kKeyEnter) break;
      if (k == kKeyBackspace) {
        if (!typed.empty()) typed.pop_back();
      } else if (k > 0 && k < 256) {
        typed.push_back(static_cast<char>(k));
      }
    }
    while (!typed.empty() && typed.back() == ' ') typed.pop_back();
    trace_.push_back("entry " + std::to_string(n) + " [" + typed + "]");
    *text = typed;
    return kScreenTextEntered;
  }
  int answer_word() override { return answer_; }
  void put_screen_field(int n, int value, std::string_view text) override {
    trace_.push_back("field " + std::to_string(n) + "/" + std::to_string(value) + " [" +
                     std::string(text) + "]");
  }
  screen_rect_block screen_rect(int n) override {
    trace_.push_back("rect " + std::to_string(n));
    return rect;
  }
  int save_rect(const screen_rect_block&, std::uint8_t* buffer, int capacity) override {
    trace_.push_back("save " + std::to_string(capacity));
    if (capacity > 0) buffer[0] = 0x42;
    return capacity > 0 ? 1 : 0;
  }
  void restore_rect(const screen_rect_block&, const std::uint8_t* buffer, int length) override {
    trace_.push_back("restore " + std::to_string(length) +
                     (length > 0 && buffer[0] == 0x42 ? " saved" : ""));
  }
  void discard_keys() override { trace_.push_back("discard"); }
  int read_key() override {
    trace_.push_back("key");
    if (keys.empty()) throw script_used_up("no key left");
    int k = keys.front();
    keys.pop_front();
    return k;
  }
  int key_if_ready() override {
    if (++polls_ > 1000) throw script_used_up("polled for a key a thousand times");
    if (ready_keys.empty()) return -1;
    int k = ready_keys.front();
    ready_keys.pop_front();
    return k;
  }
  void set_cursor(int row, int col) override {
    trace_.push_back("cursor " + std::to_string(row) + "," + std::to_string(col));
  }
  void tty_write(std::string_view text) override { tty += text; }
  void clear_screen() override { trace_.push_back("clear"); }
  void console_stop(bool keep_screen) override {
    trace_.push_back(keep_screen ? "stop keep" : "stop clear");
  }

  std::string tty;  // everything written through the teletype

 private:
  Trace& trace_;
  int answer_ = 0;
  int polls_ = 0;
};

// Scripted design and run sides.
struct FakeSides {
  explicit FakeSides(Trace& t) : trace(t) {}
  Trace& trace;
  int init_result = 1;
  std::deque<int> views;  // choose_view results; -15 when used up
  std::deque<int> menus;  // main_menu results
  std::deque<int> runs;   // run_query results; 1 when used up
  std::function<void()> on_run;  // what a run does besides answering

  query_sides Make() {
    query_sides s;
    s.program_init = [this] { return Note("program_init", init_result); };
    s.choose_view = [this] { return Note("choose_view", Next(views, kLeave)); };
    s.load_stored_query = [this] { return Note("load_stored_query", 1); };
    s.main_menu = [this] {
      if (menus.empty()) throw script_used_up("no menu answer left");
      return Note("main_menu", Next(menus, 0));
    };
    s.run_query = [this] {
      if (on_run) on_run();
      return Note("run_query", Next(runs, 1));
    };
    s.clear_query = [this] { trace.push_back("clear_query"); };
    s.free_statement_lines = [this] { trace.push_back("free_statement_lines"); };
    s.close_screen_library = [this] { trace.push_back("close_screen_library"); };
    s.free_file_chain = [this] { trace.push_back("free_file_chain"); };
    s.close_data_files = [this] { trace.push_back("close_data_files"); };
    s.sort_close = [this](void*) { return Note("sort_close", 1); };
    return s;
  }

 private:
  int Note(const char* name, int result) {
    trace.push_back(name);
    return result;
  }
  static int Next(std::deque<int>& q, int otherwise) {
    if (q.empty()) return otherwise;
    int r = q.front();
    q.pop_front();
    return r;
  }
};

// A program over the scratch tree of DosLayerTest with the doubles above.
class FrameTest : public DosLayerTest {
 protected:
  void SetUp() override {
    DosLayerTest::SetUp();
    p_.dos = &dos_;
    display_ = new FakeDisplay(trace_);
    p_.display.reset(display_);
    p_.sides = sides_.Make();
  }

  // Runs f, which must end the program; its exit code (-1 when it did not
  // end).
  int ExitCodeOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const program_end& end) {
      return end.exit_code;
    }
    ADD_FAILURE() << "the program did not end";
    return -1;
  }

  // The trace from the first entry equal to `from` on.
  Trace TraceFrom(const std::string& from) const {
    for (size_t i = 0; i < trace_.size(); ++i) {
      if (trace_[i] == from) return Trace(trace_.begin() + static_cast<long>(i), trace_.end());
    }
    return {};
  }

  Trace trace_;
  FakeSides sides_{trace_};
  FakeDisplay* display_ = nullptr;  // owned by p_
  rw_program p_;
};

// What an ordinary shutdown adds to the trace when nothing is open.
inline Trace ShutdownTrace(bool clears_screen, bool keeps_screen) {
  Trace t = {"close_data_files", "free_statement_lines", "clear_query", "close_screen_library",
             "free_file_chain"};
  if (clears_screen) t.push_back("clear");
  t.push_back("cursor 23,0");
  t.push_back(keeps_screen ? "stop keep" : "stop clear");
  return t;
}

#endif  // REPORTWRITER_FOUNDATION_MAINLOOP_TEST_SUPPORT_H_
