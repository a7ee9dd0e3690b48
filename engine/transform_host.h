#pragma once
// What the in-place transform needs of the window: the password text, the per-file
// progress bar, the message box and the processing of pending window messages.
#include <cstdint>
#include <string>

namespace ferrox {

class TransformHost {
 public:
  virtual ~TransformHost() = default;
  // The current text of the password field, as UTF-16 code units. The caller wipes
  // the returned string when done with it.
  virtual std::u16string PasswordText() = 0;
  virtual void SetFileProgressMaximum(std::uint32_t maximum) = 0;
  virtual void SetFileProgressPosition(std::uint32_t position) = 0;
  // Raises the per-file bar's position by `steps`.
  virtual void StepFileProgress(std::uint32_t steps) = 0;
  // Shows the text in the simple modal message box; returns when the user closed it.
  virtual void ShowMessage(const std::u16string& text) = 0;
  virtual void ProcessPendingMessages() = 0;
};

}  // namespace ferrox
