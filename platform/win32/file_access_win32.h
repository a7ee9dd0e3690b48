#pragma once
// The transform's file calls on Windows: CreateFileW of an existing file for reading
// and writing with read and write sharing, GetFileSizeEx, positional ReadFile and
// WriteFile, FlushFileBuffers, GetFileInformationByHandle, CloseHandle.
#include "engine/file_access.h"
#include "platform/win32/unique_handle.h"

namespace ferrox::win32 {

// The file calls over a handle opened for reading and writing by someone else.
std::unique_ptr<OpenedFile> WrapOpenedFile(UniqueHandle handle);

class Win32FileAccess : public FileAccess {
 public:
  std::unique_ptr<OpenedFile> OpenReadWrite(const std::u16string& path) override;
};

}  // namespace ferrox::win32
