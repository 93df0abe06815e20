// The locked clean-up of an unfinished payroll installation (prcommon.h).

#include <unistd.h>

#include "payroll/prcommon.h"
#include "payroll/prlib.h"
#include "platform/dos/path_map.h"
#include "runtime/file_moves.h"
#include "runtime/file_table.h"
#include "runtime/message_box.h"
#include "runtime/share_block.h"

namespace payroll {

namespace {

// The files an installation leaves behind before it is finished.
constexpr std::string_view kSetUpFiles[] = {"PRCOMP.D", "PRTAX.D"};

constexpr int kCompanySlot = 1;

void ClearSlots(runtime::RunTimeShareBlock& rt) {
  for (auto& s : rt.Files.slots) s = runtime::FileSlotEntry{};
}

// Gives up the clean-up as a declined retry does: the status stays "C" and
// the user goes home.
void Abandon(PRState& pr) {
  runtime::CloseFiles(pr.rt);
  pr.rt.InputKeyCode = pr.rt.KeyCodeTable[22];
}

// True when `path` names a data directory of the installation: not empty,
// inside the installation's directories, and not the directory of the
// system files or of the programs.
bool IsDataDirectory(const runtime::RunTimeShareBlock& rt, const std::string& path) {
  if (path.find_first_not_of(' ') == std::string::npos) return false;
  const dos::DosPathMap& map = rt.installation.path_map;
  const dos::ResolvedPath resolved = dos::ResolveDosPath(map, path, dos::PathUse::kDirectory);
  if (!resolved.ok()) return false;
  const auto same = [&](const std::string& dir) {
    return !dir.empty() && dos::LexicallyNormal(dir) == dos::LexicallyNormal(resolved.path);
  };
  return !same(map.settings.system_dir) && !same(map.settings.program_dir);
}

}  // namespace

void RemoveUnfinishedPayroll(PRState& pr) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  const std::string& co = pr.CompanyCode;
  while (pr.PayrollStatus == shared::module_status::kUnfinished) {
    // The company file in a slot of its own, whatever the task left open.
    runtime::CloseFiles(rt);
    ClearSlots(rt);
    rt.Files.slots[kCompanySlot] = {std::string(shared::kCompanyFile), "H.T.A. Company File", 14};
    const runtime::OpenResult opened = runtime::OpenNamedFile(rt);
    if (opened.status != 0) {
      ShowPRMessage(pr, OpenFailureText(rt, opened.status, opened.failing_slot));
      Abandon(pr);
      return;
    }
    runtime::FileSlotEntry& company = rt.Files.slots[kCompanySlot];
    rt.Files.FileSlot = kCompanySlot;
    company.SlotKeyNumber = 1;
    company.SlotKey = co;
    rt.Files.IsamOpCode = 1;
    runtime::IsamOperation(rt);
    if (rt.StatusWord != 0 || company.SlotKey != co) {
      ShowPRMessage(pr, "Company File Record For " + co + rt.NotFoundText);
      Abandon(pr);
      return;
    }

    if (runtime::RecordLockRequest(rt, company.SlotHandle, company.SlotRecordPos, 1) != 0) {
      rt.MessageCode.clear();
      rt.MessageText = "Company File record for Company " + co +
                       " is in use by another program.  This record must be available before installation can "
                       "continue.";
      rt.MessagePrompt = "03K][H]RETRY - Y/N:<Y001601>";
      rt.YesNoAnswer = -1;
      runtime::ShowMessageBox(rt);
      if (rt.YesNoAnswer == 0 || rt.InputKeyCode > 1) {
        Abandon(pr);
        return;
      }
      continue;
    }

    // Under the lock: the record as it is now, and it must be this company's.
    runtime::RecordRead(rt);
    shared::CompanyRecord record(company.SlotRecord);
    if (rt.StatusWord != 0 || record.Code() != co) {
      const std::int16_t status = rt.StatusWord != 0 ? rt.StatusWord : runtime::kNotExact;
      ShowPRMessage(pr, PrFileErrorText(status, shared::kCompanyFile));
      Abandon(pr);
      return;
    }
    const std::string path = record.ModulePath(kPRModule);
    if (record.ModuleStatus(kPRModule) == shared::module_status::kUnfinished) {
      record.SetModuleStatus(kPRModule, shared::module_status::kNotInstalled);
      record.SetModulePath(kPRModule, "");
      company.SlotRecord = record.bytes();
      runtime::RecordRewrite(rt);  // also ends the lock
      if (rt.StatusWord != 0) {
        ShowPRMessage(pr, PrFileErrorText(rt.StatusWord, shared::kCompanyFile));
        Abandon(pr);
        return;
      }
    }
    // Another program may have finished the clean-up meanwhile: the record
    // as read now is what counts.
    pr.PayrollStatus = record.ModuleStatus(kPRModule);
    pr.ModuleStatus = record.Get(shared::CompanyField::kModuleStatus);
    if (pr.StepPauseSeconds > 0) sleep(pr.StepPauseSeconds);
    runtime::CloseFiles(rt);
    if (pr.PayrollStatus == shared::module_status::kUnfinished) continue;

    if (!IsDataDirectory(rt, path)) {
      if (path.find_first_not_of(' ') != std::string::npos) {
        ShowPRMessage(pr, "The payroll data path " + path +
                              " is no data directory of this installation: its set-up files were not deleted.");
      }
      return;
    }
    for (std::string_view base : kSetUpFiles) {
      for (const shared::FilePart part : {shared::FilePart::kData, shared::FilePart::kKey}) {
        runtime::KillFile(rt, shared::DataFileName(path, "", "", base, co, part));
      }
    }
  }
}

}  // namespace payroll
