// The application manifest as the built ferrox.exe carries it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/e2e_support.h"

namespace ferrox::e2e {
namespace {

// Maps the executable as data and image resource only, so none of its code runs; returns an empty
// string when the file cannot be loaded or has no manifest resource.
std::string EmbeddedManifest(const std::wstring& exe) {
  const HMODULE module =
      ::LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) return {};
  std::string text;
  // Resource ID 1 is where an executable's process manifest is looked up.
  if (const HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {  // RT_MANIFEST
    const HGLOBAL loaded = ::LoadResource(module, found);
    const auto* bytes = static_cast<const char*>(::LockResource(loaded));
    // The bytes are copied out here because the pointer points into the mapped image, which
    // FreeLibrary releases below.
    if (bytes != nullptr) text.assign(bytes, ::SizeofResource(module, found));
  }
  ::FreeLibrary(module);
  return text;
}

TEST(Manifest, CommonControlsSixAsInvokerLongPathAwareNoDpiAwareness) {
  const std::string manifest = EmbeddedManifest(FerroxExe());
  ASSERT_FALSE(manifest.empty());
  EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
  // Windows reads the setting only in this namespace, inside windowsSettings.
  const std::size_t settings = manifest.find("<windowsSettings>");
  const std::size_t aware = manifest.find(
      "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>");
  ASSERT_NE(settings, std::string::npos);
  ASSERT_NE(aware, std::string::npos);
  EXPECT_LT(settings, aware);
  // Together with the check above, this places the setting between the opening and closing
  // windowsSettings tags.
  EXPECT_LT(aware, manifest.find("</windowsSettings>"));
  // The search for "dpiAware" also matches "dpiAwareness", so neither element may appear.
  EXPECT_EQ(manifest.find("dpiAware"), std::string::npos);
}

}  // namespace
}  // namespace ferrox::e2e
