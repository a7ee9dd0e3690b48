/*
 * Tests PosixFileAccess against real files, each test in its own temporary folder: positioned
 * reads and writes with size reporting, refusing what cannot be opened for writing, in-place
 * encryption on disk matching the in-memory FakeFileAccess, and a sparse file over 4 GiB checked
 * block by block against the single-block cipher. Paths reach PosixFileAccess as UTF-16 built by
 * the local Utf16 helper, so names with Cyrillic letters and spaces pass through its conversion.
 * The fixture names the folder from the process id and test name, and gives the owner back full
 * permissions before removing it, so files made read-only do not stop the cleanup.
 */
#include "platform/posix/file_access_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "engine/file_transform.h"
#include "engine/key_state.h"
#include "engine/rc6.h"
#include "engine/utf8.h"
#include "tests/support/fake_file_access.h"
#include "tests/support/recording_transform_host.h"

#if defined(__SANITIZE_ADDRESS__)
// Set under GCC's address sanitizer; the branch below covers Clang, which reports it only through
// __has_feature.
#define FERROX_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FERROX_UNDER_ASAN 1
#endif
#endif

namespace ferrox {
namespace {

namespace fs = std::filesystem;
using posix::PosixFileAccess;

// Deterministic bytes: the same size and seed always give the same content, and different seeds
// give the tests different data.
std::vector<std::uint8_t> Pattern(std::size_t size, unsigned seed) {
  std::vector<std::uint8_t> bytes(size);
  std::mt19937 random(seed);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

std::u16string Utf16(const std::string& utf8) {
  // Test paths are built from ASCII and Cyrillic only.
  std::u16string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += c;
      i += 1;
    } else {
      // A two-byte sequence joins the low five bits of the lead byte with the low six of the next
      // byte, e.g. "д" as D0 B4 gives (0x10 << 6) | 0x34 = 0x434.
      out += static_cast<char16_t>(((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
      i += 2;
    }
  }
  return out;
}

class PosixFileAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid and test name keep concurrent test processes and tests out of each other's folders;
    // remove_all first clears anything left by an earlier run with the same name.
    dir_ = fs::temp_directory_path() / ("ferrox-posix-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    // Owner permissions are added back first so a read-only file or folder cannot block
    // remove_all; errors are ignored because cleanup must not fail the test.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir_, ignored);
  }

  fs::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const fs::path path = dir_ / name;
    // The temporary ofstream is closed at the end of this statement, so the bytes are on disk when
    // the path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  static std::vector<std::uint8_t> Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // On POSIX the narrow path string holds the UTF-8 names used here, which Utf16 turns into code
  // units.
  static std::u16string PathOf(const fs::path& path) { return Utf16(path.string()); }

  fs::path dir_;
  PosixFileAccess files_;
};

TEST_F(PosixFileAccessTest, ReadsAndWritesAtOffsetsAndReportsTheSize) {
  const auto original = Pattern(100, 1);
  const fs::path path = Write("данные.bin", original);
  auto file = files_.OpenReadWrite(PathOf(path));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Size(), 100u);

  std::vector<std::uint8_t> buffer(64);
  EXPECT_EQ(file->ReadAt(16, buffer.data(), 64), 64u);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), original.begin() + 16));
  // Of a 100-byte file only 100 - 80 = 20 bytes remain past offset 80, so the read returns the
  // short count rather than failing.
  EXPECT_EQ(file->ReadAt(80, buffer.data(), 64), 20u);  // up to the end
  // A read at or past the end returns 0 bytes, not an error.
  EXPECT_EQ(file->ReadAt(100, buffer.data(), 16), 0u);
  EXPECT_EQ(file->ReadAt(1000, buffer.data(), 16), 0u);

  const std::vector<std::uint8_t> block(16, 0xAB);
  EXPECT_TRUE(file->WriteAt(32, block.data(), block.size()));
  // Close must succeed before the bytes are read back through a separate stream.
  EXPECT_TRUE(file->Close());

  auto expected = original;
  std::fill(expected.begin() + 32, expected.begin() + 48, 0xAB);
  EXPECT_EQ(Read(path), expected);
}

TEST_F(PosixFileAccessTest, OpenFailsForWhatCannotBeOpenedForWriting) {
  EXPECT_EQ(files_.OpenReadWrite(PathOf(dir_ / "нет такого.txt")), nullptr);
  EXPECT_FALSE(fs::exists(dir_ / "нет такого.txt")) << "open must never create a file";
  EXPECT_EQ(files_.OpenReadWrite(PathOf(dir_)), nullptr);  // a folder
  // A lone high surrogate has no UTF-8 form, so no real name can match it; the open must return
  // null.
  EXPECT_EQ(files_.OpenReadWrite(PathOf(dir_) + u"/\xD800.txt"), nullptr);
  // Root bypasses permission bits, so the read-only case is only checked for other users.
  if (::geteuid() != 0) {  // root may write anything
    const fs::path readOnly = Write("только чтение.txt", Pattern(32, 2));
    fs::permissions(readOnly, fs::perms::owner_read);
    EXPECT_EQ(files_.OpenReadWrite(PathOf(readOnly)), nullptr);
  }
}

TEST_F(PosixFileAccessTest, EncryptsARealFileLikeTheInMemoryFileAndDecryptsItBack) {
  // 3 MiB plus seven whole 16-byte blocks plus an 11-byte tail that is not a whole block.
  const auto plain = Pattern(3 * (1 << 20) + 7 * 16 + 11, 3);
  const fs::path path = Write("Документ с пробелами.doc", plain);
  test::RecordingTransformHost host(u"секрет");
  ASSERT_TRUE(EncryptFileInPlace(PathOf(path), host, files_));

  test::FakeFileAccess memory;
  memory.Add(u"m", plain);
  // The same host and password on an in-memory copy: equal bytes show the disk path and the
  // in-memory path give identical ciphertext.
  ASSERT_TRUE(EncryptFileInPlace(u"m", host, memory));
  EXPECT_TRUE(Read(path) == memory.File(u"m").bytes);

  ASSERT_TRUE(DecryptFileInPlace(PathOf(path), host, files_));
  EXPECT_TRUE(Read(path) == plain);
  EXPECT_TRUE(host.Messages().empty());
}

// A file over 4 GiB whose blocks past 2^31 and past 2^32 must be reached at their own
// offsets. Sparse, so only the transform itself fills the disk (4 GiB, for the length of
// the test).
TEST_F(PosixFileAccessTest, FileOver4GiBIsTransformedPastEveryThirtyTwoBitBoundary) {
#ifdef FERROX_UNDER_ASAN
  GTEST_SKIP() << "4 GiB of I/O and cipher work is too slow under the address sanitizer";
#else
  constexpr std::uint64_t k4GiB = std::uint64_t{1} << 32;
  // 2^32 + 37 bytes: two whole blocks and a 5-byte tail past 4 GiB, so kSize / 16 = 2^28 + 2 whole
  // blocks.
  constexpr std::uint64_t kSize = k4GiB + 32 + 5;
  const fs::path path = dir_ / "большой.bin";
  const auto head = Pattern(32, 4);
  const auto end = Pattern(37, 5);  // the two blocks past 4 GiB and the tail
  {
    // O_EXCL fails the test on a leftover file instead of reusing it; ftruncate then leaves zeros
    // between the written head and end without allocating them.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kSize)), 0);
    ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), 32);
    ASSERT_EQ(::pwrite(fd, end.data(), end.size(), static_cast<off_t>(k4GiB)), 37);
    ASSERT_EQ(::close(fd), 0);
  }
  std::error_code spaceError;
  // Checked once the sparse file exists; the transform needs the full size plus 1 GiB of headroom.
  if (fs::space(dir_, spaceError).available < kSize + (std::uint64_t{1} << 30)) {
    GTEST_SKIP() << "not enough free disk space for a 4 GiB file";
  }

  test::RecordingTransformHost host(u"большой");
  ASSERT_EQ(TransformFileInPlace(PathOf(path), TransformDirection::kEncrypt, host, files_),
            TransformOutcome::kDone);
  EXPECT_TRUE(host.Messages().empty());
  // Progress counts whole blocks only, so both maximum and final position are 2^28 + 2.
  EXPECT_EQ(host.Maximum(), kSize / 16);
  EXPECT_EQ(host.Position(), kSize / 16);

  // Copied into a local table so cipherOf uses exactly the keys the transform left in RoundKeys.
  const RoundKeyTable keys = RoundKeys;  // derived from "большой" by the transform
  auto cipherOf = [&](const std::uint8_t* plainBlock) {
    std::vector<std::uint8_t> block(plainBlock, plainBlock + 16);
    Rc6EncryptBlock(keys, block.data());
    return block;
  };
  const std::vector<std::uint8_t> zero(16, 0);
  auto blockAt = [&](int fd, std::uint64_t offset, std::size_t length = 16) {
    std::vector<std::uint8_t> bytes(length);
    EXPECT_EQ(::pread(fd, bytes.data(), length, static_cast<off_t>(offset)), static_cast<ssize_t>(length));
    return bytes;
  };
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(blockAt(fd, 0), cipherOf(head.data()));
  EXPECT_EQ(blockAt(fd, 16), cipherOf(head.data() + 16));
  // Offsets in the zero-filled hole, at the start, at 2^31 and just below 2^32: each must hold the
  // cipher of a zero block, proving no offset was truncated to 32 bits.
  for (const std::uint64_t offset : {std::uint64_t{32}, std::uint64_t{1} << 31, k4GiB - 16}) {
    EXPECT_EQ(blockAt(fd, offset), cipherOf(zero.data())) << offset;
  }
  EXPECT_EQ(blockAt(fd, k4GiB), cipherOf(end.data()));
  EXPECT_EQ(blockAt(fd, k4GiB + 16), cipherOf(end.data() + 16));
  // The 5-byte tail is not a whole block and stays plain.
  EXPECT_EQ(blockAt(fd, k4GiB + 32, 5), std::vector<std::uint8_t>(end.begin() + 32, end.end()));
  struct stat status {};
  ASSERT_EQ(::fstat(fd, &status), 0);
  EXPECT_EQ(static_cast<std::uint64_t>(status.st_size), kSize);
  ::close(fd);
  fs::remove(path);
#endif
}

}  // namespace
}  // namespace ferrox
