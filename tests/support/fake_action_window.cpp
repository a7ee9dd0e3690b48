/*
 * Records each call the code under test makes on the window as an ActionEvent in one ordered
 * vector, and prints events so that mismatched logs read plainly. Calls that return data or keep
 * state, such as PasswordText, AskYesNo and the batch progress setters, both log and act, so tests
 * can check values and order together. Only and CountOf filter the log, and Messages pulls out the
 * message texts.
 */
#include "tests/support/fake_action_window.h"

#include <algorithm>

#include "tests/support/recording_transform_host.h"

namespace ferrox::test {

// Texts pass through Utf8ForOutput before printing; a Move or Question event shows its outcome
// from value, where any nonzero value prints as ok or yes.
std::ostream& operator<<(std::ostream& out, const ActionEvent& event) {
  using Kind = ActionEvent::Kind;
  switch (event.kind) {
    case Kind::kBusy:
      return out << "Busy";
    case Kind::kCaption:
      return out << "Caption(\"" << Utf8ForOutput(event.text) << "\")";
    case Kind::kBatchMaximum:
      return out << "BatchMaximum(" << event.value << ")";
    case Kind::kBatchPosition:
      return out << "BatchPosition(" << event.value << ")";
    case Kind::kFilePosition:
      return out << "FilePosition(" << event.value << ")";
    case Kind::kFileMaximum:
      return out << "FileMaximum(" << event.value << ")";
    case Kind::kFileStep:
      return out << "FileStep(" << event.value << ")";
    case Kind::kPasswordRead:
      return out << "PasswordRead";
    case Kind::kMessage:
      return out << "Message(\"" << Utf8ForOutput(event.text) << "\")";
    case Kind::kMessagesProcessed:
      return out << "Processed";
    case Kind::kClose:
      return out << "Close";
    case Kind::kMove:
      return out << "Move(\"" << Utf8ForOutput(event.text) << "\" -> \"" << Utf8ForOutput(event.target) << "\", "
                 << (event.value != 0 ? "ok" : "failed") << ")";
    case Kind::kShellOpen:
      return out << "ShellOpen(\"" << Utf8ForOutput(event.text) << "\")";
    case Kind::kQuestion:
      return out << "Question(\"" << Utf8ForOutput(event.text) << "\", " << (event.value != 0 ? "yes" : "no") << ")";
  }
  // Reached only for a kind outside the listed enumerators.
  return out << "?";
}

// Events keep their log order; kinds absent from the list are dropped, so an empty list gives an
// empty log.
ActionLog Only(const ActionLog& log, std::initializer_list<ActionEvent::Kind> kinds) {
  ActionLog kept;
  for (const ActionEvent& event : log)
    if (std::find(kinds.begin(), kinds.end(), event.kind) != kinds.end()) kept.push_back(event);
  return kept;
}

std::size_t CountOf(const ActionLog& log, ActionEvent::Kind kind) {
  return static_cast<std::size_t>(
      std::count_if(log.begin(), log.end(), [kind](const ActionEvent& event) { return event.kind == kind; }));
}

std::u16string FakeActionWindow::PasswordText() {
  // The read is logged before the text is returned, so a test can see when the password was taken
  // relative to progress and messages.
  log.push_back(ActionEvent::Of(ActionEvent::Kind::kPasswordRead));
  return password;
}

void FakeActionWindow::SetFileProgressMaximum(std::uint32_t maximum) {
  log.push_back(ActionEvent::Of(ActionEvent::Kind::kFileMaximum, maximum));
}

void FakeActionWindow::StepFileProgress(std::uint32_t steps) { log.push_back(ActionEvent::Of(ActionEvent::Kind::kFileStep, steps)); }

void FakeActionWindow::ShowMessage(const std::u16string& text) { log.push_back(ActionEvent::Message(text)); }

void FakeActionWindow::ProcessPendingMessages() {
  // The event is logged before the callback runs, so anything the callback causes appears after
  // Processed in the log.
  log.push_back(ActionEvent::Processed());
  if (onProcessPendingMessages) onProcessPendingMessages();
}

void FakeActionWindow::SetFileProgressPosition(std::uint32_t position) {
  log.push_back(ActionEvent::FilePosition(position));
}

void FakeActionWindow::SetBatchProgressMaximum(std::uint32_t maximum) {
  // The maximum and the position are stored as well as logged; BatchProgressPosition reads the
  // stored position back.
  batchMaximum = maximum;
  log.push_back(ActionEvent::BatchMaximum(maximum));
}

void FakeActionWindow::SetBatchProgressPosition(std::uint32_t position) {
  batchPosition = position;
  log.push_back(ActionEvent::BatchPosition(position));
}

void FakeActionWindow::SetCaption(const std::u16string& caption) { log.push_back(ActionEvent::Caption(caption)); }

void FakeActionWindow::EnterBusyMode() { log.push_back(ActionEvent::Busy()); }

void FakeActionWindow::CloseWindow() { log.push_back(ActionEvent::Close()); }

bool FakeActionWindow::AskYesNo(const std::u16string& text) {
  // The logged value records the answer that was given, which is answerYes for every question.
  log.push_back(ActionEvent::Question(text, answerYes));
  return answerYes;
}

std::vector<std::u16string> FakeActionWindow::Messages() const {
  std::vector<std::u16string> texts;
  for (const ActionEvent& event : log)
    if (event.kind == ActionEvent::Kind::kMessage) texts.push_back(event.text);
  return texts;
}

}  // namespace ferrox::test
