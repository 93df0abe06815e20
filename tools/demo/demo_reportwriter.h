// The report writer's files of the demo installation: the suite's data
// dictionary ddmaster.dat/ddmaster.idx, the work-station marker TERMID.D@@
// that makes the installation multi-user for the report writer, and the
// configuration file of each demo terminal (qxconfig.dNN).

#ifndef HTA_TOOLS_DEMO_DEMO_REPORTWRITER_H_
#define HTA_TOOLS_DEMO_DEMO_REPORTWRITER_H_

#include <string>
#include <vector>

#include "runtime/installation.h"

namespace demo {

// Writes them into the installation's system directory, replacing what is
// there. False with the reason in *error.
bool BuildReportWriterFiles(const runtime::Installation& installation,
                            const std::vector<std::string>& terminals, std::string* error);

}  // namespace demo

#endif  // HTA_TOOLS_DEMO_DEMO_REPORTWRITER_H_
