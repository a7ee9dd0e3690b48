#pragma once
// What the batch actions need of the main window, beyond what the transform needs.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/transform_host.h"

namespace ferrox {

class ActionWindow : public TransformHost {
 public:
  virtual std::size_t EntryCount() = 0;
  virtual std::u16string Entry(std::size_t index) = 0;
  virtual void SetBatchProgressMaximum(std::uint32_t maximum) = 0;
  virtual std::uint32_t BatchProgressPosition() = 0;
  virtual void SetBatchProgressPosition(std::uint32_t position) = 0;
  virtual void SetCaption(const std::u16string& caption) = 0;
  virtual void EnterBusyMode() = 0;
  // Asks the window to close; the program ends once the running handler returns.
  virtual void CloseWindow() = 0;
  // Asks a question in a modal box with the buttons Yes and No, No being the default;
  // true when the user answered Yes.
  virtual bool AskYesNo(const std::u16string& text) = 0;
};

}  // namespace ferrox
