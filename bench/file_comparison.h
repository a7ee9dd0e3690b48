#pragma once
// The side-by-side comparison of whole-file encryption: the file transform, each block
// kernel alone over the same bytes, the former one-block-per-call pattern, the plain
// read and write-back of the file, and the openssl command a user might pick instead.
#include <cstddef>

namespace ferrox::bench {

struct ComparisonOptions {
  std::size_t fileMiB = 1024;
  int rounds = 3;
  // The one-block-per-call pattern runs over this first part of the file only.
  std::size_t sliceMiB = 4;
};

// Runs every measurement `rounds` times in turn, prints the table with its targets and
// removes its files. False when some measurement failed.
bool RunFileComparison(const ComparisonOptions& options);

// The whole-file transform alone, `rounds` times, for comparing builds of this program
// (x86_64 and i686) run in turns by bench/run.sh. Prints one line ending in
// ": <median> s per file". False when a pass failed.
bool RunTransformOnly(const ComparisonOptions& options);

}  // namespace ferrox::bench
