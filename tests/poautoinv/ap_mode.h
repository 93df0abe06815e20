// PODUTY2.RTM's invoice entry in A/P mode, reached only through a hand-over
// block of a module other than PO: the block and the automatic-invoice run
// the A/P-mode tests type.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/hta_session.h"
#include "tests/support/keyed_record.h"
#include "tests/support/po_direct.h"

namespace poautoinv_test {

// No control report, then the options: no beginning balances, automatic
// invoices from the run date (03/15/26), the default invoice date, Accept;
// F10 at the vendor ID runs them.
inline const std::string kAutoRun = "{Esc}{Enter}Y{Enter}{Enter}{Enter}{Enter}{F10}";

// An invoice typed for ACME01 at its invoice number: K-1, 200.00 with a
// 4.00 discount, A/P code 1, pre-paid from cash account 1 by check 777,
// 120.00 to 610000 and the rest to 620000, distributed to job cost as
// 150.00 to job 100001 phase 01 cost 100 and 50.00 to job 100007 phase 02
// (no cost codes), accepted; the session stands at the next invoice number.
inline const std::string kJobCostInvoice =
    "K-1{Enter}{Enter}200{Enter}{Enter}{Enter}4{Enter}{Enter}1{Enter}{Enter}Y{Enter}1{Enter}"
    "777{Enter}610000{Enter}120{Enter}620000{Enter}{Enter}{F10}Y{Enter}"
    "Y{Enter}{Enter}100001{Enter}01{Enter}100{Enter}150{Enter}100007{Enter}02{Enter}{Enter}{Enter}{Enter}";

// A PO program's hand-over block with module prefix AP.
inline std::string UnderModuleAP(std::string block) {
  block.replace(11, 2, "AP");
  return block;
}

// The A/P-mode tests' start of PODUTY2.RTM and their look into the A/P files
// of company 01.
class APModeTest : public suite_test::PODirectTest {
 protected:
  std::vector<std::string> AlsoReal() const override { return {"PODUTY1.RTM", "PODUTY2.RTM"}; }

  // Invoice entry (group 02, task 04) under module AP.
  static std::string APBlock() { return UnderModuleAP(POBlockFor("0204")); }
  int RunAP(const std::string& keys) { return RunPOProgram("PODUTY2.RTM", APBlock(), keys); }

  std::filesystem::path AP(const std::string& base) const { return dir_ / "CO01/AP" / ("AP01" + base + ".D01"); }
  std::vector<std::pair<std::string, std::string>> Keyed(const std::string& base, int key = 1) {
    return suite_test::Records(AP(base), key);
  }
  std::string Record(const std::string& base, const std::string& key) {
    for (const auto& [k, r] : Keyed(base)) {
      if (k == key) return r;
    }
    return {};
  }
  bool Shown(const std::string& words) const {
    return suite_test::ScreenWords(snapshots_).find(words) != std::string::npos;
  }
};

}  // namespace poautoinv_test
