// The in-place transform over a file double that fails where the input says: at the
// open, the size, the close, any block's read or write, a whole run's read or write, or
// with a size other than the file's. Whatever fails, the transform ends, closes what it
// opened, calls the window and the file on the caller's thread only, and never touches
// the bytes after the last whole block.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/block_kernels.h"
#include "engine/file_transform.h"
#include "engine/key_state.h"
#include "engine/messages.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/fake_file_access.h"
#include "tests/support/same_thread_doubles.h"

namespace ferrox::fuzz {
namespace {

using test::FakeFile;
using test::FileCall;

// Short enough to be stored inline: the double logs it with every call.
const std::u16string kPath = u"C:\\f";
// The transform reads and writes in runs of this size; a file of more than one run is
// ciphered on a second thread.
constexpr std::size_t kRunBytes = std::size_t{1} << 20;

struct Scenario {
  TransformDirection direction = TransformDirection::kEncrypt;
  std::u16string password;
  FakeFile file;
};

// A 4 KiB pattern repeated: loops over every byte of a megabyte would cost more than the
// transform itself.
std::vector<std::uint8_t> LargeFile(std::size_t size, std::uint8_t seed) {
  std::vector<std::uint8_t> pattern(4096);
  for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<std::uint8_t>((i * 2654435761u + seed) >> 24);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(size + pattern.size());
  while (bytes.size() < size) bytes.insert(bytes.end(), pattern.begin(), pattern.end());
  bytes.resize(size);
  return bytes;
}

Scenario ReadScenario(FuzzInput& input) {
  Scenario s;
  const std::uint8_t flags = input.Byte();
  s.direction = (flags & 1) != 0 ? TransformDirection::kDecrypt : TransformDirection::kEncrypt;
  s.file.failOpen = (flags & 2) != 0;
  s.file.failSize = (flags & 4) != 0;
  s.file.failClose = (flags & 8) != 0;
  // A file of more than one run costs a thousand times a small one: two bits must agree.
  const bool large = (flags & 0x50) == 0x50;
  const bool otherSize = (flags & 32) != 0;
  s.password = input.Text(8);
  const auto sizeChange = static_cast<std::int16_t>(input.Number16());

  std::vector<std::pair<std::uint8_t, std::uint16_t>> faults(input.Byte() % 8);
  for (auto& [kind, where] : faults) {
    kind = input.Byte();
    where = input.Number16();
  }
  if (large) {
    const std::size_t extra = input.Number16();
    s.file.bytes = LargeFile(kRunBytes + extra, input.Byte());
  } else {
    const std::span<const std::uint8_t> rest = input.Rest();
    s.file.bytes.assign(rest.begin(), rest.end());
  }

  // Block faults fall on the file's blocks or just past its end.
  const std::uint64_t blocks = s.file.bytes.size() / kBlockSize;
  for (const auto& [kind, where] : faults) {
    const std::uint64_t block = where % (blocks + 2);
    const std::uint64_t runOffset = where % 3 * kRunBytes;
    switch (kind % 4) {
      case 0: s.file.badReadBlocks.insert(block); break;
      case 1: s.file.badWriteBlocks.insert(block); break;
      case 2: s.file.failingRunReadOffsets.insert(runOffset); break;
      default: s.file.failingRunWriteOffsets.insert(runOffset); break;
    }
  }
  if (otherSize) {
    s.file.reportedSize = static_cast<std::uint64_t>(
        std::max<std::int64_t>(0, static_cast<std::int64_t>(s.file.bytes.size()) + sizeChange));
  }
  return s;
}

bool IsKnownMessage(const std::u16string& text) {
  if (text == messages::kOpenFailed + kPath) return true;
  for (const char16_t* prefix : {messages::kEncryptReadFailed, messages::kDecryptReadFailed,
                                 messages::kEncryptWriteFailed, messages::kDecryptWriteFailed,
                                 messages::kCloseFailed}) {
    const std::u16string_view start(prefix);
    if (!text.starts_with(start) || text.size() == start.size()) continue;
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(start.size()), text.end(),
                       [](char16_t c) { return c >= u'0' && c <= u'9'; });
  }
  return false;
}

std::vector<std::uint8_t> Transformed(std::vector<std::uint8_t> bytes, const Scenario& s) {
  PrepareKey(s.password);
  ExpandKey();
  // The kernels' agreement with the scalar form is another target's concern.
  const std::size_t blocks = bytes.size() / kBlockSize;
  if (s.direction == TransformDirection::kEncrypt) {
    EncryptBlocks(RoundKeys, bytes.data(), blocks);
  } else {
    DecryptBlocks(RoundKeys, bytes.data(), blocks);
  }
  return bytes;
}

bool BlockEquals(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, std::size_t block) {
  return std::memcmp(a.data() + block * kBlockSize, b.data() + block * kBlockSize, kBlockSize) == 0;
}

void CheckTransform(const Scenario& s) {
  test::FakeFileAccess files;
  files.Add(kPath, {}) = s.file;
  const auto reportWrongThread = [](const char* what) { Fail(what); };
  test::SameThreadFiles checkedFiles(files, reportWrongThread);
  test::SameThreadHost host(s.password, reportWrongThread);

  const TransformOutcome outcome =
      TransformFileInPlace(kPath, s.direction, KeySource::kPasswordField, host, checkedFiles);

  const std::vector<std::uint8_t>& before = s.file.bytes;
  const std::vector<std::uint8_t>& after = files.File(kPath).bytes;
  const std::vector<std::uint8_t> transformed = Transformed(before, s);
  const std::vector<FileCall>& calls = files.Calls();

  Require(files.OpenHandles() == 0, "no handle is left open");
  for (const std::u16string& message : host.Messages()) Require(IsKnownMessage(message), "every message is known");
  if (s.file.failOpen) {
    Require(outcome == TransformOutcome::kFailed && calls.size() == 1, "a failed open ends the work on the file");
    Require(host.Messages() == std::vector<std::u16string>{messages::kOpenFailed + kPath}, "a failed open is shown");
    return;
  }
  Require(files.CountCalls(FileCall::Kind::kClose) == 1 && calls.back().kind == FileCall::Kind::kClose,
          "an opened file is closed once, last");
  for (const FileCall& call : calls) {
    Require(call.offset % kBlockSize == 0 && call.length % kBlockSize == 0, "transfers are of whole blocks");
  }
  Require(host.Position() <= host.Maximum().value_or(0), "the bar stays within its maximum");

  Require(after.size() == before.size(), "the file keeps its length");
  const std::uint64_t reported = s.file.reportedSize.value_or(before.size());
  const std::size_t blocks = before.size() / kBlockSize;
  for (std::size_t k = 0; k < blocks; ++k) {
    const bool inReach = k < reported / kBlockSize;
    Require(BlockEquals(after, before, k) || (inReach && BlockEquals(after, transformed, k)),
            "every block is as it was or, within the reported size, transformed once");
  }
  Require(std::equal(after.begin() + static_cast<std::ptrdiff_t>(blocks * kBlockSize), after.end(),
                     before.begin() + static_cast<std::ptrdiff_t>(blocks * kBlockSize)),
          "the bytes after the last whole block stay as they were");

  const bool anyCallFailed = std::any_of(calls.begin(), calls.end(), [](const FileCall& c) { return !c.ok; });
  if (anyCallFailed || reported != before.size()) return;
  Require(outcome == (blocks == 0 ? TransformOutcome::kTooShort : TransformOutcome::kDone),
          "without a failure the file is done, or too short");
  Require(after == transformed, "without a failure every block is transformed");
  Require(host.Messages().empty(), "without a failure nothing is shown");
  Require(host.Position() == host.Maximum(), "without a failure the bar ends full");
}

}  // namespace
}  // namespace ferrox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ferrox::fuzz::FuzzInput input(data, size);
  ferrox::fuzz::CheckTransform(ferrox::fuzz::ReadScenario(input));
  return 0;
}
