#pragma once
// The transform's file calls on Windows: CreateFileW of an existing file for reading
// and writing with read and write sharing, GetFileSizeEx, positional ReadFile and
// WriteFile, FlushFileBuffers, GetFileInformationByHandle, CloseHandle.
#include "engine/file_access.h"

namespace ferrox::win32 {

class Win32FileAccess : public FileAccess {
 public:
  std::unique_ptr<OpenedFile> OpenReadWrite(const std::u16string& path) override;
};

}  // namespace ferrox::win32
