// The in-place transform of a cached 256 MiB file, and a faithful model of the former
// pattern of one 16-byte read, one seek and one 16-byte write per block.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/bench_support.h"
#include "engine/file_transform.h"
#include "engine/key_state.h"
#include "platform/posix/file_access_posix.h"

namespace ferrox::bench {
namespace {

void WholeFileTransform(benchmark::State& state) {
  const std::filesystem::path path = DataDirectory() / "ferrox-bench-256MiB.bin";
  WriteCachedFile(path, kWholeFileBytes);
  const std::u16string name = ToUtf16(path.string());
  IdleHost host;
  posix::PosixFileAccess files;
  bool encrypt = true;
  for (auto _ : state) {
    const auto outcome = TransformFileInPlace(
        name, encrypt ? TransformDirection::kEncrypt : TransformDirection::kDecrypt, KeySource::kPasswordField,
        host, files);
    if (outcome != TransformOutcome::kDone) state.SkipWithError("the transform failed");
    encrypt = !encrypt;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kWholeFileBytes));
  std::filesystem::remove(path);
}

// Per block, as the program once did: two rounds of message processing and a progress
// step, a 16-byte read at the current position, the block operation, a seek back to the
// block and a 16-byte write.
void OneBlockPerCallBaseline(benchmark::State& state) {
  const std::filesystem::path path = DataDirectory() / "ferrox-bench-baseline.bin";
  WriteCachedFile(path, kBaselineBytes);
  IdleHost host;
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDWR);
    if (fd < 0) {
      state.SkipWithError("cannot open the baseline file");
      break;
    }
    PrepareKey(host.PasswordText());
    ExpandKey();
    host.SetFileProgressMaximum(static_cast<std::uint32_t>(kBaselineBytes / kBlockSize));
    std::uint8_t block[kBlockSize];
    for (std::size_t offset = 0; offset + kBlockSize <= kBaselineBytes; offset += kBlockSize) {
      host.ProcessPendingMessages();
      host.StepFileProgress(1);
      host.ProcessPendingMessages();
      if (::read(fd, block, kBlockSize) < 0) host.ShowMessage(u"read");
      EncryptBlock(block);
      ::lseek(fd, static_cast<off_t>(offset), SEEK_SET);
      if (::write(fd, block, kBlockSize) < 0) host.ShowMessage(u"write");
    }
    ::close(fd);
  }
  if (host.messages != 0) state.SkipWithError("a baseline read or write failed");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBaselineBytes));
  std::filesystem::remove(path);
}

BENCHMARK(WholeFileTransform)->Name("FileTransform256MiB")->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();
BENCHMARK(OneBlockPerCallBaseline)
    ->Name("OneBlockPerCallBaseline4MiB")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

}  // namespace
}  // namespace ferrox::bench
