#pragma once
// The one line per file on standard error: name, percent, speed and time left, redrawn
// in place with a carriage return.
#include <chrono>
#include <cstdint>
#include <string>

namespace ferrox::cli {

// "name  42%  123.4 MB/s  0:07 left"; the speed and the time left are shown once a
// moment has passed, and the name is cut (with "...") to keep the line within `width`.
std::string FormatProgressLine(const std::string& name, std::uint64_t doneBytes, std::uint64_t totalBytes,
                               double elapsedSeconds, std::size_t width);

class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;

  // Nothing is drawn unless `shown`.
  explicit ProgressLine(bool shown) : shown_(shown) {}

  void Begin(const std::string& name, std::uint64_t totalBytes);
  // The transform's bar: its maximum, and steps towards it.
  void SetMaximum(std::uint32_t maximum);
  void Step(std::uint32_t steps);
  void Reset();
  // Ends the file's line with a newline (after a last redraw).
  void Finish();
  // Takes the line off the screen so that a message can be written in its place; the
  // next redraw brings it back.
  void Clear();

 private:
  void Draw(bool force);

  bool shown_;
  std::string name_;
  std::uint64_t totalBytes_ = 0;
  std::uint32_t maximum_ = 0;
  std::uint64_t position_ = 0;
  Clock::time_point start_;
  Clock::time_point lastDrawn_;
  std::size_t drawnLength_ = 0;
  bool active_ = false;
};

}  // namespace ferrox::cli
