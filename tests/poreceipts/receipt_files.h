// The demo company's order headers and lines as the receipt tests read
// them back.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "purchasing/po_records.h"
#include "tests/support/ap_demo.h"

namespace poreceipts_test {

// The header of `order` in company 01 under `root`.
inline purchasing::POHeader OrderHeader(const std::filesystem::path& root, const std::string& order) {
  for (const auto& [key, record] : suite_test::Records(root / "CO01/PO/POHEADER.D01", 1)) {
    if (key == purchasing::PONumber(order)) return purchasing::DecodePOHeader(record);
  }
  ADD_FAILURE() << order;
  return {};
}

// The lines of `order` (copies included) whose item starts with `item`, in
// key-2 order.
inline std::vector<purchasing::POLine> OrderLines(const std::filesystem::path& root, const std::string& order,
                                                  const std::string& item) {
  std::vector<purchasing::POLine> out;
  for (const auto& [key, record] : suite_test::Records(root / "CO01/PO/POLINE.D01", 2)) {
    const purchasing::POLine l = purchasing::DecodePOLine(record);
    if (key.substr(1, 6) == purchasing::PONumber(order) && l.Item.rfind(item, 0) == 0) out.push_back(l);
  }
  return out;
}

}  // namespace poreceipts_test
