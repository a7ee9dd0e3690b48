#pragma once
// A standard BUTTON made to act like a speed button: it never takes the keyboard focus
// (so a click leaves the focus where it was), a disabled one ignores clicks, and
// BM_CLICK clicks it. The parent gets BN_CLICKED as from any button.
#include <windows.h>

namespace ferrox {

struct SpeedButtonState {
  bool tracking = false;  // the left button went down on it and is still down
  bool hot = false;       // the pointer rests on it
};

// `state` must outlive the button.
bool MakeSpeedButton(HWND button, SpeedButtonState* state);

}  // namespace ferrox
