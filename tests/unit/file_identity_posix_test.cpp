// The identity and the flush of the POSIX file calls: the same file gives the same
// identity through every handle and after a rename; another file, or a copy put in its
// place, gives another.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/posix/file_access_posix.h"

namespace ferrox {
namespace {

namespace fs = std::filesystem;

std::u16string Utf16(const fs::path& path) {
  const std::string ascii = path.string();
  return std::u16string(ascii.begin(), ascii.end());
}

TEST(PosixFileIdentityTest, FollowsTheFileNotItsName) {
  const fs::path dir = fs::temp_directory_path() / ("ferrox-identity-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "a") << "first";
  std::ofstream(dir / "b") << "second";
  posix::PosixFileAccess files;
  const auto identityOf = [&](const char* name) {
    const std::unique_ptr<OpenedFile> file = files.OpenReadWrite(Utf16(dir / name));
    EXPECT_TRUE(file);
    EXPECT_TRUE(file->Flush());
    const std::optional<FileIdentity> identity = file->Identity();
    EXPECT_TRUE(identity);
    return identity.value_or(FileIdentity{});
  };
  const FileIdentity a = identityOf("a");
  EXPECT_EQ(identityOf("a"), a);
  EXPECT_NE(identityOf("b"), a);
  fs::rename(dir / "a", dir / "renamed");
  EXPECT_EQ(identityOf("renamed"), a);
  fs::copy_file(dir / "renamed", dir / "a");
  EXPECT_NE(identityOf("a"), a);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ferrox
