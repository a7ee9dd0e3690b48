// The POSIX journal store against real files in a scratch folder.
#include "platform/posix/journal_store_posix.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/common/pending_record.h"
#include "tests/support/journal_store_checks.h"

namespace ferrox::posix {
namespace {

namespace fs = std::filesystem;
using test::CheckJournalLife;

// Each byte becomes one code unit, so the result matches the path only while the path is ASCII.
std::u16string Utf16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Root passes by modes; the immutable attribute stops it too.
void SetRefusing(const fs::path& folder, bool refusing) {
  // The path is single-quoted for the shell, and chattr errors are discarded where the attribute
  // is unsupported. When releasing, the immutable flag is cleared before chmod, since an immutable
  // folder's mode cannot be changed.
  const std::string quoted = "'" + folder.string() + "'";
  std::system((refusing ? "chmod 555 " + quoted + "; chattr +i " + quoted + " 2>/dev/null"
                        : "chattr -i " + quoted + " 2>/dev/null; chmod 755 " + quoted)
                  .c_str());
}

// Each process gets its own root under the temp folder, emptied first in case an earlier run left
// it. TearDown releases the refusal before removing, since an immutable folder cannot be deleted.
class JournalStorePosix : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("ferrox-journal-store-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "data");
  }
  void TearDown() override {
    SetRefusing(root_ / "data", false);
    fs::remove_all(root_);
  }

  // SetUp does not create this folder, so tests can check that the store makes it only on demand.
  std::string PerUser() const { return (root_ / "state").string(); }
  std::u16string DataPath(const std::string& name) const { return Utf16((root_ / "data" / name).string()); }

  fs::path root_;
};

TEST_F(JournalStorePosix, JournalLiesHiddenBesideTheDataFile) {
  PosixJournalStore store(PerUser());
  const std::u16string data = DataPath("report.txt");
  // The expected journal is the data file's name with a leading dot and a .fxjournal suffix, in
  // the same folder.
  const fs::path beside = root_ / "data" / ".report.txt.fxjournal";
  ASSERT_NO_FATAL_FAILURE(CheckJournalLife(store, data, [&] { return fs::exists(beside); }));
  // Another spelling of the same path finds the same journal.
  ASSERT_NE(store.Create(data), nullptr);
  // The "." and ".." spelling names the same file. Create returns null because its journal already
  // exists, and does not make a second one.
  EXPECT_EQ(store.Create(Utf16((root_ / "data" / "." / ".." / "data" / "report.txt").string())), nullptr);
  EXPECT_TRUE(store.Remove(data));
  EXPECT_TRUE(fs::is_directory(root_ / "data")) << "the data file's folder stays, empty or not";
  EXPECT_FALSE(fs::exists(PerUser())) << "the per-user folder is made only when needed";
}

TEST_F(JournalStorePosix, RefusingFolderSendsTheJournalToThePerUserTree) {
  PosixJournalStore store(PerUser());
  const fs::path folder = root_ / "data";
  SetRefusing(folder, true);
  // If a probe file can still be made, as when chattr is missing and the test runs as root, the
  // refusing case cannot be shown.
  if (std::ofstream(folder / "probe")) GTEST_SKIP() << "the folder could not be made to refuse new files";

  const std::u16string data = DataPath("a.txt");
  // The mirror is the per-user folder, then journals, then the data folder's path without its
  // root, then the name plus .fxjournal with no leading dot.
  const fs::path mirrored = fs::path(PerUser()) / "journals" / folder.relative_path() / "a.txt.fxjournal";
  ASSERT_NO_FATAL_FAILURE(CheckJournalLife(store, data, [&] { return fs::exists(mirrored); }));
  EXPECT_TRUE(fs::is_empty(fs::path(PerUser()) / "journals")) << "empty mirror folders are removed";

  // A journal in the per-user tree keeps a new one from the data file's folder once the
  // folder takes files again.
  ASSERT_NE(store.Create(data), nullptr);
  SetRefusing(folder, false);
  // Once the folder accepts files again, Create still refuses, because the journal in the per-user
  // tree counts. Open finds that journal there.
  EXPECT_EQ(store.Create(data), nullptr);
  EXPECT_EQ(store.Open(data).state, FoundJournal::State::kOpened);
  EXPECT_TRUE(store.Remove(data));
}

TEST_F(JournalStorePosix, PendingWorkIsOneFilePerDataFile) {
  PosixJournalStore store(PerUser());
  // Files that are no entry of the list: cut short, or naming another path than the one
  // they lie at.
  auto addStray = [&](const PendingWork& entry) {
    // Pending entries mirror the data folder under per-user/pending. One stray drops the last byte
    // of a valid record. The other copies b.fxen's entry to a path it does not name; copy_file
    // throws unless b.fxen.pending already exists when the lambda runs.
    const fs::path pendingFolder = fs::path(PerUser()) / "pending" / (root_ / "data").relative_path();
    std::vector<std::uint8_t> cut = EncodePendingRecord(entry);
    cut.pop_back();
    std::ofstream(pendingFolder / "cut.txt.pending", std::ios::binary)
        .write(reinterpret_cast<const char*>(cut.data()), static_cast<std::streamsize>(cut.size()));
    fs::copy_file(pendingFolder / "b.fxen.pending", pendingFolder / "moved.txt.pending");
  };
  ASSERT_NO_FATAL_FAILURE(test::CheckPendingList(store, DataPath("первый.txt"), DataPath("b.fxen"), addStray));
}

TEST(JournalStorePosixFolder, PerUserFolderFollowsXdgStateHomeThenHome) {
  const char* savedState = std::getenv("XDG_STATE_HOME");
  const char* savedHome = std::getenv("HOME");
  // The values are copied, because setenv and unsetenv may invalidate the pointers getenv
  // returned.
  const std::string keptState = savedState ? savedState : "";
  const std::string keptHome = savedHome ? savedHome : "";
  struct Case {
    const char* state;
    const char* home;
    std::string expected;
  };
  // A relative XDG_STATE_HOME is passed over in favour of HOME/.local/state. With neither variable
  // set, the result is empty.
  const Case cases[] = {
      {"/st", "/h", "/st/ferrox"},
      {"relative", "/h", "/h/.local/state/ferrox"},
      {nullptr, "/h", "/h/.local/state/ferrox"},
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    c.state ? ::setenv("XDG_STATE_HOME", c.state, 1) : ::unsetenv("XDG_STATE_HOME");
    c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
    EXPECT_EQ(DefaultPerUserFolder(), c.expected) << (c.state ? c.state : "-") << " " << (c.home ? c.home : "-");
  }
  savedState ? ::setenv("XDG_STATE_HOME", keptState.c_str(), 1) : ::unsetenv("XDG_STATE_HOME");
  savedHome ? ::setenv("HOME", keptHome.c_str(), 1) : ::unsetenv("HOME");
}

}  // namespace
}  // namespace ferrox::posix
