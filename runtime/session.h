// Where a program of the suite finds its session and its sibling programs.
//
// The launcher (hta) makes one session directory per terminal session and
// starts the first program with two environment variables (doc/handover.md):
//   HTA_SESSION_DIR  absolute path of the session directory (the hand-over
//                    block, the rebuild log)
//   HTA_PROGRAM_DIR  absolute path of the program directory, where APDUTY2.RTM,
//                    MENU.RTM, REBUILD.EXE ... are; when unset, the directory
//                    of the running executable
// Starting another program passes both on, so every program of a chain sees
// the same session.

#ifndef HTA_RUNTIME_SESSION_H_
#define HTA_RUNTIME_SESSION_H_

#include <string>
#include <string_view>

namespace runtime {

inline constexpr std::string_view kSessionDirVariable = "HTA_SESSION_DIR";
inline constexpr std::string_view kProgramDirVariable = "HTA_PROGRAM_DIR";

struct SessionPaths {
  std::string session_dir;  // empty: no session (not started through hta)
  std::string program_dir;  // empty: unknown
  std::string problem;      // why a variable was ignored; empty when both are fine
};

// Reads both variables. A value that is not an absolute path is ignored and
// named in `problem`: a relative path would change meaning with the current
// directory.
SessionPaths SessionFromEnvironment();

// The directory of the running executable, or empty if it cannot be found.
std::string ExecutableDirectory();

}  // namespace runtime

#endif  // HTA_RUNTIME_SESSION_H_
