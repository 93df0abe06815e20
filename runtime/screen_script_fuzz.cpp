// Fuzz target for the screen-script language: any bytes, read as a script,
// a window spec, a menu spec or a key-bar legend and drawn, must either be
// drawn (clipped to the screen) or be refused with an ErrorTrap; nothing may
// crash or write outside the screen buffer. The first byte picks what the
// rest is taken for. Nothing here reads keys: input lists are drawn as
// display lists.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console/console.h"
#include "runtime/error_trap.h"
#include "runtime/field_input.h"
#include "runtime/key_bar.h"
#include "runtime/menu.h"
#include "runtime/screen_script.h"
#include "runtime/screen_window.h"
#include "runtime/share_block.h"

namespace {

void StartConsoleOnce() {
  if (console::started()) return;
  setenv("HTA_CONSOLE", "headless", 1);
  unsetenv("HTA_KEYSCRIPT");
  unsetenv("HTA_SNAPSHOT");
  console::init("screen_script_fuzz");
}

// Draws a script with a value of a suitable kind for every field, turning an
// input list into a display list so that no key is read.
void DrawWithValues(runtime::RunTimeShareBlock& rt, std::string text) {
  const runtime::ParsedScript parsed = runtime::ParseScript(text);
  if (parsed.end == runtime::FieldListEnd::kInput) text[parsed.length - 1] = '!';
  std::string texts[64];
  std::int16_t days[64];
  double numbers[64];
  std::vector<runtime::FieldRef> values;
  for (std::size_t i = 0; i < parsed.fields.size() && i < 64; ++i) {
    const runtime::FieldRule& rule = runtime::RuleOf(parsed.fields[i].type);
    days[i] = static_cast<std::int16_t>(i * 977);
    numbers[i] = static_cast<double>(i) * -12345.678;
    texts[i] = std::string(i % 7, 'x');
    switch (rule.kind) {
      case runtime::FieldKind::kDate:
      case runtime::FieldKind::kYesNo:
        values.emplace_back(&days[i]);
        break;
      case runtime::FieldKind::kNumber:
      case runtime::FieldKind::kWhole:
        values.emplace_back(&numbers[i]);
        break;
      default:
        values.emplace_back(&texts[i]);
    }
  }
  if (parsed.fields.size() > 64) return;
  runtime::FieldListInput(rt, text, values);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  StartConsoleOnce();
  runtime::RunTimeShareBlock rt;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    switch (data[0] % 5) {
      case 0:
        rt.ScreenScriptVar[0] = text;
        runtime::ShowScreenScript(rt);
        break;
      case 1:
        DrawWithValues(rt, text);
        break;
      case 2: {
        std::int16_t result = 0;
        runtime::PopupWindowOpen(rt, text, result);
        rt.ScreenScriptVar[0] = "[W0" + std::to_string(runtime::ParseWindowSpec(text).number) +
                                "M0101]" + std::string(100, '#') + "<>";
        runtime::ShowScreenScript(rt);
        runtime::PopupWindowClose(rt, runtime::ParseWindowSpec(text).number);
        break;
      }
      case 3: {
        const std::size_t cut = text.find('\n');
        rt.MenuLines[0] = text.substr(0, cut);
        for (std::size_t i = 1; i < rt.MenuLines.size(); ++i) rt.MenuLines[i] = "Item " + std::to_string(i) + " <01>";
        runtime::DrawMenu(rt, static_cast<int>(size % 40));
        std::int16_t result = 0;
        runtime::MenuClose(rt, result);
        break;
      }
      case 4: {
        std::int16_t status = 0;
        runtime::SetKeyBar(rt, text, status);
        break;
      }
    }
  } catch (const runtime::ErrorTrap&) {
    // Refused with a clear text: what a malformed script must give.
  }
  return 0;
}
