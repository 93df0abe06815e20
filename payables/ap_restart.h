// The payment cycle's writers take their restart pieces (journal file,
// appender, outputs put into named slots) from the suite's one copy in
// shared/restart_journal.h, under the names they have always used.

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
