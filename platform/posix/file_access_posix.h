#pragma once
// The transform's file calls on POSIX systems: open(2) of an existing file for reading
// and writing, fstat, pread and pwrite, fsync, close.
#include "engine/file_access.h"

namespace ferrox::posix {

// The file calls over a descriptor opened for reading and writing by someone else; the
// result owns it.
std::unique_ptr<OpenedFile> WrapOpenedFile(int fd);

class PosixFileAccess : public FileAccess {
 public:
  std::unique_ptr<OpenedFile> OpenReadWrite(const std::u16string& path) override;
};

}  // namespace ferrox::posix
