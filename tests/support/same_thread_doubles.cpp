/*
 * Puts a thread check in front of every window call and every file call. Each check compares the
 * calling thread with the thread that built the double, reports a mismatch through the given
 * callback, and then passes the call on anyway. The host overrides hand on to
 * RecordingTransformHost, so a call from the wrong thread is still recorded. Files opened through
 * SameThreadFiles come back wrapped in Opened, which checks against the SameThreadFiles that
 * opened it, so that object must outlive every file it opened.
 */
#include "tests/support/same_thread_doubles.h"

#include <utility>

namespace ferrox::test {

std::u16string SameThreadHost::PasswordText() {
  Check();
  return RecordingTransformHost::PasswordText();
}

void SameThreadHost::SetFileProgressMaximum(std::uint32_t maximum) {
  Check();
  RecordingTransformHost::SetFileProgressMaximum(maximum);
}

void SameThreadHost::SetFileProgressPosition(std::uint32_t position) {
  Check();
  RecordingTransformHost::SetFileProgressPosition(position);
}

void SameThreadHost::StepFileProgress(std::uint32_t steps) {
  Check();
  RecordingTransformHost::StepFileProgress(steps);
}

void SameThreadHost::ShowMessage(const std::u16string& text) {
  Check();
  RecordingTransformHost::ShowMessage(text);
}

void SameThreadHost::ProcessPendingMessages() {
  Check();
  RecordingTransformHost::ProcessPendingMessages();
}

// owner_ is fixed when the double is built. The report does not stop the call, so a test sees both
// the report and the call's effect.
void SameThreadHost::Check() const {
  if (std::this_thread::get_id() != owner_) report_("a window call from another thread");
}

class SameThreadFiles::Opened : public OpenedFile {
 public:
  Opened(std::unique_ptr<OpenedFile> file, const SameThreadFiles& owner) : file_(std::move(file)), owner_(owner) {}
  std::optional<std::uint64_t> Size() override {
    owner_.Check();
    return file_->Size();
  }
  std::optional<std::size_t> ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t length) override {
    owner_.Check();
    return file_->ReadAt(offset, buffer, length);
  }
  bool WriteAt(std::uint64_t offset, const std::uint8_t* buffer, std::size_t length) override {
    owner_.Check();
    return file_->WriteAt(offset, buffer, length);
  }
  bool Flush() override {
    owner_.Check();
    return file_->Flush();
  }
  std::optional<FileIdentity> Identity() override {
    owner_.Check();
    return file_->Identity();
  }
  bool Close() override {
    owner_.Check();
    return file_->Close();
  }

 private:
  std::unique_ptr<OpenedFile> file_;
  const SameThreadFiles& owner_;
};

// A failed open comes back as null without a wrapper, so the caller sees the same failure as from
// the wrapped layer.
std::unique_ptr<OpenedFile> SameThreadFiles::OpenReadWrite(const std::u16string& path) {
  Check();
  std::unique_ptr<OpenedFile> file = files_.OpenReadWrite(path);
  if (!file) return nullptr;
  return std::make_unique<Opened>(std::move(file), *this);
}

void SameThreadFiles::Check() const {
  if (std::this_thread::get_id() != owner_) report_("a file call from another thread");
}

}  // namespace ferrox::test
