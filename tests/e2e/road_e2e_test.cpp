// The typical road: "Шифровать" from the context menu, a password, Enter; then
// "Расшифровать" on the encrypted file, the password, Enter (which clicks Open), and the
// file opens in the application its type is associated with.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/key_state.h"
#include "tests/e2e/e2e_support.h"

namespace ferrox::e2e {
namespace {

const std::wstring kPassword = L"пароль для e2e";
constexpr DWORD kActionTimeoutMs = 30000;

// What the program must write: every whole 16-byte block encrypted on its own with
// the password's keys, the tail left as it is.
std::vector<std::uint8_t> Encrypted(std::vector<std::uint8_t> bytes, const std::wstring& password) {
  PrepareKey(std::u16string(password.begin(), password.end()));
  ExpandKey();
  for (std::size_t offset = 0; offset + 16 <= bytes.size(); offset += 16) EncryptBlock(bytes.data() + offset);
  WipeEngineState();
  return bytes;
}

TEST(Road, EncryptFromTheMenuThenDecryptAndOpenWithEnter) {
  TempFolder folder;
  const std::wstring log = folder / L"opened.log";
  RecordingDocumentType type(log);
  const std::wstring plain = folder / (L"отчёт за год" + RecordingDocumentType::kExtension);
  const std::wstring encrypted = plain + L".fxen";
  // Not a whole number of blocks: the last 7 bytes stay in clear.
  const std::vector<std::uint8_t> original = PatternBytes(100 * 1024 + 7, 5);
  ASSERT_NO_FATAL_FAILURE(WriteFileBytes(plain, original));

  {
    FerroxProcess ferrox(L"/c \"" + plain + L"\"");
    HWND window = ferrox.WaitForMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ListEntries(window), std::vector<std::wstring>{plain});
    EXPECT_EQ(Buttons(window), (ButtonStates{true, false, false}));
    ASSERT_NO_FATAL_FAILURE(TypePasswordAndPressEnter(window, kPassword));
    EXPECT_EQ(ferrox.WaitForExit(kActionTimeoutMs), 0u);
  }
  EXPECT_FALSE(FileExists(plain));
  EXPECT_EQ(ReadFileBytes(encrypted), Encrypted(original, kPassword));

  {
    FerroxProcess ferrox(L"/d \"" + encrypted + L"\"");
    HWND window = ferrox.WaitForMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ListEntries(window), std::vector<std::wstring>{encrypted});
    EXPECT_EQ(Buttons(window), (ButtonStates{false, true, true}));
    ASSERT_NO_FATAL_FAILURE(TypePasswordAndPressEnter(window, kPassword));
    EXPECT_EQ(ferrox.WaitForExit(kActionTimeoutMs), 0u);
  }
  EXPECT_FALSE(FileExists(encrypted));
  EXPECT_EQ(ReadFileBytes(plain), original);

  // The shell starts the associated program on its own time. The log is in the console's
  // code page, so only the name's ASCII ending is looked for: the decrypted name, not the
  // encrypted one.
  const auto openedPlainFile = [&] {
    const auto bytes = ReadFileBytes(log);
    if (!bytes) return false;
    const std::string noted(bytes->begin(), bytes->end());
    for (std::size_t at = noted.find(".ferroxe2e"); at != std::string::npos; at = noted.find(".ferroxe2e", at + 1)) {
      const std::size_t after = at + 10;
      if (after == noted.size() || noted[after] != '.') return true;
    }
    return false;
  };
  const bool opened = WaitUntil(openedPlainFile, kActionTimeoutMs);
  EXPECT_TRUE(opened) << "the open verb was not applied to the decrypted file";
}

}  // namespace
}  // namespace ferrox::e2e
