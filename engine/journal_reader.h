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
  std::optional<DecodedRecord> slots[2];
};

JournalReading ReadJournal(OpenedFile& journal);

// The record with the highest sequence number among those whose CMAC holds.
std::optional<JournalRecord> NewestAuthenticRecord(const JournalReading& reading, const JournalKeys& keys);

}  // namespace ferrox
