/*
 * Pure rules that change a ControlStates passed in by reference, one function per event:
 * command-line forms, a dropped path, the clear command and the busy layout. Each rule writes only
 * the fields it names and leaves the rest as the caller passed them, so the result depends on the
 * states before the call. ApplyBusyMode applies every step of kBusyModeSteps in array order, the
 * same steps the window applies one at a time.
 */
#include "ui/control_states.h"

#include "actions/naming.h"

namespace ferrox {

ControlStates InitialControlStates() { return ControlStates{}; }

void ApplyBarePath(ControlStates& states, std::u16string_view path) {
  // Only Encrypt depends on the suffix; Open is enabled for any bare path.
  if (CarriesEncryptedSuffix(path)) states.cryptEnabled = false;
  states.openEnabled = true;
}

void ApplyCryptSwitch(ControlStates& states) { states.decryptEnabled = false; }

void ApplyDecryptSwitch(ControlStates& states) {
  states.cryptEnabled = false;
  states.openEnabled = true;
}

void ApplyDroppedPath(ControlStates& states, std::u16string_view path) {
  // For example, a path containing the marker enables Decrypt and Open and disables Encrypt, and
  // any other path does the reverse, so each drop fully overwrites the decision of the drop before
  // it.
  const bool encrypted = ContainsEncryptedMarker(path);
  states.decryptEnabled = encrypted;
  states.openEnabled = encrypted;
  states.cryptEnabled = !encrypted;
}

void ApplyClear(ControlStates& states) {
  states.decryptEnabled = false;
  states.openEnabled = false;
  states.cryptEnabled = false;
}

void ApplyBusyStep(ControlStates& states, BusyStep step) {
  switch (step) {
    case BusyStep::kDisableList: states.listEnabled = false; break;
    case BusyStep::kDisableCrypt: states.cryptEnabled = false; break;
    case BusyStep::kDisableOpen: states.openEnabled = false; break;
    case BusyStep::kHidePassword: states.passwordVisible = false; break;
    case BusyStep::kDisableDecrypt: states.decryptEnabled = false; break;
    case BusyStep::kShowFileBar: states.fileBarVisible = true; break;
    case BusyStep::kShowBatchBar: states.batchBarVisible = true; break;
    case BusyStep::kHideCrypt: states.cryptVisible = false; break;
    case BusyStep::kHideDecrypt: states.decryptVisible = false; break;
    case BusyStep::kHideOpen: states.openVisible = false; break;
  }
}

void ApplyBusyMode(ControlStates& states) {
  for (BusyStep step : kBusyModeSteps) ApplyBusyStep(states, step);
}

}  // namespace ferrox
