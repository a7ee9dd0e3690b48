// Golden files: .fxen files made by the engine the desktop program runs, with passwords
// given to it as UTF-16 (Cyrillic, a surrogate pair, empty, 64 and 65 code units). fxen,
// given the same passwords as UTF-8, must decrypt them to their plain files and encrypt
// the plain files to the very same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tests/cli/run_fxen.h"

namespace ferrox::test {
namespace {

namespace fs = std::filesystem;

const fs::path kGolden = fs::path(FERROX_TEST_DATA_DIR) / "fxen";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Golden {
  std::string encrypted;  // file name in the golden folder
  std::string password;   // UTF-8
};

std::vector<Golden> Manifest() {
  std::vector<Golden> golden;
  std::istringstream lines(ReadFile(kGolden / "passwords.tsv"));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t tab = line.find('\t');
    golden.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return golden;
}

using FxenGolden = FxenFolderTest;

TEST_F(FxenGolden, DecryptsTheDesktopProgramsFilesAndEncryptsToTheSameBytes) {
  const std::vector<Golden> golden = Manifest();
  ASSERT_EQ(golden.size(), 5u);
  for (const Golden& g : golden) {
    SCOPED_TRACE(g.encrypted);
    const std::string plain = g.encrypted.substr(0, g.encrypted.size() - 5);
    const std::string encryptedBytes = ReadFile(kGolden / g.encrypted);
    const std::string plainBytes = ReadFile(kGolden / plain);
    ASSERT_NE(encryptedBytes, plainBytes);
    std::ofstream(folder_ / "pw", std::ios::binary) << g.password << "\n";

    fs::copy_file(kGolden / g.encrypted, folder_ / g.encrypted);
    FxenRun run = RunFxen(folder_, {{"decrypt", "--pass-file", "pw", g.encrypted}, {}, ""});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(ReadFile(folder_ / plain) == plainBytes);

    run = RunFxen(folder_, {{"encrypt", "--pass-env", "PW", plain}, {{"PW", g.password}}, ""});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(ReadFile(folder_ / g.encrypted) == encryptedBytes);
    fs::remove(folder_ / g.encrypted);
  }
}

}  // namespace
}  // namespace ferrox::test
