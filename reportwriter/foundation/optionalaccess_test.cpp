#include "reportwriter/foundation/optionalaccess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

TEST(OptionalAccess, KindsWithoutAPackageFindNoRecord) {
  // Kinds read through the outside record managers, and whether their
  // package also reads by position.
  const std::set<int> keyed = {5,  16, 6,  7,  9,  15, 17, 18, 23, 27, 49,
                               29, 30, 39, 31, 34, 37, 40, 45, 46, 47, 50};
  const std::set<int> by_position = {23, 34, 37, 40};
  unsigned char record[16];
  std::memset(record, 0xA5, sizeof record);
  for (int kind = 0; kind <= 60; ++kind) {
    const optional_kind_entries* e = optional_kind_access(kind);
    if (!keyed.count(kind)) {
      // Plain DOS files and the c-tree files are read directly.
      EXPECT_EQ(e, nullptr) << kind;
      continue;
    }
    ASSERT_NE(e, nullptr) << kind;
    EXPECT_EQ(e->find_key(nullptr, "KEY", record), -1) << kind;
    EXPECT_EQ(e->next_key(nullptr, record), -1) << kind;
    EXPECT_EQ(e->read_at != nullptr, by_position.count(kind) == 1) << kind;
    if (e->read_at) {
      EXPECT_EQ(e->read_at(nullptr, 128, record), -1) << kind;
    }
  }
  // Kinds served by one package share its entries.
  EXPECT_EQ(optional_kind_access(16)->find_key, kind5_find_key);
  EXPECT_EQ(optional_kind_access(39)->find_key, kind30_find_key);
  EXPECT_EQ(optional_kind_access(49)->next_key, kind27_next_key);
  // Nothing was written into the caller's record.
  for (unsigned char b : record) EXPECT_EQ(b, 0xA5);
}

TEST(OptionalAccess, OpensAndServicesFailSoTheCallersTakeTheirErrorPaths) {
  unsigned char block[20];
  std::memset(block, 0x5A, sizeof block);
  struct {
    const char* what;
    int result;
    int want;
  } cases[] = {
      {"kind 30 open", kind30_open(block), -16},
      {"kind 40 open", kind40_open(block), -1},
      {"kind 40 close", kind40_close(block), -1},
      {"kind 34 key open", kind34_open_key(block, 1), -1},
      {"key type 8 fetch", key_type8_fetch(block, "K", block), -1},
      {"outside interface present", interface_present(), 1},
      {"mode 2 start", mode2_start(block), -1},
      {"mode 2 attach", mode2_attach("A", "B", "C"), -1},
      {"mode 2 open", mode2_open(block, 0), -1},
      {"mode 3 session", mode3_open_session("connection", "s"), -1},
      {"mode 3 end", mode3_end(), -1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, c.want) << c.what;

  // The set-up and release steps change nothing they are given.
  int status = 1234;
  record_manager_call_kind(8, 0, &status, block, 20, block, 1);
  record_manager_call(14, &status, block, 20, block, 1);
  kind30_read_first(block);
  kind47_prepare(block);
  code_value_convert(block, &status);
  record_position(block, &status);
  mode2_detach();
  mode3_start();
  mode3_set_option(2);
  EXPECT_EQ(status, 1234);
  for (unsigned char b : block) EXPECT_EQ(b, 0x5A);
}

}  // namespace
