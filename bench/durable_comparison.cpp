/*
 * Times the in-place transform followed by an fsync against the journaled transform with its
 * EndJournal, taking them in turns on one cached file, and prints both medians with the journal's
 * write and flush figures per GiB. CountedFile wraps each OpenedFile so that its writes and
 * flushes add into a shared IoCounts. CountedFiles hands out such wrappers for the data file and
 * BenchJournalStore for the journal, so the journaled run counts the two kinds of traffic apart.
 * BenchJournalStore keeps each journal as a file beside its data file and keeps the pending-work
 * list only in a map.
 */
#include "bench/durable_comparison.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/file_transform.h"
#include "engine/journaled_transform.h"
#include "engine/utf8.h"
#include "platform/posix/file_access_posix.h"

namespace ferrox::bench {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Counts the flushes and the bytes written through the handles it gives out.
struct IoCounts {
  std::uint64_t flushes = 0;
  std::uint64_t bytesWritten = 0;
};

// Forwards every call to the wrapped handle. Only WriteAt and Flush touch the counters, and both
// count before forwarding, so a failed write or flush is still counted.
class CountedFile : public OpenedFile {
 public:
  CountedFile(std::unique_ptr<OpenedFile> file, IoCounts& counts) : file_(std::move(file)), counts_(counts) {}
  std::optional<std::uint64_t> Size() override { return file_->Size(); }
  std::optional<std::size_t> ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t length) override {
    return file_->ReadAt(offset, buffer, length);
  }
  bool WriteAt(std::uint64_t offset, const std::uint8_t* buffer, std::size_t length) override {
    // The requested length is added, not the number of bytes actually stored.
    counts_.bytesWritten += length;
    return file_->WriteAt(offset, buffer, length);
  }
  bool Flush() override {
    ++counts_.flushes;
    return file_->Flush();
  }
  std::optional<FileIdentity> Identity() override { return file_->Identity(); }
  bool Close() override { return file_->Close(); }

 private:
  std::unique_ptr<OpenedFile> file_;
  IoCounts& counts_;
};

std::unique_ptr<OpenedFile> Counted(std::unique_ptr<OpenedFile> file, IoCounts& counts) {
  // A failed open stays nullptr rather than becoming a wrapper, so callers still see the failure.
  if (!file) return nullptr;
  return std::make_unique<CountedFile>(std::move(file), counts);
}

class CountedFiles : public FileAccess {
 public:
  explicit CountedFiles(IoCounts& counts) : counts_(counts) {}
  std::unique_ptr<OpenedFile> OpenReadWrite(const std::u16string& path) override {
    // Opens through PosixFileAccess, so the handle is real; only the counting is added.
    return Counted(files_.OpenReadWrite(path), counts_);
  }

 private:
  posix::PosixFileAccess files_;
  IoCounts& counts_;
};

// Journals beside their files; the list of unfinished work only in memory, which is
// all one run of the benchmark needs.
class BenchJournalStore : public JournalStore {
 public:
  explicit BenchJournalStore(IoCounts& counts) : counts_(counts) {}
  std::unique_ptr<OpenedFile> Create(const std::u16string& dataPath) override {
    // O_EXCL makes Create return nullptr when a journal of that name already exists. The
    // descriptor only creates the file and is closed at once; the file is reopened through
    // PosixFileAccess so that the handle comes back counted.
    const int fd = ::open(NameOf(dataPath).c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    ::close(fd);
    return Counted(files_.OpenReadWrite(dataPath + kSuffix), counts_);
  }
  FoundJournal Open(const std::u16string& dataPath) override {
    FoundJournal found;
    // With no journal file the default FoundJournal is returned. A journal that exists but cannot
    // be opened reports kUnreadable, not absence.
    if (::access(NameOf(dataPath).c_str(), F_OK) != 0) return found;
    found.file = Counted(files_.OpenReadWrite(dataPath + kSuffix), counts_);
    found.state = found.file ? FoundJournal::State::kOpened : FoundJournal::State::kUnreadable;
    return found;
  }
  bool Remove(const std::u16string& dataPath) override {
    // A journal that is already gone counts as removed, so removing twice succeeds.
    return ::unlink(NameOf(dataPath).c_str()) == 0 || errno == ENOENT;
  }
  bool Remember(const PendingWork& work) override {
    // Keyed by data path: remembering the same path again replaces the earlier entry.
    pending_[work.dataPath] = work;
    return true;
  }
  bool Forget(const std::u16string& dataPath) override {
    pending_.erase(dataPath);
    return true;
  }
  std::vector<PendingWork> ListPending() override {
    std::vector<PendingWork> list;
    for (const auto& [path, work] : pending_) list.push_back(work);
    return list;
  }

 private:
  static constexpr char16_t kSuffix[] = u".ferrox-journal";
  // The journal's path in UTF-8 for the POSIX calls above; it matches the name opened through
  // dataPath + kSuffix.
  static std::string NameOf(const std::u16string& dataPath) { return *Utf16ToUtf8(dataPath + kSuffix); }
  posix::PosixFileAccess files_;
  IoCounts& counts_;
  std::map<std::u16string, PendingWork> pending_;
};

void FlushToDisk(const std::filesystem::path& file) {
  // Throws when either the open or the fsync fails; the descriptor is closed in both cases.
  const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  const bool ok = fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (!ok) throw std::runtime_error("fsync failed");
}

double TimeTransformAndFlush(const std::filesystem::path& file) {
  IdleHost host;
  posix::PosixFileAccess files;
  // The clock spans the transform and the fsync, so this side also ends with the data on the disk.
  // The outcome is checked only after the clock stops, and any message shown counts as a failure.
  const Clock::time_point start = Clock::now();
  const TransformOutcome outcome =
      TransformFileInPlace(ToUtf16(file.string()), TransformDirection::kEncrypt, host, files);
  FlushToDisk(file);
  const double seconds = SecondsSince(start);
  if (outcome != TransformOutcome::kDone || host.messages != 0) throw std::runtime_error("the transform failed");
  return seconds;
}

// The journaled transform up to the point of the rename, and the end of its journal.
double TimeJournaledTransform(const std::filesystem::path& file, IoCounts& journalCounts, IoCounts& dataCounts) {
  IdleHost host;
  // The data file's handles and the journal's handles add into separate IoCounts, so the report
  // can tell journal flushes from file flushes.
  CountedFiles files(dataCounts);
  BenchJournalStore journals(journalCounts);
  const std::u16string name = ToUtf16(file.string());
  const Clock::time_point start = Clock::now();
  const JournaledOutcome outcome =
      TransformWithJournal(name, name + u".fxen", TransformDirection::kEncrypt, host, files, journals);
  // Ending the journal lies inside the timed span, so its cost is part of the journaled figure.
  EndJournal(name, journals);
  const double seconds = SecondsSince(start);
  if (outcome != JournaledOutcome::kDone || host.messages != 0) throw std::runtime_error("the journaled transform failed");
  return seconds;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  // Middle of the sorted copy; with an even count, the upper of the two middles: {1, 2, 3, 4}
  // gives index 2, which is 3.
  return values[values.size() / 2];
}

}  // namespace

bool RunDurableComparison(const ComparisonOptions& options) {
  const std::size_t fileBytes = options.fileMiB * kMiB;
  // 1024 MiB gives 1073741824 bytes and gib = 1.0; 512 MiB gives 0.5.
  const double gib = static_cast<double>(fileBytes) / static_cast<double>(std::size_t{1} << 30);
  const std::filesystem::path path = DataDirectory() / "ferrox-bench-durable.bin";
  const std::string loadBefore = LoadAverage();
  try {
    std::printf("\nDurable transform: %zu MiB file in the page cache, both ways ending with the data on the disk\n",
                options.fileMiB);
    WriteCachedFile(path, fileBytes);
    // The sample file is forced to disk untimed, so the first plain pass does not pay for its
    // write-back.
    FlushToDisk(path);
    std::vector<double> plain, journaled;
    IoCounts journalCounts, dataCounts;
    for (int round = 0; round < options.rounds; ++round) {
      ::sync();
      plain.push_back(TimeTransformAndFlush(path));
      ::sync();
      // The counters are reset each round, so the printed journal figures come from the last round
      // only.
      journalCounts = dataCounts = IoCounts{};
      journaled.push_back(TimeJournaledTransform(path, journalCounts, dataCounts));
      std::printf("  round %d of %d done\n", round + 1, options.rounds);
      std::fflush(stdout);
    }
    std::filesystem::remove(path);
    const double megabytes = static_cast<double>(fileBytes) / 1e6;
    const double plainSeconds = Median(plain);
    const double journaledSeconds = Median(journaled);
    std::printf("\n  %-58s %10s %10s\n", "", "s per file", "MB/s");
    std::printf("  %-58s %10.3f %10.1f\n", "transform, then fsync", plainSeconds, megabytes / plainSeconds);
    std::printf("  %-58s %10.3f %10.1f\n", "transform under its journal (64 MiB hot zones)", journaledSeconds,
                megabytes / journaledSeconds);
    // Above 1 means the journaled run was faster. Plain 2.0 s against journaled 2.2 s gives 0.91,
    // which meets the 0.9 target.
    const double ratio = plainSeconds / journaledSeconds;
    std::printf("  journaled speed %.2fx that of the transform then fsync (target >= 0.90x): %s\n", ratio,
                ratio >= 0.9 ? "met" : "MISSED");
    // Counts are divided by the file's size in GiB: 256 KiB of journal writes on a 512 MiB file
    // prints 512 KiB per GiB.
    std::printf("  journal: %.1f KiB written per GiB; flushes per GiB: %.1f of the journal, %.1f of the file\n",
                static_cast<double>(journalCounts.bytesWritten) / 1024.0 / gib,
                static_cast<double>(journalCounts.flushes) / gib, static_cast<double>(dataCounts.flushes) / gib);
    std::printf("  (median of %d rounds taken in turns; load average %s before, %s after)\n", options.rounds,
                loadBefore.c_str(), LoadAverage().c_str());
    return true;
  } catch (const std::exception& error) {
    // Cleanup ignores errors and also removes a journal a failed run may have left under the data
    // file's name plus the journal suffix.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    std::filesystem::remove(path.string() + ".ferrox-journal", ignored);
    std::printf("  durable comparison failed: %s\n", error.what());
    return false;
  }
}

}  // namespace ferrox::bench
