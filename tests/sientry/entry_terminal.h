// Invoice entry on another terminal of the demo installation, for the
// end-to-end tests that run the invoice-entry library beside SIDUTY1.RTM.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "invoicing/sicommon.h"
#include "invoicing/si_state.h"
#include "runtime/dates.h"
#include "runtime/hand_over.h"
#include "runtime/installation.h"
#include "runtime/share_block.h"
#include "tests/support/golden.h"

namespace sientry_test {

namespace fs = std::filesystem;

// Another terminal's invoice entry: the file set SIDUTY1 opens for `kind`
// and `option`, on installation `root`; the failure's text, or "".
inline std::string OpenCompanyOne(const fs::path& root, invoicing::SIState& si, const char* terminal,
                                  std::int16_t kind = invoicing::invoice_kind::kCurrent, std::int16_t option = 1) {
  runtime::RunTimeShareBlock& rt = si.rt;
  runtime::InstallationResult inst =
      runtime::ParseInstallation(suite_test::ReadWholeFile(root / "hta.cfg"), root.string());
  if (!inst.ok) return inst.error;
  rt.installation = inst.installation;
  runtime::FillKeyCodeTable(rt);
  using namespace runtime::handover;
  runtime::HandOverPut(rt.HandOver, kRunDate, "03/15/26");
  runtime::HandOverPut(rt.HandOver, kCompanyCode, "01");
  runtime::HandOverPut(rt.HandOver, kModulePrefix, "SI");
  runtime::HandOverPut(rt.HandOver, kProgramGroup, "02");
  runtime::HandOverPut(rt.HandOver, kTaskNumber, "03");
  runtime::HandOverPut(rt.HandOver, kTerminalId, terminal);
  invoicing::TakeHandOverValues(si);
  si.InvoiceKind = kind;
  si.ProcessOption = option;
  si.DocumentTitle = "INVOICE";
  si.DocumentDate = runtime::DateFromText("03/15/26").value_or(runtime::kNoDate);
  const auto failure = invoicing::OpenInvoicingFileSet(si);
  setenv("HTA_RESOURCE_DIR", (fs::path(SUITE_SOURCE_DIR) / "resources").c_str(), 1);
  return failure ? failure->code + " " + failure->text : "";
}

}  // namespace sientry_test
