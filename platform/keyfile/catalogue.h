// The catalogue of the suite's keyed data files: for each file its record
// length, file value and keys (length, duplicates, record segments), found
// by the data file's name.
//
// The table itself is text (catalogue_table.cpp), one line per file:
//   PATTERN  LENGTH  VALUE  [ATTRIBUTE] KEY | KEY ...
// PATTERN is the whole data-file name, with "?" for each character of a
// generation code, period or company code ("AP??VEND.D??" for AP01VEND.D03,
// "COMP.D@@" for the company file); a "?" stands for a letter or digit
// only, so work files ("IN$$TRAN.D01") and system files ("APCOMP.D@@") are
// not taken for the company files they resemble. A KEY is "LENGTH Y|N SEGMENTS" with
// SEGMENTS as start.length joined by "+" (1-based record positions), or "-"
// when the key is not made of record bytes; "start.D" takes the 2-byte day
// number at start as the six digits year, month, day that the programs put
// in their date keys, and "start=c" (no key characters) gives the key an
// entry only for records that hold the character c at start, "start.n!"
// only for records whose n bytes at start are not all zero, "start.n~" only
// for records whose n bytes at start are not all blanks, "start.n=A,B,C"
// only for records whose n bytes at start are one of the values (each n
// characters, without blanks), and "first" keeps one entry per key value
// (the first record of each value, as the programs add it only for a value
// not yet in the key). Lines starting with "#" are comments. Creation
// writes the definitions into the file's header; the rebuild uses the
// header, not this table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/keyfile/definition.h"
#include "platform/keyfile/status.h"

namespace keyfile {

struct CatalogueEntry {
  std::string pattern;
  FileDefinition definition;
};

// Parses catalogue text. False (reason in *why, with the line number) when
// a line is malformed or a definition unusable.
bool ParseCatalogue(std::string_view text, std::vector<CatalogueEntry>* out, std::string* why);

// The suite's catalogue, parsed once from the compiled-in table.
const std::vector<CatalogueEntry>& Catalogue();

// The entry for a data file name or path ("/data/AP/AP01VEND.D03",
// "C:\\AP\\AP01VEND.D03", "COMP.D@@"), matched without regard to case;
// null when the file is not in the catalogue.
const CatalogueEntry* FindInCatalogue(const std::string& data_file_name);

// Creates an empty data file and index with the catalogue's definitions for
// the file's name; kBadArgument when the name is not in the catalogue.
Status CreateFromCatalogue(const std::string& data_path);

// The compiled-in table text.
extern const char kCatalogueTable[];

}  // namespace keyfile
