// The fixed-assets part of a demo company: the options record (a fiscal
// year ending in June, the half-year convention, the optional book in use,
// a short tax year), the class file with every property type, the tax file
// of depreciation percentages and limits, and assets covering every
// method, the conventions, the luxury-auto eras, disposals of every kind
// of property, investment tax credits new and used, a mid-quarter
// placement, an unknown class, and enough equipment for page breaks.
//
// A caller may assume: the files are written afresh, the asset file's keys
// 1-3 as the programs keep them and key 4 empty.

#ifndef HTA_TOOLS_DEMO_DEMO_ASSETS_H_
#define HTA_TOOLS_DEMO_DEMO_ASSETS_H_

#include <array>
#include <span>
#include <string>
#include <vector>

#include "assets/fa_records.h"
#include "tools/demo/demo_company.h"

namespace runtime {
struct RunTimeShareBlock;
}

namespace demo {

assets::FaOptions DemoAssetOptions();
std::array<assets::AssetClass, assets::kClassCount> DemoAssetClasses();
std::vector<assets::AssetRecord> DemoAssets();

// One run of a percentage table in the tax file: record, first position
// (1-based) and how many positions it takes.
struct TaxTableRun {
  int record;
  int first;
  int length;
  const char* table;
};
// Every run of records 2-24 the tax file's tables take, in record order.
std::vector<TaxTableRun> TaxTableRuns();

// The 24 records of the tax file, 192 bytes each, one after the other.
std::string DemoTaxFile();

// Writes the company's fixed-assets files when the module is installed.
bool BuildAssetsDemo(runtime::RunTimeShareBlock& rt, const DemoCompany& company, std::string* error);

}  // namespace demo

#endif  // HTA_TOOLS_DEMO_DEMO_ASSETS_H_
