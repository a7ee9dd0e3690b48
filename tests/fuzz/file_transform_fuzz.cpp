// The in-place transform over a file double that fails where the input says: at the
// open, the size, the close, any block's read or write (from the start, or only once
// something has failed, so that the undo fails too), a whole run's read or write, or
// with a size other than the file's. Whatever fails, the transform ends, closes what it
// opened, calls the window and the file on the caller's thread only, and leaves the
// file as it was or wholly transformed; only when the undo itself fails does part of the
// file differ, and then only within the range the message names.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/block_kernels.h"
#include "engine/block_run.h"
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
// A file of more than one run is ciphered on a second thread.
constexpr std::size_t kRunBytes = kRunBlocks * kBlockSize;

struct Scenario {
  TransformDirection direction = TransformDirection::kEncrypt;
  CipherThreads threads = CipherThreads::kAsAvailable;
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
  if ((flags & 0x80) != 0) s.threads = CipherThreads::kOne;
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
    switch (kind % 6) {
      case 0: s.file.badReadBlocks.insert(block); break;
      case 1: s.file.badWriteBlocks.insert(block); break;
      case 2: s.file.failingRunReadOffsets.insert(runOffset); break;
      case 3: s.file.failingRunWriteOffsets.insert(runOffset); break;
      case 4: s.file.laterBadReadBlocks.insert(block); break;
      default: s.file.laterBadWriteBlocks.insert(block); break;
    }
  }
  if (otherSize) {
    s.file.reportedSize = static_cast<std::uint64_t>(
        std::max<std::int64_t>(0, static_cast<std::int64_t>(s.file.bytes.size()) + sizeChange));
  }
  return s;
}

// Takes the decimal number at the start of `text`.
std::optional<std::uint64_t> TakeNumber(std::u16string_view& text) {
  std::size_t digits = 0;
  std::uint64_t number = 0;
  for (; digits < text.size() && digits < 20 && text[digits] >= u'0' && text[digits] <= u'9'; ++digits) {
    number = number * 10 + (text[digits] - u'0');
  }
  if (digits == 0) return std::nullopt;
  text.remove_prefix(digits);
  return number;
}

bool TakeText(std::u16string_view& text, std::u16string_view start) {
  if (!text.starts_with(start)) return false;
  text.remove_prefix(start.size());
  return true;
}

// The first message of a failure: its fixed text and the byte position where it struck.
bool IsFailureMessage(std::u16string_view text, TransformDirection direction) {
  const bool encrypting = direction == TransformDirection::kEncrypt;
  for (const char16_t* start : {encrypting ? messages::kEncryptReadFailed : messages::kDecryptReadFailed,
                                encrypting ? messages::kEncryptWriteFailed : messages::kDecryptWriteFailed,
                                messages::kCloseFailed}) {
    std::u16string_view rest = text;
    if (TakeText(rest, start) && TakeNumber(rest) && rest.empty()) return true;
  }
  return false;
}

// What the second message of a failure says became of the file.
struct Aftermath {
  bool asItWas = false;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> unrestored;  // bytes [first, end) may hold the transform
};

std::optional<Aftermath> ReadAftermath(std::u16string_view text, TransformDirection direction) {
  const bool encrypting = direction == TransformDirection::kEncrypt;
  if (text == messages::kLeftAsItWas + kPath) return Aftermath{true, std::nullopt};
  if (!TakeText(text, messages::kNotRestored + kPath)) return std::nullopt;
  const std::u16string_view keep = messages::kKeepFileAndPassword;
  if (!text.ends_with(keep)) return std::nullopt;
  text.remove_suffix(keep.size());
  if (text == (encrypting ? messages::kEncryptedWhole : messages::kDecryptedWhole)) return Aftermath{};
  if (!TakeText(text, encrypting ? messages::kEncryptedFrom : messages::kDecryptedFrom)) return std::nullopt;
  const std::optional<std::uint64_t> from = TakeNumber(text);
  if (!from || !TakeText(text, messages::kRangeTo)) return std::nullopt;
  const std::optional<std::uint64_t> to = TakeNumber(text);
  if (!to || text != messages::kRestAsItWas || *from >= *to) return std::nullopt;
  return Aftermath{false, std::pair{*from, *to}};
}

// The file wholly transformed: every whole block within the size the file reports.
std::vector<std::uint8_t> Transformed(std::vector<std::uint8_t> bytes, const Scenario& s) {
  PrepareKey(s.password);
  ExpandKey();
  // The kernels' agreement with the scalar form is another target's concern.
  const std::uint64_t reported = s.file.reportedSize.value_or(bytes.size());
  const std::size_t blocks = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), reported) / kBlockSize);
  if (s.direction == TransformDirection::kEncrypt) {
    EncryptBlocks(RoundKeys, bytes.data(), blocks);
  } else {
    DecryptBlocks(RoundKeys, bytes.data(), blocks);
  }
  return bytes;
}

void CheckCalls(const test::FakeFileAccess& files, const test::SameThreadHost& host) {
  const std::vector<FileCall>& calls = files.Calls();
  Require(files.OpenHandles() == 0, "no handle is left open");
  const auto opened = std::count_if(calls.begin(), calls.end(),
                                    [](const FileCall& c) { return c.kind == FileCall::Kind::kOpen && c.ok; });
  Require(static_cast<std::size_t>(opened) == files.CountCalls(FileCall::Kind::kClose),
          "every opened file is closed once");
  Require(opened == 0 || calls.back().kind == FileCall::Kind::kClose, "nothing is called after the last close");
  for (const FileCall& call : calls) {
    Require(call.offset % kBlockSize == 0 && call.length % kBlockSize == 0, "transfers are of whole blocks");
  }
  Require(host.Position() <= host.Maximum().value_or(0), "the bar stays within its maximum");
}

void CheckTransform(const Scenario& s) {
  test::FakeFileAccess files;
  files.Add(kPath, {}) = s.file;
  const auto reportWrongThread = [](const char* what) { Fail(what); };
  test::SameThreadFiles checkedFiles(files, reportWrongThread);
  test::SameThreadHost host(s.password, reportWrongThread);

  const TransformOutcome outcome = TransformFileInPlace(kPath, s.direction, host, checkedFiles, s.threads);

  CheckCalls(files, host);
  const std::vector<std::uint8_t>& before = s.file.bytes;
  const std::vector<std::uint8_t>& after = files.File(kPath).bytes;
  const std::vector<std::u16string> shown = host.Messages();
  Require(after.size() == before.size(), "the file keeps its length");
  if (s.file.failOpen || s.file.failSize) {
    Require(outcome == TransformOutcome::kFailed && after == before, "a file that cannot be opened is left alone");
    Require(shown == std::vector<std::u16string>{messages::kOpenFailed + kPath}, "and that is shown");
    return;
  }

  switch (outcome) {
    case TransformOutcome::kDone:
      Require(after == Transformed(before, s), "a done file is wholly transformed");
      Require(shown.empty() && host.Position() == host.Maximum(), "nothing is shown and the bar ends full");
      return;
    case TransformOutcome::kTooShort:
      Require(after == before && shown.empty(), "a file without a whole block is left alone, silently");
      return;
    case TransformOutcome::kFailed:
      break;
  }
  Require(!shown.empty() && shown.size() <= 2 && IsFailureMessage(shown[0], s.direction),
          "a failure is shown first, with where it struck");
  if (shown.size() == 1) {
    Require(after == before && s.file.reportedSize.value_or(before.size()) < kBlockSize,
            "only a file without a whole block fails without a word on what became of it");
    return;
  }
  const std::optional<Aftermath> aftermath = ReadAftermath(shown[1], s.direction);
  Require(aftermath.has_value(), "the second message says what became of the file");
  if (aftermath->asItWas) {
    Require(after == before, "a file said to be as it was is as it was");
    return;
  }
  Require(!s.file.laterBadReadBlocks.empty() || !s.file.laterBadWriteBlocks.empty(),
          "the undo fails only where the disk got worse after the first failure");
  if (!aftermath->unrestored) return;
  const auto [first, end] = *aftermath->unrestored;
  for (std::size_t byte = 0; byte < after.size(); ++byte) {
    if (byte < first || byte >= end) Require(after[byte] == before[byte], "outside the range named all is as it was");
  }
}

}  // namespace
}  // namespace ferrox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ferrox::fuzz::FuzzInput input(data, size);
  ferrox::fuzz::CheckTransform(ferrox::fuzz::ReadScenario(input));
  return 0;
}
