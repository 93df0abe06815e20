// The locked clean-up of an unfinished payroll installation (prcommon.h),
// through the suite's one clean-up routine.

#include <unistd.h>

#include "payroll/prcommon.h"
#include "runtime/file_table.h"
#include "runtime/share_block.h"
#include "shared/unfinished_install.h"

namespace payroll {

void RemoveUnfinishedPayroll(PRState& pr) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  if (pr.PayrollStatus != shared::module_status::kUnfinished) return;
  shared::UnfinishedModule request;
  request.company_code = pr.CompanyCode;
  request.modules = {kPRModule};
  // The options and tax files, data and key file each.
  request.files = {"PRCOMP.?", "PRTAX.?"};
  // The files go while the module is still "C": a program stopped between
  // the deletes and the rewrite leaves the clean-up for its next run.
  request.files_before_rewrite = true;
  request.retry_text = "Company File record for Company " + pr.CompanyCode +
                       " is in use by another program.  This record must be available before installation can "
                       "continue.";
  request.retry_prompt = "03K][H]RETRY - Y/N:<Y001601>";
  const shared::CleanUpResult done = shared::RemoveUnfinishedModule(rt, request);
  switch (done.end) {
    case shared::CleanUpEnd::kCleaned:
    case shared::CleanUpEnd::kNotUnfinished:
      // The record as it now stands is what counts: another program may
      // have finished the clean-up meanwhile.
      pr.PayrollStatus = done.company.ModuleStatus(kPRModule);
      pr.ModuleStatus = done.company.Get(shared::CompanyField::kModuleStatus);
      if (done.end == shared::CleanUpEnd::kCleaned && pr.StepPauseSeconds > 0) sleep(pr.StepPauseSeconds);
      runtime::CloseFiles(rt);
      if (!done.problem.empty()) ShowPRMessage(pr, "Payroll set-up files were left: " + done.problem);
      return;
    case shared::CleanUpEnd::kDeclined:
      // The status stays "C"; the user goes home.
      runtime::CloseFiles(rt);
      return;
    case shared::CleanUpEnd::kFailed:
      runtime::CloseFiles(rt);
      ShowPRMessage(pr, "The unfinished payroll installation cannot be cleaned up: " + done.problem);
      rt.InputKeyCode = rt.KeyCodeTable[22];
      return;
  }
}

}  // namespace payroll
