// The actions' Win32 calls on real files in a temporary folder: renames that never
// replace, the existence tests, the size probe, and the whole Encrypt, Decrypt and Open
// actions with the Win32 file layer and a document type registered for the test.
#include "platform/win32/action_platform_win32.h"

#include <windows.h>
#include <objbase.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "actions/action_messages.h"
#include "actions/batch_actions.h"
#include "engine/messages.h"
#include "platform/win32/file_access_win32.h"
#include "platform/win32/long_path_win32.h"
#include "platform/win32/unique_handle.h"
#include "tests/support/fake_action_window.h"
#include "tests/win/temp_folder.h"

namespace ferrox {
namespace {

using win32::FromWide;
using win32::UniqueHandle;
using win32::UniqueRegistryKey;
using win32::Wide;
using Bytes = std::vector<std::uint8_t>;

Bytes Sample(std::size_t size, std::uint8_t seed = 1) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 37);
  return bytes;
}

class ActionPlatformWin32Test : public ::testing::Test {
 protected:
  std::u16string Path(const std::u16string& name) const { return folder_.Child(name); }
  std::u16string Write(const std::u16string& name, const Bytes& bytes) { return folder_.Write(name, bytes); }

  std::u16string MakeFolder(const std::u16string& name) {
    const std::u16string path = Path(name);
    EXPECT_TRUE(::CreateDirectoryW(Wide(path), nullptr));
    return path;
  }

  static Bytes Read(const std::u16string& path) { return test::TempFolder::Read(path); }

  static bool Present(const std::u16string& path) { return ::GetFileAttributesW(Wide(path)) != INVALID_FILE_ATTRIBUTES; }

  test::TempFolder folder_{"actions"};
  const std::u16string& dir_ = folder_.Path();
  win32::Win32ActionPlatform platform_;
  win32::Win32FileAccess files_;
};

TEST_F(ActionPlatformWin32Test, RenamesNeverReplaceAnything) {
  const auto a = Write(u"a.txt", Sample(40, 1));
  const auto b = Write(u"b.txt", Sample(30, 2));
  const auto folder = MakeFolder(u"folder");

  EXPECT_FALSE(platform_.MoveWithoutReplace(a, b));
  EXPECT_FALSE(platform_.MoveWithoutReplace(a, folder));
  EXPECT_EQ(Read(a), Sample(40, 1));
  EXPECT_EQ(Read(b), Sample(30, 2));

  EXPECT_TRUE(platform_.MoveWithoutReplace(a, Path(u"отчёт.txt")));
  EXPECT_FALSE(Present(a));
  EXPECT_EQ(Read(Path(u"отчёт.txt")), Sample(40, 1));
  EXPECT_FALSE(platform_.MoveWithoutReplace(a, Path(u"c.txt")));
}

TEST_F(ActionPlatformWin32Test, ExistenceTestsTellFilesFoldersAndMissingNamesApart) {
  const auto file = Write(u"a.txt", Sample(20));
  const auto folder = MakeFolder(u"a.folder");
  const auto missing = Path(u"missing.txt");

  EXPECT_TRUE(platform_.FileExists(file));
  EXPECT_TRUE(platform_.NameTaken(file));
  EXPECT_FALSE(platform_.FileExists(folder));
  EXPECT_TRUE(platform_.NameTaken(folder));
  EXPECT_FALSE(platform_.FileExists(missing));
  EXPECT_FALSE(platform_.NameTaken(missing));
  EXPECT_FALSE(platform_.FileExists(Path(u"no-folder\\a.txt")));
  EXPECT_FALSE(platform_.NameTaken(Path(u"no-folder\\a.txt")));

  // Held open by another program without any sharing: still a file.
  UniqueHandle held(::CreateFileW(Wide(file), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held.Valid());
  EXPECT_TRUE(platform_.FileExists(file));
  EXPECT_TRUE(platform_.NameTaken(file));
}

TEST_F(ActionPlatformWin32Test, ProbeSizeGivesTheWholeSizeTheDirectorySearchReports) {
  EXPECT_EQ(platform_.ProbeSize(Write(u"a.txt", Sample(40))), std::optional<std::uint64_t>(40));
  EXPECT_EQ(platform_.ProbeSize(Write(u"empty.txt", {})), std::optional<std::uint64_t>(0));
  EXPECT_EQ(platform_.ProbeSize(Path(u"missing.txt")), std::nullopt);
  EXPECT_EQ(FileSizeOf(platform_, Path(u"a.txt")), std::optional<std::uint64_t>(40));

  // Past 4 GiB the high half counts: a sparse file, so no disk space goes to it.
  const std::uint64_t large = (std::uint64_t{1} << 32) + 10;
  const auto path = Path(u"large.bin");
  {
    UniqueHandle file(::CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file.Valid());
    DWORD returned = 0;
    ::DeviceIoControl(file.Get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(large);
    ASSERT_TRUE(::SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN));
    if (!::SetEndOfFile(file.Get())) GTEST_SKIP() << "no room for a sparse file over 4 GiB here";
  }
  EXPECT_EQ(platform_.ProbeSize(path), std::optional<std::uint64_t>(large));
}

// Encrypt and then Decrypt on real files: names, bytes and the duplicate name.
TEST_F(ActionPlatformWin32Test, EncryptAndDecryptRenameRealFiles) {
  const auto a = Write(u"a.txt", Sample(100, 1));
  const auto b = Write(u"b.txt", Sample(64, 2));
  test::FakeActionWindow window({a, b}, u"пароль");
  ActionContext context{window, platform_, files_};
  ButtonCryptClick(context);
  EXPECT_TRUE(window.Messages().empty());
  EXPECT_EQ(window.batchPosition, 2u);
  ASSERT_FALSE(Present(a));
  ASSERT_FALSE(Present(b));
  EXPECT_NE(Read(a + u".fxen"), Sample(100, 1));
  EXPECT_EQ(Read(a + u".fxen").size(), 100u);

  // A file of another size under a's plain name, one of the same size under b's.
  Write(u"a.txt", Sample(7, 9));
  Write(u"b.txt", Sample(64, 9));
  const Bytes bEncrypted = Read(b + u".fxen");
  test::FakeActionWindow decrypting({a + u".fxen", b + u".fxen"}, u"пароль");
  ActionContext decryptContext{decrypting, platform_, files_};
  ButtonDecryptClick(decryptContext);

  EXPECT_EQ(Read(Path(u"DECRYPT_a.txt")), Sample(100, 1));
  EXPECT_FALSE(Present(a + u".fxen"));
  EXPECT_EQ(Read(a), Sample(7, 9));
  EXPECT_EQ(Read(b + u".fxen"), bEncrypted);
  EXPECT_EQ(Read(b), Sample(64, 9));
  EXPECT_EQ(decrypting.Messages(), std::vector<std::u16string>{messages::kDecryptedRenameFailed});
  EXPECT_EQ(decrypting.batchPosition, 1u);
}

// A document type whose "open" command appends its argument to a log, registered in
// the test prefix and removed again at the end. (Wine's shell looks for types only in
// HKEY_CLASSES_ROOT proper, not in the current user's classes.)
class RecordingDocumentType {
 public:
  static constexpr wchar_t kExtensionKey[] = L".ferroxtest";
  static constexpr wchar_t kTypeKey[] = L"FerroxActionsTestDocument";

  explicit RecordingDocumentType(const std::u16string& logPath) {
    const std::wstring command =
        L"C:\\windows\\system32\\cmd.exe /c echo \"%1\">>" + std::wstring(Wide(logPath));
    ok_ = SetDefault(kExtensionKey, L"FerroxActionsTestDocument") &&
          SetDefault(std::wstring(kTypeKey) + L"\\shell\\open\\command", command);
  }
  ~RecordingDocumentType() {
    ::RegDeleteTreeW(HKEY_CLASSES_ROOT, kExtensionKey);
    ::RegDeleteTreeW(HKEY_CLASSES_ROOT, kTypeKey);
  }
  RecordingDocumentType(const RecordingDocumentType&) = delete;
  RecordingDocumentType& operator=(const RecordingDocumentType&) = delete;
  bool Registered() const { return ok_; }

 private:
  static bool SetDefault(const std::wstring& keyPath, const std::wstring& value) {
    HKEY raw = nullptr;
    if (::RegCreateKeyExW(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &raw, nullptr) !=
        ERROR_SUCCESS) {
      return false;
    }
    const UniqueRegistryKey key(raw);
    return ::RegSetValueExW(key.Get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  }

  bool ok_ = false;
};

// The paths the log holds, one a line, without the quotes the command put around them.
std::vector<std::u16string> LoggedPaths(const std::u16string& logPath) {
  std::vector<std::u16string> paths;
  UniqueHandle file(::CreateFileW(Wide(logPath), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return paths;
  std::string text(64 * 1024, '\0');
  DWORD got = 0;
  ::ReadFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &got, nullptr);
  text.resize(got);
  std::u16string line;
  for (const char c : text) {
    if (c == '\n') {
      while (!line.empty() && (line.back() == u'\r' || line.back() == u' ')) line.pop_back();
      if (line.size() >= 2 && line.front() == u'"' && line.back() == u'"') line = line.substr(1, line.size() - 2);
      if (!line.empty()) paths.push_back(line);
      line.clear();
    } else {
      line += static_cast<char16_t>(static_cast<unsigned char>(c));
    }
  }
  return paths;
}

// The shell starts each document's application on its own, so two openings close
// together may reach the log in either order. Waiting after each one for its line
// keeps the log in the order of the calls.
class OpensOneAtATime : public ActionPlatform {
 public:
  OpensOneAtATime(ActionPlatform& real, std::u16string logPath) : real_(real), logPath_(std::move(logPath)) {}

  bool MoveWithoutReplace(const std::u16string& from, const std::u16string& to) override {
    return real_.MoveWithoutReplace(from, to);
  }
  bool FileExists(const std::u16string& path) override { return real_.FileExists(path); }
  bool NameTaken(const std::u16string& path) override { return real_.NameTaken(path); }
  std::optional<std::uint64_t> ProbeSize(const std::u16string& path) override { return real_.ProbeSize(path); }
  void ShellOpen(const std::u16string& path) override {
    real_.ShellOpen(path);
    ++opened_;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (LoggedPaths(logPath_).size() < opened_ && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

 private:
  ActionPlatform& real_;
  std::u16string logPath_;
  std::size_t opened_ = 0;
};

TEST_F(ActionPlatformWin32Test, OpenHandsEachRenamedFileToTheShellInListOrder) {
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const std::u16string log = Path(u"opened.log");
  RecordingDocumentType type(log);
  ASSERT_TRUE(type.Registered());

  // Encrypted copies of a, b and c; b and c then get files beside them under their
  // plain names, b's of the same size, c's of another.
  const std::vector<std::u16string> plainNames = {Path(u"a.ferroxtest"), Path(u"b.ferroxtest"),
                                                  Path(u"c.ferroxtest")};
  for (std::size_t i = 0; i < plainNames.size(); ++i) Write(plainNames[i].substr(dir_.size() + 1), Sample(48, static_cast<std::uint8_t>(i)));
  {
    test::FakeActionWindow encrypting(plainNames, u"ключ");
    ActionContext context{encrypting, platform_, files_};
    ButtonCryptClick(context);
    ASSERT_EQ(encrypting.batchPosition, 3u);
  }
  Write(u"b.ferroxtest", Sample(48, 20));
  Write(u"c.ferroxtest", Sample(33, 21));
  Write(u"d.ferroxtest.fxen", Sample(5));
  const Bytes bEncrypted = Read(Path(u"b.ferroxtest.fxen"));

  test::FakeActionWindow window({Path(u"a.ferroxtest.fxen"), Path(u"b.ferroxtest.fxen"), Path(u"missing.ferroxtest.fxen"),
                                 Path(u"c.ferroxtest.fxen"), Path(u"d.ferroxtest.fxen")},
                                u"ключ");
  OpensOneAtATime platform(platform_, log);
  ActionContext context{window, platform, files_};
  ButtonOpenClick(context);

  EXPECT_EQ(LoggedPaths(log), (std::vector<std::u16string>{Path(u"a.ferroxtest"), Path(u"DECRYPT_c.ferroxtest")}));
  EXPECT_EQ(Read(Path(u"a.ferroxtest")), Sample(48, 0));
  EXPECT_EQ(Read(Path(u"DECRYPT_c.ferroxtest")), Sample(48, 2));
  EXPECT_EQ(Read(Path(u"b.ferroxtest.fxen")), bEncrypted);
  EXPECT_EQ(window.batchPosition, 2u);
  EXPECT_EQ(window.Messages(), (std::vector<std::u16string>{
                                   messages::kDecryptedRenameFailed,
                                   messages::kOpenFailed + Path(u"missing.ferroxtest.fxen"),
                                   messages::kTooShortToDecrypt + Path(u"d.ferroxtest.fxen"),
                               }));
  // Nothing more arrives late.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(LoggedPaths(log).size(), 2u);
  if (SUCCEEDED(com)) ::CoUninitialize();
}

// The name the file calls get: the path as given while it fits in MAX_PATH, else the
// full path (made full by the system: "/" and ".." resolved) in the extended form.
TEST_F(ActionPlatformWin32Test, LongNamesReachTheFileCallsInTheExtendedForm) {
  const std::u16string folder = dir_ + u"\\" + std::u16string(150, u'д');
  const std::u16string file = folder + u"\\" + std::u16string(150, u'ф');
  ASSERT_GE(file.size(), 300u);
  EXPECT_EQ(win32::FileCallPath(file), u"\\\\?\\" + file);
  EXPECT_EQ(win32::FileCallPath(folder + u"\\x\\..\\" + std::u16string(150, u'ф')), u"\\\\?\\" + file);
  std::u16string slashed = file;
  for (char16_t& c : slashed) c = c == u'\\' ? u'/' : c;
  EXPECT_EQ(win32::FileCallPath(slashed), u"\\\\?\\" + file);
  EXPECT_EQ(win32::FileCallPath(u"\\\\?\\" + file), u"\\\\?\\" + file);
  const std::u16string shortPath = dir_ + u"\\x\\..\\a.txt";
  EXPECT_EQ(win32::FileCallPath(shortPath), shortPath);
}

// Every action on a file whose full path is over 300 characters; the messages show the
// path as the list holds it.
TEST_F(ActionPlatformWin32Test, EveryActionWorksOnPathsOverThreeHundredCharacters) {
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const std::u16string log = Path(u"opened.log");
  RecordingDocumentType type(log);
  ASSERT_TRUE(type.Registered());

  std::u16string folder = dir_;
  // Latin letters: the recording command writes its argument in the console's code page.
  for (char16_t letter : {u'd', u'l', u'i'}) {
    folder += u"\\" + std::u16string(100, letter);
    ASSERT_TRUE(::CreateDirectoryW(Wide(u"\\\\?\\" + folder), nullptr));
  }
  const std::u16string document = folder + u"\\document.ferroxtest";
  const std::u16string missing = folder + u"\\missing.ferroxtest";
  ASSERT_GT(document.size(), 300u);
  const std::u16string extended = u"\\\\?\\" + document;
  {
    const UniqueHandle file(::CreateFileW(Wide(extended), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    ASSERT_TRUE(file.Valid());
    const Bytes bytes = Sample(100, 5);
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  }
  auto run = [&](void (*click)(ActionContext&), std::vector<std::u16string> entries, ActionPlatform& platform) {
    test::FakeActionWindow window(std::move(entries), u"ключ");
    ActionContext context{window, platform, files_};
    click(context);
    return window.Messages();
  };

  EXPECT_EQ(run(ButtonCryptClick, {document, missing}, platform_),
            std::vector<std::u16string>{messages::kOpenFailed + missing});
  EXPECT_FALSE(Present(extended));
  const Bytes encrypted = Read(extended + u".fxen");
  EXPECT_EQ(encrypted.size(), 100u);
  EXPECT_NE(encrypted, Sample(100, 5));

  EXPECT_TRUE(run(ButtonDecryptClick, {document + u".fxen"}, platform_).empty());
  EXPECT_EQ(Read(extended), Sample(100, 5));
  EXPECT_FALSE(Present(extended + u".fxen"));

  EXPECT_TRUE(run(ButtonCryptClick, {document}, platform_).empty());
  OpensOneAtATime opening(platform_, log);
  EXPECT_TRUE(run(ButtonOpenClick, {document + u".fxen"}, opening).empty());
  EXPECT_EQ(Read(extended), Sample(100, 5));
  // The shell takes no long name: it got the folders' short names and the file's own.
  const std::vector<std::u16string> opened = LoggedPaths(log);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_LT(opened[0].size(), std::size_t{MAX_PATH});
  EXPECT_TRUE(opened[0].ends_with(u"\\document.ferroxtest")) << std::string(opened[0].begin(), opened[0].end());
  wchar_t longName[1024] = {};
  const DWORD length = ::GetLongPathNameW(Wide(opened[0]), longName, 1024);
  EXPECT_EQ(FromWide(longName, length), document);
  // A long name in a folder that is not there, and a short name, go to the shell as they are.
  const std::u16string nowhere = folder + u"\\nowhere\\document.ferroxtest";
  EXPECT_EQ(win32::ShellPath(nowhere), nowhere);
  EXPECT_EQ(win32::ShellPath(Path(u"a.ferroxtest")), Path(u"a.ferroxtest"));
  if (SUCCEEDED(com)) ::CoUninitialize();
}

}  // namespace
}  // namespace ferrox
