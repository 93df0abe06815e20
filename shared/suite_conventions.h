// The conventions every program of the suite shares: the module numbering,
// the company record of COMP.D@@, the naming of data files, the printer
// assignments of MODPTR.D@@, and the chain to the next program.
//
// One place for each rule, so that the accounts payable program, the main
// menu and every later program read the same record the same way and name
// the same file the same way.
//
// A caller may assume: a CompanyRecord always holds exactly 750 characters,
// and every setter changes only the characters of its own field, so a record
// read, changed through it and written back keeps every other byte as it
// was (the positions no program of the suite reads included).
// ChainToProgram never returns: it starts another program or ends this one.

#ifndef HTA_SHARED_SUITE_CONVENTIONS_H_
#define HTA_SHARED_SUITE_CONVENTIONS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace runtime {
struct RunTimeShareBlock;
}

namespace shared {

// ---- Modules -------------------------------------------------------------------

// The module codes in `ModuleIndex` order: module k is characters
// 2k-1 and 2k.
inline constexpr std::string_view kModuleCodes = "GLAPARSIINPRFAJCPO";
inline constexpr int kModuleCount = 9;

namespace module {
inline constexpr int kGL = 1;
inline constexpr int kAP = 2;
inline constexpr int kAR = 3;
inline constexpr int kSI = 4;
inline constexpr int kIN = 5;
inline constexpr int kPR = 6;
inline constexpr int kFA = 7;
inline constexpr int kJC = 8;
inline constexpr int kPO = 9;
}  // namespace module

// The `ModuleIndex` of a module code ("AP" -> 2), without regard to case;
// 0 for a code that is no module of the company record ("UT", "  ").
int ModuleIndexOf(std::string_view code);

// The code of module `index` ("AP" for 2); empty outside 1-9.
std::string_view ModuleCodeOf(int index);

// ---- The company record (COMP.D@@) --------------------------------------------------

inline constexpr std::size_t kCompanyRecordLength = 750;
// The record has room for 20 modules' status characters and data paths;
// modules 10-20 are used by no program of the suite.
inline constexpr int kModuleSlots = 20;
inline constexpr std::size_t kModulePathLength = 30;

// The fields as the record lays them out (1-based positions).
enum class CompanyField {
  kCode,           // 1-2, the key
  kName,           // 3-27
  kAddress1,       // 28-52
  kAddress2,       // 53-77
  kAddress3,       // 78-102
  kAccountLength,  // 103, "5" or "6": digits of a G/L account number
  kKept104,        // 104, kept by every program, acted on by none
  kKept105,        // 105-109, the same
  kModuleStatus,   // 110-129, one character per module at its ModuleIndex
  kModulePaths,    // 130-729, 20 data paths of 30 characters
};

struct FieldPlace {
  std::size_t position;  // 1-based
  std::size_t length;
};
FieldPlace PlaceOf(CompanyField field);

// The statuses of ModuleStatus.
namespace module_status {
inline constexpr char kInstalled = 'Y';
inline constexpr char kNotInstalled = 'N';
inline constexpr char kUnfinished = 'C';   // installation not finished: cleaned up by the module's program
inline constexpr char kRecovering = 'I';   // data recovery made it "Y" when done
inline constexpr char kNotUsable = 'X';
}  // namespace module_status

class CompanyRecord {
 public:
  CompanyRecord();  // 750 blanks
  // A record as read: a shorter one is padded with blanks, a longer one cut.
  explicit CompanyRecord(std::string_view record);

  // The whole record, for RecordRewrite.
  const std::string& bytes() const { return bytes_; }

  // The field's characters as they stand.
  std::string Get(CompanyField field) const;
  // Writes `value` into the field, blank-padded or cut to its length.
  void Set(CompanyField field, std::string_view value);

  std::string Code() const { return Get(CompanyField::kCode); }
  // The name without the blanks around it, as every program shows it.
  std::string Name() const;

  // REQUIRES for the module routines: 1 <= module <= 20, else run-time
  // error 9 (subscript out of range).
  char ModuleStatus(int module) const;
  void SetModuleStatus(int module, char status);
  // The module's data path, trailing blanks removed.
  std::string ModulePath(int module) const;
  // False, and the record unchanged, when the path is longer than its 30
  // characters: a path cut short would name another directory.
  bool SetModulePath(int module, std::string_view path);

 private:
  std::string bytes_;
};

// ---- Data-file names ----------------------------------------------------------------

// System-wide files carry "@@" where a company file carries its company.
inline constexpr std::string_view kSystemCompany = "@@";
inline constexpr std::string_view kCompanyFile = "COMP.D@@";
inline constexpr std::string_view kPrinterAssignmentFile = "MODPTR.D@@";
inline constexpr std::string_view kSystemCompanyFile = "SYSCOMP.D@@";

// Which file of a pair a name names: the data file (".D"), its key file
// (".K"), or both, as a deletion pattern (".?").
enum class FilePart { kData, kKey, kBoth };

// path + prefix + generation + base + company, with the letter after the
// base's last "." set by `part`: ("C:\AP\", "AP", "01", "VEND.D", "03")
// gives C:\AP\AP01VEND.D03; kKey C:\AP\AP01VEND.K03; kBoth C:\AP\AP01VEND.?03.
// Files without a generation (options files, job cost, purchase orders,
// invoicing) pass an empty one; system files pass kSystemCompany.
std::string DataFileName(std::string_view path, std::string_view prefix, std::string_view generation,
                         std::string_view base, std::string_view company, FilePart part = FilePart::kData);

// The key file of a data file: the "D" after the last "." made "K"
// ("C:\AP\AP01TGLT.D01" gives "C:\AP\AP01TGLT.K01"); trailing blanks go.
std::string KeyFileNameOf(std::string_view data_name);

// ---- Printer assignments (MODPTR.D@@) -------------------------------------------------

inline constexpr std::size_t kPrinterAssignmentRecordLength = 24;
inline constexpr int kPrinterAssignmentCount = 20;

// The record's key: terminal + module prefix (positions 1-4).
std::string PrinterAssignmentKey(std::string_view terminal, std::string_view module_prefix);

// The twenty assignments of a record (positions 5-24), assignment k at
// [k - 1]; blanks where the record is short.
std::string PrinterAssignmentsOf(std::string_view record);

// A whole record: the key and the assignments, blank-padded.
std::string PrinterAssignmentRecord(std::string_view terminal, std::string_view module_prefix,
                                    std::string_view assignments);

// ---- One record by its key -------------------------------------------------------------

// The keyed read every program makes of a record it knows by its key (the
// company record by its code, an options record by its module code): key 1
// of file slot `slot` searched for exactly `key`. 0 and `record` when a
// record has that key; 105 when none has (the search ended on another key
// or at the end); otherwise the failing status. StatusWord := the result.
std::int16_t ReadRecordByKey(runtime::RunTimeShareBlock& rt, int slot, std::string_view key, std::string& record);

// Empties every file slot's entry (names, handles, keys), before a program
// lays out its own file set.
void ClearFileSlots(runtime::RunTimeShareBlock& rt);

// ---- Chaining -----------------------------------------------------------------------

// The job-cost program shows its own loading text.
enum class LoadingText { kStandard, kJobCost };

inline constexpr std::string_view kLoadingScript = "[CLM0201]Program Loading...Please Wait<>";
inline constexpr std::string_view kJobCostLoadingScript = "[CLM0201]Program Loading ... Please Wait<>";

// The tail of every program-selection menu: closes the files, shows the
// loading text and starts `name` (the hand-over block as the caller left
// it). A program that is not there says "Program " + name + " not found.
// Returning to Main Menu." and MENU.RTM is started instead; when that name
// is exactly "MENU.RTM" the text ends "System returning to DOS." and the
// program ends (exit status 1). Only the suite's own programs count as
// present: the name comes from menus and hand-over blocks and must not make
// any other file run. rt.ProgramToRun holds the name being started.
[[noreturn]] void ChainToProgram(runtime::RunTimeShareBlock& rt, std::string name,
                                 LoadingText text = LoadingText::kStandard);

// Back to MENU.RTM as the menu's refusals do: MenuLevel "0", the module
// prefix blank, the block written, then MENU.RTM started.
[[noreturn]] void HandBackToMenu(runtime::RunTimeShareBlock& rt, LoadingText text = LoadingText::kStandard);

}  // namespace shared

#endif  // HTA_SHARED_SUITE_CONVENTIONS_H_
