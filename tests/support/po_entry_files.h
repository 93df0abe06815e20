// PO entry's file set of a demo company opened in the test process, as
// PODUTY1 task 1 opens it, for tests that work on the files directly.
//
// REQUIRES: SUITE_SOURCE_DIR defined (the end-to-end test targets define it).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "purchasing/pocommon.h"
#include "runtime/file_table.h"
#include "runtime/hand_over.h"
#include "runtime/installation.h"
#include "runtime/share_block.h"
#include "tests/support/hta_session.h"

namespace suite_test {

// Opens company `company`'s PO entry file set of installation `root` into
// `po` (run date 03/15/26, terminal 07); the failure's text, or "".
inline std::string OpenPOEntryFiles(const std::filesystem::path& root, purchasing::POState& po,
                                    const std::string& company = "01") {
  runtime::RunTimeShareBlock& rt = po.rt;
  runtime::InstallationResult inst = runtime::ParseInstallation(ReadWholeFile(root / "hta.cfg"), root.string());
  if (!inst.ok) return inst.error;
  rt.installation = inst.installation;
  runtime::FillKeyCodeTable(rt);
  using namespace runtime::handover;
  runtime::HandOverPut(rt.HandOver, kRunDate, "03/15/26");
  runtime::HandOverPut(rt.HandOver, kCompanyCode, company);
  runtime::HandOverPut(rt.HandOver, kModulePrefix, "PO");
  runtime::HandOverPut(rt.HandOver, kProgramGroup, "02");
  runtime::HandOverPut(rt.HandOver, kTaskNumber, "01");
  runtime::HandOverPut(rt.HandOver, kTerminalId, "07");
  purchasing::TakeHandOverValues(po);
  const auto failure = purchasing::OpenPOFileSet(po);
  setenv("HTA_RESOURCE_DIR", (std::filesystem::path(SUITE_SOURCE_DIR) / "resources").c_str(), 1);
  return failure ? failure->code + " " + failure->text : "";
}

// Every key of `slot`'s file under key `k` that starts with `prefix`,
// trailing blanks cut, in key order.
inline std::vector<std::string> KeysUnder(runtime::RunTimeShareBlock& rt, int slot, int k, const std::string& prefix) {
  std::vector<std::string> out;
  runtime::FileSlotEntry& s = rt.Files.slots[static_cast<std::size_t>(slot)];
  rt.Files.FileSlot = static_cast<std::int16_t>(slot);
  s.SlotKeyNumber = static_cast<std::int16_t>(k);
  s.SlotKey = prefix;
  rt.Files.IsamOpCode = 1;
  for (runtime::IsamOperation(rt); rt.StatusWord <= 101 || rt.StatusWord == 105;
       rt.Files.IsamOpCode = 2, runtime::IsamOperation(rt)) {
    if (s.SlotKey.compare(0, prefix.size(), prefix) != 0) break;
    std::string key = s.SlotKey;
    key.erase(key.find_last_not_of(' ') + 1);
    out.push_back(key);
  }
  return out;
}

}  // namespace suite_test
