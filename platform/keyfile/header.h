// The header of a keyed data file: the bytes before the control record.
//
// Layout (little-endian; the whole format is in doc/keyfile.md):
//   0  "HTKF"   4  version 1   5  key count   6  0 0
//   8  record length (4)   12 file value (2)   14 node size (2)
//   16 key attribute   17 0
//   18 per key: length, duplicates 0/1, type, segment count,
//      then per segment its 1-based start (2) and length (2)
//   then a CRC-32 of every byte before it.
// The rest of the header area, up to the control record, is zero.
#pragma once

#include <cstdint>
#include <string>

#include "platform/keyfile/definition.h"

namespace keyfile {

// The header bytes of a definition, padded with zeros to the control
// position. Empty when the definitions do not fit before the control record.
// REQUIRES: CheckDefinition(def) is empty.
std::string EncodeHeader(const FileDefinition& def);

// Reads a definition back from the first bytes of a data file. False (with
// the reason in *why) when the bytes are not a sound header.
bool DecodeHeader(const std::string& bytes, FileDefinition* def, std::string* why);

uint32_t Crc32(const void* data, size_t size);

}  // namespace keyfile
