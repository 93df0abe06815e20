/*
 * Finds the session and program directories from the environment, with the running executable's
 * directory as the fallback for the second. Both variables add to one problem text, so two bad
 * values are both reported.
 */
#include "runtime/session.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace runtime {

namespace {

// The variable's value when it is an absolute path (trailing slashes
// dropped), else empty with the reason added to `problem`.
std::string AbsolutePathVariable(std::string_view name, std::string& problem) {
  // getenv needs a terminated string, which a string_view does not promise.
  const char* value = std::getenv(std::string(name).c_str());
  // An empty variable counts as unset and is no problem.
  if (value == nullptr || *value == '\0') return {};
  std::string path = value;
  if (path[0] != '/') {
    if (!problem.empty()) problem += " ";
    problem += std::string(name) + " is \"" + path + "\", not an absolute path; it is ignored.";
    return {};
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string ExecutableDirectory() {
  std::string buffer(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
  // readlink cuts a long path without an error, so a completely filled buffer is treated as a
  // failure.
  if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return {};
  buffer.resize(static_cast<std::size_t>(n));
  const std::size_t slash = buffer.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : buffer.substr(0, slash);
}

SessionPaths SessionFromEnvironment() {
  SessionPaths paths;
  paths.session_dir = AbsolutePathVariable(kSessionDirVariable, paths.problem);
  paths.program_dir = AbsolutePathVariable(kProgramDirVariable, paths.problem);
  // Also taken when the variable was refused; `problem` still says why.
  if (paths.program_dir.empty()) paths.program_dir = ExecutableDirectory();
  return paths;
}

}  // namespace runtime
