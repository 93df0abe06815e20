// Test support for start-up and the dictionary views: a design_state over
// the frame's doubles (mainloop_test_support.h), prompts that answer from a
// script and write down what was asked, and a small data dictionary built
// from records written field by field.
#ifndef REPORTWRITER_DESIGN_DESIGN_TEST_SUPPORT_H_
#define REPORTWRITER_DESIGN_DESIGN_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "reportwriter/design/designstate.h"
#include "reportwriter/design/typedrecord.h"
#include "reportwriter/foundation/ctree.h"
#include "reportwriter/foundation/filename.h"
#include "reportwriter/foundation/mainloop_test_support.h"
#include "reportwriter/foundation/recordindex.h"

// Each call writes its trace line first and then takes the next scripted answer, so the trace
// shows even the request for which no answer was left. An exhausted queue throws, which ends a
// test that asks more often than its script expects.
class ScriptedPrompts : public design_prompts {
 public:
  explicit ScriptedPrompts(Trace& trace) : trace_(trace) {}

  // Answers of ask_text in order; "{Esc}" leaves.
  std::deque<std::string> answers;
  // Marks of pick: the texts to select; "{Esc}" leaves.
  std::deque<std::vector<std::string>> picks;
  // Keys that title returns, one for each call, from the front.
  std::deque<int> title_keys;

  int ask_text(int screen, int text_line, bool hidden, std::string* answer) override {
    trace_.push_back("ask " + std::to_string(screen) + " line " + std::to_string(text_line) +
                     (hidden ? " hidden" : ""));
    if (answers.empty()) throw script_used_up("no answer left for screen " + std::to_string(screen));
    // Copied before the pop, which destroys the front element. On "{Esc}" the caller's answer
    // stays untouched.
    const std::string a = answers.front();
    answers.pop_front();
    if (a == "{Esc}") return kLeave;
    *answer = a;
    return 1;
  }
  void tell(int screen) override { trace_.push_back("tell " + std::to_string(screen)); }
  void file_error(std::string_view name, int code) override {
    trace_.push_back("file error " + std::string(name) + " " + std::to_string(code));
  }
  int pick(const pick_request& r, choice_list& list) override {
    // The texts of the choices go into the trace in list order, so a test can check what was
    // offered as well as what was picked.
    std::string shown;
    for (const auto& c : list) shown += " " + c->text;
    trace_.push_back("pick " + std::to_string(r.screen) + " help " + std::to_string(r.help_page) +
                     " columns " + std::to_string(r.columns) + (r.multiple ? " multiple" : "") +
                     ":" + shown);
    if (picks.empty()) throw script_used_up("no pick left");
    const std::vector<std::string> marks = picks.front();
    picks.pop_front();
    // Only the first mark is looked at for leaving. An empty set of marks is a valid answer that
    // selects nothing.
    if (!marks.empty() && marks.front() == "{Esc}") return kLeave;
    for (auto& c : list) {
      // Each choice is set to 1 or 0, so a selection made before the call does not survive. A mark
      // that matches no text has no effect.
      c->selected = std::find(marks.begin(), marks.end(), c->text) != marks.end() ? 1 : 0;
    }
    return 1;
  }
  int title(int, int) override {
    trace_.push_back("title");
    if (title_keys.empty()) throw script_used_up("no title key left");
    const int k = title_keys.front();
    title_keys.pop_front();
    return k;
  }

 private:
  Trace& trace_;
};

// Record builders: each gives the in-memory record, field by field, for
// the positions of the dictionary's layouts (from 1 at the letter).
inline std::string Num(long value, int width) {
  // The width is a minimum: Num(7, 4) gives "0007", but 12345 in width 4 gives five characters and
  // would push the later parts of a record out of place.
  char b[32];
  std::snprintf(b, sizeof b, "%0*ld", width, value);
  return b;
}
// The result has exactly the given width: longer text is cut, shorter text is filled with blanks.
inline std::string Pad(const std::string& t, int width) {
  std::string p = t.substr(0, static_cast<std::size_t>(width));
  p.resize(static_cast<std::size_t>(width), ' ');
  return p;
}

// The defaults describe a complete record, so a test sets just the values it is about.
struct FileRecordSpec {
  int id = 1;
  int length = 100;
  int kind = 25;
  int work_area = 0;
  bool complex = false;
  std::string name = "FILE.DAT";
};
// The order of the parts is the layout: the id is at positions 2 to 5, the work area at 53 and 54,
// the complex mark at 57. The name stands last, from 58, because its length varies.
inline std::string FRecord(const FileRecordSpec& f) {
  return "F" + Num(f.id, 4) + Num(f.length, 5) + Num(f.kind, 2) + "0000" + "00000" + "00" +
         std::string(20, '0') + "0000" + "00000" + Num(f.work_area, 2) + "00" +
         (f.complex ? "1" : "0") + f.name;
}
// Gives 31 characters, the last ten being the padded part name.
inline std::string RRecord(int file, int length, int record_number) {
  return "R" + Num(file, 4) + Num(length, 5) + Num(record_number, 2) + "00000" + "00" + "00" +
         Pad("PART", 10);
}
// The width is written twice, at 17 and 26, from one argument, so the two places cannot differ.
// The name follows from 48 without padding.
inline std::string KRecord(int file, int key_number, int width, int flag, const std::string& name,
                           int position = 1) {
  return "K" + Num(file, 4) + "01" + "00" + Num(key_number, 2) + "00000" + Num(width, 2) +
         Num(flag, 2) + Num(position, 5) + Num(width, 2) + std::string(20, '0') + name;
}
struct LinkSpec {
  int view = 1;
  int parent = 1;
  int parent_part = 0;
  int child = 2;
  int kind = 1;
  int mode = 1;
  int child_length = 6;
  int child_type = 0;
  bool constant = false;
  std::string constant_hex = "";  // 10 characters at most
};
// The child length likewise goes into two places, 17 and 35. The mode has a single position, so a
// value above 9 would shift what follows; the constant is cut or filled to ten characters.
inline std::string LRecord(const LinkSpec& l) {
  return "L" + Num(l.view, 4) + Num(l.parent, 4) + Num(l.parent_part, 2) + "00001" +
         Num(l.child_length, 2) + Num(l.child_type, 2) + Num(l.child, 4) + Num(l.kind, 2) + "0" +
         Num(l.mode, 1) + "0" + "00001" + Num(l.child_length, 2) + "00" + "00000" + "00" + "00" +
         (l.constant ? "1" : "0") + Pad(l.constant_hex, 10) + "00000" + "00" + "00" + "00";
}
// The name fills positions 2 to 21 and the date code lands at 45.
inline std::string DRecord(const std::string& name, int file, int data_type, char date_code = ' ') {
  return "D" + Pad(name, 20) + " " + Num(file, 4) + "00" + Num(data_type, 2) + "00001" + "0006" +
         "00" + "0" + "00" + std::string(1, date_code) + std::string(6, ' ') + "00" + "00";
}
// Holds just the number of files; their ids travel in the tail that View builds.
inline std::string VRecord(const std::string& name, int number, const std::vector<int>& files) {
  return "V" + Pad(name, 30) + " " + Num(number, 4) + "    " +
         Num(static_cast<long>(files.size()), 4);
}

// A record with the tails it is written with.
struct DictionaryRecord {
  std::string record;
  typed_record_tails tails;
};
// For the files 3 and 12 the record counts 0002 and the tail reads "00030012". Both come from the
// same vector, so count and list agree.
inline DictionaryRecord View(const std::string& name, int number, const std::vector<int>& files) {
  DictionaryRecord r{VRecord(name, number, files), {}};
  for (int f : files) r.tails.v_list += Num(f, 4);
  return r;
}
// For records whose tails stay empty.
inline DictionaryRecord Plain(const std::string& record) { return {record, {}}; }
// The order key and help page go into the tails, not into the record itself. The date code stays
// blank.
inline DictionaryRecord Field(const std::string& name, int file, int data_type,
                              const std::string& order = "999", const std::string& help = "0000") {
  DictionaryRecord r{DRecord(name, file, data_type), {}};
  r.tails.d_extras.order_key = order;
  r.tails.d_extras.help_page = help;
  return r;
}

class DesignTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_EQ(isam_init(3, 30, 4), 0);
  }
  // The index files are closed before the frame is taken down, the reverse of the order in SetUp.
  void TearDown() override {
    isam_init(3, 30, 4);  // closes what a test left open
    FrameTest::TearDown();
  }

  // Writes ddmaster.dat and ddmaster.idx in the current directory and opens
  // them as the program's dictionary, with a fields work file.
  void WriteDictionary(const std::vector<DictionaryRecord>& records) {
    std::string data;
    library_dir dir;
    for (const DictionaryRecord& r : records) {
      // Filled with blanks anew for each record, so a short one has a blank rest and keeps nothing
      // of the one before.
      char record[kTypedRecordBytes + 1];
      std::memset(record, ' ', sizeof record);
      std::memcpy(record, r.record.data(), std::min(r.record.size(), sizeof record));
      int result = 0;
      const std::string written = typed_record_written_form(r.tails, record, &result);
      ASSERT_EQ(result, kTypedRecordWritten) << r.record;
      // The size of the data so far is the offset of this record, so the insert must come before
      // the text is appended. The first record gets offset 0.
      library_dir_insert(dir, record, static_cast<std::uint32_t>(data.size()));
      data += written;
    }
    // The end-of-file character of DOS text files, added once after the last record so that no
    // offset changes.
    data += '\x1A';
    Write("c/HTA/ddmaster.dat", data);
    // The index file has to exist before it can be opened; the real directory is written through
    // the handle below.
    Write("c/HTA/ddmaster.idx", std::string(2, '\0'));
    p_.dictionary_data_handle = Open("ddmaster.dat", kOpenReadWrite);
    p_.dictionary_index_handle = Open("ddmaster.idx", kOpenReadWrite);
    ASSERT_EQ(library_index_save(dos_, p_.dictionary_index_handle, dir), 1);
    p_.fields_work_name = "qxflds.1";
    p_.fields_work_handle = create_unique_file(dos_, p_.fields_work_name);
    ASSERT_GT(p_.fields_work_handle, 0);
  }

  // The bytes of the fields work file.
  std::string FieldsWorkFile() {
    // The handle stands wherever the last read or write left it, so it is moved to the start
    // first.
    file_seek(dos_, p_.fields_work_handle, 0, 0);
    return ReadAll(p_.fields_work_handle);
  }

  // The internal error the program reported ("Code 1: a,  Code 2: b"), from
  // the frame's trace.
  std::string ReportedError() const {
    // Gives the text from the first "Code 1: " to the end of its line, or to the end of the output
    // when no line break follows. An empty string means no such error was shown.
    const std::size_t at = display_->tty.find("Code 1: ");
    if (at == std::string::npos) return "";
    const std::size_t end = display_->tty.find('\n', at);
    return display_->tty.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }

  report_model m_;
  ScriptedPrompts prompts_{trace_};
  // Declared last because members are initialised in order of declaration and this one is built
  // from the two above it.
  design_state s_{p_, m_, prompts_};
};

#endif  // REPORTWRITER_DESIGN_DESIGN_TEST_SUPPORT_H_
