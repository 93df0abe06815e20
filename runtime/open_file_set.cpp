/*
 * Keeps the set of open files behind a share block: FilesOf makes it on first use, and its
 * destructor closes the slot files and streams still in it. ResolveName leaves the reason for a
 * failure there through NoteProblem.
 */
#include "runtime/open_file_set.h"

#include "runtime/share_block.h"

namespace runtime {

OpenFileSet::~OpenFileSet() {
  for (auto& [handle, file] : by_handle) CloseSlotFile(file);
  for (auto& [number, entry] : numbered) {
    if (entry.stream != nullptr) std::fclose(entry.stream);
  }
}

OpenFileSet& FilesOf(RunTimeShareBlock& rt) {
  if (!rt.Files.open_files) rt.Files.open_files = std::make_shared<OpenFileSet>();
  return *rt.Files.open_files;
}

void CloseSlotFile(OpenSlotFile& file) {
  if (file.keyed != nullptr) keyfile::Close(file.keyed);
  // Cleared so that a second call does not close the same keyed file again.
  file.keyed = nullptr;
  ClosePlainFile(&file.plain);
}

std::int16_t NoteProblem(RunTimeShareBlock& rt, std::int16_t status, std::string problem) {
  FilesOf(rt).last_problem = std::move(problem);
  return status;
}

dos::ResolvedPath ResolveName(RunTimeShareBlock& rt, std::string_view dos_name, dos::PathUse use) {
  dos::ResolvedPath resolved;
  if (!rt.installation.loaded) {
    resolved.dos_error = 2;
    resolved.message = "no installation settings are loaded, so \"" + std::string(dos_name) + "\" cannot be found";
  } else {
    resolved = dos::ResolveDosPath(rt.installation.path_map, dos_name, use);
  }
  // Both kinds of failure pass here, so last_problem is set whichever way the name failed.
  if (!resolved.ok()) NoteProblem(rt, static_cast<std::int16_t>(resolved.dos_error), resolved.message);
  return resolved;
}

}  // namespace runtime
