// Full paths against the process's current folder, as the command line's paths get them.
#include "platform/win32/full_path_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/win/temp_folder.h"

namespace ferrox {
namespace {

// Makes a folder the current one for its lifetime.
class CurrentFolder {
 public:
  // The first call, given a zero-length buffer, returns the size needed; the second call returns
  // the length without the terminator, and only that many characters are kept.
  explicit CurrentFolder(const std::u16string& folder) {
    std::vector<wchar_t> buffer(::GetCurrentDirectoryW(0, nullptr) + 1);
    previous_.assign(buffer.data(), ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data()));
    EXPECT_TRUE(::SetCurrentDirectoryW(win32::Wide(folder)));
  }
  // Puts the previous current folder back, so later tests do not run in this test's folder.
  ~CurrentFolder() { ::SetCurrentDirectoryW(previous_.c_str()); }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::wstring previous_;
};

TEST(FullPathName, RelativePathsAreTakenInTheCurrentFolderAndFullOnesStayAsTheyAre) {
  test::TempFolder folder("fullpath");
  // Declared after folder, so it is destroyed first and the previous folder is current again
  // before the temporary folder goes.
  const CurrentFolder current(folder.Path());
  std::u16string deep;  // longer than MAX_PATH once made full
  // Each segment is 10 characters; 30 of them plus the 8-character file name make 308, already
  // past MAX_PATH (260) before the folder is prefixed.
  for (int i = 0; i < 30; ++i) deep += u"папка1234\\";
  deep += u"файл.txt";
  // The drive, such as "C:"; a path that starts with a backslash resolves on the current folder's
  // drive.
  const std::u16string drive = folder.Path().substr(0, 2);
  struct Case {
    std::u16string given;
    std::u16string full;
  };
  // The cases cover "." and ".." being folded, slashes turned into backslashes, trailing dots and
  // spaces dropped, full and UNC paths left unchanged, and empty staying empty.
  const Case cases[] = {
      {u"notes.txt", folder.Child(u"notes.txt")},
      {u"sub\\..\\.\\a.txt.fxen", folder.Child(u"a.txt.fxen")},
      {u"sub/b.txt", folder.Child(u"sub\\b.txt")},
      {u"a.fxen. ", folder.Child(u"a.fxen")},
      {u"\\root.txt", drive + u"\\root.txt"},
      {deep, folder.Child(deep)},
      {u"C:\\My Files\\отчёт.txt", u"C:\\My Files\\отчёт.txt"},
      {u"\\\\server\\share\\f.txt", u"\\\\server\\share\\f.txt"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(win32::Wide(c.given))));
    EXPECT_EQ(win32::FullPathName(c.given), c.full);
  }
}

}  // namespace
}  // namespace ferrox
