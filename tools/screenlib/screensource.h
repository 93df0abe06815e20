// The screen library's source form (doc/screenlib.md) and its compilation
// into the two library files, qxtran.idx and qxtran.dat.
//
// A source text holds any number of screens. Each becomes one record of the
// library (reportwriter/foundation/screenrecord.h): its image coded as a
// saved screen area, its items or entry field, its help-page neighbours.
// Errors name the file and line and say what is wrong; nothing is written
// unless every source is sound.
#ifndef TOOLS_SCREENLIB_SCREENSOURCE_H_
#define TOOLS_SCREENLIB_SCREENSOURCE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reportwriter/foundation/screenrecord.h"

struct compiled_screen {
  int number = 0;
  screen_record record;
  std::string origin;  // "file:line" of its "screen" line, for messages
};

// Appends the screens of one source text to `out`. False with the first
// error in `error` ("name:line: message").
bool parse_screen_source(std::string_view text, std::string_view name,
                         std::vector<compiled_screen>& out, std::string& error);

// The two library files for a set of screens: the index holds one offset
// per number from 0 to the highest, kNoScreenOffset where no screen has
// that number. False when two screens share a number or there are none.
bool build_screen_library(const std::vector<compiled_screen>& screens,
                          std::vector<std::uint8_t>& index, std::vector<std::uint8_t>& data,
                          std::string& error);

#endif  // TOOLS_SCREENLIB_SCREENSOURCE_H_
