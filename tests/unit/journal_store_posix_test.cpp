// The POSIX journal store against real files in a scratch folder.
#include "platform/posix/journal_store_posix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/common/pending_record.h"

namespace ferrox::posix {
namespace {

namespace fs = std::filesystem;

const std::vector<std::uint8_t> kJournalBytes{9, 8, 7, 6, 5};

std::u16string Utf16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::vector<std::uint8_t> ReadAll(OpenedFile& file) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.Size().value_or(0)));
  EXPECT_EQ(file.ReadAt(0, bytes.data(), bytes.size()), bytes.size());
  return bytes;
}

class JournalStorePosix : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("ferrox-journal-store-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "data");
  }
  void TearDown() override {
    std::system(("chattr -i '" + (root_ / "data").string() + "' 2>/dev/null; chmod -R u+w '" + root_.string() + "'")
                    .c_str());
    fs::remove_all(root_);
  }

  std::string PerUser() const { return (root_ / "state").string(); }
  std::u16string DataPath(const std::string& name) const { return Utf16((root_ / "data" / name).string()); }

  // The rules every place shares: never a second journal, one process at a time, found
  // again by the data path, gone after Remove.
  void CreateFindAndRemove(PosixJournalStore& store, const std::u16string& data, const fs::path& expected) {
    std::unique_ptr<OpenedFile> journal = store.Create(data);
    ASSERT_NE(journal, nullptr);
    EXPECT_TRUE(fs::exists(expected));
    ASSERT_TRUE(journal->WriteAt(0, kJournalBytes.data(), kJournalBytes.size()));
    EXPECT_TRUE(journal->Flush());
    EXPECT_EQ(store.Create(data), nullptr) << "an existing journal is never replaced";
    EXPECT_EQ(store.Open(data).state, FoundJournal::State::kUnreadable) << "held by its writer";
    EXPECT_TRUE(journal->Close());

    FoundJournal found = store.Open(data);
    ASSERT_EQ(found.state, FoundJournal::State::kOpened);
    EXPECT_EQ(ReadAll(*found.file), kJournalBytes);
    found.file.reset();

    EXPECT_TRUE(store.Remove(data));
    EXPECT_FALSE(fs::exists(expected));
    EXPECT_EQ(store.Open(data).state, FoundJournal::State::kNone);
    EXPECT_TRUE(store.Remove(data)) << "nothing left is success";
  }

  fs::path root_;
};

TEST_F(JournalStorePosix, JournalLiesHiddenBesideTheDataFile) {
  PosixJournalStore store(PerUser());
  const std::u16string data = DataPath("report.txt");
  ASSERT_NO_FATAL_FAILURE(CreateFindAndRemove(store, data, root_ / "data" / ".report.txt.fxjournal"));
  // Another spelling of the same path finds the same journal.
  ASSERT_NE(store.Create(data), nullptr);
  EXPECT_EQ(store.Create(Utf16((root_ / "data" / "." / ".." / "data" / "report.txt").string())), nullptr);
  EXPECT_TRUE(store.Remove(data));
  EXPECT_TRUE(fs::is_directory(root_ / "data")) << "the data file's folder stays, empty or not";
  EXPECT_FALSE(fs::exists(PerUser())) << "the per-user folder is made only when needed";
}

TEST_F(JournalStorePosix, RefusingFolderSendsTheJournalToThePerUserTree) {
  PosixJournalStore store(PerUser());
  const fs::path folder = root_ / "data";
  // Root passes by modes; the immutable attribute stops it too.
  std::system(("chmod 555 '" + folder.string() + "'; chattr +i '" + folder.string() + "' 2>/dev/null").c_str());
  if (std::ofstream(folder / "probe")) GTEST_SKIP() << "the folder could not be made to refuse new files";

  const std::u16string data = DataPath("a.txt");
  const fs::path mirrored = fs::path(PerUser()) / "journals" / folder.relative_path() / "a.txt.fxjournal";
  ASSERT_NO_FATAL_FAILURE(CreateFindAndRemove(store, data, mirrored));
  EXPECT_TRUE(fs::is_empty(fs::path(PerUser()) / "journals")) << "empty mirror folders are removed";

  // A journal in the per-user tree keeps a new one from the data file's folder once the
  // folder takes files again.
  ASSERT_NE(store.Create(data), nullptr);
  std::system(("chattr -i '" + folder.string() + "' 2>/dev/null; chmod 755 '" + folder.string() + "'").c_str());
  EXPECT_EQ(store.Create(data), nullptr);
  EXPECT_EQ(store.Open(data).state, FoundJournal::State::kOpened);
  EXPECT_TRUE(store.Remove(data));
}

TEST_F(JournalStorePosix, PendingWorkIsOneFilePerDataFile) {
  PosixJournalStore store(PerUser());
  EXPECT_TRUE(store.ListPending().empty());
  EXPECT_TRUE(store.Forget(DataPath("never.txt")));

  PendingWork first{DataPath("первый.txt"), {0x1234'5678'9ABC'DEF0u, {1, 2, 3}}, TransformDirection::kEncrypt};
  PendingWork second{DataPath("b.fxen"), {7, {0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xEE}},
                     TransformDirection::kDecrypt};
  ASSERT_TRUE(store.Remember(first));
  ASSERT_TRUE(store.Remember(second));
  auto sorted = [](std::vector<PendingWork> list) {
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.dataPath < b.dataPath; });
    return list;
  };
  EXPECT_EQ(sorted(store.ListPending()), sorted({first, second}));
  first.direction = TransformDirection::kDecrypt;
  ASSERT_TRUE(store.Remember(first));
  EXPECT_EQ(sorted(store.ListPending()), sorted({first, second})) << "remembering again replaces";

  // Files that are no entry of the list are left out: cut short, or naming another path
  // than the one they lie at.
  const fs::path pendingFolder = fs::path(PerUser()) / "pending" / (root_ / "data").relative_path();
  std::vector<std::uint8_t> cut = EncodePendingRecord(first);
  cut.pop_back();
  std::ofstream(pendingFolder / "cut.txt.pending", std::ios::binary)
      .write(reinterpret_cast<const char*>(cut.data()), static_cast<std::streamsize>(cut.size()));
  fs::copy_file(pendingFolder / "b.fxen.pending", pendingFolder / "moved.txt.pending");
  EXPECT_EQ(sorted(store.ListPending()), sorted({first, second}));

  EXPECT_TRUE(store.Forget(first.dataPath));
  EXPECT_EQ(store.ListPending(), std::vector<PendingWork>{second});
  EXPECT_TRUE(store.Forget(first.dataPath)) << "forgetting twice";
}

TEST(JournalStorePosixFolder, PerUserFolderFollowsXdgStateHomeThenHome) {
  const char* savedState = std::getenv("XDG_STATE_HOME");
  const char* savedHome = std::getenv("HOME");
  const std::string keptState = savedState ? savedState : "";
  const std::string keptHome = savedHome ? savedHome : "";
  struct Case {
    const char* state;
    const char* home;
    std::string expected;
  };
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
