#pragma once
// A TransformHost for tests that records, in order, everything the transform asks of
// the window: password reads, the bar's maximum and steps, messages shown and rounds
// of message processing.
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/transform_host.h"

namespace ferrox::test {

struct HostEvent {
  enum class Kind { kPasswordRead, kMaximumSet, kPositionSet, kStep, kMessage, kMessagesProcessed };
  Kind kind;
  std::uint64_t value = 0;  // the maximum, the position or the step
  std::u16string text;      // the message

  friend bool operator==(const HostEvent&, const HostEvent&) = default;
};

HostEvent MaximumSet(std::uint64_t maximum);
HostEvent PositionSet(std::uint64_t position);
HostEvent Step(std::uint64_t steps);
HostEvent Message(std::u16string text);
HostEvent PasswordRead();
HostEvent MessagesProcessed();

std::ostream& operator<<(std::ostream& out, const HostEvent& event);

class RecordingTransformHost : public TransformHost {
 public:
  explicit RecordingTransformHost(std::u16string initialPassword = u"") : password(std::move(initialPassword)) {}

  std::u16string PasswordText() override;
  void SetFileProgressMaximum(std::uint32_t maximum) override;
  void SetFileProgressPosition(std::uint32_t position) override;
  void StepFileProgress(std::uint32_t steps) override;
  void ShowMessage(const std::u16string& text) override;
  void ProcessPendingMessages() override;

  // What the password field holds; may be changed between (or during) files.
  std::u16string password;
  std::vector<HostEvent> events;
  // Run inside the calls of the same name, after the event is recorded.
  std::function<void()> onPasswordRead;
  std::function<void()> onProcessPendingMessages;

  std::vector<std::u16string> Messages() const;
  std::size_t Count(HostEvent::Kind kind) const;
  // The bar's position: the last position set plus the steps since (from 0 when the
  // host was made or cleared).
  std::uint64_t Position() const;
  // The last maximum set, if any.
  std::optional<std::uint64_t> Maximum() const;
  // Events other than rounds of message processing.
  std::vector<HostEvent> EventsWithoutProcessing() const;
};

// UTF-16 to UTF-8 for readable test output.
std::string Utf8ForOutput(const std::u16string& text);

}  // namespace ferrox::test
