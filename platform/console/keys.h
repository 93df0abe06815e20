// Key codes as the programs see them.
//
// read_key() (console.h) returns a key as one int:
//   - a key that types a character: its CP437 code, 1-255 (Enter 13, Tab 9,
//     Escape 27, Backspace 8, Ctrl-A..Ctrl-Z 1-26, letters, digits, é 0x82 ...);
//   - any other key: 256 + the PC keyboard's scan code for it (F1 315,
//     Shift-F10 349, Up 328, Ctrl-PgUp 388, Alt-N 305 ...).
// The application programs compare against these codes. The report writer
// has its own numbering; report_writer_key() turns a code into it.
//
// key_name() and key_from_name() give the names the key scripts use
// ("F10", "S-F10", "A-N"); doc/console.md lists them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace console {

// "No key" from functions that may have none to give. Never a real key.
inline constexpr int kNoKey = -1;

namespace key {

inline constexpr int kExtended = 256;  // extended key = kExtended + scan code

inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kEscape = 27;

// F1..F10 = kF1 + 0..9, likewise for the shifted, Ctrl and Alt rows.
inline constexpr int kF1 = kExtended + 0x3B;       // 315 .. F10 324
inline constexpr int kShiftF1 = kExtended + 0x54;  // 340 .. Shift-F10 349
inline constexpr int kCtrlF1 = kExtended + 0x5E;   // 350 .. Ctrl-F10 359
inline constexpr int kAltF1 = kExtended + 0x68;    // 360 .. Alt-F10 369
inline constexpr int kF10 = kF1 + 9;
inline constexpr int kShiftF10 = kShiftF1 + 9;
constexpr int function_key(int n) { return kF1 + n - 1; }  // REQUIRES: 1 <= n <= 10

inline constexpr int kShiftTab = kExtended + 0x0F;  // 271
inline constexpr int kHome = kExtended + 0x47;      // 327
inline constexpr int kUp = kExtended + 0x48;        // 328
inline constexpr int kPgUp = kExtended + 0x49;      // 329
inline constexpr int kLeft = kExtended + 0x4B;      // 331
inline constexpr int kRight = kExtended + 0x4D;     // 333
inline constexpr int kEnd = kExtended + 0x4F;       // 335
inline constexpr int kDown = kExtended + 0x50;      // 336
inline constexpr int kPgDn = kExtended + 0x51;      // 337
inline constexpr int kIns = kExtended + 0x52;       // 338
inline constexpr int kDel = kExtended + 0x53;       // 339
inline constexpr int kCtrlLeft = kExtended + 0x73;  // 371
inline constexpr int kCtrlRight = kExtended + 0x74;
inline constexpr int kCtrlEnd = kExtended + 0x75;
inline constexpr int kCtrlPgDn = kExtended + 0x76;  // 374
inline constexpr int kCtrlHome = kExtended + 0x77;
inline constexpr int kCtrlPgUp = kExtended + 0x84;  // 388

// Alt + a letter (either case): 256 + the letter key's scan code
// (Alt-N 305, Alt-I 279 ...). kNoKey for anything but a letter.
int alt_letter(char letter);

}  // namespace key

// The report writer's key codes.
namespace rw_key {
inline constexpr int kF1 = 257;  // .. F10 266
inline constexpr int kHome = 267;
inline constexpr int kUp = 268;
inline constexpr int kPgUp = 269;
inline constexpr int kLeft = 270;
inline constexpr int kRight = 271;
inline constexpr int kEnd = 272;
inline constexpr int kDown = 273;
inline constexpr int kPgDn = 274;
inline constexpr int kIns = 275;
inline constexpr int kDel = 276;
inline constexpr int kCtrlLeft = 277;
inline constexpr int kCtrlRight = 278;
inline constexpr int kAltN = 279;
inline constexpr int kAltI = 280;
inline constexpr int kAltR = 281;
inline constexpr int kAltF = 282;
inline constexpr int kAltB = 283;
inline constexpr int kShiftTab = 284;
inline constexpr int kAltK = 285;
}  // namespace rw_key

// The report writer's code for a key code of read_key(): characters 1-255
// as themselves, the extended keys it knows by its own numbers, -1 for
// every other key.
int report_writer_key(int code);

// The key-script name of a code ("Enter", "F10", "S-Tab", "A-N", "C-A"), or
// for a character key its UTF-8 glyph; "#<code>" for codes without a name.
std::string key_name(int code);

// The code for a key-script name, ignoring case; nullopt for an unknown name.
std::optional<int> key_from_name(std::string_view name);

}  // namespace console
