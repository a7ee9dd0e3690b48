#pragma once
// A recording window and a pass-through file layer that check that every call reaches
// them on the thread that made them: the transform may cipher on a second thread, but
// the window and the file belong to the caller's.
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/file_access.h"
#include "tests/support/recording_transform_host.h"

namespace ferrox::test {

// Told what was called from another thread.
using WrongThreadReport = std::function<void(const char* what)>;

class SameThreadHost : public RecordingTransformHost {
 public:
  SameThreadHost(std::u16string initialPassword, WrongThreadReport report)
      : RecordingTransformHost(std::move(initialPassword)), report_(std::move(report)) {}

  std::u16string PasswordText() override;
  void SetFileProgressMaximum(std::uint32_t maximum) override;
  void SetFileProgressPosition(std::uint32_t position) override;
  void StepFileProgress(std::uint32_t steps) override;
  void ShowMessage(const std::u16string& text) override;
  void ProcessPendingMessages() override;

 private:
  void Check() const;
  WrongThreadReport report_;
  const std::thread::id owner_ = std::this_thread::get_id();
};

// Passes every call on to `files` and to the files it opens.
class SameThreadFiles : public FileAccess {
 public:
  SameThreadFiles(FileAccess& files, WrongThreadReport report) : files_(files), report_(std::move(report)) {}
  std::unique_ptr<OpenedFile> OpenReadWrite(const std::u16string& path) override;

 private:
  class Opened;
  void Check() const;
  FileAccess& files_;
  WrongThreadReport report_;
  const std::thread::id owner_ = std::this_thread::get_id();
};

}  // namespace ferrox::test
