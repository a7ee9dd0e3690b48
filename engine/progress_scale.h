#pragma once
// The per-file bar counts blocks, but the Win32 progress bar takes a signed 32-bit
// range. Beyond it, block counts are shifted right until they fit; the bar then moves
// by the shifted share of each run, and its position after the last block equals the
// maximum exactly, because shares are differences of shifted running totals.
#include <cstdint>

namespace ferrox {

class ProgressScale {
 public:
  static constexpr std::uint64_t kLargestMaximum = 0x7FFFFFFF;

  explicit constexpr ProgressScale(std::uint64_t totalUnits) : totalUnits_(totalUnits) {
    while ((totalUnits_ >> shift_) > kLargestMaximum) ++shift_;
  }

  constexpr std::uint32_t Maximum() const { return static_cast<std::uint32_t>(totalUnits_ >> shift_); }

  // How far the bar moves when the units done so far go from `before` to `after`
  // (before <= after <= the total).
  constexpr std::uint32_t Steps(std::uint64_t before, std::uint64_t after) const {
    return static_cast<std::uint32_t>((after >> shift_) - (before >> shift_));
  }

  constexpr unsigned Shift() const { return shift_; }

 private:
  std::uint64_t totalUnits_;
  unsigned shift_ = 0;
};

}  // namespace ferrox
