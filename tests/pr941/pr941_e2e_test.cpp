#include <filesystem>
#include <iostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/ap_demo.h"
#include "tests/support/golden.h"
#include "tests/support/hta_session.h"

namespace {

namespace fs = std::filesystem;

std::string To941(const std::string& report_name) {
  return "{Enter}{C-End}03/15/26{Enter}{Down}{Down}{Down}{Enter}9D{Enter}" + report_name + "{Enter}";
}

class PR941E2E : public suite_test::APDemoTest {
 protected:
  void SetUp() override {
    APDemoTest::SetUp();
    if (HasFatalFailure()) return;
    fs::remove(dir_ / "bin/PRSUMS1.RTM");
    fs::create_symlink(fs::path(SUITE_BIN_DIR) / "PRSUMS1.RTM", dir_ / "bin/PRSUMS1.RTM");
  }
  fs::path PRData() const { return dir_ / "CO01/PR"; }
};

TEST_F(PR941E2E, Explore2) {
  const char* k = std::getenv("KEYS");
  Hta(To941("A941") + (k ? k : ""));
  std::cout << FirstWait("PRSUMS1.RTM") << "\n---\n" << stderr_ << "\n";
}

TEST_F(PR941E2E, Explore) {
  Hta(To941("A941") + "{Enter}1{Enter}{Enter}{Enter}{Enter}2{Enter}{Enter}{Enter}4{Enter}{Enter}{Enter}3{Enter}{Enter}5.4{Enter}{Enter}");
  std::cout << snapshots_ << "\n---\n" << stderr_ << "\n";
  for (const auto& e : fs::directory_iterator(PRData())) std::cout << e.path() << "\n";
  std::cout << suite_test::ReadWholeFile(PRData() / "PRA941.$01");
}

}  // namespace
