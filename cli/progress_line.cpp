/*
 * Draws one progress line per file on standard error. Begin resets the per-file state, and
 * SetMaximum and Step feed the transform's bar. Draw turns the step position into bytes and
 * redraws through FormatProgressLine, at most once per interval unless forced. Clear blanks the
 * line so a message can be written, and Finish closes it with a newline. active_ is taken from
 * shown_ at each Begin and cleared by Finish, so calls after Finish draw nothing until the next
 * Begin.
 */
#include "cli/progress_line.h"

#include <algorithm>
#include <cstdio>

#include "cli/console.h"
#include "cli/translate.h"

namespace ferrox::cli {
namespace {

constexpr std::size_t kLineWidth = 79;
// A redraw costs a write to the terminal; a few per second are enough for the eye.
constexpr auto kRedrawInterval = std::chrono::milliseconds(200);
// Speed and time left mean little before this much time has passed.
constexpr double kSettleSeconds = 0.5;
constexpr double kBytesPerMegabyte = 1e6;

std::string TimeText(double seconds) {
  // Rounds to whole seconds: 3725.4 gives "1:02:05", and 65.6 gives "1:06".
  const auto whole = static_cast<unsigned long long>(seconds + 0.5);
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", whole / 3600, whole / 60 % 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%llu:%02llu", whole / 60, whole % 60);
  }
  return text;
}

}  // namespace

std::string FormatProgressLine(const std::string& name, std::uint64_t doneBytes, std::uint64_t totalBytes,
                               double elapsedSeconds, std::size_t width) {
  const unsigned percent =
      totalBytes == 0 ? 100u : static_cast<unsigned>(std::min<std::uint64_t>(doneBytes, totalBytes) * 100 / totalBytes);
  char text[96];
  std::snprintf(text, sizeof text, "  %3u%%", percent);
  std::string figures = text;
  if (elapsedSeconds >= kSettleSeconds && doneBytes > 0) {
    const double rate = static_cast<double>(doneBytes) / elapsedSeconds;
    std::snprintf(text, sizeof text, "  %.1f MB/s", rate / kBytesPerMegabyte);
    figures += text;
    // Example: 50,000,000 of 100,000,000 bytes after 2 s is 25.0 MB/s, which leaves 2 s, shown as
    // "0:02 left".
    const double left = static_cast<double>(totalBytes - std::min(doneBytes, totalBytes)) / rate;
    figures += "  " + Fill(Translate("{time} left"), {{"time", TimeText(left)}});
  }
  std::string shownName = name;
  const std::size_t room = width > figures.size() ? width - figures.size() : 0;
  // Example: width 79 and the 6-byte "  42%" leave 73 bytes. A 100-byte name is cut at byte 30,
  // then moved forward past continuation bytes, so at most 70 bytes follow the "...". With 3 bytes
  // of room or fewer, only "..." is left.
  if (shownName.size() > room) {
    // Keeps the end of the name, where it differs from its neighbours, whole in UTF-8.
    std::size_t cut = shownName.size() - (room > 3 ? room - 3 : 0);
    while (cut < shownName.size() && (static_cast<unsigned char>(shownName[cut]) & 0xC0) == 0x80) ++cut;
    shownName = "..." + shownName.substr(cut);
  }
  return shownName + figures;
}

void ProgressLine::Begin(const std::string& name, std::uint64_t totalBytes) {
  name_ = name;
  totalBytes_ = totalBytes;
  maximum_ = 0;
  position_ = 0;
  start_ = Clock::now();
  lastDrawn_ = {};
  active_ = shown_;
}

void ProgressLine::SetMaximum(std::uint32_t maximum) {
  maximum_ = maximum;
  Draw(true);
}

void ProgressLine::Step(std::uint32_t steps) {
  position_ += steps;
  Draw(false);
}

void ProgressLine::Reset() {
  // Only the count and the clock start again; the maximum stays, and speed is measured from here.
  position_ = 0;
  start_ = Clock::now();
}

void ProgressLine::Draw(bool force) {
  if (!active_) return;
  const Clock::time_point now = Clock::now();
  // Unforced redraws wait for the interval, except when the position reaches the maximum, so the
  // last step is always drawn.
  if (!force && now - lastDrawn_ < kRedrawInterval && position_ < maximum_) return;
  lastDrawn_ = now;
  const std::uint64_t done =
      maximum_ == 0 ? 0 : static_cast<std::uint64_t>(static_cast<double>(totalBytes_) * static_cast<double>(position_) / maximum_);
  const std::string line =
      FormatProgressLine(name_, done, totalBytes_, std::chrono::duration<double>(now - start_).count(), kLineWidth);
  std::string out(1, '\r');
  out += line;
  // Spaces cover what is left of a longer earlier line, because the carriage return only moves the
  // cursor.
  if (line.size() < drawnLength_) out.append(drawnLength_ - line.size(), ' ');
  drawnLength_ = line.size();
  WriteToError(out);
}

void ProgressLine::Clear() {
  if (!active_ || drawnLength_ == 0) return;
  // A carriage return, the drawn length in spaces, then a carriage return, so the message starts
  // at the line's left end.
  std::string blank(drawnLength_ + 2, ' ');
  blank.front() = '\r';
  blank.back() = '\r';
  WriteToError(blank);
  drawnLength_ = 0;
}

void ProgressLine::Finish() {
  if (!active_ || drawnLength_ == 0) return;
  Draw(true);
  // Clearing active_ makes later steps and clears of this file write nothing.
  WriteToError("\n");
  drawnLength_ = 0;
  active_ = false;
}

}  // namespace ferrox::cli
