// The run-time's own record of what is open behind a program's file table:
// the keyed and plain files behind the slots' handles, and the language's
// numbered files (the print file #1 ...). Internal to the file services
// (file_table.cpp, file_services.cpp); programs see only handles.

#ifndef HTA_RUNTIME_OPEN_FILE_SET_H_
#define HTA_RUNTIME_OPEN_FILE_SET_H_

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "platform/dos/path_map.h"
#include "platform/keyfile/keyfile.h"
#include "runtime/plain_file.h"

namespace runtime {

struct RunTimeShareBlock;

struct OpenSlotFile {
  keyfile::File* keyed = nullptr;  // a keyed file, or
  PlainFile plain;                 // a plain one
  std::string dos_name;
};

struct NumberedFileEntry {
  std::FILE* stream = nullptr;
  char mode = 'I';
  std::string path;
};

struct OpenFileSet {
  OpenFileSet() = default;
  OpenFileSet(const OpenFileSet&) = delete;
  OpenFileSet& operator=(const OpenFileSet&) = delete;
  ~OpenFileSet();

  std::map<std::int32_t, OpenSlotFile> by_handle;
  std::int32_t next_handle = 1;  // never reused within a program
  std::map<int, NumberedFileEntry> numbered;
  std::string last_problem;
};

// The table's set, made on first use.
OpenFileSet& FilesOf(RunTimeShareBlock& rt);

void CloseSlotFile(OpenSlotFile& file);

// Resolves a DOS name through the installation's path map. On failure the
// reason is kept as the last problem and the DOS error returned (2 when no
// installation is loaded).
dos::ResolvedPath ResolveName(RunTimeShareBlock& rt, std::string_view dos_name, dos::PathUse use);

// Keeps `problem` as the last file problem; returns `status`.
std::int16_t NoteProblem(RunTimeShareBlock& rt, std::int16_t status, std::string problem);

}  // namespace runtime

#endif  // HTA_RUNTIME_OPEN_FILE_SET_H_
