#pragma once
// What start-up supplies to the main window: its creation handler and the reception of
// a path handed over by a later instance.
#include <cstddef>

namespace ferrox {

class TFormFerrox;

class FormHooks {
 public:
  virtual ~FormHooks() = default;
  // Runs inside the window's creation, before the window is first shown; may end the
  // program (it then never returns).
  virtual void FormCreate(TFormFerrox& form) = 0;
  // A WM_COPYDATA record of `size` bytes at `data`; gives the message result.
  virtual bool CopyData(TFormFerrox& form, const void* data, std::size_t size) = 0;
};

}  // namespace ferrox
