/*
 * Carries a program's report to a printer, a disk file or the screen, as the user chooses in a
 * dialog. ReportStart opens the destination and keeps it in rt.report; the print functions then
 * pass text to the channel through Send, or build screen lines for ViewLine. ReportBreakCheck
 * tells the program through StatusWord about a stop key or a failure, and ReportTrailer closes the
 * channel and puts the screen back. Fail keeps the first error, after which Send drops everything.
 */
#include "runtime/report_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/console/console.h"
#include "platform/console/keys.h"
#include "platform/dos/path_map.h"
#include "platform/dos/safe_files.h"
#include "platform/printer/printer_settings.h"
#include "platform/printer/printer_sink.h"
#include "runtime/field_input.h"
#include "runtime/hand_over.h"
#include "runtime/key_bar.h"
#include "runtime/message_box.h"
#include "runtime/report_state.h"
#include "runtime/screen_script.h"
#include "runtime/screen_window.h"
#include "runtime/share_block.h"
#include "runtime/text.h"

namespace runtime {

// One of the two members is in use, according to ReportState::kind. The state holds it through a
// shared pointer, so the descriptor is closed once, when the last holder lets go.
struct ReportChannel {
  printer::PrinterSink sink;  // a printer
  int fd = -1;                // a disk file
  ~ReportChannel() {
    if (fd >= 0) ::close(fd);
  }
};

namespace {

constexpr std::int16_t kOutputFailed = error::kDeviceIoError;
constexpr std::int16_t kUserBreak = 1;
constexpr int kStatusRow = 24;  // progress and the screen view's page line
constexpr int kPromptRow = 25;  // the screen view's paging keys
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kFormFeed = "\f";
// Screen rectangles count rows and columns from 1, while the console calls count from 0, hence the
// subtractions where console functions are used directly.
constexpr ScreenRect kWholeScreen{1, 1, kScreenRows, kScreenCols};
constexpr ScreenRect kStatusLine{kStatusRow, 1, kStatusRow, kScreenCols};

bool IsInterruptKey(int key) {
  return key == console::key::kEscape || key == console::key::kF10 || key == console::key::kShiftF10;
}

bool IsNextPageKey(int key) { return key == console::key::kEnter || key == console::key::kPgDn || key == ' '; }

// The cast matters: isalnum is undefined for the negative values that bytes above 127 have where
// char is signed.
bool IsNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

bool IsCode(std::string_view s) { return s.size() == 2 && IsNameCharacter(s[0]) && IsNameCharacter(s[1]); }

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// The row counts from 1. Padding to the full width wipes what a longer text left on the row.
void PutRow(int row, std::string_view text, console::Attribute attr) {
  std::string line(text.substr(0, kScreenCols));
  line.resize(kScreenCols, ' ');
  console::put_text(row - 1, 0, line, attr);
}

// What the screen shows of a report line: printable characters only (print
// codes do not belong on the screen), cut to the screen's width.
std::string ViewText(std::string_view text) {
  std::string shown;
  for (char c : text) {
    // Compared as unsigned, so that characters of 128 and above count as printable instead of as
    // negative numbers.
    if (static_cast<unsigned char>(c) >= 32) shown.push_back(c);
    // Only characters that are shown count towards the width; a dropped control byte takes up no
    // column.
    if (shown.size() == kScreenCols) break;
  }
  return shown;
}

// A message box with the Enter prompt, leaving the program's message words
// as they were.
void ShowReportMessage(RunTimeShareBlock& rt, const std::string& text) {
  if (!console::started()) return;
  // The box works through the shared words, so the key and cursor words are put back along with
  // the message. The key that dismisses the box must not look like an answer to the program.
  const std::string code = rt.MessageCode, message = rt.MessageText, prompt = rt.MessagePrompt;
  const std::int16_t key = rt.InputKeyCode, last = rt.LastKey, cursor = rt.FieldCursor;
  rt.MessageCode.clear();
  rt.MessageText = text;
  rt.MessagePrompt = std::string(kEnterPrompt.view());
  ShowMessageBox(rt);
  rt.MessageCode = code;
  rt.MessageText = message;
  rt.MessagePrompt = prompt;
  rt.InputKeyCode = key;
  rt.LastKey = last;
  rt.FieldCursor = cursor;
}

void ShowFailureOnce(RunTimeShareBlock& rt) {
  ReportState& r = rt.report;
  // Both ReportBreakCheck and ReportTrailer come here; the flag keeps the user from seeing the
  // same failure twice.
  if (!r.failed || r.error_shown) return;
  r.error_shown = true;
  const std::string where = r.kind == ReportKind::kDisk ? "The report was not written to disk: "
                                                         : "The report was not printed: ";
  ShowReportMessage(rt, where + r.error);
}

void Fail(ReportState& r, std::string error) {
  // The first error stays, since later ones are mostly its consequences.
  if (r.failed) return;
  r.failed = true;
  r.error = std::move(error);
}

bool WriteDisk(ReportState& r, std::string_view bytes) {
  // write may take fewer bytes than offered: if 60 of 100 are taken, the next turn offers the
  // remaining 40. A call interrupted by a signal is simply repeated.
  while (!bytes.empty()) {
    const ssize_t n = ::write(r.channel->fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 counts as a failure too, or the loop could spin forever. It sets no errno, so
    // the message uses EIO.
    if (n <= 0) {
      Fail(r, "cannot write " + r.disk_name + ": " + std::strerror(n < 0 ? errno : EIO));
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Bytes to the printer or disk file; after a failure nothing more is sent.
void Send(ReportState& r, std::string_view bytes) {
  // An empty print code, as in the default entry, also ends here without reaching the sink.
  if (r.failed || !r.channel || bytes.empty()) return;
  if (r.kind == ReportKind::kPrinter) {
    if (!printer::WritePrinterSink(r.channel->sink, bytes.data(), bytes.size())) Fail(r, r.channel->sink.error);
  } else if (r.kind == ReportKind::kDisk) {
    WriteDisk(r, bytes);
  }
}

void DrawStatus(RunTimeShareBlock& rt) {
  if (!console::started()) return;
  const ReportState& r = rt.report;
  std::string text;
  switch (r.kind) {
    case ReportKind::kScreen:
      text = " Report on screen  -  page " + std::to_string(r.view_page);
      break;
    case ReportKind::kPrinter:
      text = " Printing to printer " + std::to_string(r.printer_number) + "  -  line " + std::to_string(r.lines) +
             "      Esc - Stop";
      break;
    case ReportKind::kDisk:
      text = " Writing " + r.disk_name + "  -  line " + std::to_string(r.lines) + "      Esc - Stop";
      break;
    case ReportKind::kNone:
      return;
  }
  PutRow(kStatusRow, text, console::kAttrReverse);
}

void NewViewPage(RunTimeShareBlock& rt) {
  ReportState& r = rt.report;
  r.view_lines.clear();
  r.view_unseen = false;
  // Counted up before the status row is drawn, so that the row shows the new page. The whole
  // screen has just been cleared, which is why the status has to be drawn again.
  ++r.view_page;
  console::clear_rect(0, 0, kScreenRows - 1, kScreenCols - 1);
  DrawStatus(rt);
}

// A finished line on the screen page; a full page waits for the user first.
void ViewLine(RunTimeShareBlock& rt, std::string_view line) {
  ReportState& r = rt.report;
  if (r.stopped) return;
  // The pause comes with the first line that no longer fits, not with the line that fills the
  // page. A report that ends exactly at the foot of a page is thus left to the single pause in
  // ReportTrailer.
  if (static_cast<int>(r.view_lines.size()) >= kScreenPageLength) {
    ReportScreenPause(rt);
    // The user may have stopped at the pause; the waiting line is then dropped.
    if (r.stopped) return;
    NewViewPage(rt);
  }
  // The page's first line takes the page's rows for the report: what the
  // program asked on them before it printed (its report date, its choices)
  // is not left showing under a short page.
  if (r.view_lines.empty()) console::clear_rect(0, 0, kScreenPageLength, kScreenCols - 1);
  r.view_lines.push_back(ViewText(line));
  // The size after the push is the 1-based row: the first line goes to row 1.
  PutRow(static_cast<int>(r.view_lines.size()), r.view_lines.back(), console::kAttrNormal);
  r.view_unseen = true;
}

// The destination dialog. Returns the answer ("1"-"9", "D", "S") or empty
// when the user left; *name gets the report name for "D".
std::string AskDestination(RunTimeShareBlock& rt, std::string_view assignment, std::string* name) {
  const ScreenRect box{7, 18, 16, 62};
  // Every way out of the loops below leads to RestoreArea at the end, so the screen under the box
  // comes back whatever the user answers.
  SavedArea under = SaveArea(box);
  DrawFrame(box, 1, false, " Report Output ");
  FillClipped({box.top + 1, box.left + 1, box.bottom - 1, box.right - 1}, ' ', console::kAttrNormal, kWholeScreen);
  const std::string assigned = Upper(assignment.substr(0, 1));
  const bool assigned_printer = !assigned.empty() && assigned[0] >= '1' && assigned[0] <= '9';
  PutTextClipped(9, 21, assigned_printer ? "1-9  Printer (assigned: " + assigned + ")" : std::string("1-9  Printer"),
                 console::kAttrNormal, kWholeScreen);
  PutTextClipped(10, 21, "D    Disk file", console::kAttrNormal, kWholeScreen);
  PutTextClipped(11, 21, "S    Screen", console::kAttrNormal, kWholeScreen);

  // The assignment is offered as the default only if it is a possible answer; anything else falls
  // back to printer 1.
  std::string answer = assigned_printer || assigned == "D" || assigned == "S" ? assigned : "1";
  std::string result;
  for (;;) {
    rt.FieldCursor = 0;
    // Work-area row 9 is screen row 13.
    FieldListInput(rt, "[M0921L]Send the report to..:[H]<C094301>", {&answer});
    // A key code above 1 leaves the dialog with `result` still empty, which ReportStart takes as a
    // refusal.
    if (rt.InputKeyCode > 1) break;
    answer = Upper(TrimBlanks(answer));
    const bool printer = answer.size() == 1 && answer[0] >= '1' && answer[0] <= '9';
    if (!printer && answer != "D" && answer != "S") {
      ShowInputMessage(rt, "Type a printer number 1-9, D for disk or S for screen");
      // Blanked so that the rejected answer is not offered again.
      answer = " ";
      continue;
    }
    if (answer != "D") {
      result = answer;
      break;
    }
    std::string typed(kMaxDiskReportName, ' ');
    bool named = false;
    // Leaving the name prompt gives up the whole dialog: `named` stays false, the result stays
    // empty, and the first question is not asked again.
    for (;;) {
      rt.FieldCursor = 0;
      FieldListInput(rt, "[M1021L]Report name.........:[H]<C104306>", {&typed});
      if (rt.InputKeyCode > 1) break;
      const std::string n = Upper(TrimBlanks(typed));
      if (DiskReportName(rt, n)) {
        *name = n;
        named = true;
        break;
      }
      ShowInputMessage(rt, "A report name is 1 to 6 letters and digits");
    }
    if (named) result = "D";
    break;
  }
  RestoreArea(under);
  return result;
}

// Returns to the state without a report. InputKeyCode tells the program that nothing was started,
// and the status tells why: 0 when the user left, kOutputFailed when the destination could not be
// used.
void Decline(RunTimeShareBlock& rt, std::int16_t status) {
  ReportState& r = rt.report;
  r.kind = ReportKind::kNone;
  r.channel.reset();
  rt.InputKeyCode = kReportDeclined;
  rt.StatusWord = status;
}

bool OpenPrinter(RunTimeShareBlock& rt, int number) {
  // Errors go straight into r.error here, not through Fail: no report is running yet, and
  // ReportStart shows the message itself.
  ReportState& r = rt.report;
  const std::string& system_dir = rt.installation.path_map.settings.system_dir;
  if (system_dir.empty()) {
    r.error = "the installation is not loaded (no system directory)";
    return false;
  }
  const printer::PrinterSettingsResult settings = printer::LoadPrinterSettings(system_dir);
  if (!settings.ok) {
    r.error = settings.error;
    return false;
  }
  r.channel = std::make_shared<ReportChannel>();
  if (!printer::OpenPrinterSink(settings.settings, number, &r.channel->sink)) {
    // Copied before the reset, which destroys the sink that holds the text.
    r.error = r.channel->sink.error;
    r.channel.reset();
    return false;
  }
  return true;
}

bool OpenDisk(RunTimeShareBlock& rt, const std::string& dos_name) {
  ReportState& r = rt.report;
  // The DOS name is turned into a path of the host system through the installation's path map;
  // messages keep the DOS name where they can.
  const dos::ResolvedPath path = dos::ResolveDosPath(rt.installation.path_map, dos_name, dos::PathUse::kCreate);
  if (!path.ok()) {
    r.error = path.message;
    return false;
  }
  // O_TRUNC empties an existing report of the same name, so a new run replaces the old one.
  const dos::SafeResult made = dos::OpenForWriting(path.path, O_WRONLY | O_CREAT | O_TRUNC);
  if (!made.ok()) {
    r.error = "cannot create " + dos_name + ": " + made.message;
    return false;
  }
  const int fd = made.fd;
  r.channel = std::make_shared<ReportChannel>();
  r.channel->fd = fd;
  return true;
}

bool CloseChannel(ReportState& r) {
  if (!r.channel) return !r.failed;
  if (r.kind == ReportKind::kPrinter) {
    printer::PrinterSink& sink = r.channel->sink;
    // Closing can itself fail, so its result counts towards the report. The file is unlinked only
    // after the sink has let go of it.
    if (!printer::ClosePrinterSink(sink)) Fail(r, sink.error);
    // A report that found nothing to print leaves no job in the spool
    // directory (at most the printer's set-up codes were written).
    if (!r.has_text && sink.kind == printer::SinkKind::kSpoolFile && !sink.target.empty()) {
      ::unlink(sink.target.c_str());
    }
  } else if (r.kind == ReportKind::kDisk && r.channel->fd >= 0) {
    const int fd = r.channel->fd;
    // Forgotten before it is closed, so that the destructor does not close the same number again,
    // which by then could belong to another file.
    r.channel->fd = -1;
    // fsync brings out write errors that the system has held back, such as a full disk. The
    // descriptor is closed even if this fails.
    if (::fsync(fd) != 0 && !r.failed) Fail(r, "cannot write " + r.disk_name + ": " + std::strerror(errno));
    if (::close(fd) != 0 && !r.failed) Fail(r, "cannot write " + r.disk_name + ": " + std::strerror(errno));
  }
  r.channel.reset();
  return !r.failed;
}

}  // namespace

void ReportStart(RunTimeShareBlock& rt, std::int16_t option, std::string_view assignment) {
  ReportState& r = rt.report;
  if (r.kind != ReportKind::kNone) ReportTrailer(rt, 0);  // a report left open ends here
  // The dialog sets the field cursor to 0, so the program's value is kept and put back afterwards.
  const std::int16_t cursor = rt.FieldCursor;
  {
    // A fresh report keeps only the program's settings, the table and the heading.
    ReportState fresh;
    // Everything not moved across returns to its default, including the stop, the failure and the
    // held key of the last report. A new member that must outlast a report has to be added here.
    fresh.disk_dir = std::move(r.disk_dir);
    fresh.module_code = std::move(r.module_code);
    fresh.table_loaded = r.table_loaded;
    fresh.table = std::move(r.table);
    fresh.heading = std::move(r.heading);
    r = std::move(fresh);
  }
  r.option = option;
  if (!r.table_loaded) {
    const std::string& system_dir = rt.installation.path_map.settings.system_dir;
    // The table is read once and then kept, so later changes to the file go unnoticed while
    // table_loaded is set. Without a system directory an empty table stands in: screen and disk
    // still work, while OpenPrinter refuses.
    PrinterTableResult table = system_dir.empty() ? PrinterTableResult{true, {}, {}} : LoadPrinterTable(system_dir);
    if (!table.ok) {
      ShowReportMessage(rt, "The printer table cannot be used: " + table.error);
      // A faulty table stops reports to every destination. table_loaded stays false, so the next
      // start reads the file again.
      Decline(rt, kOutputFailed);
      return;
    }
    r.table = std::move(table.table);
    r.table_loaded = true;
  }

  std::string name;
  const std::string answer = AskDestination(rt, assignment, &name);
  rt.FieldCursor = cursor;
  if (answer.empty()) {
    Decline(rt, 0);
    return;
  }
  if (answer == "S") {
    r.kind = ReportKind::kScreen;
    // The screen view draws over everything and needs the whole screen saved; the other
    // destinations touch only the status row.
    r.under_view = SaveArea(kWholeScreen);
  } else if (answer == "D") {
    // Dereferenced without a test because AskDestination answers "D" only after DiskReportName has
    // accepted this same name.
    const std::string dos_name = *DiskReportName(rt, name);
    if (!OpenDisk(rt, dos_name)) {
      ShowReportMessage(rt, "The report cannot be sent to disk: " + r.error);
      Decline(rt, kOutputFailed);
      return;
    }
    r.kind = ReportKind::kDisk;
    r.disk_name = dos_name;
    r.under_view = SaveArea(kStatusLine);
  } else {
    r.printer_number = answer[0] - '0';
    if (!OpenPrinter(rt, r.printer_number)) {
      ShowReportMessage(rt, "Printer " + answer + " cannot print: " + r.error);
      Decline(rt, kOutputFailed);
      return;
    }
    // Kind and entry must be set before the initialisation is sent: Send chooses its target by
    // kind. Going through Send also leaves has_text false, so these codes alone do not count as a
    // printed report.
    r.kind = ReportKind::kPrinter;
    r.entry = PrinterEntryFor(r.table, r.printer_number);
    r.under_view = SaveArea(kStatusLine);
    Send(r, EntryInitString(r.entry));
  }
  rt.PrintDestination = answer;
  // The flag is -1 while the report runs; a stop by the user sets it to 0.
  r.ReportViewFlag = -1;
  rt.InputKeyCode = 0;
  rt.StatusWord = 0;
}

void SetReportHeadingDate(RunTimeShareBlock& rt, std::string_view date) {
  // The date always takes up exactly 8 characters, cut or padded, because Heading looks for the
  // company name from index 8 on. Only the date part changes: "03/15/26ACME" keeps "ACME".
  std::string front(date.substr(0, 8));
  front.resize(8, ' ');
  std::string& heading = rt.report.heading;
  heading = front + (heading.size() > 8 ? heading.substr(8) : std::string());
}

void ReportPageInit(RunTimeShareBlock& rt, std::string_view company_name, std::string& heading_state) {
  std::string run_date = HandOverCut(rt.HandOver, handover::kRunDate);
  run_date.resize(8, ' ');
  // The caller's copy and rt.report.heading receive the same text, since one PrintHeadingLines
  // takes the state as an argument and the other reads it from the report.
  heading_state = run_date + TrimBlanks(company_name);
  rt.report.heading = heading_state;
}

namespace {

// The four heading lines: run date, company centred and page number; the
// title centred; the second title centred; a blank line.
void Heading(RunTimeShareBlock& rt, int width, std::string_view title, std::string_view second_title, int page,
             std::string_view state) {
  // Two widths exist: anything above 80, even 81, is laid out for 132 columns.
  const int w = width > 80 ? 132 : 80;
  const std::string_view date = state.substr(0, std::min<std::size_t>(8, state.size()));
  const std::string_view company = state.size() > 8 ? state.substr(8) : std::string_view{};
  std::string first = CentreText(company, w);
  const std::string left = "Date: " + TrimBlanks(date);
  // Date and page number are written over the centred line without shifting it, so a long company
  // name loses its ends. The page number is placed back from the end: with 80 columns, "Page 12"
  // starts at index 73.
  first.replace(0, left.size(), left);
  const std::string page_text = "Page " + std::to_string(page);
  first.replace(first.size() - page_text.size(), page_text.size(), page_text);
  ReportPrintLine(rt, TrimRight(first));
  ReportPrintLine(rt, TrimRight(CentreText(title, w)));
  ReportPrintLine(rt, TrimRight(CentreText(second_title, w)));
  ReportPrintLine(rt, "");
}

}  // namespace

void PrintHeadingLines(RunTimeShareBlock& rt, int width, std::string_view title, int page,
                       std::string_view heading_state, std::int16_t /*flag*/) {
  Heading(rt, width, title, "", page, heading_state);
}

void PrintHeadingLines(RunTimeShareBlock& rt, int width, std::string_view title,
                       std::string_view second_title, int page, std::int16_t /*flag*/) {
  // This overload takes a second title before the page number; date and company come from what
  // ReportPageInit or SetReportHeadingDate last stored.
  const std::string state = rt.report.heading;
  Heading(rt, width, title, second_title, page, state);
}

void PageEject(RunTimeShareBlock& rt) {
  ReportState& r = rt.report;
  if (r.kind == ReportKind::kScreen) {
    if (!r.view_partial.empty()) {
      const std::string partial = std::move(r.view_partial);
      // A moved-from string has no guaranteed content, so it is cleared explicitly before the next
      // text is added to it.
      r.view_partial.clear();
      ViewLine(rt, partial);
    }
    // Returns at once if the page has no unseen lines, so an eject on an empty page does not ask
    // the user.
    ReportScreenPause(rt);
    if (!r.stopped) NewViewPage(rt);
    return;
  }
  // Form feeds do not set has_text: a spool file that received nothing but ejects and codes is
  // still removed at the end.
  Send(r, kFormFeed);
}

void PageEject(RunTimeShareBlock& rt, std::int16_t& line) {
  PageEject(rt);
  line = 1;
}

void SetReportWidth(RunTimeShareBlock& rt, int width) {
  ReportState& r = rt.report;
  r.width = width > 80 ? 132 : 80;
  // Only a printer is sent a width code; the screen and disk files stay free of them.
  if (r.kind == ReportKind::kPrinter) Send(r, r.width == 132 ? EntryWideCode(r.entry) : EntryNormalCode(r.entry));
}

void ReportPrintText(RunTimeShareBlock& rt, std::string_view text) {
  ReportState& r = rt.report;
  if (!text.empty()) r.has_text = true;
  if (r.kind == ReportKind::kScreen) {
    // Text without a line end gathers here until ReportPrintLine, PageEject or ReportTrailer
    // completes the line.
    r.view_partial += text;
    return;
  }
  Send(r, text);
}

void ReportPrintLine(RunTimeShareBlock& rt, std::string_view text) {
  ReportState& r = rt.report;
  ++r.lines;
  // Even an empty line counts as printed text, unlike an empty ReportPrintText.
  r.has_text = true;
  if (r.kind == ReportKind::kScreen) {
    const std::string line = r.view_partial + std::string(text);
    r.view_partial.clear();
    ViewLine(rt, line);
    return;
  }
  Send(r, text);
  Send(r, kLineEnd);
}

void ReportBreakCheck(RunTimeShareBlock& rt) {
  ReportState& r = rt.report;
  rt.StatusWord = 0;
  if (r.kind == ReportKind::kNone) return;
  // Tested before the stop, so a failure is what the program hears of if both have happened.
  // Either status is given again on each later call.
  if (r.failed) {
    ShowFailureOnce(rt);
    rt.StatusWord = kOutputFailed;
    return;
  }
  if (r.stopped) {
    rt.StatusWord = kUserBreak;
    return;
  }
  // A look at the keyboard: the interrupt key stops the output. Any other
  // key is typed ahead: to a printer or disk it is left waiting for the
  // program's next prompt (the interrupt key typed after it is seen once
  // that prompt has taken it); on the screen it is kept as the answer to
  // the next page's pause, and keys typed after it wait until that pause
  // has taken it.
  const int next = console::started() && (r.kind != ReportKind::kScreen || r.held_key < 0)
                       ? console::peek_key()
                       : console::kNoKey;
  // read_key takes the key out of the queue, so it is called only for a key that is used here;
  // others stay for the program's next prompt.
  if (next != console::kNoKey && (IsInterruptKey(next) || r.kind == ReportKind::kScreen)) {
    const int key = console::read_key();
    if (IsInterruptKey(key)) {
      // Send does not look at this flag. Output to a printer or disk ends because the program sees
      // StatusWord and stops printing.
      r.stopped = true;
      r.ReportViewFlag = 0;
      rt.LastKey = static_cast<std::int16_t>(key);
      rt.InputKeyCode = kReportBreakKey;
      rt.StatusWord = kUserBreak;
      return;
    }
    r.held_key = key;
  }
  // The screen view draws its status row with each new page instead, so it needs no refresh here.
  if (r.kind != ReportKind::kScreen) DrawStatus(rt);
}

void ReportTrailer(RunTimeShareBlock& rt, std::int16_t /*n*/) {
  ReportState& r = rt.report;
  if (r.kind == ReportKind::kNone) {
    rt.StatusWord = 0;
    return;
  }
  if (r.kind == ReportKind::kScreen) {
    if (!r.view_partial.empty()) {
      const std::string partial = std::move(r.view_partial);
      r.view_partial.clear();
      ViewLine(rt, partial);
    }
    // The last page waits for the user before the saved screen covers it, unless it has been seen
    // already or the report was stopped.
    if (r.view_unseen && !r.stopped) ReportScreenPause(rt);
  } else {
    // Closed before `failed` is examined below, because the last write errors may show up only on
    // closing.
    CloseChannel(r);
  }
  if (console::started()) RestoreArea(r.under_view);
  r.under_view = SavedArea{};
  if (r.failed) {
    ShowFailureOnce(rt);
    rt.StatusWord = kOutputFailed;
    r.printed = false;
  } else {
    rt.StatusWord = 0;
    // True only for a report that neither failed nor was stopped.
    r.printed = !r.stopped;
  }
  // Reset only now: ShowFailureOnce still needs the kind to choose its wording.
  r.kind = ReportKind::kNone;
  r.channel.reset();
  r.view_lines.clear();
}

void ReportScreenView(RunTimeShareBlock& rt) {
  ReportState& r = rt.report;
  if (r.kind == ReportKind::kNone || !console::started()) return;
  if (r.kind != ReportKind::kScreen) {
    DrawStatus(rt);
    return;
  }
  // On the screen, unseen lines get their pause first; then a fresh page begins, even if the
  // current one is empty.
  if (r.view_unseen && !r.stopped) ReportScreenPause(rt);
  if (!r.stopped) NewViewPage(rt);
}

void ReportScreenPause(RunTimeShareBlock& rt) {
  ReportState& r = rt.report;
  // With nothing unseen there is nothing to wait for, so two calls in a row ask the user only
  // once.
  if (r.kind != ReportKind::kScreen || !r.view_unseen || !console::started()) return;
  PutRow(kPromptRow, " Enter/PgDn - Next Page      Esc/F10 - Stop", console::kAttrReverse);
  console::set_cursor_visible(false);
  for (;;) {
    int key = r.held_key;
    // The held key is used up before it is examined. If it is neither a paging nor a stop key, the
    // next turn reads the keyboard instead of meeting the same key forever.
    r.held_key = -1;
    if (key < 0) key = console::read_key();
    if (IsNextPageKey(key)) {
      rt.LastKey = static_cast<std::int16_t>(key);
      break;
    }
    if (IsInterruptKey(key)) {
      rt.LastKey = static_cast<std::int16_t>(key);
      // StatusWord is not set here; the program learns of the stop at its next ReportBreakCheck.
      r.stopped = true;
      r.ReportViewFlag = 0;
      break;
    }
  }
  // Cleared after a stop as well, so no later call pauses on this page again.
  r.view_unseen = false;
  PutRow(kPromptRow, "", console::kAttrNormal);
  console::set_cursor_visible(true);
}

int ReportPageLength(const RunTimeShareBlock& rt) {
  const ReportState& r = rt.report;
  switch (r.kind) {
    case ReportKind::kPrinter:
      return EntryPageLength(r.entry);
    case ReportKind::kDisk:
      return r.table.disk_page_length;
    case ReportKind::kScreen:
      return kScreenPageLength;
    case ReportKind::kNone:
      break;
  }
  // Without a report the default of 66 lines applies, so a program may ask before it starts one.
  return kDefaultPageLength;
}

std::optional<std::string> DiskReportName(const RunTimeShareBlock& rt, std::string_view name) {
  const ReportState& r = rt.report;
  // A module code set by the program goes before the prefix from the hand-over area.
  const std::string code =
      Upper(r.module_code.empty() ? HandOverCut(rt.HandOver, handover::kModulePrefix) : r.module_code);
  const std::string company = Upper(HandOverCut(rt.HandOver, handover::kCompanyCode));
  if (name.empty() || name.size() > kMaxDiskReportName) return std::nullopt;
  for (char c : name) {
    if (!IsNameCharacter(c)) return std::nullopt;
  }
  // Both codes must be exactly two letters or digits, or there is no name at all.
  if (!IsCode(code) || !IsCode(company)) return std::nullopt;
  // The directory comes from the company record; wildcards in it would make
  // the deletion patterns of disk maintenance reach other files.
  if (r.disk_dir.find_first_of("*?") != std::string::npos) return std::nullopt;
  // With code "AR", name "aging", company "01" and no directory this gives "ARAGING.$01". Two code
  // characters and a name of up to six fill the eight that DOS allows before the dot.
  return r.disk_dir + code + Upper(name) + ".$" + company;
}

}  // namespace runtime
