// What a demo company's purchase-order files must agree on after any run of
// PO entry: each vendor's amount on order is what its orders still have
// open, each item's quantity on order is what the open lines still order of
// it in stock units, and every header and line is found under exactly the
// keys its record stands for.
//
// REQUIRES: the company's files closed by every program (read with the
// keyed-file library directly).
#pragma once

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/keyfile/keyfile.h"
#include "purchasing/po_records.h"
#include "runtime/record_bytes.h"
#include "shared/in_records.h"
#include "tests/support/ap_demo.h"

namespace suite_test {

// Every entry of key `key_number` of a keyed file as (key, record
// position), the file's control record (a key of zero bytes) left out.
inline std::vector<std::pair<std::string, std::int64_t>> KeyEntries(const std::filesystem::path& file,
                                                                   int key_number) {
  std::vector<std::pair<std::string, std::int64_t>> out;
  keyfile::File* f = nullptr;
  if (keyfile::Open(file.string(), {}, &f) != keyfile::Status::kDone) return out;
  keyfile::Entry e{key_number, "", 0};
  for (keyfile::Status st = keyfile::KeyOperation(f, 0, &e);
       st == keyfile::Status::kDone || st == keyfile::Status::kKeyChanged; st = keyfile::Next(f, &e)) {
    if (e.key.find_first_not_of('\0') == std::string::npos) continue;
    out.emplace_back(e.key, e.position);
  }
  keyfile::Close(f);
  return out;
}

// The problems found in company `company`'s purchase-order, vendor and item
// files under installation `root`, one a line; "" when they agree.
inline std::string PurchasingInvariantProblems(const std::filesystem::path& root, const std::string& company = "01") {
  const std::filesystem::path co = root / ("CO" + company);
  const std::filesystem::path headers = co / "PO" / ("POHEADER.D" + company);
  const std::filesystem::path lines = co / "PO" / ("POLINE.D" + company);
  std::ostringstream problems;

  // Headers by number; an order PO entry has numbered but not yet saved has
  // a blank vendor and key 1 only.
  std::map<std::string, purchasing::POHeader> orders;
  std::multiset<std::pair<std::string, std::int64_t>> want2, want3, got2, got3;
  for (const auto& [key, record] : Records(headers, 1)) {
    if (key.find_first_not_of('\0') == std::string::npos) continue;
    const purchasing::POHeader h = purchasing::DecodePOHeader(record);
    if (key != record.substr(0, 6)) problems << "header " << h.Number << " under key 1 '" << key << "'\n";
    orders[h.Number] = h;
  }
  for (const auto& [key, at] : KeyEntries(headers, 1)) {
    keyfile::File* f = nullptr;
    std::string record;
    if (keyfile::Open(headers.string(), {}, &f) != keyfile::Status::kDone) break;
    keyfile::ReadRecord(f, at, &record);
    keyfile::Close(f);
    if (record.substr(11, 6) == std::string(6, ' ')) continue;
    want2.emplace(record.substr(11, 6), at);
    want3.emplace(record.substr(9, 1), at);
  }
  for (const auto& e : KeyEntries(headers, 2)) got2.insert(e);
  for (const auto& e : KeyEntries(headers, 3)) got3.insert(e);
  if (got2 != want2) problems << "the headers' vendor key differs from their vendors\n";
  if (got3 != want3) problems << "the headers' status key differs from their statuses\n";

  // Lines: each under its number and state (keys 1 and 2) and its item.
  std::map<std::string, double> vendor_open;
  std::map<std::string, double> item_open;
  std::multiset<std::pair<std::string, std::int64_t>> want_l[3], got_l[3];
  {
    keyfile::File* f = nullptr;
    if (keyfile::Open(lines.string(), {}, &f) == keyfile::Status::kDone) {
      for (const auto& [key, at] : KeyEntries(lines, 1)) {
        std::string record;
        keyfile::ReadRecord(f, at, &record);
        const purchasing::POLine l = purchasing::DecodePOLine(record);
        want_l[0].emplace(record.substr(1, 6) + record.substr(0, 1), at);
        want_l[1].emplace(record.substr(0, 7), at);
        want_l[2].emplace(record.substr(8, 19), at);
        const auto o = orders.find(l.Number);
        if (o == orders.end()) {
          problems << "line of order '" << l.Number << "' that has no header\n";
          continue;
        }
        item_open[l.Item] += l.ItemOnOrder(o->second.Live());
        if (o->second.Live() && l.Current())
          vendor_open[o->second.VendorId] += (l.QuantityOrdered - l.QuantityReceived) * l.UnitCost;
      }
      keyfile::Close(f);
    }
  }
  for (int k = 0; k < 3; ++k) {
    for (const auto& e : KeyEntries(lines, k + 1)) got_l[k].insert(e);
    if (got_l[k] != want_l[k]) problems << "the lines' key " << k + 1 << " differs from their records\n";
  }
  for (const auto& [number, h] : orders) vendor_open[h.VendorId] += h.AmountUnsettled;

  for (const auto& [key, record] : Records(co / "AP" / ("AP" + company + "VEND.D" + company), 1)) {
    if (record.size() < 276) continue;
    const std::string id = record.substr(0, 6);
    const double held = runtime::RecordReader(record).Double(269);
    if (std::fabs(held - vendor_open[id]) > 0.005)
      problems << "vendor " << id << " has " << held << " on order, its open lines " << vendor_open[id] << "\n";
  }
  for (const auto& [key, record] : Records(co / "IN" / ("IN" + company + "MST.D" + company), 1)) {
    if (key.find_first_not_of('\0') == std::string::npos) continue;
    const shared::ItemMaster m = shared::DecodeItemMaster(record);
    if (std::fabs(m.UnitsOnOrder - item_open[m.Key1()]) > 0.0005)
      problems << "item " << m.Key1() << " has " << m.UnitsOnOrder << " on order, its open lines "
               << item_open[m.Key1()] << "\n";
  }
  return problems.str();
}

}  // namespace suite_test
