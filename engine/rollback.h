#pragma once
// Undoing a transform in the file, with the round keys it was made with: after a failed
// pass, and when the transformed file cannot take its new name.
#include <cstdint>
#include <optional>

#include "engine/block_run.h"
#include "engine/file_access.h"
#include "engine/transform_host.h"

namespace ferrox {

// Blocks [first, end).
struct BlockRange {
  std::uint64_t first;
  std::uint64_t end;
  friend bool operator==(const BlockRange&, const BlockRange&) = default;
};

// Transforms back blocks [0, boundary) of the file and, when given, the run in hand
// that follows them; `direction` is that of the transform being undone. A block that
// cannot be restored is passed over; once a whole run cannot be, the rest is given up
// (a medium that has gone away would otherwise cost a failing call per block). The
// per-file bar runs again over the blocks to undo. Gives the range that covers every
// block not restored, or nothing when the file is as it was.
std::optional<BlockRange> RollBack(OpenedFile& file, TransformDirection direction, std::uint64_t boundary,
                                   const std::optional<TransformedRun>& inHand, TransformHost& host);

}  // namespace ferrox
