// The test whether another program has a module's data files open for
// update, made before a task that rebuilds one of the module's files.
//
// ModuleFileInUseTest opens the module's options file denying other
// programs write access and keeps it open: while any other program has the
// file open for update the open is refused, and once it succeeds no other
// program can open it for update until the caller closes its numbered
// files or ends. Reading it stays possible for others.

#ifndef HTA_INVOICING_NETFUNCS_H_
#define HTA_INVOICING_NETFUNCS_H_

#include <string>
#include <string_view>

#include "invoicing/si_state.h"

namespace invoicing {

// The options file the test opens: data path + module code + "COMP.D" +
// company code, the module code being "AR" for the invoicing prefix "SI".
std::string ModuleOptionsFileName(const SIState& si, std::string_view data_path);

// Closes the file table, then opens the module's options file (above) as
// the lowest free numbered file, deny-write, and returns its number; the
// file stays open. When another program has it open for update: the
// message box "This module's data files are opened for update by another
// program. ..." and the program selections (ProgramSwitchAR); any other
// failure: the error-trap clean-up and the program selections. In both
// cases, when the selections return, 0.
int ModuleFileInUseTest(SIState& si, std::string_view data_path);

}  // namespace invoicing

#endif  // HTA_INVOICING_NETFUNCS_H_
