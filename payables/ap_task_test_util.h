// A fixture for the tests of the AP period-end tasks: the AP file set of
// generation 01 opened in its slots (shared::testing::ApFilesTest), the
// program's values of company 01 (data path C:\AP\, period 03), a session
// with its hand-over block, the semaphore service in a directory of the
// test, the company record in COMP.D@@ and the options record.

#ifndef HTA_PAYABLES_AP_TASK_TEST_UTIL_H_
#define HTA_PAYABLES_AP_TASK_TEST_UTIL_H_

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "payables/apcommon.h"
#include "platform/keyfile/catalogue.h"
#include "platform/keyfile/keyfile.h"
#include "runtime/file_table.h"
#include "runtime/hand_over.h"
#include "runtime/value_codec.h"
#include "shared/ap_field_numbers.h"
#include "shared/ap_files_test_util.h"
#include "shared/aplib_fields.h"
#include "shared/aplib_writers.h"

namespace payables::testing {

using shared::testing::Pad;

class APTaskTest : public shared::testing::ApFilesTest {
 protected:
  void SetUp() override {
    ApFilesTest::SetUp();
    namespace fs = std::filesystem;
    fs::create_directories(dir_ / "session");
    rt.session.session_dir = dir_ / "session";
    rt.session.program_dir = dir_ / "bin";
    setenv("HTA_SEM_DIR", (dir_ / "sem").c_str(), 1);
    unsetenv("HTA_SEM_ABSENT");
    runtime::HandOverPut(rt.HandOver, runtime::handover::kCompanyCode, "01");
    runtime::HandOverPut(rt.HandOver, runtime::handover::kModulePrefix, "AP");
    runtime::HandOverPut(rt.HandOver, runtime::handover::kRunDate, "03/15/26");
    ASSERT_TRUE(runtime::WriteHandOverBlock(rt).ok());

    ap = std::make_unique<APState>(rt);
    ap->fields = table;
    ap->CompanyCode = "01";
    ap->ModulePrefix = "AP";
    ap->APDataPath = "C:\\AP\\";
    ap->ModulePaths[kAPModule - 1] = ap->APDataPath;
    ap->GenerationCode = "01";
    ap->CurrentPeriod = "03";
    ap->RunDate = "03/15/26";
    ap->APUsesGL = "Y";

    // The options record and the company record.
    std::string options;
    shared::InitRecord(table, 2, options);
    shared::SetField(table, 2, 1, "AP", options);
    shared::SetField(table, 2, shared::opt::kKeepHistory, "N", options);
    shared::SetField(table, 2, shared::opt::kGeneration, "01", options);
    shared::SetField(table, 2, shared::opt::kPeriod, "03", options);
    shared::SetField(table, 2, shared::opt::kUsesGL, "Y", options);
    Add(2, "AP", options);
    runtime::CloseFiles(rt);
    ASSERT_EQ(keyfile::CreateFromCatalogue(dir_ / "SYS/COMP.D@@"), keyfile::Status::kDone);
    std::string company(kCompanyRecordLength, ' ');
    company.replace(0, 2, "01");
    company.replace(129 + 30, 30, Pad("C:\\AP\\", 30));
    keyfile::File* f = nullptr;
    ASSERT_EQ(keyfile::Open(dir_ / "SYS/COMP.D@@", keyfile::OpenOptions{}, &f), keyfile::Status::kDone);
    std::uint32_t pos = 0;
    ASSERT_EQ(keyfile::AddRecord(f, company, 1, "01", &pos), keyfile::Status::kDone);
    keyfile::Close(f);
    ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0) << runtime::LastFileProblem(rt);
  }
  void TearDown() override {
    unsetenv("HTA_SEM_DIR");
    ApFilesTest::TearDown();
  }

  // Every record of `data_name` (a DOS name under C:\) in key-1 order, read
  // through a slot of its own after the table is closed.
  std::vector<std::string> Records(const std::string& dos_name) {
    runtime::CloseFiles(rt);
    runtime::RunTimeShareBlock other;
    other.installation = rt.installation;
    other.Files.slots[1].SlotFileName = dos_name;
    other.Files.slots[1].SlotOpenMode = runtime::open_mode::kKeyed;
    std::vector<std::string> out;
    if (runtime::OpenNamedFile(other).status != 0) return out;
    other.Files.FileSlot = 1;
    other.Files.slots[1].SlotKeyNumber = 1;
    other.Files.IsamOpCode = 0;
    runtime::IsamOperation(other);
    while (other.StatusWord == 0 || other.StatusWord == runtime::kKeyChanged) {
      runtime::RecordRead(other);
      out.push_back(other.Files.slots[1].SlotRecord);
      other.Files.IsamOpCode = 2;
      runtime::IsamOperation(other);
    }
    runtime::CloseFiles(other);
    return out;
  }

  std::filesystem::path Path(const std::string& relative) const { return dir_ / relative; }

  std::unique_ptr<APState> ap;
};

}  // namespace payables::testing

#endif  // HTA_PAYABLES_AP_TASK_TEST_UTIL_H_
