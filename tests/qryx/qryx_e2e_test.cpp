// QRYX.EXE run for real on the demo companies: started in a session of the
// launcher's kind, driven by a key script, watched through its snapshots.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "reportwriter/foundation/ctree.h"
#include "reportwriter/foundation/mainloop_test_support.h"
#include "reportwriter/run/datafiles.h"
#include "reportwriter/run/join.h"
#include "tests/support/ap_demo.h"
#include "tests/support/golden.h"
#include "tests/support/hta_session.h"

namespace {

namespace fs = std::filesystem;

class QryxE2E : public suite_test::APDemoTest {
 protected:
  void SetUp() override {
    suite_test::APDemoTest::SetUp();
    // The report writer and the files shipped beside it.
    for (const char* name : {"QRYX.EXE", "qxkwd.dat", "qxconfig.dat", "qxtext.dat", "qxtran.dat", "qxtran.idx"}) {
      fs::remove(dir_ / "bin" / name);
      fs::create_symlink(fs::path(SUITE_BIN_DIR) / name, dir_ / "bin" / name);
    }
    Hta("{F10}", {"--keep-session"});
    settings_ = suite_test::ReadWholeFile(KeptSession() / "SETTINGS");
  }

  // QRYX.EXE in a session of its own, in the system directory.
  int Qryx(const std::string& keys) {
    const fs::path session = dir_ / "tmp/direct";
    fs::create_directories(session);
    suite_test::WriteWholeFile(session / "SETTINGS", settings_);
    const suite_test::HtaRun run = suite_test::RunProgramInSession(
        dir_, session, "QRYX.EXE", keys, {{"HT3ID", "07"}}, dir_ / "sys");
    snapshots_ = run.snapshots;
    stderr_ = run.errors;
    return run.status;
  }

  std::string settings_;
};

const char kToMenu[] = "{Enter}{Down}{Down}{Down}{Enter}01{Enter}";

// The screen when the keys first ran out (the headless console snapshots
// it then), and its words.
std::string ScreenWhenKeysRunOut(const std::string& snapshots) {
  const std::size_t at = snapshots.find("=== QRYX: waiting for a key, none left ===");
  if (at == std::string::npos) return {};
  const std::size_t end = snapshots.find("=== ", at + 4);
  return snapshots.substr(at, end == std::string::npos ? std::string::npos : end - at);
}
std::string WordsWhenKeysRunOut(const std::string& snapshots) {
  return suite_test::ScreenWords(ScreenWhenKeysRunOut(snapshots));
}

// The title, the vendors view of company 01, F2 on the menu, a statement,
// Escape: the leave question, answered Yes; then Escape on the view pick
// ends the program.
TEST_F(QryxE2E, AViewTheMenuAStatementAndTheLeaveQuestion) {
  Qryx(std::string(kToMenu));
  EXPECT_NE(WordsWhenKeysRunOut(snapshots_).find("Select records"), std::string::npos) << snapshots_;
  Qryx(std::string(kToMenu) + "{F2}");
  EXPECT_NE(WordsWhenKeysRunOut(snapshots_).find("Statements are typed now"), std::string::npos)
      << "screen 35 after F2";
  Qryx(std::string(kToMenu) + "{F2}trace.{Enter}{Esc}");
  const std::string question = WordsWhenKeysRunOut(snapshots_);
  EXPECT_NE(question.find("Leave the view and clear the query?"), std::string::npos) << snapshots_;
  EXPECT_NE(question.find("trace."), std::string::npos) << "the statement listed above";

  ASSERT_EQ(Qryx(std::string(kToMenu) + "{F2}trace.{Enter}{Esc}{Right}{Enter}{Esc}"), 0) << stderr_;
  EXPECT_EQ(stderr_, "");
  // Answered No, the user stays in the query; Escape again and Yes leave.
  ASSERT_EQ(Qryx(std::string(kToMenu) + "{F2}trace.{Enter}{Esc}{Enter}{Esc}{Right}{Enter}{Esc}"), 0) << stderr_;
}

// Without a change QUIT ends the program from the statement line at once;
// after a change it asks first, and No keeps the user in the query.
TEST_F(QryxE2E, QuitAsksOnlyAfterAChange) {
  ASSERT_EQ(Qryx(std::string(kToMenu) + "{F2}quit{Enter}"), 0) << stderr_;
  Qryx(std::string(kToMenu) + "{F2}trace.{Enter}quit{Enter}");
  EXPECT_NE(WordsWhenKeysRunOut(snapshots_).find("Leave the view and clear the query?"), std::string::npos);
  ASSERT_EQ(Qryx(std::string(kToMenu) + "{F2}trace.{Enter}quit{Enter}{Enter}quit{Enter}{Right}{Enter}"), 0)
      << stderr_;
}

// A word that is no keyword: its syntax error, and Escape drops the line.
TEST_F(QryxE2E, AnUnknownFirstWordShowsItsSyntaxError) {
  Qryx(std::string(kToMenu) + "{F2}frobnicate all.{Enter}");
  EXPECT_NE(WordsWhenKeysRunOut(snapshots_).find("not a word of the query language"), std::string::npos)
      << snapshots_;
  suite_test::ExpectMatchesGolden(fs::path("qryx") / "syntax_error.snap", ScreenWhenKeysRunOut(snapshots_));
}

// F3 on the statement line lists the view's fields for reading.
TEST_F(QryxE2E, F3ListsTheFieldsOfTheView) {
  Qryx(std::string(kToMenu) + "{F2}{F3}");
  const std::string words = WordsWhenKeysRunOut(snapshots_);
  EXPECT_NE(words.find("CO-NAME"), std::string::npos) << snapshots_;
  EXPECT_NE(words.find("PURCHASES-YTD"), std::string::npos);
  EXPECT_NE(words.find("Query:"), std::string::npos);
}

// The same road through the launcher: "hta qryx" and the work station as
// its option; when the report writer ends, so does the session.
TEST_F(QryxE2E, TheLauncherStartsTheReportWriterWithItsOptions) {
  const suite_test::HtaRun run =
      suite_test::RunHtaWithTexts(dir_, std::string(kToMenu) + "{F2}trace.{Enter}{Esc}", {"qryx", "/U07"});
  const std::string question = WordsWhenKeysRunOut(run.snapshots);
  EXPECT_NE(question.find("Leave the view and clear the query?"), std::string::npos) << run.snapshots;
  const suite_test::HtaRun done = suite_test::RunHtaWithTexts(
      dir_, std::string(kToMenu) + "{F2}trace.{Enter}{Esc}{Right}{Enter}{Esc}", {"qryx", "/U07"});
  EXPECT_EQ(done.status, 0) << done.errors;
  EXPECT_EQ(done.snapshots.find("MENU.RTM"), std::string::npos) << "the menu was never started";
}

// From the suite's main menu: the module list offers the report writer when
// QRYX.EXE is installed; the user goes through it and, when it ends, is back
// in the module list.
TEST_F(QryxE2E, TheMainMenuOffersTheReportWriterAndTakesTheUserBack) {
  const std::string to_modules = "{Enter}{C-End}03/15/26{Enter}";
  // The report writer is the last item: Up from the first goes round to it.
  const std::string to_report_writer = to_modules + "{Up}{Enter}";
  const suite_test::HtaRun run = suite_test::RunHtaWithTexts(
      dir_, to_report_writer + kToMenu + "{F2}trace.{Enter}{Esc}{Right}{Enter}{Esc}");
  const std::string back = suite_test::ScreenWords(suite_test::FirstWaitIn(run.snapshots, "MENU.RTM"));
  EXPECT_NE(back.find("Select Module"), std::string::npos) << run.snapshots;
  EXPECT_NE(back.find("QX - Report Writer"), std::string::npos);
  EXPECT_NE(run.snapshots.find("=== QRYX: end ==="), std::string::npos) << "the report writer ran and ended" << run.snapshots;
  EXPECT_EQ(run.snapshots.find("QRYX: waiting for a key"), std::string::npos) << "QRYX had every key it needed";
  EXPECT_EQ(run.errors.find("QRYX"), std::string::npos) << run.errors;
}

// The menu's output, library and load items open their dialogs; a statement
// whose dialog is not built yet says so and the menu comes back.
TEST_F(QryxE2E, TheMenuItemsOpenTheirDialogs) {
  const std::string output = std::string(kToMenu) + "{Down}{Down}{Enter}";
  Qryx(output);
  std::string words = WordsWhenKeysRunOut(snapshots_);
  EXPECT_NE(words.find("Display on the screen"), std::string::npos) << snapshots_;
  EXPECT_NE(words.find("Output: how the query"), std::string::npos);
  Qryx(output + "{Down}{Down}{Enter}");
  EXPECT_NE(WordsWhenKeysRunOut(snapshots_).find("Counts (a tally)"), std::string::npos) << "the graph question";
  Qryx(output + "{Enter}");
  words = WordsWhenKeysRunOut(snapshots_);
  EXPECT_NE(words.find("mark the fields to print"), std::string::npos) << snapshots_;
  EXPECT_NE(words.find("DISPLAY"), std::string::npos) << "the statement's word written";
  // Escape on the field list: the output question again; Escape there, the
  // menu; Escape leaves the unchanged view and the view pick.
  ASSERT_EQ(Qryx(output + "{Enter}{Esc}{Esc}{Esc}{Esc}"), 0) << stderr_;
  EXPECT_EQ(stderr_, "");
  // The layout editor is not built yet: it says so and the menu comes back.
  Qryx(output + "{Down}{Down}{Down}{Enter}");
  EXPECT_NE(WordsWhenKeysRunOut(snapshots_).find("not available in this version"), std::string::npos)
      << snapshots_;
  ASSERT_EQ(Qryx(output + "{Down}{Down}{Down}{Enter} {Esc}{Esc}"), 0) << stderr_;

  const std::string library = std::string(kToMenu) + "{Down}{Down}{Down}{Down}{Down}{Down}{Enter}";
  Qryx(library);
  EXPECT_NE(WordsWhenKeysRunOut(snapshots_).find("Replay the query"), std::string::npos) << snapshots_;
  ASSERT_EQ(Qryx(library + "{Enter}{Esc}{Esc}"), 0) << "the query cleared, the menu again" << stderr_;

  const std::string load = library.substr(0, library.size() - 7) + "{Down}{Enter}";
  Qryx(load);
  EXPECT_NE(WordsWhenKeysRunOut(snapshots_).find("Recall a stored query"), std::string::npos) << snapshots_;
  Qryx(load + "{Down}{Enter}");
  EXPECT_NE(WordsWhenKeysRunOut(snapshots_).find("not available in this version"), std::string::npos);
}

// The statements the statement screen lists above its rule when the keys
// ran out: the hold file's lines as the program shows them.
std::string ListedStatements(const std::string& snapshots) {
  const std::string screen = ScreenWhenKeysRunOut(snapshots);
  std::string out;
  size_t at = screen.find('\n');  // past the snapshot's title
  at = screen.find('\n', at + 1);  // past the cursor line
  while (at != std::string::npos && at + 1 < screen.size()) {
    const size_t end = screen.find('\n', at + 1);
    std::string line = screen.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    if (line.find("\u2500\u2500\u2500") != std::string::npos) break;  // the rule under the list
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty()) out += line + "\n";
    at = end;
  }
  return out;
}

// Statements typed on the statement line of the real program on the demo
// vendors view: the selection, computed-field, sort and summary statements
// are accepted and recorded in the hold file as typed; a bad one shows its
// message and, dropped with Escape, is not recorded.
TEST_F(QryxE2E, StatementsTypedAreRecordedInTheHoldFile) {
  const std::string statements =
      "select purchases-ytd gt 100 and{Enter}(vendor-name begins 'A*' or vendor-name eq 'ZED').{Enter}"
      "add purchases-ytd to payments-ytd giving activity.{Enter}"
      "subtract payments-ytd from purchases-ytd giving owed{Enter}size 9 2 truncated.{Enter}"
      "sort descending activity vendor-name.{Enter}"
      "total activity owed.{Enter}"
      "maximum purchases-ytd.{Enter}";
  Qryx(std::string(kToMenu) + "{F2}" + statements);
  suite_test::ExpectMatchesGolden(fs::path("qryx") / "typed_statements.hold", ListedStatements(snapshots_));

  const std::string mixed = "select purchases-ytd gt 1 or vendor-name eq 'X'{Enter}and vendor-id eq 'Y'.{Enter}";
  Qryx(std::string(kToMenu) + "{F2}" + mixed);
  EXPECT_NE(WordsWhenKeysRunOut(snapshots_).find("AND and OR cannot be mixed"), std::string::npos) << snapshots_;
  Qryx(std::string(kToMenu) + "{F2}" + mixed + "{Esc}");
  EXPECT_EQ(ListedStatements(snapshots_), "") << "the dropped statement is not recorded";
  Qryx(std::string(kToMenu) + "{F2}total vendor-name.{Enter}");
  EXPECT_NE(WordsWhenKeysRunOut(snapshots_).find("A text field cannot be used here"), std::string::npos) << snapshots_;
}

// The print and layout statements on the demo's vendor invoices view: a
// report with a break on the vendor is accepted and recorded; a layout is
// accepted after it; a layout whose column, span or repeat count lies past
// the line is refused with its message and not recorded.
TEST_F(QryxE2E, PrintAndLayoutStatementsOnTheInvoicesView) {
  const std::string to_invoices = "{Enter}{Down}{Down}{Enter}01{Enter}{F2}";
  const std::string print =
      "print inv-vendor inv-number inv-date inv-gross{Enter}break inv-vendor with subtotal inv-gross.{Enter}"
      "subtitle 'Open invoices'.{Enter}";
  Qryx(to_invoices + print);
  suite_test::ExpectMatchesGolden(fs::path("qryx") / "print_statement.hold", ListedStatements(snapshots_));

  const std::string layout =
      "layout heading 30 'INVOICES' line body inv-number 20 inv-gross{Enter}"
      "line subtotal break inv-vendor 20 inv-gross line.{Enter}";
  Qryx(to_invoices + print + layout);
  // The layout is accepted without a message (the layout editor's
  // statement is not listed; the hold file's text is checked by the menu's
  // own tests) and the statement line waits for the next statement.
  const std::string after = WordsWhenKeysRunOut(snapshots_);
  EXPECT_EQ(after.find("Correct the line"), std::string::npos) << snapshots_;
  EXPECT_NE(after.find("Type a statement"), std::string::npos) << snapshots_;

  Qryx(to_invoices + "layout 500 inv-number.{Enter}");
  EXPECT_NE(WordsWhenKeysRunOut(snapshots_).find("does not belong in this statement"), std::string::npos)
      << snapshots_;
  Qryx(to_invoices + "layout inv-number span 999.{Enter}{Esc}layout 1 60000 '-'.{Enter}{Esc}");
  EXPECT_EQ(ListedStatements(snapshots_), "") << "neither bad layout is recorded";
  EXPECT_EQ(stderr_.find("ERROR"), std::string::npos) << stderr_;
}

// The menu's statement dialogs driven by keys on the demo's vendors view:
// each writes its statement, which is parsed and recorded; the menu lists
// it from the hold file.
TEST_F(QryxE2E, EachStatementDialogLeavesItsStatementInTheHoldFile) {
  struct Case {
    const char* name;
    std::string keys;
  } cases[] = {
      {"select", "{Enter}VENDOR-N{Enter}{Enter}{Enter}{Enter}A{Enter}{Down}{Enter}"},
      {"compute", "{Down}{Enter}{Enter}PURCHASES-YTD{Enter}PAYMENTS-YTD{Enter}activity{Enter}"},
      {"sort", "{Down}{Down}{Down}{Enter}{Down}{Enter}PURCH{Enter}{Down}{Enter}"},
      {"summary", "{Down}{Down}{Down}{Down}{Enter}{Down}{Down}{Down}{Enter}PURCH{Enter}PAYM{Enter}{End}{Down}{Enter}"},
      {"print", "{Down}{Down}{Enter}{Enter}VENDOR-N{Enter}PURCH{Enter}{End}{Enter}"},
  };
  for (const Case& c : cases) {
    Qryx(std::string(kToMenu) + c.keys);
    EXPECT_EQ(stderr_.find("rror"), std::string::npos) << c.name << ": " << stderr_;
    suite_test::ExpectMatchesGolden(fs::path("qryx") / (std::string("dialog_") + c.name + ".snap"),
                                    ScreenWhenKeysRunOut(snapshots_));
  }
}

// F1 gives the help of the dialog's field list and of a statement being
// corrected; Escape goes back to where the user was.
TEST_F(QryxE2E, HelpInTheStatementDialogsAndCorrections) {
  Qryx(std::string(kToMenu) + "{Down}{Down}{Down}{Enter}{Enter}{F1}");
  EXPECT_NE(WordsWhenKeysRunOut(snapshots_).find("The sort field"), std::string::npos) << snapshots_;
  Qryx(std::string(kToMenu) + "{F2}select purchases-ytd 5.{Enter}{F1}");
  EXPECT_NE(WordsWhenKeysRunOut(snapshots_).find("The selection statement"), std::string::npos) << snapshots_;
  Qryx(std::string(kToMenu) + "{F2}select purchases-ytd 5.{Enter}{F1}{Esc}");
  EXPECT_NE(WordsWhenKeysRunOut(snapshots_).find("A comparison word"), std::string::npos)
      << "back on the correction with its message" << snapshots_;
  EXPECT_EQ(stderr_.find("rror"), std::string::npos) << stderr_;
}

// F1 wherever the user stands shows a help page and keeps the program
// running: on the view pick, on the menu and on the plain statement line.
TEST_F(QryxE2E, HelpAnywhereLeavesTheProgramRunning) {
  struct Case {
    const char* where;
    std::string keys;
    const char* help;  // words of the help page, where it is the statement's
  };
  const Case cases[] = {
      {"view pick", "{Enter}{F1}", ""},
      {"menu", std::string(kToMenu) + "{F1}", ""},
      {"statement line", std::string(kToMenu) + "{F2}{F1}", "Typing a statement"},
      {"statement line, typed", std::string(kToMenu) + "{F2}sel{F1}", "Typing a statement"},
  };
  for (const Case& c : cases) {
    Qryx(c.keys);
    EXPECT_EQ(stderr_.find("rror"), std::string::npos) << c.where << ": " << stderr_;
    EXPECT_NE(ScreenWhenKeysRunOut(snapshots_), "") << c.where << ": the program ended\n" << snapshots_;
    EXPECT_NE(WordsWhenKeysRunOut(snapshots_).find(c.help), std::string::npos) << c.where << snapshots_;
  }
}

// The selection dialog on the demo's vendor invoices view: the field pick
// asks which of the eight distribution accounts, refuses one past the
// count with its message, and takes the occurrence into the statement.
TEST_F(QryxE2E, TheSelectionsFieldPickAsksWhichOccurrence) {
  const std::string to_select = "{Enter}{Down}{Down}{Enter}01{Enter}{Enter}";
  Qryx(to_select + "INV-ACC{Enter}");
  suite_test::ExpectMatchesGolden(fs::path("qryx") / "select_occurrence_question.snap",
                                  ScreenWhenKeysRunOut(snapshots_));
  const std::string one_occurrence = to_select + "INV-ACC{Enter}{Right}{Enter}";
  Qryx(one_occurrence);
  EXPECT_NE(WordsWhenKeysRunOut(snapshots_).find("which occurrence?"), std::string::npos) << snapshots_;
  Qryx(one_occurrence + "09{Enter}");
  EXPECT_NE(WordsWhenKeysRunOut(snapshots_).find("The field has no such occurrence"), std::string::npos)
      << snapshots_;
  // After the message the number is asked again and 03 is taken.
  Qryx(one_occurrence + "09{Enter} 03{Enter}");
  const std::string taken = WordsWhenKeysRunOut(snapshots_);
  EXPECT_NE(taken.find("SELECT WHERE INV-ACCOUNT#03"), std::string::npos) << snapshots_;
  EXPECT_NE(taken.find("how the field is compared"), std::string::npos) << snapshots_;
  EXPECT_EQ(stderr_.find("rror"), std::string::npos) << stderr_;
}

}  // namespace

namespace {

// One printed line of the vendor-invoice report as its words: vendor,
// invoice number, gross, and the detail line's reference when it has one.
struct ReportLine {
  std::string vendor, invoice, reference;
  bool operator==(const ReportLine&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const ReportLine& l) {
    return out << l.vendor << "/" << l.invoice << "/" << l.reference;
  }
};

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// What the report must hold, read from the demo's own files with the keyed
// file engine: every vendor in key order, under it its invoices in the order
// of the invoice file's first key (vendor, type, number), under each invoice
// the detail lines whose first key begins with the invoice's record position;
// an invoice without detail lines once, with none.
std::vector<ReportLine> ExpectedFromTheDemoFiles(const fs::path& ap) {
  std::vector<ReportLine> out;
  keyfile::File *vendors = nullptr, *invoices = nullptr, *detail = nullptr;
  EXPECT_EQ(keyfile::Open((ap / "AP01VEND.D01").string(), {}, &vendors), keyfile::Status::kDone);
  EXPECT_EQ(keyfile::Open((ap / "AP01INV.D01").string(), {}, &invoices), keyfile::Status::kDone);
  EXPECT_EQ(keyfile::Open((ap / "AP01DTL.D01").string(), {}, &detail), keyfile::Status::kDone);
  if (vendors == nullptr || invoices == nullptr || detail == nullptr) return out;
  keyfile::Entry v;
  for (auto s = keyfile::First(vendors, &v); s == keyfile::Status::kDone || s == keyfile::Status::kKeyChanged;
       s = keyfile::Next(vendors, &v)) {
    const std::string vendor = Trimmed(v.key.substr(0, 6));
    bool any = false;
    keyfile::Entry i;
    i.key = v.key.substr(0, 6);
    for (auto t = keyfile::FindAtOrAfter(invoices, &i);
         (t == keyfile::Status::kDone || t == keyfile::Status::kNotExact || t == keyfile::Status::kKeyChanged) &&
         i.key.compare(0, 6, v.key.substr(0, 6)) == 0;
         t = keyfile::Next(invoices, &i)) {
      any = true;
      std::string record;
      EXPECT_EQ(keyfile::ReadRecord(invoices, i.position, &record), keyfile::Status::kDone);
      const std::string number = Trimmed(record.substr(6, 23));
      keyfile::Entry d;
      d.key = record.substr(223, 4);  // the invoice's own position, as its lines keep it
      bool lines = false;
      for (auto u = keyfile::FindAtOrAfter(detail, &d);
           (u == keyfile::Status::kDone || u == keyfile::Status::kNotExact || u == keyfile::Status::kKeyChanged) &&
           d.key.compare(0, 4, record.substr(223, 4)) == 0;
           u = keyfile::Next(detail, &d)) {
        std::string line;
        EXPECT_EQ(keyfile::ReadRecord(detail, d.position, &line), keyfile::Status::kDone);
        out.push_back({vendor, number, Trimmed(line.substr(35, 8))});
        lines = true;
      }
      if (!lines) out.push_back({vendor, number, ""});
    }
    if (!any) out.push_back({vendor, "", ""});
  }
  keyfile::Close(vendors);
  keyfile::Close(invoices);
  keyfile::Close(detail);
  return out;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> w;
  std::istringstream in(line);
  for (std::string t; in >> t;) w.push_back(t);
  return w;
}

// The vendor-invoice view from the menu: a print statement of the vendor,
// the invoice and its detail line, run to the printer. The printed report
// lists every invoice once under its vendor, in key order, the partial
// payment under its invoice and no detail under the others, as the demo's
// files hold them.
TEST_F(QryxE2E, TheVendorInvoiceViewPrintsEveryInvoiceUnderItsVendorWithItsDetail) {
  const std::string to_vendor_invoices = "{Enter}{Down}{Down}{Enter}01{Enter}{F2}";
  // The keys after the run wait until it is over (Escape would stop it).
  // Then the statement line is back: leaving asks first (the query has a
  // statement), Yes, and Escape on the view pick ends the program.
  ASSERT_EQ(Qryx(to_vendor_invoices +
                 "print vendor-id inv-number inv-gross dtl-reference dtl-amount.{Enter}run.{Enter}"
                 "{Wait}{Esc}{Right}{Enter}{Esc}"),
            0)
      << stderr_ << snapshots_;
  EXPECT_EQ(stderr_, "");
  std::vector<fs::path> jobs;
  for (const auto& e : fs::directory_iterator(dir_ / "sys" / "SPOOL")) jobs.push_back(e.path());
  ASSERT_EQ(jobs.size(), 1u) << snapshots_;
  std::string printed = suite_test::ReadWholeFile(jobs.front());
  // The printer's lines end CR CR LF; the page ends with a form feed.
  ASSERT_FALSE(printed.empty());
  EXPECT_EQ(printed.back(), '\f');
  std::string text;
  for (char c : printed)
    if (c != '\r') text += c;
  suite_test::ExpectMatchesGolden(fs::path("qryx") / "vendor_invoice_detail.prn", text);

  std::vector<ReportLine> got;
  std::istringstream lines(text);
  int heading = 2;  // the names and the dashes under them
  for (std::string line; std::getline(lines, line);) {
    if (heading-- > 0 || line == "\f" || line.empty()) continue;
    const std::vector<std::string> w = Words(line);
    ASSERT_GE(w.size(), 4u) << line;
    // vendor, invoice, gross, [reference,] amount
    got.push_back({w[0], w[1], w.size() == 5 ? w[3] : ""});
  }
  const std::vector<ReportLine> want = ExpectedFromTheDemoFiles(dir_ / "CO01" / "AP");
  ASSERT_EQ(want.size(), 23u) << "the demo's invoices, one of them with a payment";
  EXPECT_EQ(got, want);
  EXPECT_EQ(std::count_if(want.begin(), want.end(), [](const ReportLine& l) { return !l.reference.empty(); }), 1);
}

}  // namespace

namespace {

// A display on the screen: a page of rows, then the pause line; a key shows
// the next page, Escape stops the run and the statement line is back.
TEST_F(QryxE2E, ADisplayShowsThePagesOfTheReportOneAtATime) {
  const std::string run = "{Enter}{Down}{Down}{Enter}01{Enter}{F2}display vendor-id inv-number.{Enter}run.{Enter}";
  Qryx(run + "{Wait}");
  std::string words = WordsWhenKeysRunOut(snapshots_);
  EXPECT_NE(words.find("Press any key to continue."), std::string::npos) << snapshots_;
  EXPECT_NE(words.find("ACME01 A-10455"), std::string::npos) << words;
  EXPECT_NE(words.find("DP-5014"), std::string::npos);
  EXPECT_EQ(words.find("DP-5015"), std::string::npos) << "the first page ends before it";

  Qryx(run + "{Wait} {Wait}");
  words = WordsWhenKeysRunOut(snapshots_);
  EXPECT_NE(words.find("DELTAP DP-5016"), std::string::npos) << snapshots_;
  EXPECT_EQ(words.find("A-10455"), std::string::npos) << "the second page only";

  Qryx(run + "{Wait}{Esc}{Wait}");
  words = WordsWhenKeysRunOut(snapshots_);
  EXPECT_NE(words.find("Type a statement"), std::string::npos) << snapshots_;
  EXPECT_EQ(words.find("DP-5016"), std::string::npos) << "stopped at the first page";

  ASSERT_EQ(Qryx(run + "{Wait} {Wait} {Wait}{Esc}{Right}{Enter}{Esc}"), 0) << stderr_ << snapshots_;
}

}  // namespace

namespace {

// Computed fields on the vendors of company 01: each vendor's balance
// raised by 5 per cent and a third of it, rounded to the cent, worked for
// every record before the selection, which keeps the vendors whose third is
// over 400.00.
TEST_F(QryxE2E, ComputedFieldsAreWorkedForEachRecordBeforeTheSelection) {
  const std::string keys = std::string(kToMenu) +
                           "{F2}multiply vendor-balance by 1.05 giving raised size 9 2 rounded.{Enter}"
                           "divide vendor-balance by 3 giving third size 9 2 rounded.{Enter}"
                           "display vendor-id vendor-balance raised third.{Enter}run.{Enter}{Wait}";
  Qryx(keys);
  std::string words = WordsWhenKeysRunOut(snapshots_);
  EXPECT_NE(words.find("ACME01 2917.40 3063.27 972.47 BRIGHT 1316.00 1381.80 438.67 "
                       "CENTRL 640.25 672.26 213.42 DELTAP 940.00 987.00 313.33"),
            std::string::npos)
      << snapshots_;

  Qryx(std::string(kToMenu) + "{F2}divide vendor-balance by 3 giving third size 9 2 truncated.{Enter}"
                              "select third gt 400.{Enter}display vendor-id third.{Enter}run.{Enter}{Wait}");
  words = WordsWhenKeysRunOut(snapshots_);
  EXPECT_NE(words.find("ACME01 972.46 BRIGHT 438.66"), std::string::npos) << snapshots_;
  EXPECT_EQ(words.find("CENTRL"), std::string::npos);
  EXPECT_EQ(words.find("DELTAP"), std::string::npos);
}

// SUBTRACT a FROM b takes a from b, as the help says: a credit of 100.00
// off each vendor's balance, and the balance taken from 3000.00.
TEST_F(QryxE2E, SubtractTakesTheFirstValueFromTheSecond) {
  Qryx(std::string(kToMenu) + "{F2}subtract 100 from vendor-balance giving less size 9 2.{Enter}"
                              "subtract vendor-balance from 3000 giving room size 9 2.{Enter}"
                              "display vendor-id less room.{Enter}run.{Enter}{Wait}");
  const std::string words = WordsWhenKeysRunOut(snapshots_);
  EXPECT_NE(words.find("ACME01 2817.40 82.60 BRIGHT 1216.00 1684.00 CENTRL 540.25 2359.75 "
                       "DELTAP 840.00 2060.00"),
            std::string::npos)
      << snapshots_;
}

// A display wider than the screen: the columns the automatic layout puts a
// screen width on are shown on the row under the others, for the heading and
// for each invoice, and a page holds as many invoices as their rows allow.
TEST_F(QryxE2E, ADisplayWiderThanTheScreenGoesOnOnTheRowBelow) {
  const std::string run = "{Enter}{Down}{Enter}01{Enter}{F2}"
                          "display inv-vendor inv-number inv-date inv-due-date inv-gross{Enter}"
                          "inv-type inv-account#01 inv-amount#01.{Enter}run.{Enter}{Wait}";
  Qryx(run);
  std::string words = WordsWhenKeysRunOut(snapshots_);
  EXPECT_NE(words.find("INV-VENDOR INV-NUMBER INV-DATE INV-DUE-DATE INV-GROSS INV-TYPE INV-ACCOUNT#01 "
                       "INV-AMOUNT#01"),
            std::string::npos)
      << snapshots_;
  EXPECT_NE(words.find("ACME01 A-10455 02/20/26 03/22/26 1245.80 1 610000 1000.00 ACME01 A-10502"),
            std::string::npos)
      << words;
  EXPECT_NE(words.find("BRIGHT CM-0012 02/28/26 02/28/26 150.00- 3 650000 150.00-"), std::string::npos) << words;
  EXPECT_NE(words.find("DP-5002"), std::string::npos) << "nine invoices of two rows under the heading";
  EXPECT_EQ(words.find("DP-5003"), std::string::npos);
  EXPECT_NE(words.find("Press any key to continue."), std::string::npos);

  Qryx(run + " {Wait}");
  words = WordsWhenKeysRunOut(snapshots_);
  EXPECT_NE(words.find("DELTAP DP-5003 03/16/26 04/15/26 45.00 1 610000 45.00"), std::string::npos) << snapshots_;
  EXPECT_EQ(words.find("DP-5002"), std::string::npos);
}

// A date that is no day of the calendar is marked in the selection, not
// taken as a day of the next year; a real one is taken.
TEST_F(QryxE2E, ASelectionRefusesADateThatIsNotInTheCalendar) {
  const std::string to_invoices = "{Enter}{Down}{Enter}01{Enter}{F2}";
  Qryx(to_invoices + "select inv-date gt 13/45/26.{Enter}");
  EXPECT_NE(WordsWhenKeysRunOut(snapshots_).find("The marked word does not belong"), std::string::npos)
      << snapshots_;
  Qryx(to_invoices + "select inv-date gt 03/10/26.{Enter}display inv-number inv-date.{Enter}run.{Enter}{Wait}");
  const std::string words = WordsWhenKeysRunOut(snapshots_);
  EXPECT_NE(words.find("DP-5001 03/16/26"), std::string::npos) << snapshots_;
  EXPECT_EQ(words.find("CIF-880377-SUPPLEMENTAL"), std::string::npos) << "dated 03/10/26, not after it";
  EXPECT_EQ(words.find("A-10455"), std::string::npos);
}

// A selection on the driving file's key, typed in lower case: the
// vendor's invoices only, found whatever the case of the letters.
TEST_F(QryxE2E, ASelectionOnTheVendorKeyPrintsThatVendorsInvoices) {
  const std::string keys = "{Enter}{Down}{Down}{Enter}01{Enter}{F2}select vendor-id eq 'bright'.{Enter}"
                           "display vendor-id inv-number.{Enter}run.{Enter}{Wait}";
  Qryx(keys);
  const std::string words = WordsWhenKeysRunOut(snapshots_);
  EXPECT_NE(words.find("BRIGHT BE-2026-0031 BRIGHT BE-2026-0047 BRIGHT CM-0012"), std::string::npos) << snapshots_;
  EXPECT_EQ(words.find("ACME01"), std::string::npos);
  EXPECT_EQ(words.find("CENTRL"), std::string::npos);
  EXPECT_NE(words.find("Press any key to continue."), std::string::npos);
}

}  // namespace

namespace {

// The vendors and their invoices of both demo companies as one file set:
// the run reads company 01's files, then company 02's, each vendor's
// invoices from its own company's invoice file, through the keyed-file
// engine on the files the demo builder wrote.
TEST_F(QryxE2E, AFileSetOverTheTwoDemoCompaniesReadsEachCompanysFilesInTurn) {
  dos_file_layer dos;
  dos::DosSettings settings;
  settings.system_dir = (dir_ / "sys").string();
  settings.data_dir = dir_.string();
  settings.program_dir = (dir_ / "bin").string();
  std::string error;
  ASSERT_TRUE(dos_files_init(dos, settings, &error)) << error;
  ASSERT_EQ(isam_init(3, kIsamFileNumbers, 4), 0);
  Trace trace;
  rw_program p;
  p.dos = &dos;
  p.batch_flag = true;
  p.display = std::make_unique<FakeDisplay>(trace);
  report_model m;
  run_reading r{p, m};
  auto file = [&](int id, const std::string& base, int length, int key_length) -> file_node& {
    file_node& f = *append_file_node(m);
    f.file_id = static_cast<std::int16_t>(id);
    f.file_kind = 25;
    f.record_length = static_cast<std::int16_t>(length);
    f.record_buffer.assign(static_cast<size_t>(length) + 2, 0);
    f.data_path = "C:\\CO01\\AP\\" + base + ".D*";
    k_node k;
    k.key_number = 1;
    k.part_type = 1;
    k.part_value = 1;
    k.part_width = static_cast<std::int16_t>(key_length);
    f.keys.push_back(k);
    for (const char* company : {"01", "02"}) {
      choice_node c;
      c.selected = 1;
      ordered_list_insert(f.members, std::string("C:\\CO") + company + "\\AP\\" + base + ".D" + company, c);
    }
    for (auto& member : f.members) member->selected = 1;
    return f;
  };
  file_node& vendors = file(1, "AP01VEND", 277, 6);
  file_node& invoices = file(2, "AP01INV", 237, 30);
  invoices.parent = &vendors;
  invoices.parent_file_id = 1;
  invoices.linked = 1;
  l_node link;
  link.link_kind = 1;
  link.link_mode = 1;
  link.child_position = 1;
  link.child_length = 6;
  link.parent_position = 1;
  link.parent_length = 6;
  link.third_position = 1;
  link.third_length = 6;
  invoices.links.push_back(link);

  for (auto& f : m.file_chain) ASSERT_EQ(open_data_file(r, *f, true), 1) << trace.size();
  join_state j{r};
  ASSERT_EQ(start_live_walk(j, vendors), 1);
  std::vector<std::string> got;
  while (next_composite_record(j) == 1 && got.size() < 100)
    got.push_back(vendors.data_path.substr(vendors.data_path.size() - 2) + " " +
                  std::string(vendors.record_buffer.begin(), vendors.record_buffer.begin() + 6) + " " +
                  Trimmed(std::string(invoices.record_buffer.begin() + 6, invoices.record_buffer.begin() + 29)));
  close_data_files(r);
  isam_init(3, kIsamFileNumbers, 4);

  // The same demo data in both companies: each company's 23 invoices, the
  // first company's all before the second's, and both invoice files read.
  ASSERT_EQ(got.size(), 46u);
  EXPECT_EQ(got.front(), "01 ACME01 A-10455");
  EXPECT_EQ(got[22], "01 DELTAP DP-5016");
  EXPECT_EQ(got[23], "02 ACME01 A-10455");
  EXPECT_EQ(got.back(), "02 DELTAP DP-5016");
  for (size_t i = 0; i < 23; ++i) EXPECT_EQ(got[i].substr(2), got[i + 23].substr(2));
  EXPECT_EQ(invoices.data_path.substr(invoices.data_path.size() - 3), "D02") << "the invoices followed the vendors";
}

}  // namespace

namespace {

// A data file of the view that is not there: the run names it and waits
// for a key, then the statement line is back and nothing is printed.
TEST_F(QryxE2E, AMissingDataFileIsNamedAndTheRunStops) {
  fs::remove(dir_ / "CO01" / "AP" / "AP01DTL.D01");
  const std::string keys = "{Enter}{Down}{Down}{Enter}01{Enter}{F2}print vendor-id dtl-reference.{Enter}run.{Enter}";
  Qryx(keys + "{Wait}");
  const std::string words = WordsWhenKeysRunOut(snapshots_);
  EXPECT_NE(words.find("AP01DTL.D01"), std::string::npos) << snapshots_;
  Qryx(keys + "{Wait} {Wait}");
  EXPECT_NE(WordsWhenKeysRunOut(snapshots_).find("Type a statement"), std::string::npos) << snapshots_;
  EXPECT_FALSE(fs::exists(dir_ / "sys" / "SPOOL") && !fs::is_empty(dir_ / "sys" / "SPOOL"))
      << "no print job: the printer is not opened for a run that cannot read its files";
  ASSERT_EQ(Qryx(keys + "{Wait} {Wait}{Esc}{Right}{Enter}{Esc}"), 0) << stderr_ << snapshots_;
}

}  // namespace

namespace {

// The job-cost views in the view pick, in its order: "J" finds the first of
// them, Down moves on to the others.
std::string ToJobCostPick(int after_the_first) {
  std::string keys = "{Enter}J";
  for (int i = 0; i < after_the_first; ++i) keys += "{Down}";
  return keys;
}
std::string ToJobCostView(int after_the_first) { return ToJobCostPick(after_the_first) + "{Enter}"; }
const int kChangeOrders = 0, kJobPhasesAndTotals = 5, kJobs = 6, kTimeCardTotals = 8, kTimeCards = 9;

// A report printed from the statement line of a job-cost view, as its
// lines without the printer's carriage returns; the print job is taken
// away so that the next run's is the only one.
class QryxJobCost : public QryxE2E {
 protected:
  std::string Printed(int view, const char* company, const std::string& statements) {
    const int status = Qryx(ToJobCostView(view) + company + "{Enter}{F2}" + statements +
                            "run.{Enter}{Wait}{Esc}{Right}{Enter}{Esc}");
    EXPECT_EQ(status, 0) << stderr_ << snapshots_;
    EXPECT_EQ(stderr_, "");
    std::vector<fs::path> jobs;
    if (fs::exists(dir_ / "sys" / "SPOOL")) {
      for (const auto& e : fs::directory_iterator(dir_ / "sys" / "SPOOL")) jobs.push_back(e.path());
    }
    EXPECT_EQ(jobs.size(), 1u) << snapshots_;
    if (jobs.size() != 1) return {};
    std::string text;
    for (char c : suite_test::ReadWholeFile(jobs.front()))
      if (c != '\r') text += c;
    fs::remove(jobs.front());
    return text;
  }
};

// The body lines of a printed report as their words joined by one blank
// (past the names and the dashes under them, without the form feed).
std::vector<std::string> BodyLines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream lines(text);
  int heading = 2;
  for (std::string line; std::getline(lines, line);) {
    if (heading-- > 0 || line == "\f" || line.empty()) continue;
    std::string joined;
    for (const std::string& w : Words(line)) joined += (joined.empty() ? "" : " ") + w;
    out.push_back(joined);
  }
  return out;
}

// From the suite's main menu the report writer's view pick offers the
// job-cost views beside the others; one is chosen for company 01 and its
// fields are there to write statements with.
TEST_F(QryxJobCost, TheMainMenuLeadsToTheJobCostViewsInTheViewPick) {
  const std::string to_report_writer = "{Enter}{C-End}03/15/26{Enter}{Up}{Enter}";
  suite_test::HtaRun run = suite_test::RunHtaWithTexts(dir_, to_report_writer + "{Enter}J");
  std::string words = WordsWhenKeysRunOut(run.snapshots);
  for (const char* view : {"JC CHANGE ORDERS", "JC COST CODES", "JC CUSTOMERS", "JC EMPLOYEES", "JC EQUIPMENT",
                           "IN INVENTORY ITEMS"}) {
    EXPECT_NE(words.find(view), std::string::npos) << view << "\n" << run.snapshots;
  }
  // The second page, down to the last job-cost view.
  run = suite_test::RunHtaWithTexts(dir_, to_report_writer + ToJobCostPick(kTimeCards));
  words = WordsWhenKeysRunOut(run.snapshots);
  for (const char* view : {"JC JOB PHASES AND TOTALS", "JC JOBS", "JC PHASES", "JC TIME CARD TOTALS",
                           "JC TIME CARDS", "PO PURCHASE ORDERS"}) {
    EXPECT_NE(words.find(view), std::string::npos) << view << "\n" << run.snapshots;
  }
  run = suite_test::RunHtaWithTexts(dir_, to_report_writer + ToJobCostView(kJobPhasesAndTotals) + "01{Enter}{F2}{F3}");
  words = WordsWhenKeysRunOut(run.snapshots);
  // The first page of the field list: the cost code's, the company's and
  // the job's fields, in name order.
  for (const char* field : {"CC-DESCRIPTION", "CO-NAME", "JOB-BILLINGS"}) {
    EXPECT_NE(words.find(field), std::string::npos) << field << "\n" << words;
  }
}

// What the job phases and totals report must hold, read from the demo's
// job-cost files with the keyed-file engine: every job below 200000 in key
// order, under it its totals in the order of their first key (job, phase,
// cost code); a job without totals once, with none.
std::vector<std::string> JobsAndTotalsFromTheDemoFiles(const fs::path& jc) {
  std::vector<std::string> out;
  keyfile::File *jobs = nullptr, *totals = nullptr;
  EXPECT_EQ(keyfile::Open((jc / "JCJOBMAS.D01").string(), {}, &jobs), keyfile::Status::kDone);
  EXPECT_EQ(keyfile::Open((jc / "JCJOBTOT.D01").string(), {}, &totals), keyfile::Status::kDone);
  if (jobs == nullptr || totals == nullptr) return out;
  auto found = [](keyfile::Status s) {
    return s == keyfile::Status::kDone || s == keyfile::Status::kNotExact || s == keyfile::Status::kKeyChanged;
  };
  keyfile::Entry j;
  for (auto s = keyfile::First(jobs, &j); found(s) && j.key < "200000"; s = keyfile::Next(jobs, &j)) {
    const std::string job = j.key.substr(0, 6);
    bool any = false;
    keyfile::Entry t;
    t.key = job;
    for (auto u = keyfile::FindAtOrAfter(totals, &t); found(u) && t.key.compare(0, 6, job) == 0;
         u = keyfile::Next(totals, &t)) {
      out.push_back(Trimmed(job) + " " + t.key.substr(6, 2) + " " + Trimmed(t.key.substr(8, 6)));
      any = true;
    }
    if (!any) out.push_back(Trimmed(job));
  }
  keyfile::Close(jobs);
  keyfile::Close(totals);
  return out;
}

// The job phases and totals view of company 01, printed: each job with its
// estimates and actuals by phase and cost code, the phase's and the cost
// code's descriptions found through their links (none for a phase kept as
// a whole, "ALL", or a phase the phase file lacks), a job with no totals
// once with blanks and zeros.
TEST_F(QryxJobCost, TheJobPhasesAndTotalsViewPrintsEachJobWithItsTotals) {
  const std::string text =
      Printed(kJobPhasesAndTotals, "01",
              "select job-number lt '200000'.{Enter}print job-number jt-phase ph-description{Enter}"
              "jt-cost-code cc-description jt-est-dollars jt-act-dollars.{Enter}");
  suite_test::ExpectMatchesGolden(fs::path("qryx") / "jobcost_phases_and_totals.prn", text);
  std::vector<std::string> got;
  for (const std::string& line : BodyLines(text)) {
    // job, phase, phase description..., cost code, cost code description..., estimate, actual
    const std::vector<std::string> w = Words(line);
    std::string key = w.at(0);
    if (w.size() > 3) {
      key += " " + w[1];
      // The cost code is the first word after the phase's description.
      static const std::vector<std::string> kCodes = {"100", "110", "300", "ALL"};
      for (std::size_t i = 2; i < w.size(); ++i) {
        if (std::find(kCodes.begin(), kCodes.end(), w[i]) != kCodes.end()) {
          key += " " + w[i];
          break;
        }
      }
    }
    got.push_back(key);
  }
  const std::vector<std::string> want = JobsAndTotalsFromTheDemoFiles(dir_ / "CO01" / "JC");
  ASSERT_EQ(want.size(), 19u) << "the demo's seven named jobs, 18 totals, one job without";
  EXPECT_EQ(got, want);
  const std::vector<std::string> lines = BodyLines(text);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "100001 01 SITE PREPARATION 110 SUPERVISION 1400.00 1330.00"),
            lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "100004 07 ALL 0.00 387.00"), lines.end())
      << "a phase missing from the phase file prints without its description";
  EXPECT_NE(std::find(lines.begin(), lines.end(), "100005 0.00 0.00"), lines.end());
}

// A linked view: each change order of company 01 with its lines and the
// job it changes, read from the change order, detail and job files.
TEST_F(QryxJobCost, AChangeOrderComesWithItsLinesAndTheJobItChanges) {
  const std::string text = Printed(kChangeOrders, "01",
                                   "print chg-job chg-number chg-amount cd-phase cd-dollars-change{Enter}"
                                   "job-description.{Enter}");
  EXPECT_EQ(BodyLines(text), (std::vector<std::string>{
                                 "100001 CO0001 5000.00 04 5000.00 MAIN STREET OFFICE",
                                 "100001 CO0002 3500.00 03 2000.00 MAIN STREET OFFICE",
                                 "100001 CO0002 3500.00 06 1500.00 MAIN STREET OFFICE",
                                 "100004 CO0001 200.00 03 200.00 NORTHSIDE GARAGE REPAIR",
                                 "100007 CO0001 500.00 02 500.00 COUNTY ROAD CULVERT",
                             }))
      << text;
  // Company 02's one order and its one line.
  EXPECT_EQ(BodyLines(Printed(kChangeOrders, "02", "print chg-number cd-phase cd-units-change job-description.{Enter}")),
            (std::vector<std::string>{"CO0001 02 10.00 HARBOUR PIER DECKING"}));
}

// The job master's counts and percentages are 2-byte integers; an unset
// date prints blank, in either of the two forms the job-cost files keep
// (job 100003's close date is the earliest day).
TEST_F(QryxJobCost, TheJobsViewReadsCountsPercentagesAndDates) {
  const std::string text = Printed(kJobs, "01",
                                   "select job-number lt '100005'.{Enter}print job-number job-change-orders{Enter}"
                                   "job-pct-complete job-start-date job-close-date job-revised-price.{Enter}");
  EXPECT_EQ(BodyLines(text), (std::vector<std::string>{
                                 "100001 2 35 01/15/26 128500.00",
                                 "100002 0 100 03/01/25 11/20/25 86000.00",
                                 "100003 0 0 06/01/26 0.00",
                                 "100004 1 90 02/10/26 1000.00",
                             }))
      << text;
}

// Time card lines of company 02 with their employee and the equipment
// used; the equipment-only entry has no employee. Company 01 keeps its
// employees in payroll: its cards print without names.
TEST_F(QryxJobCost, TimeCardsComeWithTheirEmployeeAndEquipment) {
  const std::string statements =
      "print tc-date tc-employee em-name tc-job tc-equipment{Enter}eq-description tc-hours.{Enter}";
  EXPECT_EQ(BodyLines(Printed(kTimeCards, "02", statements)),
            (std::vector<std::string>{
                "04/06/26 E00010 MORROW, JOHN TS0001 8.00",
                "04/06/26 E00020 PIKE, LINDA TS0001 6.00",
                "04/06/26 E00020 PIKE, LINDA TS0003 2.00",
                "04/07/26 E00010 MORROW, JOHN TS0001 BH01 BACKHOE CAT 416 8.00",
                "04/07/26 E00020 PIKE, LINDA TS0003 TR02 DUMP TRUCK 10 YD 3.00",
                "04/07/26 EQPT TS0003 BH01 BACKHOE CAT 416 4.00",
                "04/08/26 E00010 MORROW, JOHN TS0001 8.00",
            }));
  const std::vector<std::string> company01 = BodyLines(Printed(kTimeCards, "01", statements));
  ASSERT_EQ(company01.size(), 7u);
  EXPECT_EQ(company01[3], "04/07/26 100010 100001 BH01 BACKHOE CAT 416 8.00");
  // The cards' totals by date and employee, in the order of their key (the
  // date first), each with its employee.
  EXPECT_EQ(BodyLines(Printed(kTimeCardTotals, "02", "print tt-date tt-employee em-name tt-hours-1 tt-verified.{Enter}")),
            (std::vector<std::string>{
                "04/06/26 E00010 MORROW, JOHN 8.00",
                "04/06/26 E00020 PIKE, LINDA 8.00",
                "04/07/26 E00010 MORROW, JOHN 8.00",
                "04/07/26 E00020 PIKE, LINDA 3.00",
                "04/07/26 EQPT 4.00",
                "04/08/26 E00010 MORROW, JOHN 8.00",
            }));
}

}  // namespace
