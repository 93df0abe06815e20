// The payment cycle's multi-file writers killed at their writes, from the
// main menu on the demo company, and run again (writer_kill.h).

#include "tests/apkill/writer_kill.h"
#include "tests/apupdate/cycle_fixture.h"
#include "tests/support/ap_demo.h"

namespace apkill_test {
namespace {

using suite_test::ToAPTask;

constexpr int kUpdateChecks = 11;

class WriterKillTest : public apupdate_test::CycleTest {
 protected:
  void SetUp() override {
    CycleTest::SetUp();
    suite_test::InstallAPPrograms(root_);
  }
};

TEST_F(WriterKillTest, CheckUpdateKilledAtAnyWriteAndRunAgainEndsInTheFilesOfOneUpdate) {
  OpenSet();
  SelectAndPrint();
  runtime::CloseFiles(rt);
  const std::string update = ToAPTask(kUpdateChecks) + "Y{Enter}";
  ExpectRepeatable(root_, "CO01", update, update, 24);
}

}  // namespace
}  // namespace apkill_test
