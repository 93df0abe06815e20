/*
 * Asks the user what is needed before invoices are printed and reports whether to go on or back.
 * FormatBox walks through five numbered steps, forward on kBoxGoOn and back on kBoxBack, and
 * leaves the questions to the functions above it. They talk to the runtime through the share block
 * si.rt: the prompt is put in, the call is made, and InputKeyCode and YesNoAnswer must be read
 * before the next call replaces them. The answers go to the caller through the reference
 * parameters.
 */
#include "invoicing/sifmtbox.h"

#include <array>

#include "invoicing/sicomm2.h"
#include "invoicing/siprint2.h"
#include "runtime/field_input.h"
#include "runtime/menu.h"
#include "runtime/message_box.h"
#include "runtime/report_output.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"

namespace invoicing {
namespace {

// A task that is neither of these two gets a shorter box: FormatBox then skips the output
// question, the line naming the format and the alignment guide.
bool InvoiceEntryTask(const SIState& si) { return si.ProgramGroup == 2 && si.TaskNumber == 3; }
bool PrintRunTask(const SIState& si) { return si.ProgramGroup == 3 && si.TaskNumber == 1; }

// Clears every script line first, so that none left from an earlier screen is shown with this one.
// The answer passed in is the preset; the caller reads the new one from YesNoAnswer, and the key
// that ended the field from InputKeyCode.
void Ask(SIState& si, std::string script, std::int16_t answer) {
  runtime::RunTimeShareBlock& rt = si.rt;
  rt.ScreenScriptVar.fill("");
  rt.ScreenScriptVar[0] = std::move(script);
  rt.ScreenOption = 0;
  rt.YesNoAnswer = answer;
  runtime::InputYesNoField(rt);
}

// The report start of the invoices and the guide: the terminal's printer
// assignment 12 as the default.
void StartReport(SIState& si, std::int16_t option) {
  runtime::RunTimeShareBlock& rt = si.rt;
  rt.ScreenScriptVar[0] = "[M2001KL]";
  // Assignment 12 is the character at index 11. The length is tested first because substr throws
  // on a shorter string; a missing or blank assignment becomes "S".
  const std::string assignment = si.PrinterFlags.size() >= 12 ? si.PrinterFlags.substr(11, 1) : std::string("S");
  runtime::ReportStart(rt, option, assignment == " " ? std::string("S") : assignment);
}

const char* FormatName(char letter) {
  return letter == 'I' ? "Standard Invoice" : letter == 'S' ? "Service Invoice" : "Custom Invoice";
}

}  // namespace

// print_anyway stays -1 when there was nothing to ask: the customer was not read, or the flag is
// not N. Otherwise it holds the answer, and 0 when the question was left with key code 2.
std::int16_t CustomerPrintCheck(SIState& si, std::int16_t& print_anyway, std::string_view customer_id) {
  runtime::RunTimeShareBlock& rt = si.rt;
  std::int16_t result = kBoxGoOn;
  print_anyway = -1;
  // The buffer goes in holding the customer id and is decoded as the whole record after the read.
  std::string record(customer_id);
  if (ReadCustomerRecord(si, record) && DecodeCustomer(record).PrintInvoices == 'N') {
    rt.MessageCode.clear();
    rt.MessageText = "This customer's Print Invoices flag is set to N (no).";
    rt.MessagePrompt = "03]Do you want to print this invoice anyway? (Y/N): <Y000001>";
    rt.YesNoAnswer = 0;
    runtime::ShowMessageBox(rt);
    if (rt.InputKeyCode == 2) {
      print_anyway = 0;
      result = kBoxBack;
    } else {
      print_anyway = rt.YesNoAnswer;
    }
  }
  return result;
}

std::int16_t InvoiceMessageQuestion(SIState& si, std::int16_t& message_answer, std::int16_t row_flag) {
  runtime::RunTimeShareBlock& rt = si.rt;
  const std::string prefix = InvoiceEntryTask(si) ? "[M1901KL][M2001KL]" : row_flag ? "[M0501KL]" : "[M0901KL]";
  Ask(si, prefix + "PRINT INVOICE MESSAGE (Y/N)...: [H]<Y000001260>", 0);
  // The answer is stored before the key is tested, so it has no meaning when kBoxBack is returned.
  message_answer = rt.YesNoAnswer;
  if (rt.InputKeyCode > 1) {
    runtime::ShowScript(rt, prefix + "<>");
    return kBoxBack;
  }
  return kBoxGoOn;
}

std::int16_t FormatMenu(SIState& si, char& format_letter) {
  runtime::RunTimeShareBlock& rt = si.rt;
  static constexpr std::array<std::string_view, 3> kLines = {
      " I - Standard Invoice  <261>", " S - Service Invoice   <261>", " C - Custom Invoice    <261>"};
  std::int16_t result = kBoxGoOn;
  // The letter stays blank until a line is chosen, so leaving the menu with 201 at once returns
  // kBoxBack and a blank.
  format_letter = ' ';
  for (;;) {
    rt.MenuLines.fill("");
    rt.MenuLines[0] = "01Y01021" "12" "27" "16" "53" "0103ISC<< INVOICE FORMAT >";
    for (std::size_t i = 0; i < kLines.size(); ++i) rt.MenuLines[i + 1] = std::string(kLines[i]);
    const std::int16_t choice = runtime::MenuShow(rt);
    std::int16_t closed = 0;
    runtime::MenuClose(rt, closed);
    if (choice >= 1 && choice <= 3) {
      // The letter is read from the menu line itself: choice 2 gives kLines[1][1], an S. Each line
      // must therefore keep its letter in the second place.
      format_letter = kLines[static_cast<std::size_t>(choice - 1)][1];
      return result;
    }
    result = kBoxBack;
    if (choice == 201) return result;
  }
}

// Offers the guide again after each one printed, until the answer is No. Invoice entry chooses the
// format and starts a report of its own for every guide; the other tasks print with the letter the
// caller passed in.
std::int16_t AlignmentGuidePrompt(SIState& si, char& format_letter, std::int16_t row_flag) {
  runtime::RunTimeShareBlock& rt = si.rt;
  const bool entry = InvoiceEntryTask(si);
  const std::string prefix = entry ? "[M0501KL]" : row_flag ? "[M0901KL]" : "[M1301KL]";
  const std::string question = entry ? "PRINT INVOICE ALIGNMENT GUIDE (Y/N):[H]<Y003801162>"
                                     : "PRINT ALIGNMENT GUIDE (Y/N):[H]<Y003001162>";
  std::int16_t result = kBoxGoOn;
  std::int16_t answer = -1;
  std::int16_t last_format = 0;
  std::string record1, record2;  // the format last read
  while (answer != 0) {
    Ask(si, prefix + question, answer);
    answer = rt.YesNoAnswer;
    if (rt.InputKeyCode != 0) {
      answer = 0;
      result = kBoxBack;
      runtime::ShowScript(rt, prefix + "<>");
      break;
    }
    if (answer == 0) {
      result = kBoxGoOn;
      break;
    }
    bool started = false;
    if (entry) {
      // A declined report leads back to the format menu, and leaving that menu leads back to the
      // guide question.
      for (;;) {
        result = FormatMenu(si, format_letter);
        if (result == kBoxBack) break;
        StartReport(si, 2);
        if (rt.InputKeyCode != 0) {
          result = kBoxBack;
          runtime::ShowScript(rt, "[M1901KL]<>");
          continue;
        }
        started = true;
        break;
      }
    }
    // The answer is still not 0 here, so this asks the guide question again instead of ending the
    // prompt.
    if (result != kBoxGoOn) continue;
    const std::int16_t number = format_letter == 'S' ? 2 : format_letter == 'C' ? 3 : 1;
    // The two format records are kept between guides and loaded again only when the format
    // changes. last_format starts at 0, which matches no format, so the first guide always loads
    // them.
    if (number != last_format) LoadInvoiceFormat(si, number, record1, record2, false);
    PrintAlignmentGuide(si, record1, record2, format_letter);
    // Only a report started in this pass is closed here.
    if (started) runtime::ReportTrailer(rt, 0);
    last_format = number;
  }
  return result;
}

std::int16_t FormatBox(SIState& si, std::int16_t& print_anyway, std::string_view customer_id,
                       std::int16_t& message_answer, char& format_letter, std::int16_t row_flag) {
  runtime::RunTimeShareBlock& rt = si.rt;
  int step = 1;
  std::int16_t result = kBoxGoOn;
  // A step that asks nothing leaves result as it was, so the direction of travel carries on
  // through it: coming back from the format menu with no message on file, step 3 passes straight
  // on to step 2.
  while (step >= 1 && step <= 5) {
    switch (step) {
      case 1:
        if (customer_id.find_first_not_of(' ') == std::string_view::npos) {
          print_anyway = -1;
        } else {
          CustomerPrintCheck(si, print_anyway, customer_id);
          // Any answer but -1 ends the box with kBoxGoOn before the other questions, so the caller
          // has to look at print_anyway before it prints.
          if (print_anyway != -1) return kBoxGoOn;
        }
        break;
      case 2:
        // On the way back result is still kBoxBack here, so for the other tasks the box ends;
        // invoice entry resets it and asks for the output again.
        if (!InvoiceEntryTask(si)) break;
        result = kBoxGoOn;
        StartReport(si, 4);
        if (rt.InputKeyCode == runtime::kReportDeclined) {
          runtime::ShowScript(rt, "[M1901KL]<>");
          return kBoxBack;
        }
        break;
      case 3: {
        // The key goes in and the message record comes back in the same string.
        std::string record = "M1";
        MessageRecordIO(si, record, false);
        if (DecodeMessageRecord(record).AnyLine()) {
          result = InvoiceMessageQuestion(si, message_answer, row_flag);
        } else {
          message_answer = 0;
        }
        break;
      }
      case 4:
        result = FormatMenu(si, format_letter);
        if (result == kBoxGoOn && PrintRunTask(si)) {
          runtime::ShowScript(rt, std::string(row_flag ? "[M0701KL]" : "[M1101KL]") + FormatName(format_letter) + "<>");
        }
        break;
      case 5:
        // For the destinations S and D the guide is not offered, and the kBoxGoOn of step 4
        // finishes the box.
        if (PrintRunTask(si) && rt.PrintDestination != "S" && rt.PrintDestination != "D") {
          result = AlignmentGuidePrompt(si, format_letter, row_flag);
        }
        break;
    }
    if (result == kBoxGoOn) {
      ++step;
    } else {
      --step;
      // The switch is already closed, so this break leaves the loop, and kBoxBack is returned.
      if (step < 2) break;  // the customer question is never asked again
    }
  }
  return result;
}

}  // namespace invoicing
