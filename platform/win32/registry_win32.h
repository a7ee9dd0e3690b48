#pragma once
// The registry layer over the Windows registry functions.
#include <windows.h>

#include <string>
#include <string_view>

#include "app/registry_layer.h"
#include "platform/win32/unique_handle.h"

namespace ferrox::win32 {

class RegistryWin32 : public RegistryLayer {
 public:
  RegistryStatus OpenOrCreateKey(RegistryRoot root, std::u16string_view path) override;
  RegistryStatus WriteDefaultString(std::u16string_view value) override;
  void CloseKey() override;
  RegistryStatus DeleteTree(RegistryRoot root, std::u16string_view path) override;

 private:
  UniqueRegistryKey open_;
  std::u16string openName_;
};

// The system's text for an error code, without the line break it ends with.
std::u16string SystemErrorText(DWORD code);

}  // namespace ferrox::win32
