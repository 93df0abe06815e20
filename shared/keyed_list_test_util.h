// A small keyed file for the tests of the keyed pick lists, in file slots 1
// to 4 (four files of the same kind), with a headless screen.
//
// Records are 40 bytes: 1-8 the key, 9-28 a first and 29-40 a second
// description. Add() files a record under key 1 and key 2 with the same
// 8-byte key, so a list may walk either key. List() runs a pick list on the
// slot with the given keys typed and returns what the slot then holds.

#ifndef HTA_SHARED_KEYED_LIST_TEST_UTIL_H_
#define HTA_SHARED_KEYED_LIST_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/keyfile/keyfile.h"
#include "runtime/file_table.h"
#include "runtime/installation.h"
#include "runtime/screen_test_util.h"
#include "shared/ccsklook.h"

namespace shared::testing {

class KeyedListTest : public runtime::testing::ScreenTest {
 protected:
  static constexpr std::size_t kKeyLength = 8;

  void SetUp() override {
    ScreenTest::SetUp();
    std::filesystem::create_directories(dir_ / "SYS");
    std::filesystem::create_directories(dir_ / "DATA");
    runtime::InstallationResult inst = runtime::ParseInstallation("system_dir = SYS\ndrive.C = .\n", dir_.path());
    ASSERT_TRUE(inst.ok) << inst.error;
    rt.installation = inst.installation;
    keyfile::FileDefinition def;
    def.record_length = 40;
    def.file_value = 102;
    def.keys.push_back({kKeyLength, false, 0, {{1, kKeyLength}}});
    def.keys.push_back({kKeyLength, true, 0, {{1, kKeyLength}}});
    for (int slot = 1; slot <= 4; ++slot) {
      const std::string name = "LIST" + std::to_string(slot) + ".D01";
      ASSERT_EQ(keyfile::Create(dir_ / ("DATA/" + name), def), keyfile::Status::kDone) << name;
      rt.Files.slots[slot].SlotFileName = "C:\\DATA\\" + name;
      rt.Files.slots[slot].SlotOpenMode = runtime::open_mode::kKeyed;
    }
    ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0) << runtime::LastFileProblem(rt);
  }
  void TearDown() override {
    runtime::CloseFiles(rt);
    ScreenTest::TearDown();
  }

  static std::string Record(const std::string& key, const std::string& first, const std::string& second) {
    std::string r = Fit(key, kKeyLength) + Fit(first, 20) + Fit(second, 12);
    return r;
  }
  static std::string Fit(const std::string& text, std::size_t width) {
    std::string s = text.substr(0, width);
    s.resize(width, ' ');
    return s;
  }

  // Files a record under both keys; returns its position.
  std::int32_t Add(int slot, const std::string& record) {
    rt.Files.FileSlot = static_cast<std::int16_t>(slot);
    runtime::FileSlotEntry& s = rt.Files.slots[slot];
    s.SlotKeyNumber = 1;
    s.SlotKey = record.substr(0, kKeyLength);
    s.SlotRecord = record;
    runtime::RecordAdd(rt);
    EXPECT_EQ(rt.StatusWord, 0) << runtime::LastFileProblem(rt);
    runtime::KeyEntryInsert(rt, 2, s.SlotKey, s.SlotRecordPos);
    EXPECT_EQ(rt.StatusWord, 0) << runtime::LastFileProblem(rt);
    return s.SlotRecordPos;
  }
  // Items ITEM01 ... ITEMnn with descriptions "Item nn" and "Bin nn".
  void AddItems(int slot, int count) {
    for (int i = 1; i <= count; ++i) {
      char key[16];
      std::snprintf(key, sizeof key, "ITEM%02d", i);
      Add(slot, Record(key, "Item " + std::to_string(i), "Bin " + std::to_string(i)));
    }
  }

  // The usual arguments: the key part is the record's key (1, 8), the first
  // description shown, the result part the whole key, 12 a page.
  static SkLookupArguments Arguments(const std::string& start) {
    SkLookupArguments a;
    a.start_text = start;
    a.key_part_start = 1;
    a.key_part_length = kKeyLength;
    a.first_description_start = 9;
    a.first_description_length = 20;
    a.result_start = 1;
    a.result_length = kKeyLength;
    return a;
  }
  static constexpr const char* kSpec = "{    }01Y000210210136001@@< Select Item >";

  // Runs `list` over `slot` with `keys` typed and `spec` as the pop-up
  // spec; the console is shut down after.
  void Run(const std::string& keys, int slot, const std::function<void()>& list, const std::string& spec = kSpec) {
    Start(keys);
    rt.Files.FileSlot = static_cast<std::int16_t>(slot);
    rt.MenuLines[0] = spec;
    rt.InputKeyCode = 0;
    list();
    console::shutdown();
  }
  const runtime::FileSlotEntry& Slot(int slot) const { return rt.Files.slots[slot]; }
};

}  // namespace shared::testing

#endif  // HTA_SHARED_KEYED_LIST_TEST_UTIL_H_
