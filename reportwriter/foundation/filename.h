// File names of the report writer: finding a shipped file, cutting and
// joining path names, unique work-file names, and checking a name the user
// typed for a new file.
//
// What a caller may rely on:
// - open_on_path never reads the PATH variable: after the current directory
//   it tries the layer's search_directories (the program and system
//   directories), so a file planted along a user's PATH is never picked up.
// - Unique work files are created atomically (O_EXCL, in upper-case 8.3
//   form) in the directory of the given name and kept for the run: the name
//   make_unique_file_name leaves names an existing empty file that no other
//   program or session can take in the meantime, and create_unique_file keeps
//   the very descriptor it created. Both names are listed in the layer's
//   work_files; deleting them is shutdown's job.
// - Names go through the path map, so a name outside the configured
//   directories is refused like a missing directory.

#ifndef REPORTWRITER_FOUNDATION_FILENAME_H_
#define REPORTWRITER_FOUNDATION_FILENAME_H_

#include <string>
#include <string_view>

#include "reportwriter/foundation/dosfile.h"

// The handle, or -16 when the file is found nowhere.
int open_on_path(dos_file_layer& dos, std::string_view name, int mode);

// The file-name part: after the last "\", else after the last "/", else
// after the first ":", else the whole path.
std::string_view path_file_name(std::string_view path);

// name := its drive prefix (an upper-case letter and ":"), directory, a "\"
// unless directory ends in "\", "/" or ":", and the rest of name.
void join_directory_to_name(std::string& name, std::string_view directory);

// Replaces the file-name part of path by a new unique name in the same
// directory (".\" when path has none), and creates that file empty.
// 0, or -1 with DOS error set when no file can be made there (path unchanged).
int make_unique_file_name(dos_file_layer& dos, std::string& path);

// The same, and the new file is opened for reading and writing. The handle,
// or -1.
int create_unique_file(dos_file_layer& dos, std::string& path);

// 1 usable (after the default extension is added when it fits in size, and
// blanks are turned into "-"), -1 not usable, -17 exists. A usable name has
// been created and deleted again as a test. default_extension includes its
// "." and may be null.
int check_new_file_name(dos_file_layer& dos, std::string& name,
                        const char* default_extension, int size);

#endif  // REPORTWRITER_FOUNDATION_FILENAME_H_
