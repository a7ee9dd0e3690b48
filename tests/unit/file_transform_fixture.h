#pragma once
// What the tests of the in-place transform share: sample bytes, the expected file built
// with the single-block cipher, and a fixture over an in-memory file and a recording
// window that also checks that every call reaches them on the test's own thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/file_transform.h"
#include "engine/key_state.h"
#include "engine/rc6.h"
#include "tests/support/fake_file_access.h"
#include "tests/support/recording_transform_host.h"
#include "tests/support/same_thread_doubles.h"

namespace ferrox::test {

inline constexpr std::size_t kRun = 65536;  // blocks in one 1 MiB run
inline const std::u16string kPath = u"C:\\Документы\\отчёт.txt";
inline const std::u16string kPassword = u"пароль 🔑";

inline std::vector<std::uint8_t> Pattern(std::size_t size, std::uint32_t seed = 1) {
  std::vector<std::uint8_t> bytes(size);
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<std::uint8_t>(x);
  }
  return bytes;
}

inline RoundKeyTable KeysFor(const std::u16string& password) {
  PrepareKey(password);
  ExpandKey();
  return RoundKeys;
}

// The file as it must look after the transform, built block by block with the single
// block operation so that the bulk path is checked against it.
inline std::vector<std::uint8_t> Expected(std::vector<std::uint8_t> bytes, const std::u16string& password,
                                          TransformDirection direction, const std::set<std::size_t>& untouched = {}) {
  const RoundKeyTable keys = KeysFor(password);
  for (std::size_t k = 0; k < bytes.size() / kBlockSize; ++k) {
    if (untouched.count(k) != 0) continue;
    if (direction == TransformDirection::kEncrypt) {
      Rc6EncryptBlock(keys, bytes.data() + k * kBlockSize);
    } else {
      Rc6DecryptBlock(keys, bytes.data() + k * kBlockSize);
    }
  }
  return bytes;
}

inline std::u16string WithNumber(const char16_t* text, std::uint64_t number) {
  std::u16string result = text;
  for (char c : std::to_string(number)) result += static_cast<char16_t>(c);
  return result;
}

// First differing byte offset, for readable failures on large buffers.
inline std::ptrdiff_t FirstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size()) return -2;
  const auto pair = std::mismatch(a.begin(), a.end(), b.begin());
  return pair.first == a.end() ? -1 : pair.first - a.begin();
}

inline void ReportWrongThread(const char* what) { ADD_FAILURE() << what; }

class FileTransformTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(files.OpenHandles(), 0) << "a handle was left open";
    for (const FileCall& call : files.Calls()) {
      if (call.kind != FileCall::Kind::kWrite && call.kind != FileCall::Kind::kRead) continue;
      EXPECT_EQ(call.offset % kBlockSize, 0u) << "transfer not at a block offset";
      EXPECT_EQ(call.length % kBlockSize, 0u) << "transfer of a partial block";
    }
  }

  FakeFile& AddFile(std::vector<std::uint8_t> bytes) { return files.Add(kPath, std::move(bytes)); }
  const std::vector<std::uint8_t>& Bytes() { return files.File(kPath).bytes; }

  TransformOutcome Run(TransformDirection direction, CipherThreads threads = CipherThreads::kAsAvailable) {
    return TransformFileInPlace(kPath, direction, host, checkedFiles, threads);
  }

  FakeFileAccess files;
  SameThreadFiles checkedFiles{files, ReportWrongThread};
  SameThreadHost host{kPassword, ReportWrongThread};
};

}  // namespace ferrox::test
