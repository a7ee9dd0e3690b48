// The Windows journal store against real files and the registry of the test prefix.
#include "platform/win32/journal_store_win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/common/pending_record.h"
#include "platform/win32/unique_handle.h"
#include "tests/support/journal_store_checks.h"
#include "tests/win/refusing_folder.h"
#include "tests/win/temp_folder.h"

namespace ferrox::win32 {
namespace {

using test::CheckJournalLife;
using test::TempFolder;

// A scratch key under HKEY_CURRENT_USER; the fixture deletes its whole tree before and after each
// test, so no pending records carry over from one test to the next.
const std::u16string kScratchKey = u"Software\\FerroxJournalStoreTest";

// Any failure to read the attributes counts as absent.
bool Exists(const std::u16string& path) { return ::GetFileAttributesW(Wide(path)) != INVALID_FILE_ATTRIBUTES; }
bool Hidden(const std::u16string& path) {
  const DWORD attributes = ::GetFileAttributesW(Wide(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
}

class JournalStoreOnWindows : public testing::Test {
 protected:
  // The result is not checked, so a key that is already missing is fine.
  void SetUp() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, Wide(kScratchKey)); }
  // The same cleanup after the test, so the scratch key does not outlive it.
  void TearDown() override { SetUp(); }
};

TEST_F(JournalStoreOnWindows, JournalLiesHiddenBesideTheDataFile) {
  TempFolder folder("journal-beside");
  TempFolder perUser("journal-per-user");
  Win32JournalStore store(perUser.Path(), kScratchKey);
  const std::u16string data = folder.Write(u"отчёт за год.txt", {0});
  // The journal is expected in the data file's own folder, under the data path with kJournalSuffix
  // appended.
  const std::u16string beside = data + kJournalSuffix;
  ASSERT_NO_FATAL_FAILURE(CheckJournalLife(store, data, [&] { return Exists(beside); }));

  std::unique_ptr<OpenedFile> journal = store.Create(data);
  ASSERT_NE(journal, nullptr);
  EXPECT_TRUE(Hidden(beside));
  // The same file, whatever form of the path names it.
  std::u16string viaSlashes = data;
  std::replace(viaSlashes.begin(), viaSlashes.end(), u'\\', u'/');
  // A second Create for the same file fails while the first journal is open, even when the path is
  // written with slashes.
  EXPECT_EQ(store.Create(viaSlashes), nullptr);
  // Closing the first handle lets Open find the journal through the slash form.
  journal.reset();
  EXPECT_EQ(store.Open(viaSlashes).state, FoundJournal::State::kOpened);
  EXPECT_TRUE(store.Remove(data));
  // Remove deletes only the journal.
  EXPECT_TRUE(Exists(data)) << "the data file stays";
}

TEST_F(JournalStoreOnWindows, PathsLongerThanMaxPathKeepTheirJournal) {
  TempFolder folder("journal-long");
  TempFolder perUser("journal-long-per-user");
  Win32JournalStore store(perUser.Path(), kScratchKey);
  // The data file's own path fits within MAX_PATH; its journal's does not.
  const std::u16string name = u"a.bin";
  // With a 5-character name, innerLength = 260 - 5 - 5 - folder - 2 makes the data path folder + 1
  // + innerLength + 1 + 5 = 255 characters, under MAX_PATH, so any suffix longer than 5 characters
  // pushes the journal's path past it; the two asserts below check both sides.
  const std::size_t innerLength = MAX_PATH - 5 - name.size() - folder.Path().size() - 2;
  const std::u16string inner = folder.Child(std::u16string(innerLength, u'd'));
  // The inner folder is 249 characters, more than the 248 that CreateDirectoryW accepts without
  // the "\\?\" prefix.
  ASSERT_TRUE(::CreateDirectoryW(Wide(u"\\\\?\\" + inner), nullptr));
  const std::u16string data = inner + u"\\" + name;
  ASSERT_LT(data.size(), std::size_t{MAX_PATH});
  ASSERT_GT(data.size() + std::char_traits<char16_t>::length(kJournalSuffix), std::size_t{MAX_PATH});
  // The journal's existence is checked through the prefixed form because its path is longer than
  // MAX_PATH.
  ASSERT_NO_FATAL_FAILURE(CheckJournalLife(store, data, [&] { return Exists(u"\\\\?\\" + data + kJournalSuffix); }));
}

TEST_F(JournalStoreOnWindows, RefusingFolderSendsTheJournalToThePerUserTree) {
  TempFolder folder("journal-refusing");
  TempFolder perUser("journal-refusing-per-user");
  Win32JournalStore store(perUser.Path(), kScratchKey);
  const std::u16string locked = folder.Child(u"locked");
  ASSERT_TRUE(::CreateDirectoryW(Wide(locked), nullptr));
  const std::u16string data = locked + u"\\a.txt";
  {
    test::RefusingFolder refusing(locked);
    if (!refusing.Refuses()) GTEST_SKIP() << "the folder could not be made to refuse new files";
    // "C:\...\locked\a.txt" lies at "<per-user>\C\...\locked\a.txt.fxjournal".
    const std::u16string mirrored = perUser.Path() + u"\\" + data.substr(0, 1) + data.substr(2) + kJournalSuffix;
    // The mirror takes the drive letter without its colon as the first folder under the per-user
    // tree.
    ASSERT_NO_FATAL_FAILURE(CheckJournalLife(store, data, [&] { return Exists(mirrored); }));
    // Once the journal's life has ended, the mirrored drive folder must be gone while the per-user
    // root stays.
    EXPECT_FALSE(Exists(perUser.Child(data.substr(0, 1)))) << "empty mirror folders are removed";
    EXPECT_TRUE(Exists(perUser.Path()));

    // A journal already in the per-user tree keeps a new one from the data file's folder
    // once the folder takes files again.
    ASSERT_NE(store.Create(data), nullptr);
  }
  // The folder takes files again here, yet Create still fails because the journal made inside the
  // block remains in the per-user tree.
  EXPECT_EQ(store.Create(data), nullptr);
  EXPECT_EQ(store.Open(data).state, FoundJournal::State::kOpened);
  EXPECT_TRUE(store.Remove(data));
}

TEST_F(JournalStoreOnWindows, PendingWorkIsOneRegistryValuePerDataFile) {
  Win32JournalStore store(u"C:\\unused", kScratchKey);
  // Values that are no record of the list: a string, a record cut short.
  auto addStray = [](const PendingWork& entry) {
    // Called by CheckPendingList to plant two values under the scratch key that the store's
    // pending list must pass over.
    HKEY key = nullptr;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, Wide(kScratchKey), 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    const UniqueRegistryKey owned(key);
    const wchar_t text[] = L"C:\\x.txt";
    ::RegSetValueExW(key, L"C:\\as-text.txt", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    // A valid record with its last byte removed.
    std::vector<std::uint8_t> cut = EncodePendingRecord(entry);
    cut.pop_back();
    ::RegSetValueExW(key, L"C:\\cut.txt", 0, REG_BINARY, cut.data(), static_cast<DWORD>(cut.size()));
  };
  ASSERT_NO_FATAL_FAILURE(test::CheckPendingList(store, u"C:\\папка\\первый.txt", u"D:\\b.fxen", addStray));
  // An entry with an empty path is refused.
  EXPECT_FALSE(store.Remember({u"", {}, TransformDirection::kEncrypt}));
}

}  // namespace
}  // namespace ferrox::win32
