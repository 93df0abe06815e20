// The installation a program runs in: where the programs, the system files
// and the company data are, and which terminal this session is.
//
// The launcher (hta) reads its settings file (doc/settings.md), fills in the
// defaults and writes the result, every directory absolute, into the session
// directory as SETTINGS. Every program of the session reads that file at
// start-up (LoadSessionInstallation), so all of them resolve DOS names through
// the same path map and agree on the terminal id; nothing is guessed twice.
//
// A caller may assume: a loaded Installation has a usable path map (its
// directories absolute, the system directory on a drive) and a terminal id
// of exactly two characters.

#ifndef HTA_RUNTIME_INSTALLATION_H_
#define HTA_RUNTIME_INSTALLATION_H_

#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/console/key_decoder.h"
#include "platform/dos/path_map.h"

namespace runtime {

struct RunTimeShareBlock;
struct SessionPaths;

// The file of resolved settings in the session directory.
inline constexpr std::string_view kSessionSettingsFile = "SETTINGS";

struct Installation {
  bool loaded = false;
  dos::DosPathMap path_map;     // program, system and data directories, drives
  std::string terminal_id = "01";  // two characters: with the module, the printer assignments' key
  bool multi_user = true;          // "M" in the hand-over block: record locks are taken
  console::PrefixKeys prefix_keys;  // the terminal's prefix keys (doc/console.md)
  std::string settings_file;       // where the settings came from (for messages); may be empty
  // The modes of what the suite creates (doc/settings.md): by default an
  // installation shared by one group.
  mode_t file_mode = 0660;
  mode_t directory_mode = 02770;
};

struct InstallationResult {
  bool ok = false;
  Installation installation;
  std::string error;  // names the file and line when !ok
};

// Parses settings text: the path map's keys (doc/dos-names.md) plus
// "terminal" (one or two letters or digits; "1" is "01"), "multi_user"
// (yes/no), "file_mode" / "directory_mode" (octal), and the prefix keys
// "shift_prefix", "ctrl_prefix", "alt_prefix" and "function_prefix" ("^A",
// four different keys). Relative directories are taken from base_dir; a missing
// system_dir and data_dir default to base_dir. Any other key is an error.
// REQUIRES: base_dir is absolute.
InstallationResult ParseInstallation(std::string_view text, std::string_view base_dir);

// The resolved settings as text that ParseInstallation reads back to the
// same installation (every directory absolute, every key written).
std::string InstallationText(const Installation& installation);

// Reads <session>/SETTINGS into rt.installation and gives the console its
// prefix keys. False, with the reason in
// *error, when there is no session or the file is missing or bad; the
// installation then stays not loaded and the file services refuse to work.
// On success the process's file creation (platform/dos/safe_files.h) is
// confined to the installation's directories and the session directory,
// with the installation's modes.
bool LoadSessionInstallation(RunTimeShareBlock& rt, std::string* error);

// Confines the process's file creation to the installation's directories
// (and `extra_root`, when not empty) with its modes.
void ApplyCreationPolicy(const Installation& installation, const std::string& extra_root);

}  // namespace runtime

#endif  // HTA_RUNTIME_INSTALLATION_H_
