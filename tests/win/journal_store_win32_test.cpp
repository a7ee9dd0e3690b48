// The Windows journal store against real files and the registry of the test prefix.
#include "platform/win32/journal_store_win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/common/pending_record.h"
#include "platform/win32/unique_handle.h"
#include "tests/win/refusing_folder.h"
#include "tests/win/temp_folder.h"

namespace ferrox::win32 {
namespace {

using test::TempFolder;

const std::u16string kScratchKey = u"Software\\FerroxJournalStoreTest";
const std::vector<std::uint8_t> kJournalBytes{1, 2, 3, 4, 5, 6, 7, 8, 9};

bool Exists(const std::u16string& path) { return ::GetFileAttributesW(Wide(path)) != INVALID_FILE_ATTRIBUTES; }
bool Hidden(const std::u16string& path) {
  const DWORD attributes = ::GetFileAttributesW(Wide(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
}

std::vector<std::uint8_t> ReadAll(OpenedFile& file) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.Size().value_or(0)));
  EXPECT_EQ(file.ReadAt(0, bytes.data(), bytes.size()), bytes.size());
  return bytes;
}

class JournalStoreOnWindows : public testing::Test {
 protected:
  void SetUp() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, Wide(kScratchKey)); }
  void TearDown() override { SetUp(); }

  // Creates the journal of `dataPath`, writes to it, and checks the rules every place
  // shares: never a second journal, found again by the data path, gone after Remove.
  void CreateFindAndRemove(Win32JournalStore& store, const std::u16string& dataPath, const std::u16string& expected) {
    std::unique_ptr<OpenedFile> journal = store.Create(dataPath);
    ASSERT_NE(journal, nullptr);
    EXPECT_TRUE(Exists(expected));
    ASSERT_TRUE(journal->WriteAt(0, kJournalBytes.data(), kJournalBytes.size()));
    EXPECT_TRUE(journal->Flush());
    EXPECT_EQ(store.Create(dataPath), nullptr) << "an existing journal is never replaced";
    // The writer holds it: another process may read it, not take it over.
    EXPECT_EQ(store.Open(dataPath).state, FoundJournal::State::kUnreadable);
    EXPECT_TRUE(journal->Close());

    FoundJournal found = store.Open(dataPath);
    ASSERT_EQ(found.state, FoundJournal::State::kOpened);
    EXPECT_EQ(ReadAll(*found.file), kJournalBytes);
    found.file.reset();

    EXPECT_TRUE(store.Remove(dataPath));
    EXPECT_FALSE(Exists(expected));
    EXPECT_EQ(store.Open(dataPath).state, FoundJournal::State::kNone);
    EXPECT_TRUE(store.Remove(dataPath)) << "nothing left is success";
  }
};

TEST_F(JournalStoreOnWindows, JournalLiesHiddenBesideTheDataFile) {
  TempFolder folder("journal-beside");
  TempFolder perUser("journal-per-user");
  Win32JournalStore store(perUser.Path(), kScratchKey);
  const std::u16string data = folder.Write(u"отчёт за год.txt", {0});
  const std::u16string beside = data + kJournalSuffix;
  ASSERT_NO_FATAL_FAILURE(CreateFindAndRemove(store, data, beside));

  std::unique_ptr<OpenedFile> journal = store.Create(data);
  ASSERT_NE(journal, nullptr);
  EXPECT_TRUE(Hidden(beside));
  // The same file, whatever form of the path names it.
  std::u16string viaSlashes = data;
  std::replace(viaSlashes.begin(), viaSlashes.end(), u'\\', u'/');
  EXPECT_EQ(store.Create(viaSlashes), nullptr);
  journal.reset();
  EXPECT_EQ(store.Open(viaSlashes).state, FoundJournal::State::kOpened);
  EXPECT_TRUE(store.Remove(data));
}

TEST_F(JournalStoreOnWindows, PathsLongerThanMaxPathKeepTheirJournal) {
  TempFolder folder("journal-long");
  TempFolder perUser("journal-long-per-user");
  Win32JournalStore store(perUser.Path(), kScratchKey);
  // The data file's own path fits within MAX_PATH; its journal's does not.
  const std::u16string name = u"a.bin";
  const std::u16string inner = folder.Child(std::u16string(MAX_PATH - 5 - name.size() - folder.Path().size() - 2, u'd'));
  ASSERT_TRUE(::CreateDirectoryW(Wide(u"\\\\?\\" + inner), nullptr));
  const std::u16string data = inner + u"\\" + name;
  ASSERT_LT(data.size(), std::size_t{MAX_PATH});
  ASSERT_GT(data.size() + std::char_traits<char16_t>::length(kJournalSuffix), std::size_t{MAX_PATH});
  ASSERT_NO_FATAL_FAILURE(CreateFindAndRemove(store, data, u"\\\\?\\" + data + kJournalSuffix));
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
    ASSERT_NO_FATAL_FAILURE(CreateFindAndRemove(store, data, mirrored));
    EXPECT_FALSE(Exists(perUser.Child(data.substr(0, 1)))) << "empty mirror folders are removed";
    EXPECT_TRUE(Exists(perUser.Path()));

    // A journal already in the per-user tree keeps a new one from the data file's folder
    // once the folder takes files again.
    ASSERT_NE(store.Create(data), nullptr);
  }
  EXPECT_EQ(store.Create(data), nullptr);
  EXPECT_EQ(store.Open(data).state, FoundJournal::State::kOpened);
  EXPECT_TRUE(store.Remove(data));
}

TEST_F(JournalStoreOnWindows, PendingWorkIsOneRegistryValuePerDataFile) {
  Win32JournalStore store(u"C:\\unused", kScratchKey);
  EXPECT_TRUE(store.ListPending().empty());
  EXPECT_TRUE(store.Forget(u"C:\\never.txt")) << "no key yet";

  PendingWork first{u"C:\\папка\\первый.txt", {0x1234'5678'9ABC'DEF0u, {1, 2, 3}}, TransformDirection::kEncrypt};
  PendingWork second{u"D:\\b.fxen", {7, {0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xEE}},
                     TransformDirection::kDecrypt};
  ASSERT_TRUE(store.Remember(first));
  ASSERT_TRUE(store.Remember(second));
  auto sorted = [](std::vector<PendingWork> list) {
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.dataPath < b.dataPath; });
    return list;
  };
  EXPECT_EQ(sorted(store.ListPending()), sorted({first, second}));

  // Remembering a path again replaces its entry.
  first.direction = TransformDirection::kDecrypt;
  ASSERT_TRUE(store.Remember(first));
  EXPECT_EQ(sorted(store.ListPending()), sorted({first, second}));

  // Values that are no record of the list are left out.
  HKEY key = nullptr;
  ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, Wide(kScratchKey), 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
  const UniqueRegistryKey owned(key);
  const wchar_t text[] = L"C:\\x.txt";
  ::RegSetValueExW(key, L"C:\\as-text.txt", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
  std::vector<std::uint8_t> cut = EncodePendingRecord(first);
  cut.pop_back();
  ::RegSetValueExW(key, L"C:\\cut.txt", 0, REG_BINARY, cut.data(), static_cast<DWORD>(cut.size()));
  EXPECT_EQ(sorted(store.ListPending()), sorted({first, second}));

  EXPECT_TRUE(store.Forget(first.dataPath));
  EXPECT_EQ(store.ListPending(), std::vector<PendingWork>{second});
  EXPECT_TRUE(store.Forget(first.dataPath)) << "forgetting twice";
  EXPECT_FALSE(store.Remember({u"", {}, TransformDirection::kEncrypt}));
}

}  // namespace
}  // namespace ferrox::win32
