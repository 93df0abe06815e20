// The data files of an A/P generation, in the order every A/P file set
// opens them (slots 3-10 of the A/P and PO invoicing sets): the base name
// after "AP" + generation code, and the title shown in messages before the
// company code.

#ifndef HTA_SHARED_AP_DATA_FILES_H_
#define HTA_SHARED_AP_DATA_FILES_H_

namespace shared {

struct APDataFile {
  const char* base;
  const char* title;
};

inline constexpr APDataFile kAPDataFiles[] = {
    {"VEND.D", "Accounts Payable Vendor File For "},
    {"ADDR.D", "Accounts Payable Vendor Alt. Address File For "},
    {"AUTO.D", "Accounts Payable Auto Invoice File For "},
    {"INV.D", "Accounts Payable Invoice File For "},
    {"DTL.D", "Accounts Payable Invoice Detail File For "},
    {"JOBC.D", "Accounts Payable Job Cost Transfer File For "},
    {"CHKS.D", "Accounts Payable Temporary Check File For "},
    {"TGLT.D", "Accounts Payable G/L Transfer File For "},
};

}  // namespace shared

#endif  // HTA_SHARED_AP_DATA_FILES_H_
