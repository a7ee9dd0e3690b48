// The golden .fxen files in tests/data/fxen through the real ferrox.exe: encrypting each
// plain file with its password gives the golden bytes, and decrypting each golden file
// gives the plain file back. The console tool is held to the same files (tests/cli), so
// what one program writes the other reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/utf8.h"
#include "tests/e2e/e2e_support.h"
#include "ui/win32/control_ids.h"

namespace ferrox::e2e {
namespace {

constexpr DWORD kActionTimeoutMs = 30000;

struct Golden {
  std::wstring encrypted;
  std::wstring password;
};

std::wstring GoldenFolder() { return WindowsPath(std::string(FERROX_TEST_DATA_DIR) + "/fxen"); }

std::wstring WideOf(const std::string& utf8) {
  const std::optional<std::u16string> text = Utf8ToUtf16(utf8);
  return text ? std::wstring(text->begin(), text->end()) : std::wstring();
}

std::vector<Golden> Manifest() {
  std::vector<Golden> golden;
  const std::optional<std::vector<std::uint8_t>> bytes = ReadFileBytes(GoldenFolder() + L"\\passwords.tsv");
  if (!bytes) return golden;
  const std::string text(bytes->begin(), bytes->end());
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    const std::size_t tab = line.find('\t');
    golden.push_back({WideOf(line.substr(0, tab)), WideOf(line.substr(tab + 1))});
    start = end + 1;
  }
  return golden;
}

TEST(Golden, FerroxExeEncryptsToTheGoldenBytesAndDecryptsThem) {
  const std::vector<Golden> golden = Manifest();
  ASSERT_EQ(golden.size(), 5u);
  TempFolder folder(L"ferrox golden");
  for (const Golden& g : golden) {
    SCOPED_TRACE(std::string(g.encrypted.begin(), g.encrypted.end()));
    const std::wstring plainName = g.encrypted.substr(0, g.encrypted.size() - 5);
    const auto plainBytes = ReadFileBytes(GoldenFolder() + L"\\" + plainName);
    const auto encryptedBytes = ReadFileBytes(GoldenFolder() + L"\\" + g.encrypted);
    ASSERT_TRUE(plainBytes && encryptedBytes);
    const std::wstring plain = folder / plainName;
    const std::wstring encrypted = folder / g.encrypted;

    ASSERT_NO_FATAL_FAILURE(WriteFileBytes(plain, *plainBytes));
    {
      FerroxProcess ferrox(L"/c \"" + plain + L"\"");
      HWND window = ferrox.WaitForMainWindow();
      ASSERT_NE(window, nullptr);
      ASSERT_NO_FATAL_FAILURE(TypePasswordAndPressEnter(window, g.password));
      EXPECT_EQ(ferrox.WaitForExit(kActionTimeoutMs), 0u);
    }
    EXPECT_EQ(ReadFileBytes(encrypted), encryptedBytes);
    ::DeleteFileW(encrypted.c_str());

    ASSERT_NO_FATAL_FAILURE(WriteFileBytes(encrypted, *encryptedBytes));
    {
      // Enter would click Open here; Decrypt is clicked instead, so that no program is
      // started for the file.
      FerroxProcess ferrox(L"/d \"" + encrypted + L"\"");
      HWND window = ferrox.WaitForMainWindow();
      ASSERT_NE(window, nullptr);
      HWND edit = Control(window, kIdEditPassword);
      ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(g.password.c_str()));
      ASSERT_EQ(WindowText(edit), g.password);
      ASSERT_TRUE(::PostMessageW(Control(window, kIdButtonDecrypt), BM_CLICK, 0, 0));
      EXPECT_EQ(ferrox.WaitForExit(kActionTimeoutMs), 0u);
    }
    EXPECT_EQ(ReadFileBytes(plain), plainBytes);
    ::DeleteFileW(plain.c_str());
  }
}

}  // namespace
}  // namespace ferrox::e2e
