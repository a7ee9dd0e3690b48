#pragma once
// An in-memory FileAccess for tests, with faults placed where a test wants them, and a
// log of every call so that tests can check what was read and written, and where.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/file_access.h"

namespace ferrox::test {

inline constexpr std::uint64_t kFakeBlockSize = 16;

// One file and the faults it shows. Block numbers count 16-byte blocks from 0.
struct FakeFile {
  std::vector<std::uint8_t> bytes;
  bool failOpen = false;
  bool failSize = false;
  bool failClose = false;
  // What Size() gives instead of the length of `bytes` (a file shortened after the
  // open is one whose bytes are fewer than its reported size).
  std::optional<std::uint64_t> reportedSize;
  // Any read touching one of these blocks fails, whatever its length (a bad spot).
  std::set<std::uint64_t> badReadBlocks;
  // Any write touching one of these blocks stores the bytes before the block and then
  // fails, as a system call that gave up part way does.
  std::set<std::uint64_t> badWriteBlocks;
  // A read or write of more than one block starting at one of these byte offsets fails
  // although every block in it is sound (a transient failure of a large transfer). The
  // failed write stores the first half of its bytes first.
  std::set<std::uint64_t> failingRunReadOffsets;
  std::set<std::uint64_t> failingRunWriteOffsets;
  bool failFlush = false;
  // Given out by Add(), different for every file; tests may change it (a file replaced).
  FileIdentity identity;
  bool failIdentity = false;

  // What a power cut could still take back: every write since the last Flush(), as the
  // offset and the bytes it overwrote (zeros past the old end), oldest first.
  struct UnflushedWrite {
    std::uint64_t offset;
    std::vector<std::uint8_t> before;
  };
  std::vector<UnflushedWrite> unflushed;
  // Blocks that join badReadBlocks and badWriteBlocks once a call on this file has
  // failed: a disk that gets worse, where the undo of a failed transform fails too.
  std::set<std::uint64_t> laterBadReadBlocks;
  std::set<std::uint64_t> laterBadWriteBlocks;
  bool hadFailure = false;  // set by the first failed call
};

struct FileCall {
  enum class Kind { kOpen, kSize, kRead, kWrite, kFlush, kClose };
  Kind kind;
  std::u16string path;
  std::uint64_t offset = 0;
  std::size_t length = 0;
  bool ok = true;
};

class FakeFileAccess : public FileAccess {
 public:
  FakeFile& Add(const std::u16string& path, std::vector<std::uint8_t> bytes);
  FakeFile& File(const std::u16string& path);
  bool Exists(const std::u16string& path) const { return files_.count(path) != 0; }
  void Remove(const std::u16string& path) { files_.erase(path); }
  // Gives the file another path, keeping its identity.
  void Rename(const std::u16string& from, const std::u16string& to);

  std::unique_ptr<OpenedFile> OpenReadWrite(const std::u16string& path) override;

  const std::vector<FileCall>& Calls() const { return calls_; }
  std::size_t CountCalls(FileCall::Kind kind) const;
  // Handles given out and not yet destroyed.
  int OpenHandles() const { return openHandles_; }

  // Runs inside OpenReadWrite after a successful open, before the handle is returned.
  std::function<void()> onOpen;

  // A sudden end of the work (the process killed, the power cut). Steps are the calls
  // that change what is on the disk: every write and flush, and whatever else calls
  // TakeStep(). The step numbered `stopAtStep` (from 0) does not happen, and from then
  // on every call fails and changes nothing, as if the process were gone.
  std::optional<std::size_t> stopAtStep;
  // With this, the write at the stop is stored and left to CutPower() to keep in part,
  // as a write under way when the power failed.
  bool tearWriteAtStop = false;
  // False when this step is the stop or comes after it.
  bool TakeStep();
  bool Stopped() const { return stopped_; }
  std::size_t StepsTaken() const { return steps_; }
  // What the disk holds after a power cut at this moment: of each file's writes since
  // its last flush, each 512-byte sector is kept or taken back at random. Then the
  // work may start again (the stop is cleared).
  void CutPower(std::mt19937_64& random);
  // Starts again after a stop with the disk as it is (the process killed).
  void Restart();

 private:
  class Handle;
  std::map<std::u16string, FakeFile> files_;
  std::vector<FileCall> calls_;
  int openHandles_ = 0;
  // The file calls of one transform may come from two threads (a flush runs beside the
  // next reads), so each call holds this while it runs.
  mutable std::recursive_mutex mutex_;
  std::size_t steps_ = 0;
  bool stopped_ = false;
};

inline constexpr std::size_t kSectorSize = 512;

}  // namespace ferrox::test
