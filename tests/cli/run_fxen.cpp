/*
 * Runs the fxen binary as a child process in a given folder with a small fixed environment, its
 * standard input read from a file and its output and errors captured to files. It returns the exit
 * status and both outputs. When killWhenExists is set, the parent polls for that path and sends
 * SIGKILL once it appears, which the tests use to leave work unfinished. A child ended by a signal
 * is reported as 128 plus the signal number, for example 137 for SIGKILL.
 */
#include "tests/cli/run_fxen.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace ferrox::test {
namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

FxenRun RunFxen(const std::filesystem::path& folder, const FxenCall& call) {
  // The captured streams live beside the folder, so that they are not among its files.
  const std::filesystem::path streams = folder.parent_path() / (folder.filename().string() + ".streams");
  std::filesystem::create_directories(streams);
  {
    // The inner block closes the stream, so the input is fully on disk before the child opens it.
    std::ofstream(streams / "in", std::ios::binary) << call.input;
  }
  // A home of its own, for the per-user list of unfinished work.
  const std::string home = call.home.empty() ? folder.string() + ".home" : call.home.string();
  // Only these variables and the call's own reach fxen, so the host's locale and language settings
  // cannot change its messages.
  std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "LANG=C.UTF-8", "HOME=" + home};
  for (const auto& [name, value] : call.environment) environment.push_back(name + "=" + value);
  std::vector<std::string> argv = {FERROX_FXEN_PATH};
  argv.insert(argv.end(), call.arguments.begin(), call.arguments.end());

  std::vector<char*> argvPointers;
  for (std::string& a : argv) argvPointers.push_back(a.data());
  argvPointers.push_back(nullptr);
  std::vector<char*> environmentPointers;
  for (std::string& e : environment) environmentPointers.push_back(e.data());
  environmentPointers.push_back(nullptr);
  const std::string in = (streams / "in").string();
  const std::string out = (streams / "out").string();
  const std::string err = (streams / "err").string();

  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::setsid();
    const int inFd = ::open(in.c_str(), O_RDONLY);
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (inFd < 0 || outFd < 0 || errFd < 0 || ::chdir(folder.c_str()) != 0) ::_exit(127);
    ::dup2(inFd, 0);
    ::dup2(outFd, 1);
    ::dup2(errFd, 2);
    ::execve(argvPointers[0], argvPointers.data(), environmentPointers.data());
    ::_exit(127);
  }
  int status = 0;
  if (!call.killWhenExists.empty()) {
    // If the child ends before the path appears, this waitpid reaps it and fills status; the wait
    // below then fails with ECHILD and leaves status as it is.
    while (::waitpid(child, &status, WNOHANG) == 0) {
      if (std::filesystem::exists(call.killWhenExists)) {
        ::kill(child, SIGKILL);
        break;
      }
      ::usleep(200);
    }
  }
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  FxenRun run;
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = ReadAll(out);
  run.err = ReadAll(err);
  std::filesystem::remove_all(streams);
  return run;
}

}  // namespace ferrox::test
