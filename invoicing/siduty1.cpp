/*
 * Runs the invoicing screens as a small state machine: each screen is a method that returns the
 * next step, and one loop turns those steps until a step hands back to the main loop. Start-up
 * must come first, because it fills the shared SIState from the hand-over block, and the screens
 * then use its company code, paths and task number. The screens pass their choices on through that
 * same state: invoice kind, open modes, document title and date. Invoice entry, the
 * repeating-invoice work and the format prompt are called through a table of function pointers.
 * After leaving keys, failures and trapped errors, the main loop reads the task number again and
 * starts from the top.
 */
#include "invoicing/siduty1.h"

#include "invoicing/siauto.h"
#include "invoicing/sifmtbox.h"

#include "invoicing/arsilib.h"
#include "invoicing/arsilib_switch.h"
#include "invoicing/sicommon.h"
#include "invoicing/sientry.h"
#include "platform/console/keys.h"
#include "runtime/chaining.h"
#include "runtime/dates.h"
#include "runtime/error_trap.h"
#include "runtime/field_input.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/hand_over.h"
#include "runtime/key_bar.h"
#include "runtime/menu.h"
#include "runtime/message_box.h"
#include "runtime/numbers.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "shared/ccispos.h"

namespace invoicing {

namespace {

constexpr std::string_view kStartKeyBar =
    "2 F2 - Lookup|5 F5 - List|6 F6 - Add|7 F7 - Edit|8 F8 - Undo|*0Shft F10 - Home|0 F10 - Done|@1Alt F1-Hot Keys";
constexpr std::string_view kMenuKeyBar = "0 F10 - Menu";

// The code is cleared once the box has been shown, so it does not stay in the share block for
// later use. The text and prompt are left as they were set.
void Tell(SIState& si, std::string_view code, std::string_view text = {}) {
  runtime::RunTimeShareBlock& rt = si.rt;
  rt.MessageCode = std::string(code);
  rt.MessageText = std::string(text);
  rt.MessagePrompt = rt.EnterPrompt;
  runtime::ShowMessageBox(rt);
  rt.MessageCode.clear();
}

// The order must follow the members of SIDuty1Modules. The process and list functions have the
// same signature, so swapping them would still compile.
constexpr SIDuty1Modules kDefaultModules = {InvoiceEntry, ProcessRepeatingInvoices, ListRepeatingInvoices,
                                            AlignmentGuidePrompt};

bool Leaving(std::int16_t key) { return key == console::key::kF10 || key == console::key::kShiftF10; }

void KeyBar(SIState& si, std::string_view legend) {
  std::int16_t status = 0;
  runtime::SetKeyBar(si.rt, legend, status);
}

// One field of a script in ScreenScriptVar[0].
void Ask(SIState& si, std::string script) {
  runtime::RunTimeShareBlock& rt = si.rt;
  // All script variables are emptied first, so that no part of an earlier, longer script is left
  // behind the new field.
  rt.ScreenScriptVar.fill("");
  rt.ScreenScriptVar[0] = std::move(script);
  rt.ScreenOption = 0;
}

// The first line carries the box layout and title, the others are the choices, and callers compare
// the result with 1 for the first choice. The lines must fit in MenuLines.
std::int16_t PopUpMenu(SIState& si, std::initializer_list<std::string_view> lines) {
  runtime::RunTimeShareBlock& rt = si.rt;
  rt.MenuLines.fill("");
  std::size_t i = 0;
  for (std::string_view line : lines) rt.MenuLines[i++] = std::string(line);
  const std::int16_t result = runtime::MenuShow(rt);
  // Closing gets its own status variable, so the choice already held in result is not overwritten.
  std::int16_t closed = 0;
  runtime::MenuClose(rt, closed);
  return result;
}

std::string OptionsFileName(const SIState& si) {
  return shared::DataFileName(si.ARPath(), "", "", "ARCOMP.D", si.CompanyCode);
}

void ReadBlock(SIState& si) {
  runtime::RunTimeShareBlock& rt = si.rt;
  // The block is emptied before the read, so values of an earlier task cannot remain in it.
  rt.HandOver = runtime::HandOverBlock();
  const runtime::HandOverResult read = runtime::ReadHandOverBlock(rt);
  if (!read.ok()) {
    // Without a block there is no company to work on: say why and go back.
    Tell(si, "", read.message);
    shared::ChainToProgram(rt, "MENU.RTM");
  }
  TakeHandOverValues(si);
}

// The steps of the loop.
enum class Step {
  // All steps but kNextTask stand for a screen method; kNextTask makes Run return to the main
  // loop.
  kTop, kRepeatingQuestion, kInvoiceOptions, kRepeatingOptions, kKind, kFormatBox, kDocument, kDate, kAccept,
  kProcessOptions, kNextTask
};

class Driver {
 public:
  Driver(SIState& si, const SIDuty1Modules& modules) : si_(si), rt_(si.rt), modules_(modules) {}

  // Runs from `step` until the loop is to begin again (after the program
  // selections or a failed open).
  void Run(Step step) {
    for (;;) {
      switch (step) {
        case Step::kTop:
          step = Top();
          break;
        case Step::kRepeatingQuestion:
          step = RepeatingQuestion();
          break;
        case Step::kInvoiceOptions:
          step = InvoiceOptions();
          break;
        case Step::kRepeatingOptions:
          step = RepeatingOptions();
          break;
        case Step::kKind:
          step = Kind();
          break;
        case Step::kFormatBox:
          step = FormatBox();
          break;
        case Step::kDocument:
          step = Document();
          break;
        case Step::kDate:
          step = Date();
          break;
        case Step::kAccept:
          step = Accept();
          break;
        case Step::kProcessOptions:
          step = ProcessOptions();
          break;
        case Step::kNextTask:
          return;
      }
    }
  }

 private:
  Step Top() {
    runtime::ShowScript(rt_, "[W06M0109]    <>");
    runtime::SetHelpFiles(rt_, "ARHELP", "ARERROR");
    // Task 3 goes on here. Tasks 1, 2 and 4 leave by the chain to SIDUTY2, and any other number
    // gets message 001 and the program selections.
    if (si_.TaskNumber != 3) {
      if (si_.TaskNumber == 1 || si_.TaskNumber == 2 || si_.TaskNumber == 4) {
        rt_.ProgramToRun = "SIDUTY2.RTM";
        shared::ChainToProgram(rt_, "SIDUTY2.RTM");
      }
      Tell(si_, "001");
      rt_.InputKeyCode = rt_.KeyCodeTable[37];
      ProgramSwitchAR(si_);
      return Step::kNextTask;
    }
    si_.OptionsOpenMode = si_.InventoryOpenMode = 6;
    si_.InvoiceKind = invoice_kind::kProcessRepeating;
    KeyBar(si_, kMenuKeyBar);
    return Step::kRepeatingQuestion;
  }

  Step RepeatingQuestion() {
    for (;;) {
      Ask(si_, "[CM0101KL]PROCESS REPEATING INVOICES (Y/N):[H]<Y{  0*0}003501208>");
      rt_.YesNoAnswer = 0;
      runtime::InputYesNoField(rt_);
      if (Leaving(rt_.InputKeyCode)) {
        // The file table is emptied and slot 1 then names the options file, without opening it
        // here, before the program selections take over.
        runtime::CloseFiles(rt_);
        shared::ClearFileSlots(rt_);
        rt_.Files.slots[1] = {OptionsFileName(si_), "Accounts Receivable Options File for " + si_.CompanyCode, 6};
        ProgramSwitchAR(si_);
        return Step::kNextTask;
      }
      if (rt_.InputKeyCode != 0) continue;  // another special key asks again
      break;
    }
    if (rt_.YesNoAnswer != 0) {
      si_.InvoiceKind = invoice_kind::kProcessRepeating;
      OpenInvoicingFiles(si_);
      // A failed open goes back to the top, so the repeating question is asked again instead of
      // working on a partly opened file set.
      if (rt_.StatusWord != 0) return Step::kTop;
      modules_.ProcessRepeatingInvoices(si_);
    }
    return Step::kInvoiceOptions;
  }

  Step InvoiceOptions() {
    // This menu is reached again from later screens, so files still open are closed and both modes
    // return to 6. RepeatingOptions, for one, leaves the inventory mode at 14.
    runtime::CloseFiles(rt_);
    si_.OptionsOpenMode = si_.InventoryOpenMode = 6;
    runtime::ShowScript(rt_, "[C]<>");
    const std::int16_t result = PopUpMenu(si_, {"01Y01021032706540102CR<< INVOICE OPTIONS >",
                                                " C - Current Invoices <209>", " R - Repeating Invoices <209>"});
    if (result == 1) {
      si_.InvoiceKind = invoice_kind::kCurrent;
      return Step::kKind;
    }
    if (result == 2) return Step::kRepeatingOptions;
    // Any result other than the two choices leads back to the repeating question.
    return Step::kTop;
  }

  Step RepeatingOptions() {
    for (;;) {
      runtime::ShowScript(rt_, "[C]<>");
      si_.InventoryOpenMode = 14;
      const std::int16_t result =
          PopUpMenu(si_, {"01Y01021052308570102EL<< REPEATING INVOICE OPTIONS >", " E - Enter Repeating Invoices ",
                          " L - List Repeating Invoices "});
      if (result == 1) {
        si_.InvoiceKind = invoice_kind::kEnterRepeating;
        return Step::kKind;
      }
      if (result != 2) return Step::kInvoiceOptions;
      si_.InvoiceKind = invoice_kind::kListRepeating;
      // The mode stays 14 after the list has run; InvoiceOptions and ProcessOptions each put it
      // back to 6 before another screen opens files.
      si_.OptionsOpenMode = 14;
      OpenInvoicingFiles(si_);
      if (rt_.StatusWord != 0) return Step::kTop;
      modules_.ListRepeatingInvoices(si_);
    }
  }

  bool Current() const { return si_.InvoiceKind == invoice_kind::kCurrent; }

  Step Kind() {
    runtime::ShowScript(rt_, std::string("[M0301KH]") + (Current() ? "Current Invoices" : "Repeating Invoices") + "<>");
    // Only current invoices go through the format box; repeating ones go straight to the document
    // question.
    return Current() ? Step::kFormatBox : Step::kDocument;
  }

  Step FormatBox() {
    runtime::CloseFiles(rt_);
    shared::ClearFileSlots(rt_);
    const std::string title = "A/R Company File Record For " + si_.CompanyCode;
    // Only the options file is opened for this prompt, in slot 1 of an emptied table. It is closed
    // again afterwards, and ProcessOptions opens the full set later.
    rt_.Files.slots[1] = {OptionsFileName(si_), title, si_.OptionsOpenMode};
    const runtime::OpenResult opened = runtime::OpenNamedFile(rt_);
    if (opened.status != 0) {
      if (opened.status == 5) {
        Tell(si_, "001");
      } else {
        Tell(si_, "", title + " not found. ");
      }
      ProgramSwitchAR(si_);
      return Step::kNextTask;
    }
    // The prompt finds the options file through this slot number, which must match the slot filled
    // above.
    si_.slot.Options = 1;
    char format_letter = ' ';
    const std::int16_t result = modules_.AlignmentGuidePrompt(si_, format_letter, 0);
    runtime::CloseFiles(rt_);
    return result == 1 ? Step::kInvoiceOptions : Step::kDocument;
  }

  Step Document() {
    Ask(si_, "[M0701KL]INVOICE OR CREDIT MEMO (I/C):[H]<C003101004>");
    rt_.FieldText = "I";
    rt_.FieldChoices = "IC";
    // The check against "IC" is switched on for this one field and off straight after, since other
    // text fields share the same flag.
    rt_.FieldChoiceCheck = 1;
    runtime::InputTextField(rt_);
    rt_.FieldChoiceCheck = 0;
    // For current invoices going back means Kind, which leads on to the format box again; for
    // repeating ones it means the invoice options.
    if (rt_.InputKeyCode != 0) return Current() ? Step::kKind : Step::kInvoiceOptions;
    const bool credit = rt_.FieldText == "C";
    si_.DocumentTitle = credit ? "CREDIT MEMO" : "INVOICE";
    // The column follows the label length: "INVOICE DATE:" has 13 characters, so with one blank
    // the field starts in column 15. "CREDIT MEMO DATE:" has 17, which gives column 19.
    date_column_ = credit ? "19" : "15";
    return Step::kDate;
  }

  Step Date() {
    Ask(si_, "[M0901KL]" + si_.DocumentTitle + " DATE:[H]<D00" + date_column_ + "08164>");
    const std::optional<std::int16_t> run_date = runtime::DateFromText(si_.RunDate);
    // The field is offered the run date, or kNoDate when the run date text cannot be read as a
    // date.
    rt_.FieldValue = run_date ? *run_date : kNoDate;
    runtime::InputDateNumberField(rt_);
    if (rt_.InputKeyCode != 0) return Step::kDocument;
    si_.DocumentDate = rt_.FieldValue;
    return Step::kAccept;
  }

  Step Accept() {
    Ask(si_, "[M1101KL]ACCEPT (Y/N):[H]<Y001501128>");
    rt_.YesNoAnswer = -1;
    runtime::InputYesNoField(rt_);
    if (rt_.InputKeyCode != 0) return Step::kDate;
    // Any nonzero answer counts as Yes, -1 included. No starts over at the document question,
    // while a special key above goes back only to the date.
    return rt_.YesNoAnswer != 0 ? Step::kProcessOptions : Step::kDocument;
  }

  // Each pass closes the files and opens them afresh for the chosen option, so a return from
  // invoice entry always comes back to this menu with nothing left open from it.
  Step ProcessOptions() {
    for (;;) {
      runtime::CloseFiles(rt_);
      si_.OptionsOpenMode = si_.InventoryOpenMode = 6;
      KeyBar(si_, kMenuKeyBar);
      runtime::ShowScript(rt_, "[C]<>");
      const std::int16_t result =
          PopUpMenu(si_, {"{  0*0}01Y01021052909520103AEC<< PROCESS OPTIONS >", " A - ADD INVOICE <210>",
                          " E - EDIT INVOICE <210>", " C - CANCEL INVOICE <210>"});
      // The menu can return a key code in place of a choice. This test must precede the range
      // test, which would otherwise just show the menu again.
      if (Leaving(result)) {
        rt_.InputKeyCode = result;
        ProgramSwitchAR(si_);
        return Step::kNextTask;
      }
      if (result < 1 || result > 3) continue;
      si_.ProcessOption = result;
      // The inventory mode depends on kind and option: 14 for repeating invoices, 15 for
      // cancelling a current one (result 3), and 6 for adding or editing a current one.
      if (!Current()) {
        si_.InventoryOpenMode = 14;
      } else {
        si_.OptionsOpenMode = 6;
        si_.InventoryOpenMode = result == 3 ? 15 : 6;
      }
      runtime::ShowScript(rt_, "[M0301KL]Please Wait...Opening Invoicing Data Files<>");
      OpenInvoicingFiles(si_);
      if (rt_.StatusWord != 0) return Step::kTop;
      if (!CheckSalesTaxDistribution(si_)) {
        ProgramSwitchAR(si_);
        return Step::kNextTask;
      }
      modules_.InvoiceEntry(si_, si_.ProcessOption, si_.DocumentTitle);
    }
  }

  SIState& si_;
  runtime::RunTimeShareBlock& rt_;
  const SIDuty1Modules& modules_;
  std::string date_column_ = "15";
};

}  // namespace

const SIDuty1Modules& DefaultSIDuty1Modules() { return kDefaultModules; }

void SIDuty1StartUp(SIState& si) {
  runtime::RunTimeShareBlock& rt = si.rt;
  shared::ModuleStartUp(rt, si.keys);
  KeyBar(si, kStartKeyBar);
  // The block is read before the point-of-sale test and the file checks, because these need the
  // company code and paths taken from it.
  ReadBlock(si);
  runtime::ScreenInit(rt);
  si.PointOfSaleFlag = shared::PointOfSaleInstalled(rt, si.CompanyCode, &si.PointOfSaleDirectory) != 0;
  try {
    runtime::CloseFiles(rt);
    runtime::ModuleFilesCheck(rt);
    if (rt.StatusWord != 0) {
      Tell(si, "", runtime::LastFileProblem(rt));
      ProgramSwitchAR(si);
      return;
    }
    si.CheckOnlyPass = true;
    si.OptionsOpenMode = 14;
    OpenInvoicingFiles(si);
    si.CheckOnlyPass = false;
  } catch (const runtime::ErrorTrap& trap) {
    // An error thrown during the pass skips the normal reset, so the flag is cleared here too;
    // otherwise later opens would still count as check-only.
    si.CheckOnlyPass = false;
    runtime::EnterErrorTrap(rt, trap);
    runtime::ErrorTrapCleanup(rt, -1);
    runtime::ErrorTrapReset(rt);
    ProgramSwitchAR(si);
  }
}

void SIDuty1MainLoop(SIState& si, const SIDuty1Modules& modules) {
  runtime::RunTimeShareBlock& rt = si.rt;
  Driver driver(si, modules);
  for (;;) {
    try {
      driver.Run(Step::kTop);
    } catch (const runtime::ErrorTrap& trap) {
      // The trap of every module: the error number in the status word, the
      // error state cleared, and the program selections.
      runtime::EnterErrorTrap(rt, trap);
      runtime::ErrorTrapCleanup(rt, -1);
      runtime::ErrorTrapReset(rt);
      ProgramSwitchAR(si);
    }
    // This runs after a normal return and after a trapped error alike, so the next pass follows
    // whatever task the hand-over block holds by then.
    si.TaskNumber = static_cast<std::int16_t>(
        runtime::NumberValue(runtime::HandOverCut(rt.HandOver, runtime::handover::kTaskNumber)));
  }
}

}  // namespace invoicing
