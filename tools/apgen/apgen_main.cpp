// hta-apgen: writes a generated company for timing the payment cycle.
//
//   hta-apgen DIRECTORY INVOICES VENDORS
//
// makes an installation in DIRECTORY (its hta.cfg included) whose company 01
// has VENDORS more vendors with INVOICES open invoices (apgen.h); hta
// --settings DIRECTORY/hta.cfg then works on it.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/apgen/apgen.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: hta-apgen DIRECTORY INVOICES VENDORS\n");
    return 1;
  }
  apgen::CompanySize size;
  size.invoices = std::atoi(argv[2]);
  size.vendors = std::atoi(argv[3]);
  if (size.invoices < 0 || size.vendors < 1) {
    std::fprintf(stderr, "hta-apgen: INVOICES must be 0 or more and VENDORS 1 or more\n");
    return 1;
  }
  std::string error;
  if (!apgen::GenerateCompany(argv[1], size, &error)) {
    std::fprintf(stderr, "hta-apgen: %s\n", error.c_str());
    return 2;
  }
  return 0;
}
