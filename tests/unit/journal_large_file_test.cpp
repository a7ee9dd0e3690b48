// Zones past 4 GiB of a real sparse file through the POSIX file calls: a zone torn by a
// stop in the middle of its write is finished from the journal read back, and the bytes
// past 2^32 come out as the transform of the uninterrupted work would leave them.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/journal_reader.h"
#include "engine/unit_tags.h"
#include "engine/zone_runner.h"
#include "platform/posix/file_access_posix.h"
#include "tests/support/fake_file_access.h"
#include "tests/unit/file_transform_fixture.h"

namespace ferrox::test {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t k4GiB = std::uint64_t{1} << 32;
constexpr std::uint32_t kZoneUnits = 4;
constexpr std::uint64_t kZone = kZoneUnits * kUnitBytes;
constexpr std::uint64_t kSize = k4GiB + 3 * kZone + 5000 + 7;
constexpr std::uint64_t kTornZone = k4GiB + kZone;

// Writes through to the real file until the write at `tornAt`, of which only the first
// `keep` bytes reach it; that write fails and the work stops there.
class TearingFile : public OpenedFile {
 public:
  TearingFile(OpenedFile& file, std::uint64_t tornAt, std::size_t keep) : file_(file), tornAt_(tornAt), keep_(keep) {}
  std::optional<std::uint64_t> Size() override { return file_.Size(); }
  std::optional<std::size_t> ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t length) override {
    return file_.ReadAt(offset, buffer, length);
  }
  bool WriteAt(std::uint64_t offset, const std::uint8_t* buffer, std::size_t length) override {
    if (offset != tornAt_) return file_.WriteAt(offset, buffer, length);
    file_.WriteAt(offset, buffer, keep_);
    return false;
  }
  bool Flush() override { return file_.Flush(); }
  std::optional<FileIdentity> Identity() override { return file_.Identity(); }
  bool Close() override { return true; }

 private:
  OpenedFile& file_;
  const std::uint64_t tornAt_;
  const std::size_t keep_;
};

TEST(JournalLargeFileTest, AZoneTornPastFourGiBIsFinishedFromTheJournal) {
  const fs::path path = fs::temp_directory_path() / ("ferrox-journal-large-" + std::to_string(::getpid()));
  const std::vector<std::uint8_t> tail = Pattern(static_cast<std::size_t>(kSize - k4GiB), 31);
  {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kSize)), 0);
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(k4GiB)), static_cast<ssize_t>(tail.size()));
    ::close(fd);
  }
  posix::PosixFileAccess files;
  const std::string name = path.string();  // ASCII
  const std::unique_ptr<OpenedFile> data = files.OpenReadWrite(std::u16string(name.begin(), name.end()));
  ASSERT_TRUE(data);
  RecordingTransformHost host;
  const RoundKeyTable keys = KeysFor(kPassword);

  JournalHeader header;
  header.direction = TransformDirection::kEncrypt;
  header.unitBytes = kUnitBytes;
  header.zoneUnits = kZoneUnits;
  header.dataSize = *data->Size();
  header.identity = *data->Identity();
  header.salt = RandomSalt();
  header.sealedSalt = SealSalt(keys, header.salt);
  header.newName = u"large.fxen";
  const JournalKeys journalKeys(keys, header.salt);
  Block16 headerMac;
  FakeFileAccess journalDisk;
  journalDisk.Add(u"journal", EncodeHeader(header, journalKeys, headerMac));
  const std::unique_ptr<OpenedFile> journal = journalDisk.OpenReadWrite(u"journal");

  {
    // The zone at 4 GiB is done; the next one stops with its first 11 sectors written.
    TearingFile tearing(*data, kTornZone, 11 * kSectorBytes);
    ZoneRunner runner(tearing, *journal, header, headerMac, journalKeys, keys, host);
    ASSERT_EQ(runner.Advance(k4GiB, 1), ZoneRunner::Step::kDone);
    ASSERT_EQ(runner.Advance(kTornZone, 2), ZoneRunner::Step::kFailed);
  }
  const JournalReading reading = ReadJournal(*journal);
  ASSERT_TRUE(reading.header);
  EXPECT_TRUE(HeaderAuthentic(*reading.header, journalKeys));
  const std::optional<JournalRecord> record = NewestAuthenticRecord(reading, journalKeys);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->zoneStart, kTornZone);

  ZoneRunner runner(*data, *journal, reading.header->header, reading.header->mac, journalKeys, keys, host);
  ASSERT_TRUE(runner.FinishInFlight(*record));
  ASSERT_EQ(runner.Advance(kTornZone + kZone, 3), ZoneRunner::Step::kDone);
  ASSERT_EQ(runner.Advance(kTornZone + 2 * kZone, 4), ZoneRunner::Step::kDone);
  ASSERT_TRUE(runner.AwaitFlush());
  EXPECT_TRUE(host.Messages().empty());

  std::vector<std::uint8_t> onDisk(tail.size());
  ASSERT_EQ(data->ReadAt(k4GiB, onDisk.data(), onDisk.size()), onDisk.size());
  EXPECT_TRUE(onDisk == Expected(tail, kPassword, TransformDirection::kEncrypt));
  data->Close();
  fs::remove(path);
}

}  // namespace
}  // namespace ferrox::test
