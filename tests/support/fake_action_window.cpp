#include "tests/support/fake_action_window.h"

#include <algorithm>

namespace ferrox::test {
namespace {

// UTF-16 to UTF-8, for readable failure output.
std::string Readable(const std::u16string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00u);
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const ActionEvent& event) {
  using Kind = ActionEvent::Kind;
  switch (event.kind) {
    case Kind::kBusy:
      return out << "Busy";
    case Kind::kCaption:
      return out << "Caption(\"" << Readable(event.text) << "\")";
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
      return out << "Message(\"" << Readable(event.text) << "\")";
    case Kind::kMessagesProcessed:
      return out << "Processed";
    case Kind::kClose:
      return out << "Close";
    case Kind::kMove:
      return out << "Move(\"" << Readable(event.text) << "\" -> \"" << Readable(event.target) << "\", "
                 << (event.value != 0 ? "ok" : "failed") << ")";
    case Kind::kShellOpen:
      return out << "ShellOpen(\"" << Readable(event.text) << "\")";
  }
  return out << "?";
}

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
  log.push_back(ActionEvent::Of(ActionEvent::Kind::kPasswordRead));
  return password;
}

void FakeActionWindow::SetFileProgressMaximum(std::uint32_t maximum) {
  log.push_back(ActionEvent::Of(ActionEvent::Kind::kFileMaximum, maximum));
}

void FakeActionWindow::StepFileProgress(std::uint32_t steps) { log.push_back(ActionEvent::Of(ActionEvent::Kind::kFileStep, steps)); }

void FakeActionWindow::ShowMessage(const std::u16string& text) { log.push_back(ActionEvent::Message(text)); }

void FakeActionWindow::ProcessPendingMessages() {
  log.push_back(ActionEvent::Processed());
  if (onProcessPendingMessages) onProcessPendingMessages();
}

void FakeActionWindow::SetFileProgressPosition(std::uint32_t position) {
  log.push_back(ActionEvent::FilePosition(position));
}

void FakeActionWindow::SetBatchProgressMaximum(std::uint32_t maximum) {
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

std::vector<std::u16string> FakeActionWindow::Messages() const {
  std::vector<std::u16string> texts;
  for (const ActionEvent& event : log)
    if (event.kind == ActionEvent::Kind::kMessage) texts.push_back(event.text);
  return texts;
}

}  // namespace ferrox::test
