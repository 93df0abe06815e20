/*
 * Builds the key-code table by clearing it and then writing four runs of entries; entry 13, for
 * instance, becomes 340, and the gaps stay 0.
 */
#include "runtime/share_block.h"

namespace runtime {

void FillKeyCodeTable(RunTimeShareBlock& rt) {
  rt.KeyCodeTable.fill(0);
  for (int i = 2; i <= 10; ++i) rt.KeyCodeTable[i] = static_cast<std::int16_t>(314 + i);
  for (int i = 13; i <= 22; ++i) rt.KeyCodeTable[i] = static_cast<std::int16_t>(327 + i);
  for (int i = 25; i <= 34; ++i) rt.KeyCodeTable[i] = static_cast<std::int16_t>(335 + i);
  for (int i = 37; i <= 46; ++i) rt.KeyCodeTable[i] = static_cast<std::int16_t>(313 + i);
}

}  // namespace runtime
