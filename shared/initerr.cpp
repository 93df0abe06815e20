#include "shared/initerr.h"

#include "runtime/message_box.h"
#include "runtime/share_block.h"

namespace shared {

void StampRevision() {
  // The literal marks the module's revision in the program; taking and
  // releasing it is all the routine ever did.
  std::string revision(kInitErrRevision);
  revision.clear();
}

void ModuleStartUp(runtime::RunTimeShareBlock& rt, ModuleKeys& keys) {
  keys.LowKey = kLowKey;
  keys.HighKey = kHighKey;
  runtime::FillKeyCodeTable(rt);
  runtime::CommonStrings(rt);
  StampRevision();
}

}  // namespace shared
