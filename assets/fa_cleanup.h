// The locked clean-up of an unfinished fixed-assets installation: while
// the company record says the module's installation was not finished
// (status "C"), the record is taken under its record lock, the module's
// status becomes "N" and its data path blanks, and the module's set-up files
// are deleted where they are present.
//
// This stands in for the suite's one clean-up routine (the module as its
// parameter) until that lands in shared/, and is then to be folded into it:
// the parameters below are the fixed-assets differences it must carry.
//
// A caller may assume: no file is deleted unless the company record was
// rewritten first; delete names are built only from a company code of two
// letters or digits and a data path without wildcards, so no record can
// make the clean-up delete other files; the rewrite ends the record lock.

#ifndef HTA_ASSETS_FA_CLEANUP_H_
#define HTA_ASSETS_FA_CLEANUP_H_

#include <span>
#include <string>
#include <string_view>

namespace runtime {
struct RunTimeShareBlock;
}

namespace assets {

struct UnfinishedModule {
  std::string company;             // company code
  int module = 0;                  // ModuleIndex: status character and data path
  std::string data_path;           // the module's data path as read before the clean-up
  std::span<const std::string_view> setup_files;  // base names; + company code
};

enum class CleanUp {
  kDone,      // status "N", path blank, the present set-up files deleted
  kDeclined,  // the record was in use and the user did not retry: InputKeyCode = Shift-F10
  kFailed,    // the record could not be read or rewritten: said, status unchanged
};

// The fixed-assets set-up files.
std::span<const std::string_view> FixedAssetsSetupFiles();

// True when `code` may stand in a file name: two letters or digits.
bool SafeCompanyCode(std::string_view code);
// True when `path` may start a file name: no wildcard or control character.
bool SafeDataPath(std::string_view path);

CleanUp RemoveUnfinishedModule(runtime::RunTimeShareBlock& rt, const UnfinishedModule& m);

}  // namespace assets

#endif  // HTA_ASSETS_FA_CLEANUP_H_
