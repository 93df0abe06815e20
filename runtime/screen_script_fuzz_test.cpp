// Runs the screen-script fuzz target's body over a fixed corpus and over
// bytes derived from it, so that every ordinary test run exercises it: each
// input must come back (drawn or refused), with the sanitizers watching.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/console/console.h"

// The target itself, so that the test runs exactly what the fuzzer runs.
#include "runtime/screen_script_fuzz.cpp"

namespace {

// An input of the target: the byte that picks the reading, then the text.
std::string Input(char kind, const std::string& text) { return std::string(1, kind) + text; }

const std::vector<std::string> kCorpus = {
    Input(0, "[CLM0201]Program Loading...Please Wait<>"),
    Input(0, "[W02M0435ZM0535ZM0635ZM0735Z]<>"),
    Input(0, "[M0012S45M00@@]<>"),
    Input(0, "[W99M9999S99]x<>"),
    Input(1, "{2~}[H]<Q105211075>"),
    Input(1, "[W07]<A010100155>"),
    Input(1, "{ 80}[W08H]<A{! 80}012125063A022125064A032125064A042125064>"),
    Input(1, "<A010101C010101I010101Y010101N010101D010108B010108Q010112V010114R010106S010112O010104!"),
    Input(1, "[M9999]<Q999999999>"),
    Input(2, "070311221479< Add Inventory Item? >"),
    Input(2, "03!0105012380<POINT OF SALE CUSTOMER INFORMATION>"),
    Input(2, "09-9-9-9-9-9<>"),
    Input(2, "01999999999999<" + std::string(200, 'T') + ">"),
    Input(3, "01Y01021032706540102CR<< INVOICE OPTIONS >"),
    Input(3, "{   *0}02Y120310101208002" "36MTOWEPKHRDUCBZY29FJLX<< Program Selections >"),
    Input(3, "09Y9999999-9-9999936<x>"),
    Input(3, "{!#80}01Y00021-9-99999993636<<>"),
    Input(4, "2 F2 - Lookup|5 F5 - List|*0Shft F10 - Home|0 F10 - Done|@1Alt F1-Hot Keys"),
    Input(4, "|||*|@|#9" + std::string(300, 'x')),
};

std::string ScreenRow(int row) {
  std::string text;
  for (int col = 0; col < console::kCols; ++col) text.push_back(static_cast<char>(console::cell_at(row, col).ch));
  return text;
}

TEST(ScreenScriptFuzz, CorpusAndMutationsNeitherCrashNorEscapeTheScreen) {
  for (const std::string& input : kCorpus) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  }
  // The target really draws: a plain script lands on the screen.
  const std::string probe = Input(0, "[M0301]fuzz probe<>");
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(probe.data()), probe.size());
  EXPECT_EQ(ScreenRow(6).substr(0, 10), "fuzz probe");
  // Mutations with a fixed seed: flipped, inserted and dropped bytes, the
  // digits and brackets of the language weighted in.
  std::mt19937 random(20260101);
  const std::string alphabet = "0123456789[]<>{}!#~*@-WMCKZLHBRSAIYNDQVO \x11\xFF";
  for (int round = 0; round < 4000; ++round) {
    std::string input = kCorpus[random() % kCorpus.size()];
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits && input.size() > 1; ++e) {
      const std::size_t at = 1 + random() % (input.size() - 1);
      const char c = random() % 3 == 0 ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
      switch (random() % 3) {
        case 0: input[at] = c; break;
        case 1: input.insert(at, 1, c); break;
        default: input.erase(at, 1);
      }
    }
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  }
  console::shutdown();
}

}  // namespace
