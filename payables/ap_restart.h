// The restart helpers of the payment cycle's multi-file writers live with
// the other programs' writers in shared/restart_journal.h; the AP tasks
// name them here as their own.

#ifndef HTA_PAYABLES_AP_RESTART_H_
#define HTA_PAYABLES_AP_RESTART_H_

#include "shared/restart_journal.h"

namespace payables {

using shared::AddKeys;
using shared::Appender;
using shared::BytesFromHex;
using shared::BytesHex;
using shared::FromHex;
using shared::Hex;
using shared::JournalFile;
using shared::PutOutput;
using shared::RemoveKeyIfPresent;

}  // namespace payables

#endif  // HTA_PAYABLES_AP_RESTART_H_
