// JCSKEL: the construction every job-cost report shares.
//
// A report declares its files as rows (key number, key length, record
// length, file stem, title); ReportFiles opens them from slot 3 on, the
// customer and employee rows taken from the A/R and payroll files when job
// cost is interfaced to them, and gives keyed access by row with the key
// padded to the index's key length. Look-ups never fail: a missing record
// is replaced by a substitute record that says so. JcReport holds the
// report's output (destination, page length, heading, line counter), its
// prompts (one-letter answers, the A/R selection pop-up, the range of keys
// with its pick list) and its ending (the END OF line, the control total).
//
// A caller may assume: every way out of a report (a leave key, the end of
// the report, a file status no report expects, an input failure) goes
// through ProgramSwitchJC; the unexpected ones unwind the report by the
// ReportLeft exception, which the report's procedure catches (RunReport).

#ifndef HTA_JOBCOST_JCSKEL_H_
#define HTA_JOBCOST_JCSKEL_H_

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "jobcost/jccommon.h"

namespace jobcost {

// One row of a report's file table.
struct ReportFileRow {
  int key_number;
  int key_length;
  int record_length;
  const char* stem;
  const char* title;
};

// Thrown when the report ends by a path other than its own loop; the
// selections have already run.
struct ReportLeft {};

// Runs `body` as a report's procedure: a ReportLeft ends it.
void RunReport(const std::function<void()>& body);

// What a look-up stands in for when its record is missing.
enum class LookupKind { kJob, kPhase, kCostCode, kCustomer, kEmployee, kEquipment };
// The substitute record of a missing key: `key` and the kind's text, blank
// to `record_length`.
std::string SubstituteRecord(LookupKind kind, std::string_view key, std::size_t record_length);

class ReportFiles {
 public:
  explicit ReportFiles(JCState& jc) : jc_(jc) {}

  // Opens the rows' files. False after the failure was shown and the
  // selections ran (the report then returns).
  bool Open(std::span<const ReportFileRow> rows);

  // Keyed access to row r (from 0). Statuses 0 (101 counts as 0), 102, 103
  // and 105 come back; any other ends the report (ReportLeft).
  std::int16_t First(int r);
  std::int16_t Find(int r, std::string_view key);
  std::int16_t Next(int r);
  std::int16_t Last(int r);
  std::int16_t Previous(int r);
  // The record of the key last found in row r (a payroll employee record
  // converted to the job-cost layout).
  std::string Read(int r);
  // The record under `key`, or its substitute.
  std::string Lookup(int r, LookupKind kind, std::string_view key);

  const std::string& LastKey(int r) const { return rows_.at(static_cast<std::size_t>(r)).last_key; }
  // The record position of the key last found in row r.
  std::int32_t LastPosition(int r) const { return last_pos_.at(static_cast<std::size_t>(r)); }
  std::int32_t RecordCount(int r) const { return rows_.at(static_cast<std::size_t>(r)).record_count; }
  int KeyLength(int r) const { return rows_.at(static_cast<std::size_t>(r)).key_length; }
  int Slot(int r) const { return rows_.at(static_cast<std::size_t>(r)).slot; }
  bool PayrollEmployees(int r) const { return rows_.at(static_cast<std::size_t>(r)).payroll; }

 private:
  struct Row {
    int key_number = 1;
    int key_length = 0;
    int record_length = 0;
    std::string stem;
    int slot = 0;
    std::int32_t record_count = 0;
    std::string last_key;
    bool payroll = false;
  };
  std::int16_t Operate(int r, std::int16_t op, std::string_view key);

  JCState& jc_;
  std::vector<Row> rows_;
  std::vector<std::int32_t> last_pos_;  // the position of each row's last key
};

// The answer of a prompt.
enum class Answer { kAccepted, kBack, kLeave };

class JcReport {
 public:
  JcReport(JCState& state, std::string report_title, std::string label, int label_key_length)
      : jc(state), title(std::move(report_title)), range_label(std::move(label)), range_key_length(label_key_length) {}

  JCState& jc;
  std::string title;
  std::string range_label;
  int range_key_length;
  int width = 132;
  int page = 0;
  std::int16_t line = 1;
  int lines_per_page = 62;
  bool ranged = false;
  std::string first_key = "ALL", last_key = "END";
  // The raw bounds of a range: the typed or picked keys.
  std::string range_from, range_to;

  // The destination asked and the page length taken from it. False when
  // the user declined (the report leaves with the key pressed).
  bool SetUpOutput();

  // Prompt rows: 5, then 2 further per prompt.
  int prompt_row = 5;

  // A one-letter prompt at the current prompt row. `first`: F10 and
  // Shift-F10 leave, Esc is ignored; otherwise Esc goes back.
  Answer OneLetter(std::string_view prompt, bool first, char& answer, std::string_view letters,
                   std::string_view help);

  // The first question of the reports over jobs, "PRINT OPEN JOBS, CLOSED
  // JOBS OR BOTH (O/C/B)", on a cleared screen at row 5.
  Answer OpenClosed(char& jobs);

  // The A/R pop-up: A sets ALL / END, R asks the range (`files` row
  // `range_row` is the range file). kBack: the previous prompt.
  Answer SelectionOption(ReportFiles& files, int range_row);

  // The pick list of row `range_row`'s keys in a window headed `caption`,
  // from `start_key`: true with `value` the key picked.
  bool PickKey(ReportFiles& files, int range_row, std::string_view caption, std::string_view start_key,
               std::string& value);

  // The first prompts of a report over jobs: "PRINT OPEN JOBS, CLOSED JOBS
  // OR BOTH (O/C/B)" into `jobs`, then the selection (A all, R a range of
  // `files` row `range_row`), from the step `from`. Returns when they are
  // answered; a leave key leaves the report.
  enum class JobsStep { kOpenClosed, kSelection, kRange };
  void JobsPrompts(ReportFiles& files, int range_row, char& jobs, JobsStep from);

  // The range prompts alone (from the beginning field).
  Answer RangePrompts(ReportFiles& files, int range_row);

  // "Report Printing ..." while the output is not the screen.
  void ShowPrinting();
  // The start of a run's printing: "Report Printing ...", the screen view,
  // and row `r` of `files` positioned at its first record, or at the first
  // at or after the beginning of the range. The status of the positioning.
  std::int16_t StartPrinting(ReportFiles& files, int r);

  // A new page with the standard heading lines, then `own` heading lines.
  void Heading(const std::vector<std::string>& own);
  // True when fewer than `lines` lines remain on the page (line counter
  // above lines per page - lines).
  bool Needs(int lines) const { return line > lines_per_page - lines; }
  void Print(std::string_view text);
  void Blank() { Print(""); }

  // After a record: true when the user stopped the report.
  bool BreakCheck();

  // The control total block when `counted` differs from the file's
  // `file_count`: labels at column `label_at` (8), numbers at `number_at`
  // (23), the error 8 columns after the numbers.
  void ControlTotal(std::int32_t counted, std::int32_t file_count, const std::vector<std::string>& own_heading,
                    int label_at = 8, int number_at = 23);
  // The same block at a report's own columns: labels at `label_column`,
  // numbers at `number_column`, the rule of `rule` at `rule_column`, the
  // error at `error_column`.
  struct ControlColumns {
    int label_column, number_column, rule_column, error_column;
    const char* rule;
  };
  void ControlTotalAt(std::int32_t counted, std::int32_t file_count, const std::vector<std::string>& own_heading,
                      const ControlColumns& at);

  // Leaves the report: with nothing printed at once with the key pressed;
  // otherwise the END OF line (not on the screen), the page ejected, and
  // the selections with F10.
  void Leave(std::int16_t key);

  // Input status 3-9: a pause, then the report leaves.
  [[noreturn]] void InputFailure();

  // The end of one printout of a report that goes on (the END OF line when
  // anything was printed, not on the screen); the next starts at page 1.
  void EndPrintout();

  // A file status the report cannot go on with: the END OF line when
  // anything was printed, then the selections, the status left for them.
  [[noreturn]] void Fail(std::int16_t status);

  bool printed_any() const { return page > 0; }

 private:
  void EndPage();
};

// A text placed at print column `column` (1-based) of `line`, which is
// blank-padded to reach it; a longer text overwrites what is there.
void PlaceAt(std::string& line, int column, std::string_view text);

}  // namespace jobcost

#endif  // HTA_JOBCOST_JCSKEL_H_
