/*
 * Transforms one file in place, zone by zone, under a journal. TransformWithJournal opens the
 * file, derives the keys and fills a JournalHeader. It then either starts fresh or resumes from
 * the newest authentic record an earlier run left. A Session holds the open files, the header and
 * its MAC, the journal keys and a ZoneRunner built from all of them, and it gives out one rising
 * sequence number per commit, zone step or restore. A zone failure shows its message and undoes
 * every zone back to offset 0.
 */
#include "engine/journaled_transform.h"

#include <memory>
#include <optional>

#include "engine/block_kernels.h"
#include "engine/decimal_text.h"
#include "engine/journal_messages.h"
#include "engine/journal_reader.h"
#include "engine/key_state.h"
#include "engine/messages.h"
#include "engine/password_keys.h"
#include "engine/progress_scale.h"
#include "engine/secure_wipe.h"
#include "engine/unit_tags.h"
#include "engine/zone_runner.h"

namespace ferrox {
namespace {

// One file's work under its journal.
struct Session {
  // The file being transformed and its journal. CloseAll closes both after it has dropped the
  // runner that was given them.
  std::unique_ptr<OpenedFile> data;
  std::unique_ptr<OpenedFile> journal;
  // Built from the open file, then replaced in Resume by the journal's own header. headerMac is
  // either the MAC EncodeHeader filled in or the one read back with the header.
  JournalHeader header;
  Block16 headerMac{};
  std::unique_ptr<JournalKeys> keys;
  std::unique_ptr<ZoneRunner> runner;
  // Each Commit, Advance and Restore takes the next number. A resumed session continues after the
  // newest record's number.
  std::uint64_t nextSequence = 1;

  // The runner is given data, journal, header, headerMac and keys, so each of the three pointers
  // must already be set.
  void StartRunner(TransformHost& host) {
    runner = std::make_unique<ZoneRunner>(*data, *journal, header, headerMac, *keys, RoundKeys, host);
  }
};

std::optional<PendingWork> FindPending(JournalStore& journals, const std::u16string& path) {
  for (PendingWork& work : journals.ListPending()) {
    if (work.dataPath == path) return std::move(work);
  }
  return std::nullopt;
}

// Start of the unit that holds the last byte of the blocks. With BlocksEnd() = 10000 and 4096-byte
// units, 9999 / 4096 * 4096 = 8192. It needs BlocksEnd() > 0, which TransformWithJournal checks
// before any call.
std::uint64_t LastUnitStart(const JournalHeader& header) {
  return (header.BlocksEnd() - 1) / header.unitBytes * header.unitBytes;
}

// The tag of a unit of the file as it stands, taken as its old or its new form.
std::optional<std::uint64_t> TagOfUnitOnDisk(OpenedFile& data, const JournalHeader& header, std::uint64_t offset,
                                             bool isNew) {
  // The last unit may be short. At offset 8192 with BlocksEnd() = 10000, only 1808 bytes are read,
  // which is 113 blocks of 16.
  const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(header.unitBytes, header.BlocksEnd() - offset));
  std::vector<std::uint8_t> unit(length);
  const std::optional<std::size_t> read = data.ReadAt(offset, unit.data(), length);
  // A failed or short read gives no tag, and callers treat that as an unreadable unit.
  if (!read || *read != length) return std::nullopt;
  // The unit is ciphertext when its new form is asked for while encrypting, or its old form while
  // decrypting. Plaintext is encrypted here on the copy, so the tag is always taken over the
  // ciphertext form, whichever the direction.
  const bool isCipherText = isNew == (header.direction == TransformDirection::kEncrypt);
  if (!isCipherText) EncryptBlocks(RoundKeys, unit.data(), length / kBlockSize);
  const std::uint64_t tag = UnitTag(unit.data(), length, header.TagSeed(), offset);
  SecureWipe(unit.data(), unit.size());
  return tag;
}

// The end offset of the first block in [from, to) that cannot be read on its own, as the
// messages number it; `to` when each one can.
std::uint64_t FirstUnreadableBlockEnd(OpenedFile& data, std::uint64_t from, std::uint64_t to) {
  std::uint8_t block[kBlockSize];
  // Advances one 16-byte block at a time until a read returns less than a full block. From 8192 to
  // 10000, with the read at 8208 failing, the result is min(8224, 10000) = 8224. When every read
  // succeeds, the offset reaches `to` and the min gives `to`.
  std::uint64_t offset = from;
  while (offset < to && data.ReadAt(offset, block, kBlockSize) == kBlockSize) offset += kBlockSize;
  SecureWipe(block, sizeof block);
  return std::min(offset + kBlockSize, to);
}

// The first and the last unit of the file, outside the hot zone, must be what the record
// says they are: transformed before the zone, as they were after it. A file edited or
// replaced since its journal was written fails here.
bool CanariesHold(OpenedFile& data, const JournalHeader& header, const JournalRecord& record) {
  // Unit 0 has its new form only when a zone before the record's hot zone is done, that is when
  // zoneStart > 0. With zoneStart 0 it lies in the hot zone and may be in either form.
  if (record.zoneStart > 0 && TagOfUnitOnDisk(data, header, 0, true) != header.firstUnitTag) return false;
  const std::uint64_t last = LastUnitStart(header);
  // The last unit is checked in its old form only when it starts at or after zoneEnd, beyond the
  // work done so far.
  return last < record.zoneEnd || TagOfUnitOnDisk(data, header, last, false) == header.lastUnitTag;
}

// The range is shown inclusive: start 4096 and end 8192 read as 4096 to 8191.
std::u16string RangeText(std::uint64_t start, std::uint64_t end, const std::u16string& path) {
  return messages::kJournalUnitChanged + DecimalText(start) + messages::kJournalRangeTo + DecimalText(end - 1) +
         messages::kJournalRangeOfFile + path;
}

// The runner goes first, since it was given the files. Each pointer is tested, so a session that
// never opened its journal can be closed too. Close results are not checked.
void CloseAll(Session& session) {
  session.runner.reset();
  if (session.data) session.data->Close();
  if (session.journal) session.journal->Close();
  session.data.reset();
  session.journal.reset();
}

// Undoes every zone from the one at `zoneStart` down to the first. The zone at
// `zoneStart` may be the one the runner failed in, whose old bytes it still has.
bool RollBack(Session& session, std::uint64_t zoneStart, bool failedZoneInHand) {
  // The zone in hand is put back first, from the old bytes the runner kept. Each earlier zone is
  // then restored through the journal.
  if (failedZoneInHand && !session.runner->RestoreFailedZone()) return false;
  const std::uint64_t zoneBytes = session.header.ZoneBytes();
  // Take Z as the zone size and zoneStart = 2Z. With the zone in hand, the loop restores Z and
  // then 0. Without it, the loop starts one zone higher and restores 2Z, Z and 0. The first
  // restore that fails stops the walk.
  for (std::uint64_t start = failedZoneInHand ? zoneStart : zoneStart + zoneBytes; start > 0;) {
    start -= zoneBytes;
    if (!session.runner->Restore(start, session.nextSequence++)) return false;
  }
  return true;
}

// After a read, write or flush failure: the failure's message, then the file put back
// as it was, and one more message that says whether that worked.
void FailAndRollBack(Session& session, std::uint64_t zoneStart, bool failedZoneInHand, const std::u16string& path,
                     TransformHost& host, JournalStore& journals) {
  // The failure is copied before the rollback uses the runner again.
  const ZoneFailure failure = session.runner->Failure();
  host.ShowMessage(failure.text + DecimalText(failure.position));
  // Only a full rollback ends the journal. Otherwise the journal and its list entry stay for a
  // later run.
  if (RollBack(session, zoneStart, failedZoneInHand)) {
    CloseAll(session);
    EndJournal(path, journals);
    host.ShowMessage(messages::kLeftAsItWas + path);
  } else {
    CloseAll(session);
    host.ShowMessage(messages::kLeftUnfinished + path);
  }
}

JournaledOutcome RunZones(Session& session, std::uint64_t fromZone, const std::u16string& path, TransformHost& host,
                          JournalStore& journals) {
  const std::uint64_t zoneBytes = session.header.ZoneBytes();
  for (std::uint64_t start = fromZone; start < session.header.BlocksEnd(); start += zoneBytes) {
    switch (session.runner->Advance(start, session.nextSequence++)) {
      case ZoneRunner::Step::kDone:
        continue;
      // The runner holds the zone it failed in, so the rollback starts there with that zone in
      // hand.
      case ZoneRunner::Step::kFailed:
        FailAndRollBack(session, start, true, path, host, journals);
        return JournaledOutcome::kFailed;
      // The previous zone did not reach the disk, so the rollback starts at that zone without one
      // in hand.
      case ZoneRunner::Step::kEarlierZoneNotOnDisk:
        FailAndRollBack(session, start - zoneBytes, false, path, host, journals);
        return JournaledOutcome::kFailed;
    }
  }
  // A failed final flush rolls back from the zone holding the last block. With 64 MiB zones and
  // BlocksEnd() = 100 MiB, that is (100 MiB - 1) / 64 MiB * 64 MiB = 64 MiB.
  if (!session.runner->AwaitFlush()) {
    FailAndRollBack(session, (session.header.BlocksEnd() - 1) / zoneBytes * zoneBytes, false, path, host, journals);
    return JournaledOutcome::kFailed;
  }
  // The runner is dropped before the files close, and the journal's close result is not checked.
  session.runner.reset();
  session.journal->Close();
  if (!session.data->Close()) {
    // Every zone is on the disk; the journal finishes the work on the next attempt.
    host.ShowMessage(messages::kCloseFailed + DecimalText(session.header.BlocksEnd()));
    return JournaledOutcome::kFailed;
  }
  // The journal and its list entry remain until the caller renames the file and calls EndJournal.
  return JournaledOutcome::kDone;
}

JournaledOutcome Refuse(const char16_t* text, const std::u16string& path, TransformHost& host, Session& session) {
  CloseAll(session);
  host.ShowMessage(text + path);
  return JournaledOutcome::kFailed;
}

JournaledOutcome StartFresh(Session& session, const std::u16string& path, TransformHost& host, JournalStore& journals,
                            const JournalOptions& options) {
  // The new header takes the unit size, the caller's zone size and a fresh salt. The sealed salt
  // lets a later run check whether its password matches.
  JournalHeader& header = session.header;
  header.unitBytes = kUnitBytes;
  header.zoneUnits = options.zoneUnits;
  header.salt = RandomSalt();
  header.sealedSalt = SealSalt(RoundKeys, header.salt);
  // Both canary units are tagged in their old form before anything is written. For a one-unit
  // file, both calls read offset 0.
  const std::optional<std::uint64_t> first = TagOfUnitOnDisk(*session.data, header, 0, false);
  const std::optional<std::uint64_t> last = TagOfUnitOnDisk(*session.data, header, LastUnitStart(header), false);
  if (!first || !last) {
    // If the first unit read, the last one failed. The search is kept inside that unit, clipped at
    // BlocksEnd().
    const std::uint64_t unit = first ? LastUnitStart(header) : 0;
    const std::uint64_t failedAt = FirstUnreadableBlockEnd(*session.data, unit, std::min<std::uint64_t>(unit + header.unitBytes, header.BlocksEnd()));
    CloseAll(session);
    host.ShowMessage((header.direction == TransformDirection::kEncrypt ? messages::kEncryptReadFailed
                                                                       : messages::kDecryptReadFailed) +
                     DecimalText(failedAt));
    host.ShowMessage(messages::kLeftAsItWas + path);
    return JournaledOutcome::kFailed;
  }
  header.firstUnitTag = *first;
  header.lastUnitTag = *last;
  // EncodeHeader below also fills session.headerMac, which the runner needs.
  session.keys = std::make_unique<JournalKeys>(RoundKeys, header.salt);
  session.journal = journals.Create(path);
  if (!session.journal) return Refuse(messages::kJournalCannotCreate, path, host, session);
  const std::vector<std::uint8_t> headerArea = EncodeHeader(header, *session.keys, session.headerMac);
  // No data has been written yet, so a journal whose header failed to write is removed.
  if (!session.journal->WriteAt(0, headerArea.data(), headerArea.size())) {
    CloseAll(session);
    journals.Remove(path);
    host.ShowMessage(messages::kJournalCannotCreate + path);
    return JournaledOutcome::kFailed;
  }
  session.StartRunner(host);
  // The list entry comes after the journal is on the disk with its first record and
  // before the first data write: a journal the list does not name never saw one.
  const PendingWork work{path, header.identity, header.direction};
  // Prepare(0), Commit and Remember all come before the first data write. Any failure here
  // therefore removes the journal and leaves the file untouched.
  if (!session.runner->Prepare(0) || !session.runner->Commit(session.nextSequence++) || !journals.Remember(work)) {
    // A non-null runner failure text selects the read-failure messages. A null one selects the
    // journal message.
    const bool readFailed = session.runner->Failure().text != nullptr;
    const ZoneFailure failure = session.runner->Failure();
    CloseAll(session);
    journals.Remove(path);
    if (readFailed) {
      host.ShowMessage(failure.text + DecimalText(failure.position));
      host.ShowMessage(messages::kLeftAsItWas + path);
    } else {
      host.ShowMessage(messages::kJournalCannotCreate + path);
    }
    return JournaledOutcome::kFailed;
  }
  // This is the first data write. A failure rolls back zone 0 from the bytes the runner holds.
  if (!session.runner->WriteZoneFlushLater()) {
    FailAndRollBack(session, 0, true, path, host, journals);
    return JournaledOutcome::kFailed;
  }
  // Zone 0 is done, so the loop continues from the second zone.
  return RunZones(session, header.ZoneBytes(), path, host, journals);
}

// A journal that never reached its first record is left from a start that was cut off
// before any data write, and only then does the list not name the file.
bool NeverWroteData(JournalStore& journals, const std::u16string& path) { return !FindPending(journals, path); }

JournaledOutcome Resume(Session& session, const JournalReading& reading, const std::u16string& path,
                        TransformHost& host, JournalStore& journals, const JournalOptions& options) {
  const JournalHeader& found = reading.header->header;
  // Every refusal in Resume happens before a data write. The message names the direction the
  // journal was made for.
  if (found.direction != session.header.direction) {
    return Refuse(found.direction == TransformDirection::kEncrypt ? messages::kJournalOtherDirectionEncrypt
                                                                  : messages::kJournalOtherDirectionDecrypt,
                  path, host, session);
  }
  if (found.identity != session.header.identity || found.dataSize != session.header.dataSize) {
    return Refuse(messages::kJournalOtherFile, path, host, session);
  }
  // The sealed salt is recomputed with the current round keys, and a different password gives a
  // different value.
  if (!SameCheckValue(SealSalt(RoundKeys, found.salt), found.sealedSalt)) {
    return Refuse(messages::kJournalWrongPassword, path, host, session);
  }
  session.keys = std::make_unique<JournalKeys>(RoundKeys, found.salt);
  if (!HeaderAuthentic(*reading.header, *session.keys)) return Refuse(messages::kJournalDamaged, path, host, session);
  const std::optional<JournalRecord> record = NewestAuthenticRecord(reading, *session.keys);
  // With no authentic record, a list entry means data may have been written, so the journal counts
  // as damaged. Without an entry, the journal is a leftover from a cut-off start and is replaced.
  if (!record) {
    if (!NeverWroteData(journals, path)) return Refuse(messages::kJournalDamaged, path, host, session);
    session.journal->Close();
    session.journal.reset();
    if (!journals.Remove(path)) return Refuse(messages::kJournalUnreadable, path, host, session);
    return StartFresh(session, path, host, journals, options);
  }
  // The journal's header replaces the one this call built, including its zone size, salt, tags and
  // newName.
  session.header = found;
  session.headerMac = reading.header->mac;
  if (!CanariesHold(*session.data, session.header, *record)) {
    return Refuse(messages::kJournalOtherFile, path, host, session);
  }
  session.nextSequence = record->sequence + 1;
  session.StartRunner(host);
  // The record's hot zone is finished before the loop goes on from zoneEnd.
  if (!session.runner->FinishInFlight(*record)) {
    // The text is compared by pointer with the message constant. This failure is shown as the
    // unresolved range, with no rollback and the journal kept.
    if (session.runner->Failure().text == messages::kJournalUnitChanged) {
      const std::u16string text =
          RangeText(session.runner->UnresolvedStart(), session.runner->UnresolvedEnd(), path);
      CloseAll(session);
      host.ShowMessage(text);
      return JournaledOutcome::kFailed;
    }
    FailAndRollBack(session, record->zoneStart, true, path, host, journals);
    return JournaledOutcome::kFailed;
  }
  return RunZones(session, record->zoneEnd, path, host, journals);
}

// The work ended with the rename when the file is gone from its old name and the new
// name holds it (the same identity and size). Only the journal's checksum is trusted
// here: at worst a forged journal gets a leftover journal deleted.
bool CleanUpAfterRename(const std::u16string& path, FileAccess& files, JournalStore& journals) {
  FoundJournal found = journals.Open(path);
  // Without a readable journal there is nothing to clean up, and the caller reports the open
  // failure.
  if (found.state != FoundJournal::State::kOpened) return false;
  // Only the header is decoded here, with no keys and no MAC check.
  const std::optional<DecodedHeader> decoded = ReadJournal(*found.file).header;
  found.file->Close();
  found.file.reset();
  if (!decoded) return false;
  const std::unique_ptr<OpenedFile> renamed = files.OpenReadWrite(decoded->header.newName);
  if (!renamed) return false;
  // An identity or size that cannot be read compares unequal, so nothing is ended.
  const bool same = renamed->Identity() == decoded->header.identity && renamed->Size() == decoded->header.dataSize;
  renamed->Close();
  if (!same) return false;
  EndJournal(path, journals);
  return true;
}

}  // namespace

JournaledOutcome TransformWithJournal(const std::u16string& path, const std::u16string& newName,
                                      TransformDirection direction, TransformHost& host, FileAccess& files,
                                      JournalStore& journals, const JournalOptions& options) {
  Session session;
  session.data = files.OpenReadWrite(path);
  if (!session.data) {
    // The file may be gone because an earlier run finished and renamed it.
    if (CleanUpAfterRename(path, files, journals)) return JournaledOutcome::kEndedEarlier;
    host.ShowMessage(messages::kOpenFailed + path);
    return JournaledOutcome::kFailed;
  }
  // Keys are derived before any journal check, because Resume verifies the password and the header
  // with them.
  DeriveKeysFromPasswordField(host);
  const std::optional<std::uint64_t> size = session.data->Size();
  const std::optional<FileIdentity> identity = session.data->Identity();
  if (!size || !identity) return Refuse(messages::kOpenFailed, path, host, session);
  JournalHeader& header = session.header;
  header.direction = direction;
  header.dataSize = *size;
  header.identity = *identity;
  header.newName = newName;
  // There is no whole block to transform, so nothing is read, written or shown.
  if (header.BlocksEnd() == 0) {
    CloseAll(session);
    return JournaledOutcome::kTooShort;
  }
  host.SetFileProgressMaximum(ProgressScale(header.BlocksEnd() / kBlockSize).Maximum());

  FoundJournal found = journals.Open(path);
  if (found.state == FoundJournal::State::kUnreadable) return Refuse(messages::kJournalUnreadable, path, host, session);
  if (found.state == FoundJournal::State::kNone) {
    if (const std::optional<PendingWork> pending = FindPending(journals, path)) {
      // The list names this very file, so data writes may have happened, and without
      // the journal nobody can tell which blocks.
      if (pending->identity == header.identity) return Refuse(messages::kJournalMissing, path, host, session);
      // An entry with another identity belongs to a file that once had this path, so it is dropped
      // before the fresh start.
      journals.Forget(path);
    }
    return StartFresh(session, path, host, journals, options);
  }
  session.journal = std::move(found.file);
  const JournalReading reading = ReadJournal(*session.journal);
  // A header that does not decode is handled like a journal with no record.
  if (reading.header) return Resume(session, reading, path, host, journals, options);
  if (!NeverWroteData(journals, path)) return Refuse(messages::kJournalDamaged, path, host, session);
  session.journal->Close();
  session.journal.reset();
  if (!journals.Remove(path)) return Refuse(messages::kJournalUnreadable, path, host, session);
  return StartFresh(session, path, host, journals, options);
}

// The journal header's direction wins over the list's. A journal that opens but does not decode
// falls through to the list.
std::optional<TransformDirection> UnfinishedDirection(const std::u16string& path, JournalStore& journals) {
  FoundJournal found = journals.Open(path);
  if (found.state == FoundJournal::State::kOpened) {
    const std::optional<DecodedHeader> decoded = ReadJournal(*found.file).header;
    found.file->Close();
    if (decoded) return decoded->header.direction;
  }
  if (const std::optional<PendingWork> pending = FindPending(journals, path)) return pending->direction;
  return std::nullopt;
}

bool UndoWithJournal(const std::u16string& path, TransformHost& host, FileAccess& files, JournalStore& journals) {
  Session session;
  session.data = files.OpenReadWrite(path);
  FoundJournal found = journals.Open(path);
  // Without both files, nothing is changed and false is returned with no message.
  if (!session.data || found.state != FoundJournal::State::kOpened) return false;
  session.journal = std::move(found.file);
  const JournalReading reading = ReadJournal(*session.journal);
  if (!reading.header) return false;
  // The keys come from the journal's salt and the round keys in hand. The header MAC and a record
  // must both check out under them.
  session.keys = std::make_unique<JournalKeys>(RoundKeys, reading.header->header.salt);
  const std::optional<JournalRecord> record = NewestAuthenticRecord(reading, *session.keys);
  if (!HeaderAuthentic(*reading.header, *session.keys) || !record) return false;
  session.header = reading.header->header;
  session.headerMac = reading.header->mac;
  session.nextSequence = record->sequence + 1;
  session.StartRunner(host);
  // RollBack without a zone in hand restores this last zone and every zone below it. For 100 MiB
  // with 64 MiB zones, that is 64 MiB and then 0.
  const std::uint64_t lastZone = (session.header.BlocksEnd() - 1) / session.header.ZoneBytes() * session.header.ZoneBytes();
  if (!RollBack(session, lastZone, false)) {
    CloseAll(session);
    return false;
  }
  CloseAll(session);
  EndJournal(path, journals);
  return true;
}

void EndJournal(const std::u16string& path, JournalStore& journals) {
  // The journal is deleted only after the list entry goes. A listed path with no journal is
  // refused as kJournalMissing, while a journal kept with its entry can still be resumed.
  if (journals.Forget(path)) journals.Remove(path);
}

}  // namespace ferrox
