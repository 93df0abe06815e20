// PODUTY2.RTM's invoice entry in A/P mode, reached only through a hand-over
// block of a module other than PO: the block and the automatic-invoice run
// the A/P-mode tests type.
#pragma once

#include <string>


namespace poautoinv_test {

// No control report, then the options: no beginning balances, automatic
// invoices from the run date (03/15/26), the default invoice date, Accept;
// F10 at the vendor ID runs them.
inline const std::string kAutoRun = "{Esc}{Enter}Y{Enter}{Enter}{Enter}{Enter}{F10}";

// A PO program's hand-over block with module prefix AP.
inline std::string UnderModuleAP(std::string block) {
  block.replace(11, 2, "AP");
  return block;
}

}  // namespace poautoinv_test
