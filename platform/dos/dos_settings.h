// Where the suite's DOS names point: the program, system and data directories
// and the drive map.
//
// The launcher fills a DosSettings (from its settings file, or by hand in
// tests) and hands it to the path map. The text form is documented in
// doc/dos-names.md:
//
//   program_dir = /opt/hta/bin
//   system_dir  = /srv/hta
//   data_dir    = /srv/hta
//   drive.C     = /srv/hta
//   drive.D     = /mnt/archive
//
// A caller may assume: a loaded DosSettings holds absolute, lexically normal
// directories (no trailing '/', no "." or ".." components) and drive letters
// in upper case; relative directories in a file are taken from the file's own
// directory. Keys that are not the path map's are left for other readers and
// listed in ignored_keys.

#ifndef PLATFORM_DOS_DOS_SETTINGS_H_
#define PLATFORM_DOS_DOS_SETTINGS_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/settings_text.h"

namespace dos {

struct DosSettings {
  std::string program_dir;  // the executables; also searched for the shipped text files
  std::string system_dir;   // COMP.D@@, MODPTR.D@@ ...; the programs' current directory
  std::string data_dir;     // company data (drive C when no drive map is given)
  std::map<char, std::string> drives;  // 'A'-'Z' to a directory
};

struct DosSettingsResult {
  bool ok = false;
  DosSettings settings;
  std::string error;
  std::vector<std::string> ignored_keys;
};

// REQUIRES: base_dir is absolute (the directory relative values are taken from).
DosSettingsResult DosSettingsFromText(const SettingsText& text,
                                      std::string_view base_dir);

// Reads and parses a settings file.
DosSettingsResult LoadDosSettings(const std::string& path);

// "/a/./b//c/../d/" -> "/a/b/d". ".." above "/" stays at "/".
// REQUIRES: path is absolute.
std::string LexicallyNormal(std::string_view path);

}  // namespace dos

#endif  // PLATFORM_DOS_DOS_SETTINGS_H_
