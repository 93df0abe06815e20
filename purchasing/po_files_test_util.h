// A scratch company whose PO and inventory files are open in the slots of a
// PO file set, for the tests of the PO writers: the files made from the
// catalogue, records added with their keys.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/keyfile/catalogue.h"
#include "platform/keyfile/keyfile.h"
#include "runtime/file_table.h"
#include "runtime/installation.h"
#include "runtime/screen_test_util.h"

namespace purchasing::testing {

class POFilesTest : public runtime::testing::ScreenTest {
 protected:
  // Makes and opens every (slot, file below the company) of `files`, which
  // names slots 3 and 4 (headers, lines) and any after them; slots 1, 2
  // and 5 hold a stand-in.
  void OpenFiles(std::initializer_list<std::pair<int, const char*>> files) {
    for (const char* d : {"SYS", "PO", "IN"}) std::filesystem::create_directories(dir_ / d);
    runtime::InstallationResult inst = runtime::ParseInstallation("system_dir = SYS\ndrive.C = .\n", dir_.path());
    ASSERT_TRUE(inst.ok) << inst.error;
    rt.installation = inst.installation;
    for (int s : {1, 2, 5}) rt.Files.slots[static_cast<std::size_t>(s)] = {"C:\\PO\\POHEADER.D01", "x", 6};
    for (const auto& [slot, name] : files) {
      ASSERT_EQ(keyfile::CreateFromCatalogue(dir_ / name), keyfile::Status::kDone) << name;
      std::string dos = std::string("C:\\") + name;
      std::replace(dos.begin(), dos.end(), '/', '\\');
      rt.Files.slots[static_cast<std::size_t>(slot)] = {dos, name, 6};
    }
    ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0) << runtime::LastFileProblem(rt);
  }
  // The PO file set of the receiving and update tasks: headers, lines, PO
  // serials, item master, costing, units available and sold, transactions.
  void OpenPOAndInventoryFiles() {
    OpenFiles({{3, "PO/POHEADER.D01"},
               {4, "PO/POLINE.D01"},
               {6, "PO/POSERIAL.D01"},
               {7, "IN/IN01MST.D01"},
               {8, "IN/IN01COST.D01"},
               {9, "IN/IN01SERL.D01"},
               {10, "IN/IN01TRK.D01"},
               {11, "IN/IN01TRAN.D01"}});
  }
  void TearDown() override {
    runtime::CloseFiles(rt);
    ScreenTest::TearDown();
  }

  // Adds `record` to `slot` under the first (key number, key) and gives it
  // the others; its position.
  std::int32_t Add(int slot, const std::string& record, std::initializer_list<std::pair<std::int16_t, std::string>> keys) {
    runtime::FileSlotEntry& s = rt.Files.slots[static_cast<std::size_t>(slot)];
    rt.Files.FileSlot = static_cast<std::int16_t>(slot);
    auto k = keys.begin();
    s.SlotKeyNumber = k->first;
    s.SlotKey = k->second;
    s.SlotRecord = record;
    runtime::RecordAdd(rt);
    EXPECT_EQ(rt.StatusWord, 0);
    const std::int32_t at = s.SlotRecordPos;
    for (++k; k != keys.end(); ++k) {
      runtime::KeyEntryInsert(rt, k->first, k->second, at);
      EXPECT_EQ(rt.StatusWord, 0);
    }
    return at;
  }
};

}  // namespace purchasing::testing
