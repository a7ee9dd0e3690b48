#pragma once
// Runs the built fxen as a child process in a folder of its own, in a new session (so
// with no terminal), with the environment, standard input and descriptors a test asks
// for, and gives back its exit status and what it wrote.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace ferrox::test {

struct FxenRun {
  int exitStatus = -1;
  std::string out;
  std::string err;
};

struct FxenCall {
  std::vector<std::string> arguments;
  std::map<std::string, std::string> environment;  // added to a small fixed one
  std::string input;                                // standard input
  std::filesystem::path home = {};                     // empty: the folder's name with ".home"
  // When set, the run is killed (SIGKILL) as soon as this path exists.
  std::filesystem::path killWhenExists = {};
};

FxenRun RunFxen(const std::filesystem::path& folder, const FxenCall& call);

// A test with a temporary folder of its own, removed afterwards.
class FxenFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::filesystem::temp_directory_path() /
              ("fxen_" + std::string(test->name()) + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    std::filesystem::remove_all(folder_.string() + ".home");
  }
  std::filesystem::path folder_;
};

}  // namespace ferrox::test
