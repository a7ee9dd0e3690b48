#include "engine/zone_runner.h"

#include <algorithm>
#include <system_error>

#include "engine/block_kernels.h"
#include "engine/cipher_worker.h"
#include "engine/journal_messages.h"
#include "engine/messages.h"
#include "engine/secure_wipe.h"
#include "engine/unit_tags.h"

namespace ferrox {
namespace {

// Reads, transforms and writes go in runs of this size within a zone, as in the
// transform without a journal: the window processes its messages once per run.
constexpr std::uint64_t kRunBytes = std::uint64_t{1} << 20;

BlockRunOperation OperationOf(bool encrypt) { return encrypt ? EncryptBlocks : DecryptBlocks; }

}  // namespace

ZoneRunner::ZoneRunner(OpenedFile& data, OpenedFile& journal, const JournalHeader& header, const Block16& headerMac,
                       const JournalKeys& keys, const RoundKeyTable& fileKeys, TransformHost& host)
    : data_(data),
      journal_(journal),
      header_(header),
      headerMac_(headerMac),
      keys_(keys),
      fileKeys_(fileKeys),
      host_(host),
      geometry_(GeometryOf(header)),
      progress_(header.BlocksEnd() / kBlockSize),
      zone_(static_cast<std::size_t>(std::min(header.ZoneBytes(), header.BlocksEnd()))) {}

ZoneRunner::~ZoneRunner() {
  JoinFlush();
  SecureWipe(zone_.data(), zone_.size());
}

void ZoneRunner::JoinFlush() {
  if (flusher_.joinable()) flusher_.join();
}

bool ZoneRunner::AwaitFlush() {
  JoinFlush();
  if (flushSucceeded_) return true;
  flushSucceeded_ = true;
  return Fail(messages::kDataFlushFailed, flushedZoneEnd_);
}

ZoneRunner::Op ZoneRunner::Forward() const {
  return header_.direction == TransformDirection::kEncrypt ? Op::kEncrypt : Op::kDecrypt;
}
ZoneRunner::Op ZoneRunner::Backward() const { return Forward() == Op::kEncrypt ? Op::kDecrypt : Op::kEncrypt; }

void ZoneRunner::ProgressTo(std::uint64_t offset) {
  const std::uint64_t blocks = offset / kBlockSize;
  if (blocks <= progressedBlocks_) return;
  if (const std::uint32_t steps = progress_.Steps(progressedBlocks_, blocks); steps != 0) host_.StepFileProgress(steps);
  progressedBlocks_ = blocks;
}

bool ZoneRunner::Fail(const char16_t* text, std::uint64_t position) {
  failure_ = {text, position};
  return false;
}

void ZoneRunner::TagUnits(std::uint64_t from, std::uint64_t to) {
  for (std::uint64_t unit = from; unit < to; unit += header_.unitBytes) {
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(header_.unitBytes, to - unit));
    tags_[static_cast<std::size_t>((unit - zoneStart_) / header_.unitBytes)] =
        UnitTag(zone_.data() + (unit - zoneStart_), length, header_.TagSeed(), unit);
  }
}

// Run k is transformed on a second core while run k + 1 is read and run k - 1 tagged.
// The buffer holds the ciphertext side before a decryption and after an encryption;
// that is when its units are tagged.
bool ZoneRunner::ReadAndTransform(std::uint64_t zoneStart, Op op, bool stepProgress) {
  zoneStart_ = zoneStart;
  zoneEnd_ = ZoneEnd(header_, zoneStart);
  zoneTouched_ = false;
  tags_.assign(static_cast<std::size_t>((zoneEnd_ - zoneStart_ + header_.unitBytes - 1) / header_.unitBytes), 0);
  const bool encrypt = op == Op::kEncrypt;
  CipherWorker cipher(OperationOf(encrypt), fileKeys_, zoneEnd_ - zoneStart_ > kRunBytes);
  std::uint64_t pending = zoneEnd_;  // the run handed to the worker, if any
  for (std::uint64_t run = zoneStart_; run < zoneEnd_; run += kRunBytes) {
    const std::uint64_t runEnd = std::min(run + kRunBytes, zoneEnd_);
    if (stepProgress) {
      host_.ProcessPendingMessages();
      ProgressTo(runEnd);
      host_.ProcessPendingMessages();
    }
    std::uint8_t* bytes = zone_.data() + (run - zoneStart_);
    const std::size_t length = static_cast<std::size_t>(runEnd - run);
    const std::optional<std::size_t> read = data_.ReadAt(run, bytes, length);
    if (!read || *read != length) {
      cipher.Finish();
      return Fail(Forward() == Op::kEncrypt ? messages::kEncryptReadFailed : messages::kDecryptReadFailed,
                  FirstFailingBlockEnd(run, runEnd, bytes, false));
    }
    if (!encrypt) TagUnits(run, runEnd);
    cipher.Finish();
    cipher.Begin(bytes, length / kBlockSize);
    // The worker ciphers this run meanwhile.
    if (encrypt && pending != zoneEnd_) TagUnits(pending, std::min(pending + kRunBytes, zoneEnd_));
    pending = run;
  }
  cipher.Finish();
  if (encrypt && pending != zoneEnd_) TagUnits(pending, zoneEnd_);
  return true;
}

bool ZoneRunner::Commit(std::uint64_t sequence) {
  JournalRecord record{sequence, zoneStart_, zoneEnd_, tags_};
  const std::vector<std::uint8_t> slot = EncodeRecord(record, geometry_, headerMac_, keys_);
  // The second copy only once the first is on the disk: a stop then never finds both torn.
  for (std::uint64_t copy = 0; copy < 2; ++copy) {
    if (!journal_.WriteAt(geometry_.SlotOffset(RecordSlot(sequence, copy)), slot.data(), slot.size()) ||
        !journal_.Flush()) {
      return Fail(messages::kJournalWriteFailed, zoneStart_);
    }
  }
  return true;
}

bool ZoneRunner::WriteZone() { return WriteRuns() && (data_.Flush() || Fail(messages::kDataFlushFailed, zoneEnd_)); }

bool ZoneRunner::WriteZoneFlushLater() {
  if (!WriteRuns()) return false;
  flushedZoneEnd_ = zoneEnd_;
  try {
    flusher_ = std::thread([this] { flushSucceeded_ = data_.Flush(); });
  } catch (const std::system_error&) {
    flushSucceeded_ = data_.Flush();  // no thread to be had: flush here
  }
  return true;
}

bool ZoneRunner::WriteRuns() {
  zoneTouched_ = true;
  for (std::uint64_t run = zoneStart_; run < zoneEnd_; run += kRunBytes) {
    const std::size_t length = static_cast<std::size_t>(std::min(kRunBytes, zoneEnd_ - run));
    std::uint8_t* bytes = zone_.data() + (run - zoneStart_);
    if (!data_.WriteAt(run, bytes, length)) {
      failedRun_ = run;
      return Fail(Forward() == Op::kEncrypt ? messages::kEncryptWriteFailed : messages::kDecryptWriteFailed,
                  FirstFailingBlockEnd(run, run + length, bytes, true));
    }
  }
  failedRun_ = zoneEnd_;
  return true;
}

// The runs before the failed one were written whole and are written back whole. The
// failed run may have reached the disk in part: it goes back block by block, and a block
// that cannot be written must still hold its old bytes when read.
bool ZoneRunner::WriteBackUpTo(std::uint64_t failedRun) {
  const std::uint64_t wholeEnd = std::min(failedRun, zoneEnd_);
  if (wholeEnd > zoneStart_ &&
      !data_.WriteAt(zoneStart_, zone_.data(), static_cast<std::size_t>(wholeEnd - zoneStart_))) {
    return false;
  }
  const std::uint64_t runEnd = std::min(failedRun + kRunBytes, zoneEnd_);
  std::uint8_t onDisk[kBlockSize];
  for (std::uint64_t block = failedRun; block < runEnd; block += kBlockSize) {
    const std::uint8_t* old = zone_.data() + (block - zoneStart_);
    if (data_.WriteAt(block, old, kBlockSize)) continue;
    const std::optional<std::size_t> read = data_.ReadAt(block, onDisk, kBlockSize);
    if (!read || *read != kBlockSize || !std::equal(onDisk, onDisk + kBlockSize, old)) return false;
  }
  return data_.Flush();
}

// The end offset of the first block of a failed run that fails on its own, as the
// messages number it; the run's last block when each one passes alone.
std::uint64_t ZoneRunner::FirstFailingBlockEnd(std::uint64_t run, std::uint64_t runEnd, std::uint8_t* bytes,
                                               bool writing) {
  for (std::uint64_t block = run; block < runEnd; block += kBlockSize) {
    std::uint8_t* at = bytes + (block - run);
    const bool ok = writing ? data_.WriteAt(block, at, kBlockSize) : data_.ReadAt(block, at, kBlockSize) == kBlockSize;
    if (!ok) return block + kBlockSize;
  }
  return runEnd;
}

bool ZoneRunner::Prepare(std::uint64_t zoneStart) { return ReadAndTransform(zoneStart, Forward(), true); }

ZoneRunner::Step ZoneRunner::Advance(std::uint64_t zoneStart, std::uint64_t sequence) {
  if (!Prepare(zoneStart)) {
    JoinFlush();
    return Step::kFailed;
  }
  // The record of this zone says the zone before is on the disk.
  if (!AwaitFlush()) return Step::kEarlierZoneNotOnDisk;
  return Commit(sequence) && WriteZoneFlushLater() ? Step::kDone : Step::kFailed;
}

bool ZoneRunner::Restore(std::uint64_t zoneStart, std::uint64_t sequence) {
  JoinFlush();
  return ReadAndTransform(zoneStart, Backward(), false) && Commit(sequence) && WriteZone();
}

bool ZoneRunner::RestoreFailedZone() {
  JoinFlush();
  if (!zoneTouched_) return true;
  (Backward() == Op::kEncrypt ? EncryptBlocks : DecryptBlocks)(fileKeys_, zone_.data(),
                                                             static_cast<std::size_t>(zoneEnd_ - zoneStart_) / kBlockSize);
  return WriteBackUpTo(failedRun_);
}

bool ZoneRunner::ReadZone(std::uint64_t zoneStart) {
  zoneStart_ = zoneStart;
  zoneEnd_ = ZoneEnd(header_, zoneStart);
  zoneTouched_ = false;
  const std::size_t length = static_cast<std::size_t>(zoneEnd_ - zoneStart_);
  const std::optional<std::size_t> read = data_.ReadAt(zoneStart_, zone_.data(), length);
  if (!read || *read != length) {
    return Fail(Forward() == Op::kEncrypt ? messages::kEncryptReadFailed : messages::kDecryptReadFailed,
                zoneStart_ + kBlockSize);
  }
  return true;
}

bool ZoneRunner::FinishInFlight(const JournalRecord& record) {
  JoinFlush();
  if (!ReadZone(record.zoneStart)) return false;
  std::vector<std::uint8_t> cipherSide(header_.unitBytes);
  for (std::size_t unit = 0; unit < record.tags.size(); ++unit) {
    const std::uint64_t offset = zoneStart_ + std::uint64_t{unit} * header_.unitBytes;
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(header_.unitBytes, zoneEnd_ - offset));
    std::uint8_t* bytes = zone_.data() + (offset - zoneStart_);
    if (!ResolveUnit(bytes, length, offset, record.tags[unit], header_.TagSeed(), fileKeys_, cipherSide.data())) {
      unresolvedStart_ = offset;
      unresolvedEnd_ = offset + length;
      SecureWipe(cipherSide.data(), cipherSide.size());
      return Fail(messages::kJournalUnitChanged, offset);
    }
    std::copy(cipherSide.begin(), cipherSide.begin() + static_cast<std::ptrdiff_t>(length), bytes);
    if (Forward() == Op::kDecrypt) DecryptBlocks(fileKeys_, bytes, length / kBlockSize);
  }
  SecureWipe(cipherSide.data(), cipherSide.size());
  ProgressTo(zoneEnd_);
  return WriteZone();
}

}  // namespace ferrox
