#pragma once
// Runs the built fxen as a child process in a folder of its own, in a new session (so
// with no terminal), with the environment, standard input and descriptors a test asks
// for, and gives back its exit status and what it wrote.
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
};

FxenRun RunFxen(const std::filesystem::path& folder, const FxenCall& call);

}  // namespace ferrox::test
