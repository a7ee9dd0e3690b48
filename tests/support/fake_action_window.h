#pragma once
// An ActionWindow for tests: a list of entries, a password text, and one ordered log of
// everything the actions and the transform do to the window (and, through
// FakeActionPlatform, to the file system and the shell).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "actions/action_window.h"

namespace ferrox::test {

struct ActionEvent {
  enum class Kind {
    kBusy,
    kCaption,         // text
    kBatchMaximum,    // value
    kBatchPosition,   // value
    kFilePosition,    // value
    kFileMaximum,     // value
    kFileStep,        // value
    kPasswordRead,
    kMessage,         // text
    kMessagesProcessed,
    kClose,
    kMove,            // text -> target; value 1 when it succeeded
    kShellOpen,       // text
    kQuestion,        // text; value 1 when answered Yes
  };
  Kind kind;
  std::uint64_t value = 0;
  std::u16string text;
  std::u16string target;

  static ActionEvent Of(Kind kind, std::uint64_t value = 0, std::u16string text = {}, std::u16string target = {}) {
    return {kind, value, std::move(text), std::move(target)};
  }
  static ActionEvent Busy() { return Of(Kind::kBusy); }
  static ActionEvent Caption(std::u16string text) { return Of(Kind::kCaption, 0, std::move(text)); }
  static ActionEvent BatchMaximum(std::uint64_t value) { return Of(Kind::kBatchMaximum, value); }
  static ActionEvent BatchPosition(std::uint64_t value) { return Of(Kind::kBatchPosition, value); }
  static ActionEvent FilePosition(std::uint64_t value) { return Of(Kind::kFilePosition, value); }
  static ActionEvent Message(std::u16string text) { return Of(Kind::kMessage, 0, std::move(text)); }
  static ActionEvent Processed() { return Of(Kind::kMessagesProcessed); }
  static ActionEvent Close() { return Of(Kind::kClose); }
  static ActionEvent Move(std::u16string from, std::u16string to, bool ok) {
    return Of(Kind::kMove, ok ? 1 : 0, std::move(from), std::move(to));
  }
  static ActionEvent ShellOpen(std::u16string path) { return Of(Kind::kShellOpen, 0, std::move(path)); }
  static ActionEvent Question(std::u16string text, bool yes) { return Of(Kind::kQuestion, yes ? 1 : 0, std::move(text)); }

  friend bool operator==(const ActionEvent&, const ActionEvent&) = default;
};

std::ostream& operator<<(std::ostream& out, const ActionEvent& event);

using ActionLog = std::vector<ActionEvent>;

// The events of the given kinds, in order.
ActionLog Only(const ActionLog& log, std::initializer_list<ActionEvent::Kind> kinds);
std::size_t CountOf(const ActionLog& log, ActionEvent::Kind kind);

class FakeActionWindow : public ActionWindow {
 public:
  explicit FakeActionWindow(std::vector<std::u16string> initialEntries = {}, std::u16string initialPassword = u"")
      : entries(std::move(initialEntries)), password(std::move(initialPassword)) {}

  std::u16string PasswordText() override;
  void SetFileProgressMaximum(std::uint32_t maximum) override;
  void StepFileProgress(std::uint32_t steps) override;
  void ShowMessage(const std::u16string& text) override;
  void ProcessPendingMessages() override;

  std::size_t EntryCount() override { return entries.size(); }
  std::u16string Entry(std::size_t index) override { return entries.at(index); }
  void SetFileProgressPosition(std::uint32_t position) override;
  void SetBatchProgressMaximum(std::uint32_t maximum) override;
  std::uint32_t BatchProgressPosition() override { return batchPosition; }
  void SetBatchProgressPosition(std::uint32_t position) override;
  void SetCaption(const std::u16string& caption) override;
  void EnterBusyMode() override;
  void CloseWindow() override;
  bool AskYesNo(const std::u16string& text) override;

  // Message texts shown, in order.
  std::vector<std::u16string> Messages() const;

  std::vector<std::u16string> entries;
  std::u16string password;
  ActionLog log;
  std::uint32_t batchMaximum = 0;
  std::uint32_t batchPosition = 0;
  // The answer to every question.
  bool answerYes = false;
  // Runs inside ProcessPendingMessages, after the event is logged: where a drop or a
  // hand-off would append entries.
  std::function<void()> onProcessPendingMessages;
};

}  // namespace ferrox::test
