/*
 * Runs PosixActionPlatform against a real temporary folder. The folder holds a ten-byte file with
 * a Cyrillic name, a one-byte file, a subfolder, a link to the ten-byte file and a link to
 * nothing. The tests check which names count as existing files or as taken, the sizes probed, that
 * a move never replaces anything, and the separator.
 */
#include "platform/posix/action_platform_posix.h"

#include <errno.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/utf8.h"

namespace ferrox::posix {
namespace {

namespace fs = std::filesystem;

class PosixActionPlatformTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps test processes that run at once out of each other's
    // folders. TearDown removes the folder with everything in it.
    dir_ = fs::temp_directory_path() / ("ferrox_action_platform_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    std::ofstream(dir_ / "файл.txt") << "0123456789";
    std::ofstream(dir_ / "other") << "x";
    fs::create_directory(dir_ / "folder");
    // The link target is relative, so it resolves beside the link to the ten-byte file; that gives
    // the link its size of 10.
    fs::create_symlink("файл.txt", dir_ / "link");
    fs::create_symlink("nowhere", dir_ / "dangling");
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::u16string Path(const std::string& name) const {
    return *Utf8ToUtf16((dir_ / name).string());
  }
  fs::path dir_;
  PosixActionPlatform platform_;
};

TEST_F(PosixActionPlatformTest, ExistenceTakenNamesAndSizes) {
  const struct {
    const char* name;
    bool exists;
    bool taken;
    std::optional<std::uint64_t> size;
  } cases[] = {
      {"other", true, true, 1},
      {"folder", false, true, std::nullopt},
      {"link", true, true, 10},  // links followed, as the desktop program does
      {"dangling", false, true, std::nullopt},
      {"missing", false, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform_.FileExists(Path(c.name)), c.exists);
    EXPECT_EQ(platform_.NameTaken(Path(c.name)), c.taken);
    if (c.size) {
      EXPECT_EQ(platform_.ProbeSize(Path(c.name)), c.size);
    }
  }
  // A name that could name no file counts as taken, so nothing is ever moved there.
  EXPECT_TRUE(platform_.NameTaken(std::u16string(u"a\xD800")));
}

TEST_F(PosixActionPlatformTest, MoveNeverReplaces) {
  // A missing source fails too. errno is checked only after moving the real file, which must fail
  // with EEXIST even onto a link that points nowhere.
  for (const char* taken : {"other", "folder", "dangling"}) {
    SCOPED_TRACE(taken);
    EXPECT_FALSE(platform_.MoveWithoutReplace(u"/nonexistent-source", Path(taken)));
    EXPECT_FALSE(platform_.MoveWithoutReplace(Path("файл.txt"), Path(taken)));
    EXPECT_EQ(errno, EEXIST);
  }
  // The one-byte file still holds one byte, so the refused moves did not overwrite it.
  EXPECT_EQ(fs::file_size(dir_ / "other"), 1u);
  ASSERT_TRUE(platform_.MoveWithoutReplace(Path("файл.txt"), Path("файл.txt.fxen")));
  EXPECT_FALSE(fs::exists(dir_ / "файл.txt"));
  EXPECT_EQ(fs::file_size(dir_ / "файл.txt.fxen"), 10u);
  EXPECT_EQ(platform_.FolderSeparators(), u"/");
}

}  // namespace
}  // namespace ferrox::posix
