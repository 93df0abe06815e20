// Generated companies for timing the payment cycle: the demo installation
// with company 01's accounts payable grown to a chosen number of vendors and
// open invoices, written through the keyed-file engine.
//
// A caller may assume: every generated record gets exactly the entries the
// rebuild of its file (REBUILD.EXE) makes from the file's key definitions;
// the demo's own vendors and documents stay as the demo has them. About 88% of the
// generated invoices are due by 03/31/26 (the rest in April), every fifth
// offers a 2% discount until 03/20/26, and each vendor's balance is the sum
// of its invoices.

#ifndef HTA_TOOLS_APGEN_APGEN_H_
#define HTA_TOOLS_APGEN_APGEN_H_

#include <filesystem>
#include <string>
#include <vector>

namespace apgen {

struct CompanySize {
  int invoices = 1000;
  int vendors = 100;
};

// The settings the generated installation is written with (and the
// launcher reads from root/hta.cfg): programs in bin, system files in sys,
// drive C the root.
inline constexpr const char* kSettings = "program_dir = bin\nsystem_dir = sys\ndrive.C = .\nterminal = 07\n";

// Writes the installation into `root` (made when missing; hta.cfg with
// kSettings included) and grows company 01 to `size`. False with the reason
// in *error when a file cannot be written.
bool GenerateCompany(const std::filesystem::path& root, const CompanySize& size, std::string* error);

// Links MENU.RTM and the programs named in `real` as built (from `bin`, the
// build's program directory) into root/bin, the stand-in under every other
// program name, and makes root/tmp for the sessions: the programs a timed
// session runs.
void InstallPrograms(const std::filesystem::path& root, const std::filesystem::path& bin,
                     const std::vector<std::string>& real);

}  // namespace apgen

#endif  // HTA_TOOLS_APGEN_APGEN_H_
