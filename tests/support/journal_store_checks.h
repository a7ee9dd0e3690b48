#pragma once
// What every real journal store keeps to, checked against the disk the same way on each
// system. Call inside ASSERT_NO_FATAL_FAILURE.
#include <functional>
#include <string>

#include "engine/journal_store.h"

namespace ferrox::test {

// The journal of `dataPath`: made where `existsWhereExpected` looks, never made twice,
// held by its writer, found again by the data path with its bytes, gone after Remove.
void CheckJournalLife(JournalStore& store, const std::u16string& dataPath,
                      const std::function<bool()>& existsWhereExpected);

// The per-user list over two data paths: remembered, replaced, listed without the stray
// entries `addStrayEntries` puts beside them (it gets an entry to spoil), forgotten.
void CheckPendingList(JournalStore& store, const std::u16string& first, const std::u16string& second,
                      const std::function<void(const PendingWork&)>& addStrayEntries);

}  // namespace ferrox::test
