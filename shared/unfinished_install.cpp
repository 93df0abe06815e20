/*
 * Takes back a module installation that was never finished. RemoveUnfinishedModule finds and locks
 * the company record through file slot 1, checks the status under the lock, rewrites the record
 * and deletes the set-up files before or after that, as the request says. The helpers share the
 * run-time block: its slots, StatusWord and last file problem are overwritten by later file calls,
 * so results are picked up at once. Deleting closes the whole file table, which is why each pass
 * begins by making slot 1 ready again.
 */
#include "shared/unfinished_install.h"

#include <cctype>

#include "platform/console/keys.h"
#include "runtime/file_moves.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/message_box.h"
#include "runtime/share_block.h"

namespace shared {

namespace {

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The cast keeps characters above 0x7F from reaching toupper as negative values, which would
    // be undefined.
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

CleanUpResult Failed(runtime::RunTimeShareBlock& rt, std::int16_t status, std::string what) {
  CleanUpResult r;
  r.end = CleanUpEnd::kFailed;
  r.status = status;
  r.problem = std::move(what);
  const std::string& detail = runtime::LastFileProblem(rt);
  if (!detail.empty()) r.problem += ": " + detail;
  return r;
}

// Slot 1 on the company file, opened alone when the caller has not left it open.
bool CompanySlotReady(runtime::RunTimeShareBlock& rt, const std::string& code) {
  runtime::FileSlotEntry& slot = rt.Files.slots[1];
  // An open handle alone is not enough, as the caller may have another file in slot 1.
  if (slot.SlotHandle != 0 && SameNameIgnoringCase(slot.SlotFileName, kCompanyFile)) return true;
  runtime::CloseFiles(rt);
  slot.SlotFileName = std::string(kCompanyFile);
  slot.SlotTitle = "Company File For " + code;
  slot.SlotOpenMode = runtime::open_mode::kShared;
  rt.Files.slots[2].SlotFileName.clear();
  return runtime::OpenNamedFile(rt).status == 0;
}

// A file stem of the caller's list: a plain name whose only wildcard is the
// part letter after its last ".".
bool PlainStem(std::string_view stem) {
  const std::size_t dot = stem.rfind('.');
  // The last "." must be the last character but one: "PRCOMP.?" has it at 6 with length 8, while
  // "PRCOMP" and "PRCOMP.D0" are refused.
  if (stem.empty() || dot == std::string_view::npos || dot + 2 != stem.size()) return false;
  for (std::size_t i = 0; i < stem.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(stem[i]);
    if (c == '\\' || c == '/' || c == ':' || c == '*' || c < 0x20 || c == 0x7F) return false;
    if (c == '?' && i != dot + 1) return false;
  }
  return true;
}

// Deletes the set-up files; the names that stay go into `left`.
void DeleteSetUpFiles(runtime::RunTimeShareBlock& rt, const std::string& path, const UnfinishedModule& request,
                      std::string& left) {
  const auto note = [&left](const std::string& text) {
    if (!left.empty()) left += "; ";
    left += text;
  };
  // Tested before the files are closed, so a refused path leaves the file table as it was.
  if (!DeletableDataPath(path, request.company_code)) {
    note("the data path \"" + path + "\" may not be deleted from");
    return;
  }
  runtime::CloseFiles(rt);
  for (const std::string& stem : request.files) {
    // For example "C:\CO01\PR\" + "PRCOMP.?" + "01". It is built ahead of the stem check so that a
    // refusal can quote it.
    const std::string name = path + stem + request.company_code;
    if (!PlainStem(stem)) {
      note("\"" + name + "\" is no set-up file name");
      continue;
    }
    // A stem naming one file is looked up first: a missing file is passed over silently, and one
    // that can be called neither missing nor present is reported. A "?" stem goes straight to the
    // delete.
    if (stem.back() != '?') {
      std::int16_t exists = runtime::kFileMissing;
      runtime::FileExists(rt, name, exists);
      if (exists == runtime::kFileMissing) continue;
      if (exists != runtime::kFilePresent) {
        note("\"" + name + "\" cannot be reached");
        continue;
      }
    }
    const std::int16_t status = runtime::KillFile(rt, name);
    if (status != 0 && status != 53) note("\"" + name + "\": " + runtime::LastFileProblem(rt));
  }
}

}  // namespace

std::string StandardRetryText(std::string_view company_code) {
  return "Company File record for Company " + std::string(company_code) +
         " is in use by another program.  This record must be available before installation can continue.";
}

bool DeletableDataPath(std::string_view path, std::string_view company_code) {
  // The code ends every file name to be deleted, so a "?" in it would match other companies'
  // files.
  if (company_code.size() != 2) return false;
  for (const char c : company_code) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  if (path.empty() || path.size() > kModulePathLength) return false;
  std::size_t part_start = 0;
  // Runs one step past the end so that the last part is tested even without a closing separator:
  // for ".." the test happens at i = 2. In "C:\CO01\..\" the part from 8 to 10 is refused.
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\' || path[i] == '/') {
      if (path.substr(part_start, i - part_start) == "..") return false;
      part_start = i + 1;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (c == '?' || c == '*' || c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

CleanUpResult RemoveUnfinishedModule(runtime::RunTimeShareBlock& rt, const UnfinishedModule& request) {
  if (request.modules.empty()) return Failed(rt, 5, "no module to clean up");
  for (const int m : request.modules) {
    if (m < 1 || m > kModuleCount) return Failed(rt, 5, "module " + std::to_string(m) + " is no module");
  }
  const std::string& code = request.company_code;
  const std::string text = request.retry_text.empty() ? StandardRetryText(code) : request.retry_text;
  const std::string prompt = request.retry_prompt.empty() ? std::string(kRetryPrompt) : request.retry_prompt;

  runtime::FileSlotEntry& slot = rt.Files.slots[1];
  bool files_done = false;
  // Goes round a second time only after files_before_rewrite has deleted the files; files_done
  // then keeps that branch from being taken again. The inner loop repeats for as long as the user
  // chooses to retry.
  for (;;) {
    for (;;) {
      if (!CompanySlotReady(rt, code)) return Failed(rt, rt.StatusWord, "the company file cannot be opened");
      rt.Files.FileSlot = 1;
      slot.SlotKeyNumber = 1;
      slot.SlotKey = code;
      rt.Files.IsamOpCode = 1;
      runtime::IsamOperation(rt);
      // The key in the slot is compared with the code as well, so that a neighbouring record is
      // not taken for the company's. A mismatch with status 0 is reported as kNotExact.
      if (rt.StatusWord != 0 || slot.SlotKey.substr(0, code.size()) != code) {
        return Failed(rt, rt.StatusWord == 0 ? runtime::kNotExact : rt.StatusWord,
                      "the company record " + code + " cannot be found");
      }
      const std::int16_t lock = runtime::RecordLockRequest(rt, slot.SlotHandle, slot.SlotRecordPos, 1);
      if (lock == 0) break;
      // Only status 5 leads to the question; any other refusal ends the clean-up.
      if (lock != 5) return Failed(rt, lock, "the company record " + code + " cannot be locked");
      rt.MessageCode.clear();
      rt.MessageText = text;
      rt.MessagePrompt = prompt;
      // Cleared to a value that is not No, so an answer left from an earlier box cannot count as
      // declining.
      rt.YesNoAnswer = -1;
      runtime::ShowMessageBox(rt);
      if (rt.YesNoAnswer == 0 || rt.InputKeyCode > 1) {
        rt.InputKeyCode = console::key::kShiftF10;
        CleanUpResult r;
        r.end = CleanUpEnd::kDeclined;
        return r;
      }
    }

    // Under the lock: the record as it stands now, not the caller's copy.
    runtime::RecordRead(rt);
    if (rt.StatusWord != 0) {
      // The failure is recorded before the lock is released, so its text comes from the read and
      // not from a later call.
      const CleanUpResult r = Failed(rt, rt.StatusWord, "the company record " + code + " cannot be read");
      runtime::ReleaseLockGroup(rt, runtime::kLockRequestGroup);
      return r;
    }
    CleanUpResult r;
    r.company = CompanyRecord(slot.SlotRecord);
    const int first = request.modules.front();
    if (r.company.ModuleStatus(first) != module_status::kUnfinished) {
      runtime::ReleaseLockGroup(rt, runtime::kLockRequestGroup);
      r.end = CleanUpEnd::kNotUnfinished;
      return r;
    }
    // Taken now because the loop below may blank it, and the deletes after the rewrite still need
    // it.
    const std::string path = r.company.ModulePath(first);
    if (request.files_before_rewrite && !files_done && !request.files.empty()) {
      // The files first, the lock given up meanwhile; then the record again.
      runtime::ReleaseLockGroup(rt, runtime::kLockRequestGroup);
      std::string left;
      DeleteSetUpFiles(rt, path, request, left);
      // With a file left over, the record is not rewritten: the module stays unfinished with its
      // path, and a later run can try again.
      if (!left.empty()) return Failed(rt, 0, left);
      files_done = true;
      continue;
    }
    for (const int m : request.modules) {
      // Only the first module's status was tested; the others are marked whatever they held.
      r.company.SetModuleStatus(m, module_status::kNotInstalled);
      // An empty path fits the field, so the result needs no check.
      if (request.blank_paths) r.company.SetModulePath(m, "");
    }
    slot.SlotRecord = r.company.bytes();
    runtime::RecordRewrite(rt);
    if (rt.StatusWord != 0) {
      CleanUpResult failed = Failed(rt, rt.StatusWord, "the company record " + code + " cannot be written");
      runtime::ReleaseLockGroup(rt, runtime::kLockRequestGroup);
      return failed;
    }
    r.end = CleanUpEnd::kCleaned;
    // The record is already written here, so files that stay are listed in r.problem and the end
    // remains kCleaned.
    if (!request.files.empty() && !files_done) DeleteSetUpFiles(rt, path, request, r.problem);
    return r;
  }
}

}  // namespace shared
