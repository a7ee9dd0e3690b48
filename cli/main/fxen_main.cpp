// fxen: the .fxen files from the command line, on the desktop program's engine and rules.
#include <string>
#include <vector>

#include "cli/fxen.h"
#include "engine/utf8.h"

#ifdef _WIN32
#include "platform/win32/action_platform_win32.h"
#include "platform/win32/file_access_win32.h"
#include "platform/win32/journal_store_win32.h"

namespace {

// Paths typed at a console often use "/", which Windows takes as a separator too; the
// duplicate name must go into the file's own folder then as well.
class ConsoleActionPlatform : public ferrox::win32::Win32ActionPlatform {
 public:
  std::u16string_view FolderSeparators() override { return u"\\/:"; }
};

}  // namespace

// Wide arguments: the narrow ones would pass through the console's code page and lose
// every character it lacks.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    const std::u16string wide(reinterpret_cast<const char16_t*>(argv[i]));
    // An unpaired surrogate cannot name a file the tool could report; it is passed on
    // as a name that fails the UTF-8 check with its own message.
    arguments.push_back(ferrox::Utf16ToUtf8(wide).value_or(std::string("\xFF")));
  }
  ConsoleActionPlatform platform;
  ferrox::win32::Win32FileAccess files;
  ferrox::win32::Win32JournalStore journals;
  return ferrox::cli::RunFxen(arguments, platform, files, &journals);
}
#else
#include "platform/posix/action_platform_posix.h"
#include "platform/posix/file_access_posix.h"
#include "platform/posix/journal_store_posix.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  ferrox::posix::PosixActionPlatform platform;
  ferrox::posix::PosixFileAccess files;
  // Without a per-user folder there is no list of unfinished work, and so no journal.
  const std::string perUserFolder = ferrox::posix::DefaultPerUserFolder();
  ferrox::posix::PosixJournalStore journals(perUserFolder);
  return ferrox::cli::RunFxen(arguments, platform, files, perUserFolder.empty() ? nullptr : &journals);
}
#endif
