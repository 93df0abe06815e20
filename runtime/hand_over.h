// The hand-over block: the 128 bytes one program passes to the next.
//
// Every program sets its block to 128 blanks, reads the session's block at
// start-up, cuts its fields by position, and writes the block back before it
// starts another program. Fields are text cut by 1-based position and length;
// semaphore handles are 2-byte integers, low byte first, so the block is
// binary: any byte, 0 included, may stand anywhere, and positions no program
// uses pass through untouched.
//
// The block lives in one file of the terminal session (doc/handover.md):
// <session directory>/HANDOVER.BLK, exactly 128 bytes. A write replaces the
// file whole (temporary file, fsync, rename), so a reader sees the old block
// or the new one, never a mixture; a read refuses a file of any other length.

#ifndef HTA_RUNTIME_HAND_OVER_H_
#define HTA_RUNTIME_HAND_OVER_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace runtime {

struct RunTimeShareBlock;
struct SessionPaths;

inline constexpr int kHandOverBlockSize = 128;

// The file name of the block in the session directory.
inline constexpr std::string_view kHandOverFileName = "HANDOVER.BLK";

struct HandOverBlock {
  HandOverBlock() { bytes.fill(' '); }
  std::array<char, kHandOverBlockSize> bytes;

  bool operator==(const HandOverBlock&) const = default;
};

// A field of the block: 1-based position and length.
struct HandOverField {
  int position;
  int length;
};

// The fields every program shares. Positions 59-60, 91-93, 98-103 and
// 122-127 are not used and pass through unchanged.
namespace handover {
inline constexpr HandOverField kMenuLevel{1, 1};  // "0" on every hand-back to MENU.RTM
inline constexpr HandOverField kRunDate{2, 8};    // "MM/DD/YY"
inline constexpr HandOverField kCompanyCode{10, 2};
inline constexpr HandOverField kModulePrefix{12, 2};      // AP, AR, SI, PO, PR, FA, JC, UT ...
inline constexpr HandOverField kProgramGroup{14, 2};      // two digits
inline constexpr HandOverField kTaskNumber{16, 2};        // two digits
inline constexpr HandOverField kGroupAndTask{14, 4};      // written as one field before a chain
inline constexpr HandOverField kMenuReturnFlag{18, 1};    // "N": show the module menu after a task
inline constexpr HandOverField kEntryTitle{19, 36};       // the chosen menu entry, centred
inline constexpr HandOverField kShortEntryTitle{19, 30};  // what the PO and utilities programs read
inline constexpr HandOverField kRunTimeFlag{55, 1};
inline constexpr HandOverField kShortRunTimeFlag{49, 1};  // where the PO and utilities programs read it
inline constexpr HandOverField kTerminalId{56, 2};
inline constexpr HandOverField kMultiUserFlag{58, 1};  // "M": multi-user installation
inline constexpr HandOverField kDataPath{61, 30};
inline constexpr HandOverField kImportFlag{128, 1};  // "1": offer the import entry

// Positions of the 2-byte semaphore handles.
inline constexpr int kSystemSemaphoreHandle = 94;  // SYSTEM.SEM
inline constexpr int kConsolidationHandle = 96;    // GLCONS.SEM
// Module k (1 GL, 2 AP, 3 AR, 4 SI, 5 IN, 6 PR, 7 FA, 8 JC, 9 PO) keeps its
// handle at 102 + 2k: GL 104 ... PO 120.
// REQUIRES: 1 <= module_index <= 9, else run-time error 5.
int ModuleHandlePosition(int module_index);
}  // namespace handover

// The text of a field. REQUIRES: the field lies inside the block (else
// run-time error 5, as a cut outside a text is in the language).
std::string HandOverCut(const HandOverBlock& block, HandOverField field);

// Replaces a field: `text` is cut to the field's length or padded with
// blanks, so no earlier characters stay behind. Same REQUIRES.
void HandOverPut(HandOverBlock& block, HandOverField field, std::string_view text);

// The 2-byte integer at `position` and `position` + 1, low byte first.
// REQUIRES: 1 <= position <= 127 (else run-time error 5).
std::int16_t HandOverHandle(const HandOverBlock& block, int position);
void HandOverPutHandle(HandOverBlock& block, int position, std::int16_t handle);

// Outcome of reading or writing the session's block.
enum class HandOverStatus {
  kOk,
  kNoSession,    // no session directory: the program was not started through hta
  kMissing,      // no block written yet in this session
  kWrongLength,  // the file does not hold exactly 128 bytes
  kIoError,      // the file could not be read or written
};

struct HandOverResult {
  HandOverStatus status = HandOverStatus::kOk;
  std::string message;  // what went wrong, in words the user can act on; empty when ok
  bool ok() const { return status == HandOverStatus::kOk; }
};

// The full path of the session's block, or empty without a session.
std::string HandOverFilePath(const SessionPaths& session);

// Reads the session's block into `block`. On any failure `block` is left as it
// was (the programs have set it to blanks) and the result says why.
HandOverResult ReadHandOverFile(const SessionPaths& session, HandOverBlock& block);

// Replaces the session's block with `block`, atomically and durably.
HandOverResult WriteHandOverFile(const SessionPaths& session, const HandOverBlock& block);

// The run-time routines the programs call: the same on rt.HandOver, with
// StatusWord 0 on success, 53 when there is no session or no block yet, 62
// for a block of the wrong length and 57 for a read or write failure.
HandOverResult ReadHandOverBlock(RunTimeShareBlock& rt);
HandOverResult WriteHandOverBlock(RunTimeShareBlock& rt);

// The same for the modules that pass a claim on in the block (module
// exclusion): a block they cannot read or write is a run-time error
// (RaiseError with the StatusWord the failure set), never a silent loss.
void ReadHandOverBlockOrRaise(RunTimeShareBlock& rt);
void WriteHandOverBlockOrRaise(RunTimeShareBlock& rt);

}  // namespace runtime

#endif  // HTA_RUNTIME_HAND_OVER_H_
