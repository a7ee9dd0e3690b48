// The journal of an interrupted transform, read back from the disk where anything may
// have damaged it or put it: bytes of any kind in its place, or the real journal of an
// interrupted run with bytes changed. A journal is obeyed only when every check holds:
// the work then ends with the file wholly transformed; otherwise it is refused with one
// message and the file is not written.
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

// Where the record with the highest sequence number lies in an undamaged journal: the
// bytes [first, end); nothing when the journal has no readable header or record.
std::optional<std::pair<std::size_t, std::size_t>> NewestRecordBytes(const std::vector<std::uint8_t>& journal) {
  const std::optional<DecodedHeader> header = DecodeHeader(journal);
  if (!header) return std::nullopt;
  const JournalGeometry geometry = GeometryOf(header->header);
  std::optional<std::pair<std::size_t, std::size_t>> newest;
  std::uint64_t sequence = 0;
  for (std::uint64_t slot = 0; slot < 2; ++slot) {
    const auto offset = static_cast<std::size_t>(geometry.SlotOffset(slot));
    const auto length = static_cast<std::size_t>(geometry.slotBytes);
    if (offset + length > journal.size()) continue;
    const std::optional<DecodedRecord> record = DecodeRecord(journal.data() + offset, length, header->header);
    if (record && record->record.sequence > sequence) {
      sequence = record->record.sequence;
      newest = std::pair{offset, offset + length};
    }
  }
  return newest;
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
  // A newest record changed after it was written cannot be told from one torn in its
  // write: the work then resumes from the record before it, and the zone between the
  // two may be transformed twice. Only the refusal of such a journal is checked.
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
    files.stopAtStep = input.Byte() % 24;
    TransformWithJournal(kDataPath, kNewName, direction, host, files, journals, kSmallZones);
    files.Restart();
    const std::u16string journalPath = journals.JournalPathOf(kDataPath);
    if (journalPath.empty()) return;
    std::vector<std::uint8_t>& journal = files.File(journalPath).bytes;
    const auto newest = NewestRecordBytes(journal);
    bool changed = false;
    while (input.Left() >= 3 && !journal.empty()) {
      const std::size_t at = input.Number16() % journal.size();
      const std::uint8_t flip = input.Byte();
      journal[at] ^= flip;
      changed |= flip != 0;
      newestChanged |= flip != 0 && newest && at >= newest->first && at < newest->second;
    }
    if (!changed) return;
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
