/*
 * Turns script text into key codes, one step at a time or as a whole. next_script_step holds the
 * grammar and keeps no state: it looks at the front of the text and reports a key, a wait, the
 * end, an error or a need for more bytes, and the caller advances by the length it returns.
 * parse_key_script does so until the end or the first error, whose offset it turns into a line and
 * column.
 */
#include "platform/console/key_script.h"

#include "platform/console/cp437.h"
#include "platform/console/keys.h"

namespace console {

namespace {

// No key name is longer; a brace not closed within this many bytes is an
// error rather than a reason to read on.
constexpr std::size_t kLongestName = 16;

// For an error the third field is the offset of the faulty key, not a count of bytes used up.
ScriptStep error_at(std::size_t offset, std::string message) {
  return {ScriptStep::kError, 0, offset, std::move(message)};
}

}  // namespace

ScriptStep next_script_step(std::string_view text, bool complete) {
  std::size_t start = 0;
  while (start < text.size() && (text[start] == '\n' || text[start] == '\r')) ++start;
  if (start == text.size()) {
    return {complete ? ScriptStep::kEnd : ScriptStep::kNeedMore, 0, start, {}};
  }
  const std::string_view rest = text.substr(start);
  const ScriptStep need_more{ScriptStep::kNeedMore, 0, start, {}};

  if (rest[0] == '{') {
    if (rest.size() == 1) {
      return complete ? error_at(start, "\"{\" at the end of the script (write \"{{\" for a brace)")
                      : need_more;
    }
    // Tested before the search for a name, which would otherwise take the second brace as the
    // start of one.
    if (rest[1] == '{') return {ScriptStep::kKey, '{', start + 2, {}};
    std::size_t close = 1;
    // `close` ends on the closing brace, a line break, the end of the text or index 18. In
    // "{Enter}" it is 6, so the name is the 5 bytes from index 1 and the step is 7 bytes long.
    while (close < rest.size() && close <= kLongestName + 1 && rest[close] != '}' &&
           rest[close] != '\n' && rest[close] != '\r') {
      ++close;
    }
    // Has to come before the error below, which also covers running out of text. The limit keeps a
    // brace that is never closed from asking for more for ever.
    if (close == rest.size() && !complete && close <= kLongestName + 1) return need_more;
    if (close == rest.size() || rest[close] != '}') {
      return error_at(start, "key name not closed by \"}\" (write \"{{\" for a brace)");
    }
    const std::string_view name = rest.substr(1, close - 1);
    auto is_wait = [](std::string_view n) {
      constexpr std::string_view kWait = "wait";
      if (n.size() != kWait.size()) return false;
      for (std::size_t i = 0; i < n.size(); ++i) {
        // Setting bit 0x20 turns W (0x57) into w (0x77); only the two cases of each letter match.
        if ((n[i] | 0x20) != kWait[i]) return false;
      }
      return true;
    };
    // The key name table has no entry for a wait, so this test has to come first.
    if (is_wait(name)) return {ScriptStep::kWait, 0, start + close + 1, {}};
    const auto code = key_from_name(name);
    if (!code) return error_at(start, "unknown key name \"{" + std::string(name) + "}\"");
    return {ScriptStep::kKey, *code, start + close + 1, {}};
  }

  const Utf8Step u = decode_utf8(rest);
  if (u.status == Utf8Step::kIncomplete) {
    return complete ? error_at(start, "text ends inside a UTF-8 character") : need_more;
  }
  if (u.status == Utf8Step::kInvalid) return error_at(start, "invalid UTF-8");
  // A negative result means that CP437 lacks the character. It is also below 0x20, hence the `byte
  // >= 0` in the next test.
  const int byte = unicode_to_cp437(u.code);
  // Also the graphic forms of the control codes (◄ is 17): typed text holds
  // printable characters only, as a keyboard types them.
  if (byte >= 0 && (byte < 0x20 || byte == 0x7F)) {
    return error_at(start, "control character in the script (write the key by name, e.g. {Tab})");
  }
  if (byte < 0) {
    std::string glyph;
    append_utf8(glyph, u.code);
    return error_at(start, "\"" + glyph + "\" is not a code page 437 character");
  }
  return {ScriptStep::kKey, byte, start + static_cast<std::size_t>(u.length), {}};
}

ParsedScript parse_key_script(std::string_view text) {
  ParsedScript out;
  std::size_t pos = 0;
  for (;;) {
    const ScriptStep step = next_script_step(text.substr(pos), true);
    if (step.kind == ScriptStep::kEnd) return out;
    if (step.kind == ScriptStep::kKey) {
      out.keys.push_back(step.key);
      pos += step.length;
      continue;
    }
    if (step.kind == ScriptStep::kWait) {
      pos += step.length;
      continue;
    }
    // kError (kNeedMore cannot happen on a complete text).
    const std::size_t at = pos + step.length;
    out.ok = false;
    out.message = step.message;
    out.line = 1;
    out.column = 1;
    for (std::size_t i = 0; i < at; ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c == '\n') {
        ++out.line;
        out.column = 1;
      } else if ((c & 0xC0) != 0x80 && c != '\r') {
        ++out.column;  // count characters, not UTF-8 continuation bytes
      }
    }
    // A faulty script gives no keys, not even those read before the fault.
    out.keys.clear();
    return out;
  }
}

}  // namespace console
