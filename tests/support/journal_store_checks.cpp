/*
 * Checks shared by every journal store, driven by gtest assertions. Each runs its steps in a fixed
 * order that builds on the state the step before it left.
 */
#include "tests/support/journal_store_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace ferrox::test {
namespace {

// ListPending promises no order, so both sides are sorted by data path before comparing.
std::vector<PendingWork> Sorted(std::vector<PendingWork> list) {
  std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.dataPath < b.dataPath; });
  return list;
}

}  // namespace

// The store must hold no journal for dataPath at the start, or the first Create gives nullptr and
// the check stops.
void CheckJournalLife(JournalStore& store, const std::u16string& dataPath,
                      const std::function<bool()>& existsWhereExpected) {
  const std::vector<std::uint8_t> bytes{9, 8, 7, 6, 5, 4, 3, 2, 1};
  std::unique_ptr<OpenedFile> journal = store.Create(dataPath);
  ASSERT_NE(journal, nullptr);
  EXPECT_TRUE(existsWhereExpected());
  ASSERT_TRUE(journal->WriteAt(0, bytes.data(), bytes.size()));
  EXPECT_TRUE(journal->Flush());
  // Runs while the first journal still exists, so it must be refused.
  EXPECT_EQ(store.Create(dataPath), nullptr) << "an existing journal is never replaced";
  EXPECT_EQ(store.Open(dataPath).state, FoundJournal::State::kUnreadable) << "held by its writer";
  EXPECT_TRUE(journal->Close());

  FoundJournal found = store.Open(dataPath);
  ASSERT_EQ(found.state, FoundJournal::State::kOpened);
  // One byte more than was written, so ReadAt must stop at the end of the file and give 9.
  std::vector<std::uint8_t> read(bytes.size() + 1);
  EXPECT_EQ(found.file->ReadAt(0, read.data(), read.size()), bytes.size());
  read.pop_back();
  EXPECT_EQ(read, bytes);
  // Closes the read handle before Remove, so no open handle stands in the way of removing the
  // file.
  found.file.reset();

  EXPECT_TRUE(store.Remove(dataPath));
  EXPECT_FALSE(existsWhereExpected());
  EXPECT_EQ(store.Open(dataPath).state, FoundJournal::State::kNone);
  // A second Remove finds nothing and must still succeed.
  EXPECT_TRUE(store.Remove(dataPath)) << "nothing left is success";
}

void CheckPendingList(JournalStore& store, const std::u16string& firstPath, const std::u16string& secondPath,
                      const std::function<void(const PendingWork&)>& addStrayEntries) {
  // The list must start empty.
  EXPECT_TRUE(store.ListPending().empty());
  EXPECT_TRUE(store.Forget(firstPath)) << "nothing to forget";

  PendingWork first{firstPath, {0x1234'5678'9ABC'DEF0u, {1, 2, 3}}, TransformDirection::kEncrypt};
  const PendingWork second{secondPath, {7, {0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xEE}},
                           TransformDirection::kDecrypt};
  ASSERT_TRUE(store.Remember(first));
  ASSERT_TRUE(store.Remember(second));
  EXPECT_EQ(Sorted(store.ListPending()), Sorted({first, second}));
  // Same data path with another direction, so the next Remember has to replace the entry, not add
  // a second one.
  first.direction = TransformDirection::kDecrypt;
  ASSERT_TRUE(store.Remember(first));
  EXPECT_EQ(Sorted(store.ListPending()), Sorted({first, second})) << "remembering again replaces";

  // The callback gets `second` to spoil; whatever it adds must not show up in the list.
  addStrayEntries(second);
  EXPECT_EQ(Sorted(store.ListPending()), Sorted({first, second})) << "stray entries are left out";

  EXPECT_TRUE(store.Forget(first.dataPath));
  // One entry is left, so no sort is needed.
  EXPECT_EQ(store.ListPending(), std::vector<PendingWork>{second});
  EXPECT_TRUE(store.Forget(first.dataPath)) << "forgetting twice";
  EXPECT_TRUE(store.Forget(second.dataPath));
  EXPECT_TRUE(store.ListPending().empty());
}

}  // namespace ferrox::test
