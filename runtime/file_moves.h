// Whole-file services of the file table: copying and renaming a file,
// testing and making a directory, and rebuilding a keyed file's index from
// its data. The accounts payable period end and journal tasks move whole
// files with them.
//
// Names are DOS names resolved through the installation's path map, as
// every file service resolves them: a name that leaves the configured
// directories (".." above a drive, a Linux path outside every root) is
// refused and nothing on disk is touched. Each service returns its status
// and leaves it in StatusWord: 0 done, 2 not found (or refused by the map),
// 3 path not found, 5 in use or access refused, 57 the copy or rename failed.

#ifndef HTA_RUNTIME_FILE_MOVES_H_
#define HTA_RUNTIME_FILE_MOVES_H_

#include <cstdint>
#include <string_view>

namespace runtime {

struct RunTimeShareBlock;

// Copies the file `from` to `to`, replacing `to`. The copy is written beside
// its target under a temporary name, flushed and renamed into place, so an
// interrupted copy never leaves a half-written `to` behind.
std::int16_t FileCopy(RunTimeShareBlock& rt, std::string_view from, std::string_view to);

// Renames `from` to `to` (replacing `to`) in one step.
std::int16_t FileRename(RunTimeShareBlock& rt, std::string_view from, std::string_view to);

// 0 when `name` is an existing directory the programs may use; 2 when the
// name cannot be a directory of the installation (refused by the map, bad
// name); 3 when it could be but does not exist.
std::int16_t DirectoryTest(RunTimeShareBlock& rt, std::string_view name);

// Makes the directory `name` (its parent must exist). 0 made, 5 refused
// (outside the installation or by the system), 3 no parent.
std::int16_t DirectoryCreate(RunTimeShareBlock& rt, std::string_view name);

// The copy under the name the utilities call it by: status := FileCopy's
// (0 copied, above 0 failed).
void CopyFileByName(RunTimeShareBlock& rt, std::string_view source, std::string_view destination,
                    std::int16_t& status);

// KILL: deletes the files `name` names; its last part may hold the DOS
// wildcards "?" and "*" ("C:\PR\PRCOMP.?01" deletes PRCOMP.D01 and
// PRCOMP.K01). Only files of the configured directories are reached: a
// name the path map refuses deletes nothing. Directories are never deleted,
// nor a file another program has open: then none of the pattern's files is.
// 0 done, 53 no file matched, 5 a file in use or that could not be deleted,
// else the path map's refusal (2, 3, 5, 15).
std::int16_t KillFile(RunTimeShareBlock& rt, std::string_view name);

// Lists the data and key files of a module in `data_path` into the text
// file `list_file` (replaced; one name a line, in name order), as the
// recovery lists them before it rebuilds: `module_spec` is the module code
// + "/" + company + "," + generation ("AP/03,01"; two blanks for a module
// without generations), and the files listed are code + generation + any
// name + ".D" or ".K" + company. status: 0 listed, 10 no such file, 5 a
// spec of another form or a list file that cannot be written, else the path
// map's refusal of the data path.
void ListDataFiles(RunTimeShareBlock& rt, std::string_view data_path, std::string_view list_file,
                   std::string_view module_spec, std::int16_t& status);

// Derives the index of the keyed data file `data_name` from its records,
// replacing any index there is. 0 done, 2 no data file, 5 in use, else the
// engine's status.
std::int16_t KeyFileRebuild(RunTimeShareBlock& rt, std::string_view data_name);

}  // namespace runtime

#endif  // HTA_RUNTIME_FILE_MOVES_H_
