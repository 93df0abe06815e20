// The clean-up of an unfinished module installation (`RemoveUnfinishedModule`).
//
// The installation program marks a module "C" in the company record's
// ModuleStatus while it sets the module up. When it does not finish, the
// module's own program finds the "C" and takes the installation back: the
// module becomes "N" (not installed), its data path is blanked and the
// set-up files it left are deleted. The purchase-order, invoicing, payroll,
// fixed-assets and job-cost programs each call this one routine, with their
// module and their files.
//
// The company record is shared by every program of every terminal, so the
// clean-up runs under the record's lock:
//  - the record (COMP.D@@, key = company code) is found and locked; while
//    another program holds it the user is asked to retry (the caller may give
//    its own wording), and declining leaves the installation as it was;
//  - the record is read again under the lock, and only when the first module
//    of the request is still "C" is anything changed: another terminal may
//    have cleaned it up, or the installation may have been finished, since
//    the caller read its copy;
//  - the whole record is rewritten under the lock (which ends the lock);
//    every other byte of it stays as read;
//  - only then are the set-up files deleted, from the module's data path as
//    the locked record held it before the blanking, and only when that path
//    is a plain directory name (not blank, no wildcard, no ".." part, no
//    control character) and the company code is two letters or digits.
//
// A caller may assume: every status of every step is checked; on kFailed
// and kDeclined the record was not written; no delete happens before the
// rewrite succeeded (with files_before_rewrite: none before the record was
// found "C" under the lock, and the rewrite follows only when every file
// went); the routine never loops on its own and never raises the error
// trap. File slot 1 is used for the company file: when it is not open on
// COMP.D@@, every file is closed and slot 1 alone is opened on it (slot 2
// emptied). When files are to be deleted, every file of the table is closed
// first. In every other case the file table stays open as it was.

#ifndef HTA_SHARED_UNFINISHED_INSTALL_H_
#define HTA_SHARED_UNFINISHED_INSTALL_H_

#include <cstdint>
#include <string>
#include <vector>

#include "shared/suite_conventions.h"

namespace runtime {
struct RunTimeShareBlock;
}

namespace shared {

// The text and prompt of the in-use question, as every module shows them;
// the text is followed by nothing, the code of the box is empty.
std::string StandardRetryText(std::string_view company_code);
inline constexpr std::string_view kRetryPrompt = "03K][H]RETRY - Y/N:<Y001601>";

struct UnfinishedModule {
  std::string company_code;
  // ModuleIndex of each module to mark "N" (invoicing: {3, 4} for AR, {4}
  // for SI). The first is the one that must still be "C" under the lock, and
  // whose data path the files are deleted from.
  std::vector<int> modules;
  bool blank_paths = true;  // also blank each module's data path
  // Set-up files to delete: data path + name + company code, each name a
  // file stem ending in the part letter ("PRCOMP.?" deletes the data and
  // key files, "FACLS.D" only the data file). Empty: nothing is deleted.
  std::vector<std::string> files;
  // Delete the set-up files before the record is rewritten: once the record
  // is found still "C" under the lock, the lock is given up, the files go,
  // and the record is locked, read and checked again before the rewrite. A
  // program killed between the deletes and the rewrite leaves the module
  // "C" with the same data path, so the next run finishes the clean-up and
  // ends as an uninterrupted one would (deleting only what is still there).
  bool files_before_rewrite = false;
  // The in-use question; empty gives StandardRetryText and kRetryPrompt.
  std::string retry_text;
  std::string retry_prompt;
};

enum class CleanUpEnd {
  kCleaned,        // marked "N" and rewritten; files deleted as far as they could be
  kNotUnfinished,  // under the lock the module was no longer "C": nothing changed
  kDeclined,       // the record was in use and the user gave up: InputKeyCode := Shift-F10
  kFailed,         // a file step failed: nothing was written
};

struct CleanUpResult {
  CleanUpEnd end = CleanUpEnd::kFailed;
  // kCleaned: the record as written; kNotUnfinished: as read under the lock.
  // The caller takes its module statuses and paths from it.
  CompanyRecord company;
  std::int16_t status = 0;  // kFailed: the failing status
  // kFailed: what failed. kCleaned: the files that were left (in use, or a
  // data path that may not be deleted from), empty when all went.
  std::string problem;
};

// REQUIRES: the installation is loaded (rt.installation); request.modules
// not empty, each in 1-9. KeyCodeTable filled (Shift-F10 for a decline).
CleanUpResult RemoveUnfinishedModule(runtime::RunTimeShareBlock& rt, const UnfinishedModule& request);

// True when deletes may be made under `path` for company `company_code`
// (the rule above). Exposed for the tests and for callers that show why.
bool DeletableDataPath(std::string_view path, std::string_view company_code);

}  // namespace shared

#endif  // HTA_SHARED_UNFINISHED_INSTALL_H_
