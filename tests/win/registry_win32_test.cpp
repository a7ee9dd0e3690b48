// The registry layer against the real registry of the test prefix, under a scratch key
// of the user's classes.
#include "platform/win32/registry_win32.h"

#include <gtest/gtest.h>

#include <string>

namespace ferrox::win32 {
namespace {

// The root used for every call; the layer reports it as HKEY_CURRENT_USER\Software\Classes, which
// is why SetUp and RawDefault use that path directly.
constexpr RegistryRoot kUser = RegistryRoot::kCurrentUserClasses;
const std::u16string kScratch = u"FerroxRegistryLayerTest";

class RegistryLayerOnWindows : public testing::Test {
 protected:
  // Deletes the scratch tree before and after each test; a tree that is already missing is
  // ignored.
  void SetUp() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Classes\\FerroxRegistryLayerTest"); }
  void TearDown() override { SetUp(); }

  // Reads the default value directly, bypassing the layer under test. size is in and out: the
  // buffer's byte count going in, the stored byte count coming out. Returns nullopt when the key
  // or the value is missing.
  static std::optional<std::wstring> RawDefault(const std::wstring& subkey, DWORD* type, DWORD* size) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, (L"Software\\Classes\\" + subkey).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
      return std::nullopt;
    }
    // 256 wide characters; a longer value fails the query and gives nullopt.
    wchar_t buffer[256] = {};
    *size = sizeof buffer;
    const LSTATUS status = ::RegQueryValueExW(key, nullptr, nullptr, type, reinterpret_cast<BYTE*>(buffer), size);
    ::RegCloseKey(key);
    if (status != ERROR_SUCCESS) return std::nullopt;
    return std::wstring(buffer);
  }
};

TEST_F(RegistryLayerOnWindows, WritesTheDefaultValueAsAStringCountingItsNul) {
  RegistryWin32 registry;
  ASSERT_EQ(registry.OpenOrCreateKey(kUser, kScratch + u"\\inner\\command"), std::nullopt);
  ASSERT_EQ(registry.WriteDefaultString(u"Шифровать"), std::nullopt);
  registry.CloseKey();
  DWORD type = 0;
  DWORD size = 0;
  EXPECT_EQ(RawDefault(L"FerroxRegistryLayerTest\\inner\\command", &type, &size), L"Шифровать");
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  // "Шифровать" has 9 characters; 10 × 2 = 20 bytes means the terminating NUL was stored as well.
  EXPECT_EQ(size, 10u * sizeof(wchar_t));
  // No key open: the write fails and says which call failed.
  const RegistryStatus unopened = registry.WriteDefaultString(u"x");
  ASSERT_TRUE(unopened.has_value());
  // The status names the API call that failed.
  EXPECT_EQ(unopened->api, u"RegSetValueExW");
  EXPECT_FALSE(unopened->message.empty());
}

TEST_F(RegistryLayerOnWindows, DeletesAWholeTreeAndReportsAMissingOne) {
  RegistryWin32 registry;
  for (const std::u16string& path : {kScratch + u"\\a\\b\\c", kScratch + u"\\a\\d", kScratch + u"\\e"}) {
    ASSERT_EQ(registry.OpenOrCreateKey(kUser, path), std::nullopt);
    ASSERT_EQ(registry.WriteDefaultString(u"v"), std::nullopt);
  }
  registry.CloseKey();
  // Deleting "a" removes its subkeys b\c and d as well, while the sibling e survives.
  EXPECT_EQ(registry.DeleteTree(kUser, kScratch + u"\\a"), std::nullopt);
  DWORD type = 0;
  DWORD size = 0;
  EXPECT_EQ(RawDefault(L"FerroxRegistryLayerTest\\a", &type, &size), std::nullopt);
  EXPECT_EQ(RawDefault(L"FerroxRegistryLayerTest\\e", &type, &size), L"v");

  // Deleting the same tree again fails, and the status gives both the API call and the full key
  // path.
  const RegistryStatus missing = registry.DeleteTree(kUser, kScratch + u"\\a");
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(missing->api, u"RegDeleteTreeW");
  EXPECT_EQ(missing->key, u"HKEY_CURRENT_USER\\Software\\Classes\\FerroxRegistryLayerTest\\a");
  EXPECT_FALSE(missing->message.empty());
  // An empty name would be the whole root: refused, nothing deleted.
  EXPECT_TRUE(registry.DeleteTree(kUser, u"").has_value());
  // The refused delete left the scratch key and its values in place.
  EXPECT_EQ(RawDefault(L"FerroxRegistryLayerTest\\e", &type, &size), L"v");
}

}  // namespace
}  // namespace ferrox::win32
