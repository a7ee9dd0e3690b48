/*
 * Keeps each data file's journal and its pending-work entry on disk. Create first tries a hidden
 * journal beside the data file. When that folder refuses new files, it falls back to a path under
 * the per-user journals tree that mirrors the absolute data path. Open looks in the same two
 * places in that order, and Remove deletes both. Journals are created exclusively, locked with a
 * non-blocking flock, and their folder is flushed. Remember, Forget and ListPending keep one file
 * per data path under the pending tree, written aside and renamed into place.
 */
#include "platform/posix/journal_store_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/common/pending_record.h"
#include "platform/posix/file_access_posix.h"
#include "engine/utf8.h"

namespace ferrox::posix {
namespace {

namespace fs = std::filesystem;

constexpr char kJournalSuffix[] = ".fxjournal";
constexpr char kPendingSuffix[] = ".pending";
constexpr char kJournalTree[] = "journals";
constexpr char kPendingTree[] = "pending";

// The data path as an absolute, lexically normal path; nothing for a path that is not
// UTF-16 the system can name, or that names a folder.
std::optional<fs::path> AbsoluteDataPath(const std::u16string& dataPath) {
  const std::optional<std::string> name = Utf16ToUtf8(dataPath);
  // An empty name is refused here, since fs::absolute would otherwise turn it into the current
  // folder.
  if (!name || name->empty()) return std::nullopt;
  std::error_code error;
  fs::path absolute = fs::absolute(fs::path(*name), error).lexically_normal();
  // A path ending in a separator, such as "/data/", and the root "/" normalise to no filename and
  // are refused.
  if (error || !absolute.has_filename()) return std::nullopt;
  return absolute;
}

int OpenFile(const std::string& path, int flags) {
  int fd;
  do {
    // Mode 0600 applies only when O_CREAT creates the file, asking for read and write by the owner
    // alone.
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0600);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// A new directory entry survives a power cut only once its folder is flushed too.
bool FlushFolder(const fs::path& folder) {
  // O_DIRECTORY makes the open fail unless the path is a folder.
  const int fd = OpenFile(folder.string(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  const bool flushed = ::fsync(fd) == 0;
  ::close(fd);
  return flushed;
}

// One process at a time works with a journal.
bool LockOrClose(int fd) {
  // Takes OpenFile's result directly, so a failed open (-1) comes through as failure. LOCK_NB
  // makes a journal locked by another process fail at once with EWOULDBLOCK instead of waiting.
  // errno is saved across close so that callers can tell why the lock failed.
  if (fd < 0) return false;
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return true;
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return false;
}

std::unique_ptr<OpenedFile> CreateJournal(const std::string& path) {
  // O_EXCL makes the create fail with EEXIST when anything already lies at the path, which Create
  // relies on.
  const int fd = OpenFile(path, O_RDWR | O_CREAT | O_EXCL);
  if (!LockOrClose(fd)) return nullptr;
  // When the folder cannot be flushed, the new file is removed so that no unflushed journal is
  // left behind.
  if (!FlushFolder(fs::path(path).parent_path())) {
    ::close(fd);
    ::unlink(path.c_str());
    return nullptr;
  }
  return WrapOpenedFile(fd);
}

bool Exists(const std::string& path) {
  struct stat status {};
  // lstat is used, so a dangling link at the path still counts as existing.
  return !path.empty() && ::lstat(path.c_str(), &status) == 0;
}

bool IsMissing(int error) { return error == ENOENT || error == ENOTDIR; }

// Removes the file; true when it is gone (also when it was never there).
bool RemoveFile(const std::string& path) {
  if (path.empty()) return true;
  // A missing file, or a missing folder on the path, counts as removed; any other failure, such as
  // no rights, does not.
  if (::unlink(path.c_str()) != 0) return IsMissing(errno);
  FlushFolder(fs::path(path).parent_path());
  return true;
}

// Removes a file of a per-user tree and then each folder above it that is left empty,
// up to the tree's `root`.
bool RemoveFromTree(const std::string& path, const fs::path& root) {
  if (!RemoveFile(path)) return false;
  // With root /u/journals and path /u/journals/home/a/f.fxjournal, this tries /u/journals/home/a
  // and then /u/journals/home, and stops at root. It also stops when the filesystem root is
  // reached, and rmdir fails on the first folder that still holds anything, which ends the climb.
  for (fs::path folder = fs::path(path).parent_path(); folder != root && folder.has_relative_path();
       folder = folder.parent_path()) {
    if (::rmdir(folder.c_str()) != 0) break;
  }
  return true;
}

std::optional<std::vector<std::uint8_t>> ReadWhole(const fs::path& path) {
  const int fd = OpenFile(path.string(), O_RDONLY);
  if (fd < 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[4096];
  for (;;) {
    // Retries on EINTR; the descriptor is closed both at end of file and on failure.
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ::close(fd);
      if (got < 0) return std::nullopt;
      return bytes;
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
}

bool WriteWhole(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than asked, so the loop continues from where it stopped; a zero
    // return counts as failure rather than spinning.
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace

std::string DefaultPerUserFolder() {
  // Only absolute values are used; an empty or relative XDG_STATE_HOME or HOME is passed over.
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return (fs::path(state) / "ferrox").string();
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return (fs::path(home) / ".local" / "state" / "ferrox").string();
  // Empty means there is no per-user place: MirrorPath then gives empty paths and ListPending an
  // empty list.
  return {};
}

PosixJournalStore::PosixJournalStore() : PosixJournalStore(DefaultPerUserFolder()) {}

PosixJournalStore::PosixJournalStore(std::string perUserFolder) : perUserFolder_(std::move(perUserFolder)) {}

std::string PosixJournalStore::BesidePath(const std::u16string& dataPath) const {
  const std::optional<fs::path> data = AbsoluteDataPath(dataPath);
  if (!data) return {};
  // For /home/u/notes.txt this gives /home/u/.notes.txt.fxjournal.
  return (data->parent_path() / ("." + data->filename().string() + kJournalSuffix)).string();
}

std::string PosixJournalStore::MirrorPath(const std::string& tree, const std::u16string& dataPath,
                                          const char* suffix) const {
  const std::optional<fs::path> data = AbsoluteDataPath(dataPath);
  if (!data || perUserFolder_.empty()) return {};
  // relative_path drops the leading "/", so /home/u/notes.txt in the journals tree becomes
  // <perUser>/journals/home/u/notes.txt.fxjournal, keeping the data file's own extension before
  // the suffix.
  return (fs::path(perUserFolder_) / tree / data->relative_path()).string() + suffix;
}

std::string PosixJournalStore::PerUserPath(const std::u16string& dataPath) const {
  return MirrorPath(kJournalTree, dataPath, kJournalSuffix);
}

std::unique_ptr<OpenedFile> PosixJournalStore::Create(const std::u16string& dataPath) {
  const std::string beside = BesidePath(dataPath);
  const std::string perUser = PerUserPath(dataPath);
  // One journal per file: an existing one, in either place, is never replaced.
  if (beside.empty() || Exists(perUser)) return nullptr;
  // A journal already beside the file makes this fail with EEXIST, which the next line checks.
  if (auto journal = CreateJournal(beside)) return journal;
  // EEXIST or EWOULDBLOCK means a journal is already there, so there is no fallback. Without a
  // per-user path there is nowhere else to go.
  if (errno == EEXIST || errno == EWOULDBLOCK || perUser.empty()) return nullptr;
  // The data file's folder refuses new files (read-only, no rights).
  std::error_code error;
  // Builds the mirrored folders; folders that already exist are no error.
  fs::create_directories(fs::path(perUser).parent_path(), error);
  if (error) return nullptr;
  return CreateJournal(perUser);
}

FoundJournal PosixJournalStore::Open(const std::u16string& dataPath) {
  FoundJournal found;
  // The beside path is tried first, so when both places hold a journal, the beside one is opened.
  for (const std::string& path : {BesidePath(dataPath), PerUserPath(dataPath)}) {
    if (path.empty()) continue;
    const int fd = OpenFile(path, O_RDWR);
    // Only a missing file moves on to the next place. Any other open failure reaches LockOrClose
    // with -1, which reports kUnreadable.
    if (fd < 0 && IsMissing(errno)) continue;
    if (!LockOrClose(fd)) {
      found.state = FoundJournal::State::kUnreadable;
      return found;
    }
    found.state = FoundJournal::State::kOpened;
    found.file = WrapOpenedFile(fd);
    return found;
  }
  return found;
}

bool PosixJournalStore::Remove(const std::u16string& dataPath) {
  // Both removals run before the results are combined, so a failure in one does not skip the
  // other; an empty path counts as removed.
  const bool beside = RemoveFile(BesidePath(dataPath));
  const bool perUser = RemoveFromTree(PerUserPath(dataPath), fs::path(perUserFolder_) / kJournalTree);
  return beside && perUser;
}

bool PosixJournalStore::Remember(const PendingWork& work) {
  const std::string path = MirrorPath(kPendingTree, work.dataPath, kPendingSuffix);
  if (path.empty()) return false;
  std::vector<std::uint8_t> bytes = EncodePendingRecord(work);
  // The data path follows the record as UTF-16 code units of two bytes each, low byte first;
  // ListPending reads it back the same way.
  for (const char16_t unit : work.dataPath) {
    bytes.push_back(static_cast<std::uint8_t>(unit));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  std::error_code error;
  const fs::path folder = fs::path(path).parent_path();
  fs::create_directories(folder, error);
  if (error) return false;
  // Written aside and renamed over the old entry, so that a torn write never leaves half
  // an entry.
  const std::string aside = path + "." + std::to_string(::getpid());
  const int fd = OpenFile(aside, O_WRONLY | O_CREAT | O_TRUNC);
  if (fd < 0) return false;
  // fsync comes before the rename, so the renamed entry never points at data that is not yet on
  // disk.
  const bool written = WriteWhole(fd, bytes) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(aside.c_str(), path.c_str()) != 0) {
    ::unlink(aside.c_str());
    return false;
  }
  // Flushing the folder makes the rename itself survive a power cut.
  return FlushFolder(folder);
}

bool PosixJournalStore::Forget(const std::u16string& dataPath) {
  const std::string path = MirrorPath(kPendingTree, dataPath, kPendingSuffix);
  // Without a per-user folder or a usable path, there is no entry to forget.
  if (path.empty()) return true;
  return RemoveFromTree(path, fs::path(perUserFolder_) / kPendingTree);
}

std::vector<PendingWork> PosixJournalStore::ListPending() {
  std::vector<PendingWork> list;
  if (perUserFolder_.empty()) return list;
  std::error_code error;
  // A missing pending tree sets error and gives an empty list.
  fs::recursive_directory_iterator entries(fs::path(perUserFolder_) / kPendingTree, error);
  if (error) return list;
  for (const fs::directory_entry& entry : entries) {
    const fs::path& path = entry.path();
    // Non-files, entries whose type cannot be read, and names with another extension are skipped.
    // Aside files end in a process id, so they are skipped too.
    if (!entry.is_regular_file(error) || path.extension() != kPendingSuffix) continue;
    const std::optional<std::vector<std::uint8_t>> bytes = ReadWhole(path);
    // After the fixed-size record, the rest must be whole two-byte code units, so an odd remainder
    // marks a damaged entry.
    if (!bytes || bytes->size() < kPendingRecordSize || (bytes->size() - kPendingRecordSize) % 2 != 0) continue;
    std::optional<PendingWork> work = DecodePendingRecord(bytes->data(), kPendingRecordSize);
    if (!work) continue;
    for (std::size_t at = kPendingRecordSize; at < bytes->size(); at += 2) {
      // Each unit is rebuilt low byte first, matching Remember.
      work->dataPath.push_back(static_cast<char16_t>((*bytes)[at] | ((*bytes)[at + 1] << 8)));
    }
    // An entry lies at its own path's place; one that does not is no entry of this list.
    if (work->dataPath.empty() || MirrorPath(kPendingTree, work->dataPath, kPendingSuffix) != path.string()) continue;
    list.push_back(std::move(*work));
  }
  return list;
}

}  // namespace ferrox::posix
