#pragma once
// The enabled and visible states of the main window's controls, and every rule that
// changes them. The window applies these states; nothing else changes them.
#include <array>
#include <string_view>

namespace ferrox {

struct ControlStates {
  bool listEnabled = true;
  bool passwordVisible = true;
  bool cryptEnabled = true;
  bool decryptEnabled = true;
  bool openEnabled = false;
  bool cryptVisible = true;
  bool decryptVisible = true;
  bool openVisible = true;
  bool fileBarVisible = false;
  bool batchBarVisible = false;

  bool operator==(const ControlStates&) const = default;
};

// As the window is created.
ControlStates InitialControlStates();

// Command line: a bare path; "/c" with a path; "/d" with a path that carries the suffix.
void ApplyBarePath(ControlStates& states, std::u16string_view path);
void ApplyCryptSwitch(ControlStates& states);
void ApplyDecryptSwitch(ControlStates& states);
// A dropped path: the buttons follow whether it contains ".fxen" anywhere.
void ApplyDroppedPath(ControlStates& states, std::u16string_view path);
// "Очистить": disables Decrypt, Open and Encrypt, in that order.
void ApplyClear(ControlStates& states);

// The busy layout, step by step, in the order the window carries it out.
enum class BusyStep {
  kDisableList,
  kDisableCrypt,
  kDisableOpen,
  kHidePassword,
  kDisableDecrypt,
  kShowFileBar,
  kShowBatchBar,
  kHideCrypt,
  kHideDecrypt,
  kHideOpen,
};
inline constexpr std::array<BusyStep, 10> kBusyModeSteps = {
    BusyStep::kDisableList,    BusyStep::kDisableCrypt, BusyStep::kDisableOpen,  BusyStep::kHidePassword,
    BusyStep::kDisableDecrypt, BusyStep::kShowFileBar,  BusyStep::kShowBatchBar, BusyStep::kHideCrypt,
    BusyStep::kHideDecrypt,    BusyStep::kHideOpen,
};
void ApplyBusyStep(ControlStates& states, BusyStep step);
void ApplyBusyMode(ControlStates& states);

}  // namespace ferrox
