/*
 * Runs the module start-up block on a new share block and checks what it leaves there: the two
 * boundary keys, sample entries of the key-code table, the shared texts and the standard key bar.
 * A second test pins the revision literal.
 */
#include "shared/initerr.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/share_block.h"

namespace shared {
namespace {

TEST(ModuleStartUp, SetsTheKeysTablesAndSharedStrings) {
  runtime::RunTimeShareBlock rt;
  // Starts at a nonzero value so that the final check for 0 shows the start-up reset it.
  rt.StatusWord = 53;
  ModuleKeys keys;
  ModuleStartUp(rt, keys);
  ASSERT_EQ(keys.LowKey.size(), 1u);
  EXPECT_EQ(keys.LowKey[0], '\0');
  ASSERT_EQ(keys.HighKey.size(), 1u);
  EXPECT_EQ(static_cast<unsigned char>(keys.HighKey[0]), 255);
  EXPECT_LT(keys.LowKey, std::string("\x01"));
  // Strings compare byte by byte as unsigned, so FF beats FE at the first byte although the other
  // string is longer.
  EXPECT_GT(keys.HighKey + "", std::string("\xFE\xFF"));  // no key of the files sorts above it
  struct Key {
    int index, code;
  };
  for (const Key k : {Key{2, 316}, Key{10, 324}, Key{13, 340}, Key{22, 349}, Key{25, 360}, Key{37, 350},
                      Key{46, 359}, Key{11, 0}, Key{12, 0}}) {
    EXPECT_EQ(rt.KeyCodeTable[static_cast<std::size_t>(k.index)], k.code) << k.index;
  }
  EXPECT_EQ(rt.NotFoundText, " not found. ");
  EXPECT_EQ(rt.InUseText, " in use by another program.");
  EXPECT_EQ(rt.YesNoPrompt, "03K][H]CONTINUE - Y/N:<Y001901>");
  EXPECT_EQ(rt.KeyBarLegend,
            "2 F2 - Lookup|5 F5 - List|6 F6 - Add|7 F7 - Edit|8 F8 - Undo|*0Shft F10 - Home|0 F10 - Done|"
            "@1Alt F1-Hot Keys");
  EXPECT_EQ(rt.StatusWord, 0);
}

TEST(StampRevision, TheStartUpRoutinesOwnLiteral) {
  EXPECT_EQ(kInitErrRevision, "$Revision:   1.14  $, $Workfile:   initerr.bas  $");
  EXPECT_NO_THROW(StampRevision());
}

}  // namespace
}  // namespace shared
