// The demo companies: one source of sample data for `make run` and for the
// end-to-end tests' fixtures.
//
// BuildDemo writes, through the run-time's file services and the keyed-file
// engine's catalogue, the system files of an installation (the company file
// COMP.D@@ with the demo companies and every module's status and data path,
// the printer assignments MODPTR.D@@ of every module for terminals 01 and 07
// and the installation's own, the system company record SYSCOMP.D@@) and
// makes each company's module data directories. Every file
// set is one step of a table (demo_company.cpp), so a module that needs its
// own demo files adds a step there.
//
// A caller may assume: BuildDemo replaces the files it writes and leaves
// every other file alone; the result is the same on every run.

#ifndef HTA_TOOLS_DEMO_DEMO_COMPANY_H_
#define HTA_TOOLS_DEMO_DEMO_COMPANY_H_

#include <cstddef>
#include <string>
#include <vector>

#include "platform/keyfile/definition.h"
#include "runtime/installation.h"

namespace runtime {
struct RunTimeShareBlock;
}

namespace demo {

// The demo companies' codes and names, as COMP.D@@ holds them.
struct DemoCompany {
  const char* code;
  const char* name;
  const char* address[3];
  const char* installed;  // module status, one character per module 1-9 (GL AP AR SI IN PR FA JC PO)
};

// REQUIRES: installation.loaded; its system directory and drive C exist.
// False with the reason in *error when a file cannot be written.
bool BuildDemo(const runtime::Installation& installation, std::string* error);

// Creates the keyed file `name` afresh (its definition from the catalogue
// when the record length is 0) and adds `records`, key 1 made of their
// first `key_length` characters. False with *what naming the failing step
// (StatusWord and LastFileProblem tell why).
bool WriteDemoFile(runtime::RunTimeShareBlock& rt, const std::string& name, const keyfile::FileDefinition& definition,
                   const std::vector<std::string>& records, std::size_t key_length, std::string* what);

// A record and its key entries, key 1 first; an empty key gives the record
// no entry under that key (a key the programs add for some records only).
struct DemoRecord {
  std::string record;
  std::vector<std::string> keys;
};

// Creates the keyed file `name` afresh from the catalogue and adds the
// records with their entries, in order. False with *what naming the
// failing step.
bool WriteDemoRecords(runtime::RunTimeShareBlock& rt, const std::string& name, const std::vector<DemoRecord>& records,
                      std::string* what);

// True when the installation's system directory holds a company file.
bool HasCompanyFile(const runtime::Installation& installation);

// True when a BuildDemo on the installation was stopped before it had
// written every file (it is then to be run again).
bool DemoUnfinished(const runtime::Installation& installation);

}  // namespace demo

#endif  // HTA_TOOLS_DEMO_DEMO_COMPANY_H_
