// Screen snapshots: the screen buffer written out as text.
//
// The headless back end appends one to the snapshot file each time the
// program waits for a key and the key script has none left, and when the
// console shuts down. The format (doc/console.md):
//
//   === consoledemo: waiting for a key, none left ===
//   cursor 12,40 visible underline
//   <25 lines: the characters in UTF-8, trailing blanks left out>
//
// and with attributes asked for, after those lines:
//
//   attributes .=07 A=0F B=87
//   <25 lines: one letter per cell, trailing normal (07) cells left out>
//
// where "." is always attribute 07 and the other letters are given in the
// order the attributes first occur, row by row.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/console/screen.h"

namespace console {

std::string render_snapshot(const Screen& s, std::string_view heading, bool with_attributes);

// The 25 screen lines as UTF-8 text with CR LF line ends and trailing blanks
// left out, into `out`; returns the bytes written (at most `capacity`).
// Allocates nothing, so that it may run in a signal handler.
std::size_t render_plain_lines(const Screen& s, char* out, std::size_t capacity);

// The bytes render_plain_lines may need at most.
inline constexpr std::size_t kPlainLinesCapacity = kRows * (kCols * 3 + 2);

}  // namespace console
