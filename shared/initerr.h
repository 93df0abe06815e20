// The module start-up block and the start-up routine every application
// module shares.
//
// Every module of the accounts payable and purchase-order invoicing programs
// begins the same way: the lowest and highest key characters, the key-code
// table, the shared strings (the 128-blank hand-over block, the not-found and
// in-use texts, the four prompt tails, the standard key bar shown), the
// revision stamp, and the error trap. The trap itself is the catch in the
// program's driver loop (error_trap.h): it stores the error number in
// StatusWord, clears the error state and shows the module's menu, so there is
// nothing to install here beyond what the block sets.

#ifndef HTA_SHARED_INITERR_H_
#define HTA_SHARED_INITERR_H_

#include <string>
#include <string_view>

namespace runtime {
struct RunTimeShareBlock;
}

namespace shared {

// The start-up routine's own version literal.
inline constexpr std::string_view kInitErrRevision = "$Revision:   1.14  $, $Workfile:   initerr.bas  $";

// The characters with codes 0 and 255: the lowest and the highest possible
// key, for keyed searches and pick lists from the start or to the end.
inline const std::string kLowKey(1, '\0');
inline const std::string kHighKey(1, '\xFF');

// What each module keeps of the start-up block.
struct ModuleKeys {
  std::string LowKey;
  std::string HighKey;
};

// The start-up routine: stamps the module's revision. It has no other
// effect; every main module calls it once, after the shared strings are set.
void StampRevision();

// The start-up block, in its order: low and high key, KeyCodeTable, the
// shared strings and the standard key bar (CommonStrings, message_box.h;
// StatusWord := 0 from SetKeyBar), then StampRevision. The key bar is drawn
// when the console is started.
void ModuleStartUp(runtime::RunTimeShareBlock& rt, ModuleKeys& keys);

}  // namespace shared

#endif  // HTA_SHARED_INITERR_H_
