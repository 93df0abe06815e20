// The path map: DOS names as the programs build them, turned into Linux paths.
//
// Programs name files the DOS way: "C:\AP\AP01VEND.D03", "COMP.D@@",
// "..\QUERIES\SALES.QRY", any letter case, '\' or '/'. The map gives each
// drive letter a configured directory, keeps a current directory per drive and
// a current drive (the one holding the system directory, which is the
// programs' current directory), and resolves names against them:
//
//  - "X:\a\b" is rooted on drive X, "\a\b" on the current drive, "a\b" and
//    "X:a\b" are relative to the current directory of the drive.
//  - A name that begins with '/' (and has no drive) is a Linux path; it is
//    accepted only inside the configured directories.
//  - Existing files and directories are found whatever their letter case (an
//    exact match is preferred; among several others the first in byte order
//    is taken). A name about to be created keeps the spelling the program
//    built, unless a file of that name in another case exists: then that file
//    is the one meant, as on DOS.
//  - Trailing blanks end a name (DOS names never end in a blank); "." parts
//    are dropped and ".." steps up.
//
// A caller may assume: a resolved path is absolute, lexically normal and lies
// inside one of the configured directories (roots). A name that leaves them,
// through ".." above a drive's directory or as a Linux path outside every
// root, is refused with DOS error 5 and a message saying so; nothing on disk
// is touched while resolving. Symbolic links inside a root are followed as
// the administrator made them.

#ifndef PLATFORM_DOS_PATH_MAP_H_
#define PLATFORM_DOS_PATH_MAP_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_settings.h"

namespace dos {

struct DosPathMap {
  DosSettings settings;            // as given, with the defaults filled in
  std::vector<std::string> roots;  // every directory a name may resolve into
  char current_drive = 'C';
  // Per drive: the current directory below the drive's own directory, as the
  // on-disk names joined by '\' ("" is the drive's top).
  std::map<char, std::string> current_dir;
};

struct PathMapResult {
  bool ok = false;
  DosPathMap map;
  std::string error;
};

// Fills in the defaults (system_dir and data_dir stand for each other when
// one is missing; no drive map means drive C is data_dir) and checks that the
// directories are absolute and that the system directory lies on a drive.
PathMapResult MakeDosPathMap(const DosSettings& settings);

enum class PathUse {
  kExisting,   // a file or directory that must exist
  kCreate,     // a file that may not exist yet; its directory must
  kDirectory,  // an existing directory
};

struct ResolvedPath {
  int dos_error = 0;    // 0, or 2, 3, 5 (outside the roots, bad name), 15 (no such drive)
  std::string path;     // the Linux path when dos_error is 0
  std::string message;  // what went wrong, naming the DOS name, when it is not
  bool ok() const { return dos_error == 0; }
};

ResolvedPath ResolveDosPath(const DosPathMap& map, std::string_view name,
                            PathUse use);

// Changes the current directory of the name's drive (of the current drive
// when it has none); the current drive stays. Returns 0 or the DOS error,
// with a message.
int ChangeDosDirectory(DosPathMap& map, std::string_view dos_dir,
                       std::string* message);

// The current directory of a drive as DOS reports it: no drive, no leading
// '\' ("HTA\QUERIES", "" for the top). "" for a drive that is not mapped.
std::string DosCurrentDirectory(const DosPathMap& map, char drive);

// True when a lexically normal absolute path is one of the roots or below one.
bool IsInsideRoots(const DosPathMap& map, std::string_view linux_path);

// The printer a DOS device name stands for: "LPT1" to "LPT9" give 1 to 9,
// "PRN" gives 1 (any case, an optional ':' or extension, any directory in
// front, as DOS recognised devices everywhere); 0 for any other name.
int DosPrinterDeviceNumber(std::string_view name);

// The entry of `directory` whose name equals `name` ignoring ASCII letter
// case: the exact spelling when present, else the first such entry in byte
// order. Returns false when there is none.
bool FindEntryIgnoringCase(const std::string& directory, std::string_view name,
                           std::string* on_disk_name);

}  // namespace dos

#endif  // PLATFORM_DOS_PATH_MAP_H_
