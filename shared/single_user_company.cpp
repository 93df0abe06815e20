/*
 * Reads and changes the fields of a company record held as one string. Both constructors bring it
 * to at least 400 characters, which is what lets the other methods use fixed offsets without
 * looking at the length. Setters replace a field by text of the same width, so the fields after it
 * stay where they are.
 */
#include "shared/single_user_company.h"

#include <algorithm>

#include "runtime/text.h"

namespace shared {

namespace {
// Positions count from 1, so each use subtracts one to get an offset.
constexpr std::size_t kName = 3, kStatus = 103, kPaths = 112, kPathLength = 30;

bool InRange(int module) { return module >= 1 && module <= kSingleUserModules; }
}  // namespace

SingleUserCompanyRecord::SingleUserCompanyRecord() : bytes_(kSingleUserCompanyLength, ' ') {
  bytes_.replace(0, 2, kSingleUserCompanyKey);
}

SingleUserCompanyRecord::SingleUserCompanyRecord(std::string_view record) : bytes_(record) {
  // Only pads: a longer record keeps its tail, and bytes() then returns more than 400 characters.
  if (bytes_.size() < kSingleUserCompanyLength) bytes_.resize(kSingleUserCompanyLength, ' ');
}

std::string SingleUserCompanyRecord::Name() const { return bytes_.substr(kName - 1, 25); }

char SingleUserCompanyRecord::ModuleStatus(int module) const {
  return InRange(module) ? bytes_[kStatus - 1 + static_cast<std::size_t>(module - 1)] : ' ';
}

std::string SingleUserCompanyRecord::ModulePath(int module) const {
  if (!InRange(module)) return {};
  // Module 2 starts at offset 112 - 1 + 30 = 141, which is position 142.
  return runtime::TrimRight(bytes_.substr(kPaths - 1 + kPathLength * static_cast<std::size_t>(module - 1), kPathLength));
}

std::string SingleUserCompanyRecord::Kept383() const { return bytes_.substr(382, 1); }
std::string SingleUserCompanyRecord::Kept384() const { return bytes_.substr(383, 4); }

void SingleUserCompanyRecord::SetName(std::string_view name) {
  std::string field(name.substr(0, std::min<std::size_t>(name.size(), 25)));
  field.resize(25, ' ');
  bytes_.replace(kName - 1, 25, field);
}

void SingleUserCompanyRecord::SetModuleStatus(int module, char status) {
  if (InRange(module)) bytes_[kStatus - 1 + static_cast<std::size_t>(module - 1)] = status;
}

void SingleUserCompanyRecord::SetModulePath(int module, std::string_view path) {
  if (!InRange(module)) return;
  std::string field(path.substr(0, std::min(path.size(), kPathLength)));
  field.resize(kPathLength, ' ');
  bytes_.replace(kPaths - 1 + kPathLength * static_cast<std::size_t>(module - 1), kPathLength, field);
}

}  // namespace shared
