/*
 * An in-memory file store for tests. Files live in a map by path, and each open returns a Handle
 * that looks its file up by path on every call, so Add and Rename between calls are seen by open
 * handles. Every handle operation is logged as a FileCall, and a failed call marks its file
 * hadFailure, which arms the file's later-bad blocks. Writes and flushes count steps through
 * TakeStep, and stopAtStep ends all later I/O to model an interruption. Store keeps the prior
 * bytes of each write in unflushed so that CutPower can roll back random sectors, while a
 * successful Flush discards them.
 */
#include "tests/support/fake_file_access.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace ferrox::test {
namespace {

// The lowest of `blocks` that the transfer touches.
std::optional<std::uint64_t> FirstTouched(const std::set<std::uint64_t>& blocks, std::uint64_t offset,
                                          std::size_t length) {
  // An empty transfer touches nothing; otherwise it spans blocks offset/size through
  // (offset+length-1)/size, so offset 4000 and length 200 with 4096-byte blocks touch blocks 0 and
  // 1.
  if (length == 0) return std::nullopt;
  // lower_bound gives the smallest listed block at or after the first one touched; it counts only
  // if it does not lie past the last one touched.
  const auto it = blocks.lower_bound(offset / kFakeBlockSize);
  if (it == blocks.end() || *it > (offset + length - 1) / kFakeBlockSize) return std::nullopt;
  return *it;
}

bool TouchesAny(const std::set<std::uint64_t>& blocks, std::uint64_t offset, std::size_t length) {
  return FirstTouched(blocks, offset, length).has_value();
}

}  // namespace

class FakeFileAccess::Handle : public OpenedFile {
 public:
  Handle(FakeFileAccess& access, std::u16string path) : access_(access), path_(std::move(path)) {
    // The count is not locked here because handles are made only inside OpenReadWrite, which
    // already holds the mutex.
    ++access_.openHandles_;
  }
  ~Handle() override {
    const std::lock_guard<std::recursive_mutex> lock(access_.mutex_);
    --access_.openHandles_;
  }

  std::optional<std::uint64_t> Size() override {
    const std::lock_guard<std::recursive_mutex> lock(access_.mutex_);
    FakeFile& file = access_.File(path_);
    // Size fails after a stop or when failSize is set; otherwise reportedSize, when set, takes the
    // place of the length of the bytes.
    const bool ok = !file.failSize && !access_.stopped_;
    Log(FileCall::Kind::kSize, 0, 0, ok);
    if (!ok) return std::nullopt;
    return file.reportedSize ? *file.reportedSize : file.bytes.size();
  }

  std::optional<std::size_t> ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t length) override {
    const std::lock_guard<std::recursive_mutex> lock(access_.mutex_);
    FakeFile& file = access_.File(path_);
    // A read fails on a closed handle, after a stop, when it touches a bad block, when it touches
    // a later-bad block once the file has had a failure, or when it is longer than one block and
    // starts at a listed failing offset.
    const bool failed = closed_ || access_.stopped_ || TouchesAny(file.badReadBlocks, offset, length) ||
                        (file.hadFailure && TouchesAny(file.laterBadReadBlocks, offset, length)) ||
                        (length > kFakeBlockSize && file.failingRunReadOffsets.count(offset) != 0);
    Log(FileCall::Kind::kRead, offset, length, !failed);
    if (failed) return std::nullopt;
    // A read at or past the end returns 0 bytes, and a read that runs over the end returns only
    // the bytes that are there.
    if (offset >= file.bytes.size()) return 0;
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(length, file.bytes.size() - offset));
    std::memcpy(buffer, file.bytes.data() + offset, count);
    return count;
  }

  bool WriteAt(std::uint64_t offset, const std::uint8_t* buffer, std::size_t length) override {
    const std::lock_guard<std::recursive_mutex> lock(access_.mutex_);
    FakeFile& file = access_.File(path_);
    const bool stoppedBefore = access_.stopped_;
    // Only an open handle takes a step. When the step fails the write is refused, but with
    // tearWriteAtStop the very write that causes the stop still stores all its bytes; writes after
    // the stop store nothing.
    if (!closed_ && !access_.TakeStep()) {
      if (!stoppedBefore && access_.tearWriteAtStop) Store(file, offset, buffer, length);
      Log(FileCall::Kind::kWrite, offset, length, false);
      return false;
    }
    std::size_t stored = length;
    bool ok = !closed_;
    // The lowest bad block, with later-bad blocks counted only after a failure, limits what lands:
    // with 4096-byte blocks, offset 100, length 10000 and bad block 1, stored is max(4096, 100) -
    // 100 = 3996 and the call fails.
    std::optional<std::uint64_t> firstBad = FirstTouched(file.badWriteBlocks, offset, length);
    if (file.hadFailure) {
      const std::optional<std::uint64_t> later = FirstTouched(file.laterBadWriteBlocks, offset, length);
      if (later && (!firstBad || *later < *firstBad)) firstBad = later;
    }
    if (firstBad) {
      stored = static_cast<std::size_t>(std::max<std::uint64_t>(*firstBad * kFakeBlockSize, offset) - offset);
      ok = false;
    } else if (length > kFakeBlockSize && file.failingRunWriteOffsets.count(offset) != 0) {
      // A run longer than one block that starts at a failing offset stores only its first half.
      stored = length / 2;
      ok = false;
    }
    // A closed handle stores nothing, and its write is logged as failed.
    if (closed_) stored = 0;
    Log(FileCall::Kind::kWrite, offset, length, ok);
    Store(file, offset, buffer, stored);
    return ok;
  }

  bool Flush() override {
    const std::lock_guard<std::recursive_mutex> lock(access_.mutex_);
    FakeFile& file = access_.File(path_);
    // Flush takes a step just as a write does, though a closed handle takes none; on success the
    // saved prior bytes are dropped, so CutPower can no longer undo them.
    const bool ok = !closed_ && access_.TakeStep() && !file.failFlush;
    Log(FileCall::Kind::kFlush, 0, 0, ok);
    if (ok) file.unflushed.clear();
    return ok;
  }

  std::optional<FileIdentity> Identity() override {
    const std::lock_guard<std::recursive_mutex> lock(access_.mutex_);
    const FakeFile& file = access_.File(path_);
    if (closed_ || access_.stopped_ || file.failIdentity) return std::nullopt;
    return file.identity;
  }

  bool Close() override {
    const std::lock_guard<std::recursive_mutex> lock(access_.mutex_);
    const bool ok = !closed_ && !access_.stopped_ && !access_.File(path_).failClose;
    // The handle is marked closed even when Close reports failure, so every later call on it
    // fails.
    closed_ = true;
    Log(FileCall::Kind::kClose, 0, 0, ok);
    return ok;
  }

 private:
  static void Store(FakeFile& file, std::uint64_t offset, const std::uint8_t* buffer, std::size_t length) {
    if (length == 0) return;
    const auto end = static_cast<std::size_t>(offset + length);
    // A write past the end first grows the file with zeros, and the prior bytes are copied after
    // that, so for a grown region they are zeros.
    if (file.bytes.size() < end) file.bytes.resize(end);
    const auto from = file.bytes.begin() + static_cast<std::ptrdiff_t>(offset);
    file.unflushed.push_back({offset, std::vector<std::uint8_t>(from, from + static_cast<std::ptrdiff_t>(length))});
    std::memcpy(file.bytes.data() + offset, buffer, length);
  }

  void Log(FileCall::Kind kind, std::uint64_t offset, std::size_t length, bool ok) {
    access_.calls_.push_back(FileCall{kind, path_, offset, length, ok});
    // A failed call of any kind marks the file, which from then on arms laterBadReadBlocks and
    // laterBadWriteBlocks.
    if (!ok) access_.File(path_).hadFailure = true;
  }

  FakeFileAccess& access_;
  std::u16string path_;
  bool closed_ = false;
};

FakeFile& FakeFileAccess::Add(const std::u16string& path, std::vector<std::uint8_t> bytes) {
  // Add replaces any file already under the path with a fresh one, with volume 7 and a file id
  // from a counter shared by every instance, stored low byte first in eight bytes.
  FakeFile& file = files_[path];
  file = FakeFile{};
  file.bytes = std::move(bytes);
  file.identity.volume = 7;
  static std::uint64_t nextIdentity = 1;  // no two files of any test share one
  std::uint64_t id = nextIdentity++;
  for (std::size_t i = 0; i < 8; ++i, id >>= 8) file.identity.fileId[i] = static_cast<std::uint8_t>(id);
  return file;
}

void FakeFileAccess::Rename(const std::u16string& from, const std::u16string& to) {
  // The file moves along with its identity and its unflushed writes; a missing source throws from
  // File before anything changes.
  FakeFile moved = std::move(File(from));
  files_.erase(from);
  files_[to] = std::move(moved);
}

bool FakeFileAccess::TakeStep() {
  const std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (stopped_) return false;
  // Steps are counted from zero, so stopAtStep 0 fails the first write or flush; once stopped_ is
  // set, later steps, opens, reads and sizes all fail until Restart.
  if (stopAtStep && *stopAtStep == steps_) {
    stopped_ = true;
    return false;
  }
  ++steps_;
  return true;
}

void FakeFileAccess::CutPower(std::mt19937_64& random) {
  for (auto& [path, file] : files_) {
    // Unflushed writes are undone newest first, so where writes overlap the oldest prior bytes end
    // up in place; each sector a write touches is kept or rolled back on a coin flip, clipped to
    // the write's own range.
    for (auto write = file.unflushed.rbegin(); write != file.unflushed.rend(); ++write) {
      const std::uint64_t end = write->offset + write->before.size();
      for (std::uint64_t sector = write->offset / kSectorSize * kSectorSize; sector < end; sector += kSectorSize) {
        if (random() % 2 == 0) continue;
        const std::uint64_t from = std::max(sector, write->offset);
        const std::uint64_t to = std::min(sector + kSectorSize, end);
        std::memcpy(file.bytes.data() + from, write->before.data() + (from - write->offset),
                    static_cast<std::size_t>(to - from));
      }
    }
    file.unflushed.clear();
  }
  Restart();
}

// Clears the stop and the step limit but not the step count or the call log; dropping the
// unflushed writes makes them permanent.
void FakeFileAccess::Restart() {
  stopped_ = false;
  stopAtStep.reset();
  tearWriteAtStop = false;
  for (auto& [path, file] : files_) file.unflushed.clear();
}

FakeFile& FakeFileAccess::File(const std::u16string& path) {
  const auto it = files_.find(path);
  // A missing path is a test error and throws rather than returning a placeholder.
  if (it == files_.end()) throw std::logic_error("FakeFileAccess: no such file");
  return it->second;
}

std::unique_ptr<OpenedFile> FakeFileAccess::OpenReadWrite(const std::u16string& path) {
  const std::lock_guard<std::recursive_mutex> lock(mutex_);
  const auto it = files_.find(path);
  // An open fails for a missing file, for a file marked failOpen, or after a stop, and failed
  // opens are logged too; the mutex is recursive so that onOpen may call back into this object.
  const bool ok = it != files_.end() && !it->second.failOpen && !stopped_;
  calls_.push_back(FileCall{FileCall::Kind::kOpen, path, 0, 0, ok});
  if (!ok) return nullptr;
  auto handle = std::make_unique<Handle>(*this, path);
  if (onOpen) onOpen();
  return handle;
}

std::size_t FakeFileAccess::CountCalls(FileCall::Kind kind) const {
  return static_cast<std::size_t>(
      std::count_if(calls_.begin(), calls_.end(), [kind](const FileCall& call) { return call.kind == kind; }));
}

}  // namespace ferrox::test
