// PRMAGMNU: the magnetic-media task of the payroll reports program. Its menu
// starts the federal W-2 writer or one of the thirteen state writers, and it
// holds the two output-file services every writer uses: one 128-character
// record written at a record number of the output file (file slot 5), and
// the test whether a file exists.
//
// A state writer that is not in this system yet says so in a box and the
// state menu is shown again.

#ifndef HTA_PAYROLL_PRMAGMNU_H_
#define HTA_PAYROLL_PRMAGMNU_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace payroll {

struct PRState;

// The output file's slot.
inline constexpr int kMediaSlot = 5;
// WriteMediaRecord's outcome when the diskette has no room.
inline constexpr std::int16_t kMediaDiskFull = 126;

// One choice of the state menu: its item, the writer it starts and the two
// texts the writer receives (empty where it takes none).
struct StateMediaChoice {
  std::string_view item;
  std::string_view writer;
  std::string_view state_code;
  std::string_view file_name;
};
std::span<const StateMediaChoice> StateMediaChoices();

// The menu specs of the two menus.
inline constexpr std::string_view kMediaMenuSpec = "{  0*0}01Y01021062509560102FS<< MAGNETIC MEDIA OPTIONS >";
inline constexpr std::string_view kStateMenuSpec = "{  0*0}01Y01021042618560113123456789IMCW<< Select State >";

// The task-3 module entry.
void MagneticMediaMenu(PRState& pr);

// The state menu.
void SelectStateMedia(PRState& pr);

// Writes the first 128 characters of `record` (blank-filled) as record
// `number` of file slot 5. Returns StatusWord: 0 written, 126 the disk is
// full, anything else a file error.
std::int16_t WriteMediaRecord(PRState& pr, const std::string& record, std::int32_t number);

// FileExists of `name`: 0 the file exists, 2 it does not, 3 the drive or
// path cannot be reached.
std::int16_t MediaFileExists(PRState& pr, std::string_view name);

}  // namespace payroll

#endif  // HTA_PAYROLL_PRMAGMNU_H_
