#pragma once
// The transform under its journal side by side with the transform without one, on the
// same cached file, both ending with the file's data on the disk (fsync): the cost of
// surviving a kill or a power cut. Also the journal's size and the flushes per GiB.
#include "bench/file_comparison.h"

namespace ferrox::bench {

// False when some measurement failed.
bool RunDurableComparison(const ComparisonOptions& options);

}  // namespace ferrox::bench
