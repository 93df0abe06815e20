// The data dictionary's source form and its compiler: a text that names the
// views of the suite's files, each file's fields and the links between the
// files, turned into the report writer's dictionary records (V, F, K, D and
// L, reportwriter/design/typedrecord.h) and their record index. The record
// lengths and keys come from the keyed-file engine's catalogue, the
// positions and storage of the accounts payable fields from the AP field
// tables, so that the dictionary always describes the files the programs
// write. doc/ddmaster.md describes the source form.
//
// What a caller may rely on:
// - Compiling the same source gives the same bytes.
// - A source that names a file outside the catalogue, a field outside its
//   record, an AP field the tables do not have, a view of an unknown file or
//   a link between files of different views is refused with the line.

#ifndef TOOLS_DDMASTER_DDSOURCE_H_
#define TOOLS_DDMASTER_DDSOURCE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ddmaster {

struct compiled_dictionary {
  std::string data;                // ddmaster.dat: the records, then a Ctrl-Z
  std::vector<std::uint8_t> index; // ddmaster.idx
};

// False with *problem ("line N: ...") when the source cannot be compiled.
bool compile_dictionary(std::string_view source, compiled_dictionary* out, std::string* problem);

}  // namespace ddmaster

#endif  // TOOLS_DDMASTER_DDSOURCE_H_
