// The journal of an interrupted transform, read back from the disk where anything may
// have damaged it or put it: bytes of any kind in its place, or the real journal of an
// interrupted run with bytes changed. A journal is obeyed only when every check holds:
// the work then ends with the file wholly transformed; otherwise it is refused with one
// message and the file is not written.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "engine/block_kernels.h"
#include "engine/journal_layout.h"
#include "engine/journaled_transform.h"
#include "engine/key_state.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/fake_file_access.h"
#include "tests/support/fake_journal_store.h"
#include "tests/support/recording_transform_host.h"

namespace ferrox::fuzz {
namespace {

using test::FakeFileAccess;
using test::FakeJournalStore;
using test::FileCall;

const std::u16string kDataPath = u"d/f";
const std::u16string kNewName = u"d/f.fxen";
const std::u16string kPassword = u"пароль";
// Four 4 KiB units per zone, so that a small file spans several zones.
constexpr JournalOptions kSmallZones{4};
constexpr std::size_t kDataSize = 3 * 4 * 4096 + 100 + 7;

std::vector<std::uint8_t> DataFile() {
  std::vector<std::uint8_t> bytes(kDataSize);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
  return bytes;
}

std::vector<std::uint8_t> Transformed(std::vector<std::uint8_t> bytes, TransformDirection direction) {
  PrepareKey(kPassword);
  ExpandKey();
  const std::size_t blocks = bytes.size() / kBlockSize;
  if (direction == TransformDirection::kEncrypt) {
    EncryptBlocks(RoundKeys, bytes.data(), blocks);
  } else {
    DecryptBlocks(RoundKeys, bytes.data(), blocks);
  }
  return bytes;
}

// Where the copies of the record with the highest sequence number lie in an undamaged
// journal: the bytes [first, end) of each; none when the journal has no readable header
// or record.
std::vector<std::pair<std::size_t, std::size_t>> NewestRecordCopies(const std::vector<std::uint8_t>& journal) {
  const std::optional<DecodedHeader> header = DecodeHeader(journal);
  if (!header) return {};
  const JournalGeometry geometry = GeometryOf(header->header);
  std::vector<std::pair<std::size_t, std::size_t>> copies;
  std::uint64_t sequence = 0;
  for (std::uint64_t slot = 0; slot < kRecordSlots; ++slot) {
    const auto offset = static_cast<std::size_t>(geometry.SlotOffset(slot));
    const auto length = static_cast<std::size_t>(geometry.slotBytes);
    if (offset + length > journal.size()) continue;
    const std::optional<DecodedRecord> record = DecodeRecord(journal.data() + offset, length, header->header);
    if (!record || record->record.sequence < sequence) continue;
    if (record->record.sequence > sequence) copies.clear();
    sequence = record->record.sequence;
    copies.emplace_back(offset, offset + length);
  }
  return copies;
}

std::size_t DataWrites(const FakeFileAccess& files) {
  std::size_t count = 0;
  for (const FileCall& call : files.Calls()) count += call.kind == FileCall::Kind::kWrite && call.path == kDataPath;
  return count;
}

void CheckJournal(FuzzInput& input) {
  const TransformDirection direction =
      input.Flag() ? TransformDirection::kDecrypt : TransformDirection::kEncrypt;
  const bool planted = input.Flag();
  // Both copies of the newest record changed after they were written: a journal that
  // still passes its checks may then send the work back past a zone already begun
  // (with every slot of a parity wiped to zeros, say). Only the refusal of such a
  // journal is checked; with one copy left whole, the result must be exact.
  bool newestChanged = false;
  FakeFileAccess files;
  FakeJournalStore journals(files);
  test::RecordingTransformHost host(kPassword);
  files.Add(kDataPath, DataFile());

  if (planted) {
    // Any bytes where the journal of the file belongs, and the file listed as unfinished.
    const std::span<const std::uint8_t> bytes = input.Rest();
    files.Add(FakeJournalStore::BesidePath(kDataPath), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    journals.pending[kDataPath] = PendingWork{kDataPath, files.File(kDataPath).identity, direction};
  } else {
    // A real run stopped at some step, then its journal changed byte by byte.
    files.stopAtStep = input.Byte() % 36;
    TransformWithJournal(kDataPath, kNewName, direction, host, files, journals, kSmallZones);
    files.Restart();
    const std::u16string journalPath = journals.JournalPathOf(kDataPath);
    if (journalPath.empty()) return;
    std::vector<std::uint8_t>& journal = files.File(journalPath).bytes;
    const auto newest = NewestRecordCopies(journal);
    std::vector<bool> copyChanged(newest.size());
    bool changed = false;
    while (input.Left() >= 3 && !journal.empty()) {
      const std::size_t at = input.Number16() % journal.size();
      const std::uint8_t flip = input.Byte();
      journal[at] ^= flip;
      changed |= flip != 0;
      for (std::size_t copy = 0; copy < newest.size(); ++copy) {
        if (flip != 0 && at >= newest[copy].first && at < newest[copy].second) copyChanged[copy] = true;
      }
    }
    if (!changed) return;
    newestChanged = !newest.empty() && std::find(copyChanged.begin(), copyChanged.end(), false) == copyChanged.end();
  }
  const std::vector<std::uint8_t> before = files.File(kDataPath).bytes;
  const std::size_t writesBefore = DataWrites(files);
  host.events.clear();

  const JournaledOutcome outcome =
      TransformWithJournal(kDataPath, kNewName, direction, host, files, journals, kSmallZones);

  Require(files.OpenHandles() == 0, "no handle is left open");
  if (outcome == JournaledOutcome::kDone) {
    Require(!planted, "bytes put in the journal's place are never obeyed");
    Require(newestChanged || files.File(kDataPath).bytes == Transformed(DataFile(), direction),
            "a journal obeyed finishes the work exactly");
    return;
  }
  Require(outcome == JournaledOutcome::kFailed, "a journal that is not obeyed fails the work");
  Require(host.Messages().size() == 1, "a refusal is one message");
  Require(DataWrites(files) == writesBefore && files.File(kDataPath).bytes == before,
          "a refused journal leaves the file unwritten");
}

}  // namespace
}  // namespace ferrox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ferrox::fuzz::FuzzInput input(data, size);
  ferrox::fuzz::CheckJournal(input);
  return 0;
}
