// The Win32 file layer on real files: the same bytes as the in-memory engine, the
// open failures the user meets, and names outside ASCII.
#include "platform/win32/file_access_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/file_transform.h"
#include "platform/win32/unique_handle.h"
#include "tests/support/fake_file_access.h"
#include "tests/support/recording_transform_host.h"
#include "tests/win/temp_folder.h"

namespace ferrox {
namespace {

using win32::UniqueHandle;
using win32::Wide;
using win32::Win32FileAccess;

// The same seed always gives the same bytes, so a test can rebuild a file's expected contents by
// calling Pattern again with its size and seed instead of keeping a copy.
std::vector<std::uint8_t> Pattern(std::size_t size, unsigned seed) {
  std::vector<std::uint8_t> bytes(size);
  std::mt19937 random(seed);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

// Each test gets a fresh temporary folder and one Win32FileAccess; the helpers write and read real
// files in that folder.
class Win32FileAccessTest : public ::testing::Test {
 protected:
  std::u16string Write(const std::u16string& name, const std::vector<std::uint8_t>& bytes) {
    return folder_.Write(name, bytes);
  }
  static std::vector<std::uint8_t> Read(const std::u16string& path) { return test::TempFolder::Read(path); }

  test::TempFolder folder_{"file-access"};
  // This reference is bound during construction, so it depends on folder_ being declared, and so
  // built, first; moving it above folder_ would bind it to a folder not yet constructed.
  const std::u16string& dir_ = folder_.Path();
  Win32FileAccess files_;
};

TEST_F(Win32FileAccessTest, ReadsAndWritesAtOffsetsAndReportsTheSize) {
  const auto original = Pattern(100, 1);
  const std::u16string path = Write(u"data.bin", original);
  auto file = files_.OpenReadWrite(path);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Size(), 100u);
  std::vector<std::uint8_t> buffer(64);
  EXPECT_EQ(file->ReadAt(16, buffer.data(), 64), 64u);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), original.begin() + 16));
  // Only 100 - 80 = 20 bytes lie past offset 80, so the short read reports 20 rather than 64; at
  // or past the end, as in the next two reads, it reports 0 and does not fail.
  EXPECT_EQ(file->ReadAt(80, buffer.data(), 64), 20u);
  EXPECT_EQ(file->ReadAt(100, buffer.data(), 16), 0u);
  EXPECT_EQ(file->ReadAt(5000, buffer.data(), 16), 0u);
  const std::vector<std::uint8_t> block(16, 0xAB);
  // Out of order: each write lands at its own offset, whatever was read last.
  EXPECT_TRUE(file->WriteAt(48, block.data(), block.size()));
  EXPECT_TRUE(file->WriteAt(0, block.data(), block.size()));
  // The handle must be closed before Read opens the path again; expected is the original with
  // bytes 0 to 15 and 48 to 63 set to 0xAB.
  EXPECT_TRUE(file->Close());
  auto expected = original;
  std::fill(expected.begin(), expected.begin() + 16, 0xAB);
  std::fill(expected.begin() + 48, expected.begin() + 64, 0xAB);
  EXPECT_EQ(Read(path), expected);
}

TEST_F(Win32FileAccessTest, GivesTheSameBytesAsTheInMemoryEngineUnderACyrillicName) {
  // 3 MiB plus five 16-byte blocks plus 9 bytes, 3145817 bytes in all, which is not a whole number
  // of blocks.
  const auto plain = Pattern(3 * (1 << 20) + 5 * 16 + 9, 2);
  // Write only creates the file, so the Cyrillic subfolder has to exist first.
  ASSERT_TRUE(::CreateDirectoryW(Wide(dir_ + u"\\Папка Ёлки"), nullptr));
  const std::u16string path = Write(u"Папка Ёлки\\Отчёт №1.txt", plain);
  test::RecordingTransformHost host(u"пароль");

  // The same plain bytes are encrypted twice, once on disk and once in the in-memory fake, with
  // the same host; the two results must match byte for byte.
  ASSERT_TRUE(EncryptFileInPlace(path, host, files_));
  test::FakeFileAccess memory;
  memory.Add(u"m", plain);
  ASSERT_TRUE(EncryptFileInPlace(u"m", host, memory));
  EXPECT_TRUE(Read(path) == memory.File(u"m").bytes);

  ASSERT_TRUE(DecryptFileInPlace(path, host, files_));
  EXPECT_TRUE(Read(path) == plain);
  EXPECT_TRUE(host.Messages().empty());
  // Three password reads, one for each of the three transforms run with this host.
  EXPECT_EQ(host.Count(test::HostEvent::Kind::kPasswordRead), 3u);
}

TEST_F(Win32FileAccessTest, OtherProgramsMayReadAndWriteTheFileMeanwhile) {
  const std::u16string path = Write(u"shared.bin", Pattern(64, 3));
  // This second handle allows shared reading and writing and stays open for the whole test; the
  // encryption must still succeed and produce no message.
  UniqueHandle other(::CreateFileW(Wide(path), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(other.Valid());
  test::RecordingTransformHost host(u"пароль");
  EXPECT_TRUE(EncryptFileInPlace(path, host, files_));
  EXPECT_TRUE(host.Messages().empty());
}

// The transform must fail, and the host's only event must be the open-failure message naming the
// path.
void ExpectOnlyTheOpenMessage(const std::u16string& path, Win32FileAccess& files) {
  SCOPED_TRACE(test::Utf8ForOutput(path));
  test::RecordingTransformHost host(u"пароль");
  EXPECT_FALSE(EncryptFileInPlace(path, host, files));
  EXPECT_EQ(host.events, std::vector<test::HostEvent>{test::Message(u"Ошибка открытия файла " + path)});
}

TEST_F(Win32FileAccessTest, FilesThatCannotBeOpenedCostTheOpenMessageAndNothingElse) {
  const std::u16string locked = Write(u"занят.txt", Pattern(48, 5));
  // Share mode 0: while holder lives, no other open of the file can succeed.
  UniqueHandle holder(::CreateFileW(Wide(locked), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(holder.Valid());

  // Three paths that cannot be opened: a missing file, the file held without sharing, and the
  // folder itself.
  for (const std::u16string& path : {dir_ + u"\\нет такого файла.txt", locked, dir_}) {
    ExpectOnlyTheOpenMessage(path, files_);
  }
  // Releasing the holder lets Read open the file; its bytes must be unchanged, and the failed
  // attempt must not have created the missing file.
  holder.Reset();
  EXPECT_EQ(Read(locked), Pattern(48, 5));
  EXPECT_EQ(::GetFileAttributesW(Wide(dir_ + u"\\нет такого файла.txt")), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Win32FileAccessTest, AReadOnlyFileCostsTheOpenMessage) {
  const std::u16string readOnly = Write(u"только чтение.txt", Pattern(48, 4));
  ASSERT_TRUE(::SetFileAttributesW(Wide(readOnly), FILE_ATTRIBUTE_READONLY));
  // If the read-only file can still be opened for writing here, the open failure cannot be shown,
  // so the test skips.
  if (UniqueHandle probe(::CreateFileW(Wide(readOnly), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, 0, nullptr));
      probe.Valid()) {
    // Wine keeps the attribute as missing write permission bits, which do not bind root.
    GTEST_SKIP() << "this system lets the read-only file be opened for writing (Wine running as root)";
  }
  ExpectOnlyTheOpenMessage(readOnly, files_);
  EXPECT_EQ(Read(readOnly), Pattern(48, 4));
}

}  // namespace
}  // namespace ferrox
