// screensdemo: a small program on the run-time's screen services, for the
// end-to-end tests and for trying the services in a real terminal.
//
// It shows the title area and a pop-up menu; "E" edits a field list of an
// invoice (F10 done, Escape leaves, F1 help), "M" shows a numbered message
// of APERROR, "Q" (or Escape or F10 in the menu) ends. At the end it writes what
// was entered to standard output, one "name=value" per line.

#include <cstdio>
#include <string>

#include "platform/console/console.h"
#include "runtime/dates.h"
#include "runtime/error_trap.h"
#include "runtime/field_input.h"
#include "runtime/key_bar.h"
#include "runtime/menu.h"
#include "runtime/message_box.h"
#include "runtime/numbers.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"

namespace {

void Show(runtime::RunTimeShareBlock& rt, const std::string& script) {
  rt.ScreenScriptVar.fill("");
  rt.ScreenScriptVar[0] = script;
  rt.ScreenOption = 0;
  runtime::ShowScreenScript(rt);
}

struct Invoice {
  std::string vendor = "      ";
  std::string number = std::string(12, ' ');
  std::int16_t date = runtime::kNoDate;
  double amount = 0;
  std::string hold = "N";
  int last_key = 0;  // how the field list ended
  int input_key_code = 0;
  int field_cursor = 0;
};

void EnterInvoice(runtime::RunTimeShareBlock& rt, Invoice& inv) {
  Show(rt, "[CM0202H]Enter Invoice[M0404L]Vendor ID......:[M0604]Invoice Number.:[M0804]Invoice Date...:"
           "[M1004]Amount.........:[M1204]Hold (Y/N).....:<>");
  std::int16_t status = 0;
  runtime::SetKeyBar(rt, "1 F1 - Help|0 F10 - Done", status);
  rt.FieldCursor = 0;
  runtime::FieldListInput(rt,
                          "{ 0}[H]<C042106017A062112200D082108Q102112Y122101>",
                          {&inv.vendor, &inv.number, &inv.date, &inv.amount, &inv.hold});
  inv.last_key = rt.LastKey;
  inv.input_key_code = rt.InputKeyCode;
  inv.field_cursor = rt.FieldCursor;
  runtime::SetKeyBar(rt, runtime::kStandardKeyBar, status);
  rt.MessageCode.clear();
  rt.MessageText = "Vendor " + inv.vendor + ", invoice " + inv.number + " of " + runtime::DateToText(inv.date) +
                   " for" + runtime::NumberText(inv.amount) + ".";
  rt.MessagePrompt = rt.EnterPrompt;
  runtime::ShowMessageBox(rt);
  Show(rt, "[C]<>");
}

}  // namespace

int main() {
  runtime::RunTimeShareBlock rt;
  runtime::FillKeyCodeTable(rt);
  Invoice inv;
  std::string ended;
  try {
    runtime::ScreenInit(rt);
    runtime::CommonStrings(rt);
    rt.HelpFileName = "APHELP";
    rt.ErrorFileName = "APERROR";
    Show(rt, "[W06M0120H]" + runtime::CentreText("Halvorick Tessera Accounting", 40) + "<>");
    for (;;) {
      rt.MenuLines.fill("");
      rt.MenuLines[0] = "01Y01021052609500103EMQ<< SCREENS DEMO >";
      rt.MenuLines[1] = " E - Enter An Invoice <200>";
      rt.MenuLines[2] = " M - Show A Message";
      rt.MenuLines[3] = " Q - Quit";
      const std::int16_t choice = runtime::MenuShow(rt);
      std::int16_t closed = 0;
      runtime::MenuClose(rt, closed);
      if (choice == 1) {
        EnterInvoice(rt, inv);
      } else if (choice == 2) {
        rt.MessageCode = "016";
        rt.MessageText.clear();
        rt.MessagePrompt = rt.YesNoPrompt;
        rt.YesNoAnswer = 0;
        runtime::ShowMessageBox(rt);
      } else if (choice == 3 || choice == runtime::kMenuLeft || choice == console::key::kF10) {
        ended = choice == 3 ? "quit" : "left";
        break;
      }
    }
  } catch (const runtime::ErrorTrap& trap) {
    console::shutdown(console::Leave::kKeepScreen);
    std::fprintf(stderr, "%s\n", runtime::UntrappedErrorText(trap).c_str());
    return 1;
  }
  console::shutdown();
  std::printf(
      "ended=%s\nvendor=%s\nnumber=%s\ndate=%s\namount=%s\nhold=%s\nfield_cursor=%d\nlast_key=%d\n"
      "input_key_code=%d\n",
      ended.c_str(), inv.vendor.c_str(), inv.number.c_str(), runtime::DateToText(inv.date).c_str(),
      runtime::NumberText(inv.amount).c_str(), inv.hold.c_str(), inv.field_cursor, inv.last_key, inv.input_key_code);
  return 0;
}
