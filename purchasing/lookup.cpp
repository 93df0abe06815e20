#include "purchasing/lookup.h"

#include "purchasing/pocommon.h"
#include "runtime/hand_over.h"
#include "runtime/share_block.h"

namespace purchasing {
namespace {

// The PO programs' lists over file slot 4 by key 2 start where the slot
// stands.
bool StartsAtLineKey(const runtime::RunTimeShareBlock& rt, const shared::SkLookupArguments& args) {
  return runtime::HandOverCut(rt.HandOver, runtime::handover::kModulePrefix) == "PO" && args.key_number == 2 &&
         rt.Files.FileSlot == 4;
}

constexpr shared::KeyedLookupPolicy kPOLookupPolicy{' ', false, &StartsAtLineKey};

}  // namespace

const shared::KeyedLookupPolicy& POLookupPolicy() { return kPOLookupPolicy; }

void LookupList(POState& po, shared::SkLookupArguments& args) {
  shared::KeyedLookupList(po.rt, [&po](runtime::RunTimeShareBlock&) { ProgramSwitchPO(po); }, kPOLookupPolicy, args);
}

}  // namespace purchasing
