#pragma once
// Reading a journal from the disk. Its bytes are outside input: whatever a torn write,
// a damaged disk or another program left there, nothing is believed before its checksum,
// its sense and then, with the password, its CMAC have been checked.
#include <optional>

#include "engine/file_access.h"
#include "engine/journal_layout.h"

namespace ferrox {

struct JournalReading {
  std::optional<DecodedHeader> header;  // nothing: the header is torn or damaged
  std::optional<DecodedRecord> slots[kRecordSlots];
  bool blank[kRecordSlots] = {};  // the slot reads as zeros or lies past the end: never written
};

JournalReading ReadJournal(OpenedFile& journal);

// The record with the highest sequence number among those whose CMAC holds, when the
// journal shows that no later record was ever wholly written: a slot of the next
// record's parity was never written or still holds an older record than this one.
// Nothing otherwise: both copies of a later record, once on the disk, are damaged; its
// hot zone may have begun, and no record tells how far the work got.
std::optional<JournalRecord> NewestAuthenticRecord(const JournalReading& reading, const JournalKeys& keys);

}  // namespace ferrox
