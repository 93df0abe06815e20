// The company record of a single-user installation: the file "COMP.D" +
// company code holds one record, key "CO", with the company's name, the
// status of the nine modules and their data paths. (A multi-user
// installation keeps every company in COMP.D@@, suite_conventions.h.)
//
// A caller may assume: reading never goes outside the record (a short
// record reads as blanks); a setter changes only its own field.

#ifndef HTA_SHARED_SINGLE_USER_COMPANY_H_
#define HTA_SHARED_SINGLE_USER_COMPANY_H_

#include <string>
#include <string_view>

namespace shared {

inline constexpr std::size_t kSingleUserCompanyLength = 400;
inline constexpr std::string_view kSingleUserCompanyKey = "CO";
inline constexpr int kSingleUserModules = 9;  // GL AP AR SI IN PR FA JC PO

class SingleUserCompanyRecord {
 public:
  SingleUserCompanyRecord();  // key "CO", the rest blank
  explicit SingleUserCompanyRecord(std::string_view record);

  const std::string& bytes() const { return bytes_; }

  std::string Name() const;                    // 3-27, as it stands
  char ModuleStatus(int module) const;         // 103-111, module 1-9; blank outside
  std::string ModulePath(int module) const;    // 112-381, 30 each; trailing blanks removed
  std::string Kept383() const;                 // 383, kept by the programs
  std::string Kept384() const;                 // 384-387

  void SetName(std::string_view name);
  void SetModuleStatus(int module, char status);
  void SetModulePath(int module, std::string_view path);

 private:
  std::string bytes_;
};

}  // namespace shared

#endif  // HTA_SHARED_SINGLE_USER_COMPANY_H_
