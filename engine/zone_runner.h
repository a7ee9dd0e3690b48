#pragma once
// Moves a file through its hot zones under a journal. Each zone: read it, transform it
// in memory and tag its units, write the record that names it to the journal and flush
// the journal, write the zone, flush the file. So before any byte of a zone changes on
// the disk, the journal says which zone it is and how to tell each of its units old from
// new; and a record on the disk proves that every zone before it is on the disk too.
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/file_access.h"
#include "engine/journal_layout.h"
#include "engine/progress_scale.h"
#include "engine/rc6.h"
#include "engine/transform_host.h"

namespace ferrox {

struct ZoneFailure {
  const char16_t* text = nullptr;  // the message; the position follows it
  std::uint64_t position = 0;
};

class ZoneRunner {
 public:
  // `fileKeys` and everything else given must outlive the runner.
  ZoneRunner(OpenedFile& data, OpenedFile& journal, const JournalHeader& header, const Block16& headerMac,
             const JournalKeys& keys, const RoundKeyTable& fileKeys, TransformHost& host);
  ~ZoneRunner();
  ZoneRunner(const ZoneRunner&) = delete;
  ZoneRunner& operator=(const ZoneRunner&) = delete;

  enum class Step {
    kDone,
    kFailed,                // in this zone: Failure() tells why, RestoreFailedZone() undoes it
    kEarlierZoneNotOnDisk,  // the flush of the zone before failed; this one is untouched
  };
  // Transforms the zone at `zoneStart` from old to new under record `sequence`, stepping
  // the per-file bar. The file's flush after the zone runs on a thread of its own while
  // the next zone is read and transformed; the next record waits for it, and so does
  // AwaitFlush() after the last zone.
  Step Advance(std::uint64_t zoneStart, std::uint64_t sequence);
  // The parts of Advance(), for the first zone, which registers the work between its
  // record and its writes: read and transform the zone (stepping the bar), make its
  // record durable, write it and begin the flush.
  bool Prepare(std::uint64_t zoneStart);
  bool Commit(std::uint64_t sequence);
  bool WriteZoneFlushLater();
  // Waits for the flush begun last; false (Failure() telling why) when it failed.
  bool AwaitFlush();
  // Brings the zone of a record found on the disk to new, unit by unit; writes nothing
  // when a unit is neither old nor new nor a mix of the two (Failure() then names it).
  bool FinishInFlight(const JournalRecord& record);
  // Puts back the old bytes of the zone where Advance() or FinishInFlight() failed.
  bool RestoreFailedZone();
  // Transforms the zone at `zoneStart`, on the disk all new, back to old under record
  // `sequence`.
  bool Restore(std::uint64_t zoneStart, std::uint64_t sequence);

  // Raises the per-file bar to the block that ends at `offset`.
  void ProgressTo(std::uint64_t offset);

  const ZoneFailure& Failure() const { return failure_; }
  // The first byte of the zone that a unit which could not be resolved spans, and the
  // byte after it.
  std::uint64_t UnresolvedStart() const { return unresolvedStart_; }
  std::uint64_t UnresolvedEnd() const { return unresolvedEnd_; }

 private:
  enum class Op { kEncrypt, kDecrypt };
  bool ReadAndTransform(std::uint64_t zoneStart, Op op, bool stepProgress);
  bool ReadZone(std::uint64_t zoneStart);
  void TagUnits(std::uint64_t from, std::uint64_t to);
  bool WriteRuns();
  bool WriteZone();
  bool WriteBackUpTo(std::uint64_t failedRun);
  std::uint64_t FirstFailingBlockEnd(std::uint64_t run, std::uint64_t runEnd, std::uint8_t* bytes, bool writing);
  void JoinFlush();
  bool Fail(const char16_t* text, std::uint64_t position);
  Op Forward() const;
  Op Backward() const;

  OpenedFile& data_;
  OpenedFile& journal_;
  const JournalHeader& header_;
  const Block16& headerMac_;
  const JournalKeys& keys_;
  const RoundKeyTable& fileKeys_;
  TransformHost& host_;
  const JournalGeometry geometry_;
  const ProgressScale progress_;
  std::vector<std::uint8_t> zone_;
  std::vector<std::uint64_t> tags_;
  std::uint64_t zoneStart_ = 0;
  std::uint64_t zoneEnd_ = 0;
  std::uint64_t progressedBlocks_ = 0;
  bool zoneTouched_ = false;
  std::uint64_t failedRun_ = 0;  // where the zone's last write failed; its end when none did  // a write of the zone in hand may have reached the disk
  std::thread flusher_;
  bool flushSucceeded_ = true;
  std::uint64_t flushedZoneEnd_ = 0;
  ZoneFailure failure_;
  std::uint64_t unresolvedStart_ = 0;
  std::uint64_t unresolvedEnd_ = 0;
};

}  // namespace ferrox
