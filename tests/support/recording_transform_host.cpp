/*
 * Records every call the engine makes on the host as a HostEvent in call order. The accessors
 * rebuild the current progress, the maximum and the messages by replaying that list. The two
 * callbacks let a test act at the moment the password is read or the messages are processed.
 */
#include "tests/support/recording_transform_host.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "engine/utf8.h"

namespace ferrox::test {

// Builders for expected events, with `value` and `text` left empty where a kind does not use them.
HostEvent MaximumSet(std::uint64_t maximum) { return {HostEvent::Kind::kMaximumSet, maximum, {}}; }
HostEvent PositionSet(std::uint64_t position) { return {HostEvent::Kind::kPositionSet, position, {}}; }
HostEvent Step(std::uint64_t steps) { return {HostEvent::Kind::kStep, steps, {}}; }
HostEvent Message(std::u16string text) { return {HostEvent::Kind::kMessage, 0, std::move(text)}; }
HostEvent PasswordRead() { return {HostEvent::Kind::kPasswordRead, 0, {}}; }
HostEvent MessagesProcessed() { return {HostEvent::Kind::kMessagesProcessed, 0, {}}; }

std::string Utf8ForOutput(const std::u16string& text) {
  // The whole string goes to hex when any part fails to convert, not only the bad unit.
  if (const std::optional<std::string> utf8 = Utf16ToUtf8(text)) return *utf8;
  // A lone surrogate or a NUL: each code unit in hex, so the test output shows it.
  std::string out;
  for (const char16_t unit : text) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(unit));
    out += hex;
  }
  return out;
}

std::ostream& operator<<(std::ostream& out, const HostEvent& event) {
  switch (event.kind) {
    case HostEvent::Kind::kPasswordRead:
      return out << "PasswordRead";
    case HostEvent::Kind::kMaximumSet:
      return out << "MaximumSet(" << event.value << ")";
    case HostEvent::Kind::kPositionSet:
      return out << "PositionSet(" << event.value << ")";
    case HostEvent::Kind::kStep:
      return out << "Step(" << event.value << ")";
    case HostEvent::Kind::kMessage:
      return out << "Message(\"" << Utf8ForOutput(event.text) << "\")";
    case HostEvent::Kind::kMessagesProcessed:
      return out << "MessagesProcessed";
  }
  // Reached only for a kind value outside the enum.
  return out << "?";
}

std::u16string RecordingTransformHost::PasswordText() {
  // Recorded before the callback runs, so the callback sees its own event, and the password is
  // read only after it returns, so the callback can change it.
  events.push_back(PasswordRead());
  if (onPasswordRead) onPasswordRead();
  return password;
}

void RecordingTransformHost::SetFileProgressMaximum(std::uint32_t maximum) { events.push_back(MaximumSet(maximum)); }

void RecordingTransformHost::SetFileProgressPosition(std::uint32_t position) {
  events.push_back(PositionSet(position));
}

void RecordingTransformHost::StepFileProgress(std::uint32_t steps) { events.push_back(Step(steps)); }

void RecordingTransformHost::ShowMessage(const std::u16string& text) { events.push_back(Message(text)); }

void RecordingTransformHost::ProcessPendingMessages() {
  // Recorded before the callback, like PasswordText.
  events.push_back(MessagesProcessed());
  if (onProcessPendingMessages) onProcessPendingMessages();
}

std::vector<std::u16string> RecordingTransformHost::Messages() const {
  std::vector<std::u16string> texts;
  for (const HostEvent& event : events)
    if (event.kind == HostEvent::Kind::kMessage) texts.push_back(event.text);
  return texts;
}

std::size_t RecordingTransformHost::Count(HostEvent::Kind kind) const {
  return static_cast<std::size_t>(
      std::count_if(events.begin(), events.end(), [kind](const HostEvent& event) { return event.kind == kind; }));
}

std::uint64_t RecordingTransformHost::Position() const {
  std::uint64_t position = 0;
  for (const HostEvent& event : events) {
    // A PositionSet replaces the total and each Step adds to it. PositionSet(5), Step(2), Step(3)
    // gives 10, and a Step with no PositionSet before it counts from 0.
    if (event.kind == HostEvent::Kind::kPositionSet) position = event.value;
    if (event.kind == HostEvent::Kind::kStep) position += event.value;
  }
  return position;
}

std::optional<std::uint64_t> RecordingTransformHost::Maximum() const {
  std::optional<std::uint64_t> maximum;
  for (const HostEvent& event : events)
    if (event.kind == HostEvent::Kind::kMaximumSet) maximum = event.value;
  return maximum;
}

std::vector<HostEvent> RecordingTransformHost::EventsWithoutProcessing() const {
  std::vector<HostEvent> kept;
  for (const HostEvent& event : events)
    if (event.kind != HostEvent::Kind::kMessagesProcessed) kept.push_back(event);
  return kept;
}

}  // namespace ferrox::test
