/*
 * Opens the files a payables task needs in three rounds, each closing what is open, filling the
 * slot table and opening it again. The company record gives the module states and paths that
 * locate the options files, and the options give the generation codes and interface flags that
 * shape the final list, so the rounds cannot change places. Values are left in POState and
 * PayablesValues on the way. Once the module check has passed, a failure shows a message, runs the
 * PO menu and returns with a status other than 0.
 */
#include "purchasing/poaplib.h"

#include "runtime/chaining.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/hand_over.h"
#include "runtime/numbers.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "shared/ap_data_files.h"
#include "shared/suite_conventions.h"

namespace purchasing {

namespace handover = runtime::handover;

namespace {

// Positions count from 1, as in the record layouts. The result has exactly the asked length,
// padded with blanks when the record is short: cutting 3 from position 2 of "AP" gives "P  ".
// Callers may therefore index the first character of a one-character cut.
std::string Cut(std::string_view record, std::size_t position, std::size_t length) {
  std::string s = position - 1 < record.size() ? std::string(record.substr(position - 1, length)) : std::string();
  s.resize(length, ' ');
  return s;
}

// These statuses mean that no record has the key; other failures get a different message from the
// callers.
bool Missing(std::int16_t status) {
  return status == runtime::kNotExact || status == runtime::kEndOfIndex || status == runtime::kKeyChanged;
}

// The message of a failed open of one of the three lists.
std::string OpenFailureText(const POState& po, const runtime::OpenResult& opened) {
  // The title comes from the slot table, so this must run before the slots are cleared or
  // refilled. Every status other than 5 is worded as a missing file.
  const std::string& title = po.rt.Files.slots[static_cast<std::size_t>(opened.failing_slot)].SlotTitle;
  return title + (opened.status == 5 ? " in use by another program." : " not found. ");
}

// Shows the failure and the PO menu; the procedure then ends with `status`.
void Fail(POState& po, std::string_view text, std::string_view code = {}, std::int16_t status = -1) {
  ShowPOMessage(po, text, code);
  po.rt.StatusWord = status;
  // The missing printer assignment goes to the PO menu as well: the frame
  // would otherwise dispatch the same task and show the message again.
  if (status == 105) po.rt.InputKeyCode = po.rt.KeyCodeTable[37];
  ProgramSwitchPO(po);
  // Set a second time because the menu's own file work may have changed the status the caller is
  // about to test.
  po.rt.StatusWord = status;
}

void SetSlot(runtime::RunTimeShareBlock& rt, int slot, std::string name, std::string title, std::int16_t mode) {
  rt.Files.slots[static_cast<std::size_t>(slot)] = {std::move(name), std::move(title), mode};
}

}  // namespace

// A blank counts as on, so an options record too short to reach position 28 leaves job cost
// interfaced.
bool JobCostInterfaced(char jc_status, char ap_options_28) { return jc_status == 'Y' && ap_options_28 != 'N'; }

// The place in the list decides the slot, entry 0 becoming slot 1. The A/P options stay in slot 2
// in every plan, which OpenPayablesFiles relies on. Paths and generation codes in po must be set
// beforehand.
std::vector<PlannedSlot> PayablesSlotPlan(const POState& po, const PayablesPlanInput& in) {
  const std::string& co = po.CompanyCode;
  const std::string& ap_path = po.PathOf(shared::module::kAP);
  const std::string& jc_path = po.PathOf(shared::module::kJC);
  std::vector<PlannedSlot> plan;
  if (in.gl_interfaced) {
    plan.push_back({shared::DataFileName(po.PathOf(shared::module::kGL), "GL", po.GLGeneration, "MST.D", co),
                    "General Ledger Chart of Accounts File For " + co, 14});
  } else {
    // The company file fills slot 1 when there is no chart of accounts, so the later slots do not
    // shift.
    plan.push_back({std::string(shared::kCompanyFile), "Company File For " + co, 14});
  }
  // These tasks open the A/P options with mode 14 instead of 6 and also get the PO options file.
  const bool queries = in.group == 2 && in.task >= 5;
  plan.push_back({shared::DataFileName(ap_path, "", "", "APCOMP.D", co), "Accounts Payable Options File For " + co,
                  static_cast<std::int16_t>(queries ? 14 : 6)});
  // Job cost sits inside this condition as well: with A/P status C its masters are left out even
  // when the interface flag is on.
  if (in.ap_status != 'C' && !(in.group == 1 && in.task == 3)) {
    for (const auto& f : shared::kAPDataFiles) {
      plan.push_back({shared::DataFileName(ap_path, "AP", po.APGeneration, f.base, co), f.title + co, 6});
    }
    if (in.jc_interfaced) {
      plan.push_back({shared::DataFileName(jc_path, "", "", "JCJOBMAS.D", co), "Job Cost Master File For " + co, 6});
      plan.push_back({shared::DataFileName(jc_path, "", "", "JCPHAMAS.D", co), "Job Cost Phase File For " + co, 6});
      plan.push_back({shared::DataFileName(jc_path, "", "", "JCCOSMAS.D", co), "Job Cost Cost File For " + co, 6});
    }
  }
  if (queries) {
    plan.push_back({shared::DataFileName(po.PathOf(shared::module::kPO), "", "", "POCOMP.D", co),
                    "Purchase Order Options File For " + co, 14});
  }
  // Without G/L the company file is in the plan twice, with mode 14 in slot 1 and mode 6 at the
  // end.
  plan.push_back({std::string(shared::kCompanyFile), "Company File For " + co, 6});
  return plan;
}

void OpenPayablesFiles(POState& po, PayablesValues& ap) {
  runtime::RunTimeShareBlock& rt = po.rt;
  rt.MessageCode.clear();
  runtime::CloseFiles(rt);
  runtime::ModuleFilesCheck(rt);
  // The module check's own status goes back to the caller; no message is shown here and the menu
  // is not run.
  if (rt.StatusWord != 0) return;
  const int group = static_cast<int>(runtime::NumberValue(runtime::HandOverCut(rt.HandOver, handover::kProgramGroup)));
  const int task = static_cast<int>(runtime::NumberValue(runtime::HandOverCut(rt.HandOver, handover::kTaskNumber)));
  po.ProgramGroup = static_cast<std::int16_t>(group);
  po.TaskNumber = static_cast<std::int16_t>(task);
  const std::string& co = po.CompanyCode;
  std::string record;

  // The company and the terminal's printer assignments.
  shared::ClearFileSlots(rt);
  SetSlot(rt, 1, std::string(shared::kCompanyFile), "Company File For " + co, 6);
  SetSlot(rt, 2, std::string(shared::kPrinterAssignmentFile), "Printer Assignment File For Terminal " + po.TerminalId, 6);
  if (const runtime::OpenResult opened = runtime::OpenNamedFile(rt); opened.status != 0) {
    return Fail(po, OpenFailureText(po, opened));
  }
  if (shared::ReadRecordByKey(rt, 1, co, record) != 0) return Fail(po, "Cannot read Company file For " + co);
  const shared::CompanyRecord company(record);
  // StatusOf and PathOf depend on these two tables, so they are filled before the first question
  // about a module.
  po.ModuleStatus = company.Get(shared::CompanyField::kModuleStatus).substr(0, shared::kModuleCount);
  for (int k = 1; k <= shared::kModuleCount; ++k) po.ModulePaths[static_cast<std::size_t>(k - 1)] = company.ModulePath(k);
  ap.CompanyName = runtime::TrimBlanks(company.Name());
  // Only a 6 gives six-digit accounts; a blank or other character falls back to 5.
  ap.AccountLength = company.Get(shared::CompanyField::kAccountLength).substr(0, 1) == "6" ? '6' : '5';
  po.CompanyAddress1 = company.Get(shared::CompanyField::kAddress1);
  po.CompanyAddress2 = company.Get(shared::CompanyField::kAddress2);
  po.CompanyAddress3 = company.Get(shared::CompanyField::kAddress3);
  po.CompanyValueA = Cut(record, 104, 1);
  po.CompanyValueC = Cut(record, 105, 5);
  ap.GLInterfaced = po.StatusOf(shared::module::kGL) == 'Y' ? "Y" : "N";
  const std::int16_t printer = shared::ReadRecordByKey(rt, 2, shared::PrinterAssignmentKey(po.TerminalId, po.ModulePrefix), record);
  if (Missing(printer)) {
    return Fail(po, "Purchase Orders Printer Assignments Record For Terminal " + po.TerminalId + " not found.", {}, 105);
  }
  if (printer != 0) return Fail(po, "Error opening the printer file.");
  po.PrinterAssignments = shared::PrinterAssignmentsOf(record);

  // The A/P and G/L options.
  runtime::CloseFiles(rt);
  // Closing comes before clearing because the slots hold the file handles.
  shared::ClearFileSlots(rt);
  SetSlot(rt, 1, std::string(shared::kCompanyFile), "Company File For " + co, 6);
  SetSlot(rt, 2, shared::DataFileName(po.PathOf(shared::module::kAP), "", "", "APCOMP.D", co),
          "Accounts Payable Options File For " + co, 6);
  const bool gl = ap.GLInterfaced == "Y";
  if (gl) {
    SetSlot(rt, 3, shared::DataFileName(po.PathOf(shared::module::kGL), "", "", "GLCOMP.D", co),
            "General Ledger Options File For " + co, 6);
  }
  if (const runtime::OpenResult opened = runtime::OpenNamedFile(rt); opened.status != 0) {
    return Fail(po, OpenFailureText(po, opened));
  }
  if (const std::int16_t s = shared::ReadRecordByKey(rt, 2, "AP", record); s != 0) {
    return Fail(po, Missing(s) ? "Cannot read Accounts Payable Options file for " + co
                               : rt.Files.slots[2].SlotTitle + " in use by another program.");
  }
  // The code becomes part of the data file names of the final list: "01" leads to names such as
  // AP01VEND.
  po.APGeneration = Cut(record, 23, 2);
  po.APCheckAccounts = Cut(record, 27, 1);
  ap.CheckGLAccounts = po.APCheckAccounts == "Y";
  ap.JobCostDistribution = Cut(record, 28, 1) == "Y";
  ap.JCInterfaced = JobCostInterfaced(po.StatusOf(shared::module::kJC), Cut(record, 28, 1)[0]) ? "Y" : "N";
  ap.APOptions3To10 = Cut(record, 3, 8);
  ap.APOptions11To18 = Cut(record, 11, 8);
  ap.APOptions20 = Cut(record, 20, 1);
  ap.APOptions21 = Cut(record, 21, 1);
  ap.APOptions25To26 = Cut(record, 25, 2);
  // The task-end flags decide only whether the screen is cleared after a
  // task; the options record holds one of them.
  po.TaskEndFlags = po.MultiUserFlag == "M" ? std::string(12, 'N') : Cut(record, 161, 1) + std::string(11, ' ');
  po.TaskEndFlags.resize(20, ' ');
  // The default stands when G/L is not interfaced, since slot 3 is then neither filled nor read.
  ap.Periods = 12;
  if (gl) {
    if (const std::int16_t s = shared::ReadRecordByKey(rt, 3, "GL", record); s != 0) {
      return Fail(po, Missing(s) ? "General Ledger Options file for " + co + " not found. "
                                 : rt.Files.slots[3].SlotTitle + " in use by another program.");
    }
    po.GLGeneration = Cut(record, 23, 2);
    ap.Periods = static_cast<std::int16_t>(runtime::NumberValue(Cut(record, 27, 2)));
  }

  // The final list.
  runtime::CloseFiles(rt);
  shared::ClearFileSlots(rt);
  PayablesPlanInput in;
  in.group = group;
  in.task = task;
  in.ap_status = po.StatusOf(shared::module::kAP);
  in.gl_interfaced = gl;
  in.jc_interfaced = ap.JCInterfaced == "Y";
  int slot = 1;
  for (PlannedSlot& s : PayablesSlotPlan(po, in)) SetSlot(rt, slot++, std::move(s.name), std::move(s.title), s.mode);
  // The loop leaves the counter one past the last filled slot, so a plan of 15 files gives 15.
  po.LastSlot = slot - 1;
  po.APOptionsSlot = 2;
  // Copied first because SetHelpFiles is about to replace the pair this name belongs to.
  const std::string help = rt.help_files.help;
  runtime::SetHelpFiles(rt, help, "POERROR");
  if (const runtime::OpenResult opened = runtime::OpenNamedFile(rt); opened.status != 0) {
    // Slot 2 is the A/P options file, whose failure is reported by message code instead of by
    // title. POERROR is still the error help file at this point; APERROR takes over only once the
    // whole list is open.
    if (opened.failing_slot == 2) return Fail(po, "", "091");
    return Fail(po, OpenFailureText(po, opened));
  }
  runtime::SetHelpFiles(rt, help, "APERROR");
  rt.StatusWord = 0;
}

}  // namespace purchasing
