#include "tools/demo/demo_purchasing.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/dos/safe_files.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/share_block.h"
#include "runtime/value_codec.h"
#include "shared/ccispos.h"
#include "shared/suite_conventions.h"

namespace demo {

namespace {

constexpr const char* kGeneration = "01";

void Put(std::string& r, std::size_t position, std::string_view text, std::size_t width) {
  std::string v(text.substr(0, width));
  v.resize(width, ' ');
  r.replace(position - 1, width, v);
}

std::string Path(const DemoCompany& c, int module) {
  return std::string("C:\\CO") + c.code + "\\" + std::string(shared::ModuleCodeOf(module)) + "\\";
}

bool WriteFile(runtime::RunTimeShareBlock& rt, const std::string& name, const std::vector<std::string>& records,
               std::size_t key_length, std::string* error) {
  std::string what;
  if (WriteDemoFile(rt, name, {}, records, key_length, &what)) return true;
  *error = what + ": status " + std::to_string(rt.StatusWord) + " " + runtime::LastFileProblem(rt);
  return false;
}

bool Interfaced(const DemoCompany& c) { return std::string(c.code) == "01"; }

}  // namespace

std::string PurchaseOrderOptions(const DemoCompany& c) {
  std::string r(252, ' ');
  Put(r, 1, "PO", 2);
  Put(r, 19, "N", 1);  // after a task: the PO menu
  Put(r, 20, "Y", 1);
  Put(r, 21, "N", 1);
  Put(r, 25, "N", 1);
  if (Interfaced(c)) {
    Put(r, 26, "YYNYYYY", 7);  // 26 items added, 27 vendors added, 28 -, 29 inventory, 30 costs, 31 unlisted, 32 automatic
    r.replace(32, 4, runtime::MKL(1001));
    r.replace(36, 4, runtime::MKL(1999));
    r.replace(40, 4, runtime::MKL(1000));
    Put(r, 45, "Purchasing Department", 30);
    Put(r, 75, "Dana Whitfield", 30);
    Put(r, 105, "Destination", 15);
    Put(r, 120, "Best Way", 15);
    Put(r, 135, "Net 30", 15);
    Put(r, 150, "(217) 555-0142", 20);
    Put(r, 170, "FREIGHT   INSURANCE HANDLING  DUTY      ", 40);
  } else {
    Put(r, 26, "NNNNNNN", 7);
    r.replace(32, 4, runtime::MKL(0));
    r.replace(36, 4, runtime::MKL(0));
    r.replace(40, 4, runtime::MKL(0));
  }
  Put(r, 211, "NNNNNN", 6);
  return r;
}

bool BuildPurchasingDemo(runtime::RunTimeShareBlock& rt, const DemoCompany& c, std::string* error) {
  const std::string co = c.code;
  const std::string po = Path(c, shared::module::kPO);
  if (!WriteFile(rt, po + "POCOMP.D" + co, {PurchaseOrderOptions(c)}, 2, error)) return false;
  for (const char* stem : {"POHEADER.D", "POLINE.D", "POSERIAL.D"}) {
    if (!WriteFile(rt, po + stem + co, {}, 0, error)) return false;
  }
  if (!Interfaced(c)) return true;

  const std::string in = Path(c, shared::module::kIN);
  std::string options(128, ' ');
  Put(options, 1, "IN", 2);
  Put(options, 23, kGeneration, 2);
  Put(options, 28, "A", 1);  // a new product item is costed at average cost
  if (!WriteFile(rt, in + "INCOMP.D" + co, {options}, 2, error)) return false;
  for (const char* stem : {"MST.D", "COST.D", "SERL.D", "TRK.D", "TRAN.D", "EXD.D", "SUP.D"}) {
    if (!WriteFile(rt, in + "IN" + kGeneration + stem + co, {}, 0, error)) return false;
  }
  const std::string ar = Path(c, shared::module::kAR);
  std::string ar_options(287, ' ');
  Put(ar_options, 1, "AR", 2);
  Put(ar_options, 23, kGeneration, 2);
  if (!WriteFile(rt, ar + "ARCOMP.D" + co, {ar_options}, 2, error)) return false;
  return WriteFile(rt, ar + "AR" + kGeneration + "DIST.D" + co, {}, 0, error);
}

bool BuildSupplementalCompanyFile(runtime::RunTimeShareBlock& rt, std::string* error) {
  const std::string path = rt.installation.path_map.settings.system_dir + "/" + std::string(shared::kSupplementalCompanyFile);
  std::string record(shared::kSupplementalCompanyRecordLength, ' ');
  Put(record, 1, "PS01", 4);
  Put(record, 5, "C:\\CO01\\PS\\", 30);
  const dos::SafeResult opened = dos::OpenForWriting(path, O_WRONLY | O_CREAT | O_TRUNC);
  if (!opened.ok()) {
    *error = opened.message;
    return false;
  }
  const bool written = ::write(opened.fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
  const bool closed = ::close(opened.fd) == 0;
  if (!written || !closed) *error = "writing " + path;
  return written && closed;
}

}  // namespace demo
