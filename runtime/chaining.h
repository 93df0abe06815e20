// Chaining: starting the suite's programs by name.
//
// The programs start one another by DOS program name ("APDUTY2.rtm",
// "MENU.RTM", "QRYX.EXE"). A name is looked up, without regard to case, in
// one fixed table of the suite's programs; it maps to the executable of the
// same name (in upper case) in the program directory (session.h). A name not
// in the table is refused and never started: names come from hand-over
// blocks and data files, and must not choose what runs.
//
// RunProgram replaces the running program with the named one (exec, no shell,
// no arguments; the environment passes on with the session variables), so a
// successful call does not return. The hand-over block is not written here:
// the callers write it first, or leave it as it is, as each chain routine
// decides. RunRebuild starts REBUILD.EXE as a child and waits for it.
//
// The existence tests of program names (the file-exists service answering
// for ".RTM" and ".EXE" names, the menus' test for QRYX.EXE) go through
// IsProgramName and ProgramExists, so a menu offers exactly the programs
// RunProgram can start.

#ifndef HTA_RUNTIME_CHAINING_H_
#define HTA_RUNTIME_CHAINING_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace runtime {

struct RunTimeShareBlock;
struct SessionPaths;

// The suite's programs by the names they are started with.
std::span<const std::string_view> ProgramNameTable();

// The table's spelling of `name` (compared without regard to case, blanks
// around it ignored), or nothing when the name is not one of the suite's
// programs.
std::optional<std::string_view> CanonicalProgramName(std::string_view name);

bool IsProgramName(std::string_view name);

// The executable `name` maps to, or nothing when the name is not in the table
// or the program directory is unknown. Says nothing about whether it exists.
std::optional<std::string> MappedProgramPath(const SessionPaths& session, std::string_view name);

// True when `name` is in the table and its executable is present and may be
// run.
bool ProgramExists(const SessionPaths& session, std::string_view name);

enum class ChainStatus {
  kNothingToRun,  // empty name: nothing started, the caller ends
  kNotInTable,    // not one of the suite's programs: refused
  kNoProgramDir,  // the program directory is unknown
  kMissing,       // in the table, but its executable is not there
  kExecFailed,    // the executable is there but could not be started
};

struct ChainResult {
  ChainStatus status;
  std::string message;  // empty for kNothingToRun
};

// Starts the named program in place of this one. Returns only when nothing
// was started; StatusWord is then 0 for an empty name and 53 otherwise, and
// the result says why. Before the exec it calls rt.chain_hooks.before_exec,
// and after a failed exec rt.chain_hooks.after_failed_exec.
ChainResult RunProgram(RunTimeShareBlock& rt, std::string_view name);

// Ends the running program (exit status 0), after the program has done its
// own closing. What the programs call after RunProgram.
[[noreturn]] void EndProgram(RunTimeShareBlock& rt);

// RunRebuild results.
inline constexpr std::int16_t kRebuildDone = 0;
inline constexpr std::int16_t kRebuildNotStarted = 1;
inline constexpr std::int16_t kRebuildFailed = 2;  // it ran and reported a failure

struct RebuildResult {
  std::int16_t result = kRebuildDone;
  std::string message;  // empty when done
};

// Runs REBUILD.EXE on `file_pattern`, a DOS name or pattern as the programs
// build it ("C:\CO01\AP\AP01*.D03"), and waits for it to end. Its
// directory goes through the path map (a name that leaves the installation's
// directories, or holds a control character, is refused and REBUILD.EXE not
// started); the child gets the mapped Linux path as its one argument,
// without a shell.
// The child reads nothing from the terminal and writes its report to
// REBUILD.LOG in the session directory (appended), so the screen stays
// intact; it inherits no descriptor above 2, so it holds none of the
// session's semaphore claims. StatusWord := the result.
RebuildResult RunRebuild(RunTimeShareBlock& rt, std::string_view file_pattern);

// Names the help file and takes the error-message file from ErrorFileName:
// the run-time's help key and message box use these two from now on.
void SetHelpFiles(RunTimeShareBlock& rt, std::string_view help_name);

// The same, naming the error-message file too (ErrorFileName := error_name).
void SetHelpFiles(RunTimeShareBlock& rt, std::string_view help_name, std::string_view error_name);

}  // namespace runtime

#endif  // HTA_RUNTIME_CHAINING_H_
